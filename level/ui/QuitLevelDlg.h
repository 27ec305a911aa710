#pragma once
// The question before leaving a level that has been played: staying goes back to the board;
// quitting counts as a lost attempt (the life spent at Play stays spent) and opens the pre-level
// dialog again, in its retry-after-quitting mode.
//
// Template settings: "Combo" (the win-streak badge, with its picture in the child "Icon"),
// "quitBtn" and "stayBtns" (a list): paths below the dialog's object.
#include <any>
#include <string>
#include <vector>

#include "core/dialog/BaseUI.h"

namespace fh {

class QuitLevelDlg : public BaseDialog {
public:
    static constexpr float kComboMaskTime = 0.3f;
    static QuitLevelDlg* Instance() { return instance_; }

    host::Object* Combo = nullptr;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;
    void Show() override { BaseDialog::Show(); }
    void Show(const std::any& obj) override;
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;

    void QuitBtnClick();
    void CloseBtnClick();
    using BaseDialog::Close;
    void Close(bool isAnim);

private:
    static inline QuitLevelDlg* instance_ = nullptr;
    std::string comboPath_ = "Panel/Combo", quitPath_ = "Panel/QuitButton";
    std::vector<std::string> stayPaths_{"Panel/CloseButton", "Panel/StayButton"};
};

}  // namespace fh
