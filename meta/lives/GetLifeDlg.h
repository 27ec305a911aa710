#pragma once
// The lives dialog: the count (or the unlimited sign), what the player can expect, and the time to
// the next life or to the end of unlimited lives. The lives keeper refreshes it when lives change.
// Opened by the pre-level dialog when a level cannot be started, it leads back there when closed.
#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"

namespace host {
class Object;
class UiText;
}  // namespace host

namespace fh {

class LocalizationText;

class GetLifeDlg : public SceneSingleton<GetLifeDlg, BaseDialog> {
public:
    void OnWake() override;
    void OnFrame() override { UpdateTimeText(); }
    using BaseDialog::Close;
    using BaseDialog::Show;
    void Show(const std::any& obj) override;
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    void Close(bool isAnim);

    // Everything but the countdown, from the save record.
    void ShowDetail();
    void UpdateTimeText();
    // The countdown text for a number of seconds left: " " once the time is up.
    static std::string TimeText(std::int64_t remaining);

    // The next opening returns, when closed, to the pre-level dialog with this argument (null from
    // the castle, its retry mode otherwise).
    void ReturnToPreLevel(std::any argument) { returnTo_ = std::move(argument); }
    void CancelReturn() { returnTo_.reset(); }  // the opening asked for did not happen

    LocalizationText* upContent = nullptr;
    LocalizationText* downContent = nullptr;
    host::UiText* timeContent = nullptr;
    host::UiText* HeartNum = nullptr;
    host::Object* wuxian = nullptr;
    host::Object* lifeEffect = nullptr;
    host::Object* buyLifeBtn = nullptr;     // comes with the refill
    host::Object* askForLifeBtn = nullptr;  // comes with the video life

private:
    bool SetTime(const std::string& text);  // whether the text changed
    std::optional<std::any> returnTo_;  // asked for the next opening
    std::optional<std::any> returning_; // of the opening that shows
};

}  // namespace fh
