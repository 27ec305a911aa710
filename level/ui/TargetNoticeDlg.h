#pragma once
// The target notice: a board that drops in when a level starts, shows up to two of its targets with
// their counts, and lifts out after a few seconds or at the first tap. Its closing starts the level
// (the bus message GameStart).
#include <any>
#include <string>
#include <vector>

#include "core/dialog/BaseUI.h"
#include "host/routine.h"

namespace host {
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class TargetNoticeDlg : public BaseDialog {
public:
    static constexpr float DropTime = 0.7f;  // the board dropping in, and lifting out
    static constexpr float PopTime = 0.58f;  // the items popping up
    static constexpr float WaitTime = 3.0f;  // how long it stays without a tap

    // The instance of the running game, while it lives.
    static TargetNoticeDlg* Instance() { return instance_; }

    // Template settings, paths below the dialog: "BG", "targetItem1", "targetItem2",
    // "firstTargetImage", "secondTargetImage", "firstTargetText", "secondTargetText".
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnDestroy() override;
    // The tap that closes it, once the items have popped.
    void OnFrame() override;

    // `obj` is the level's target id list (0, then the target slots). Anything else is reported and
    // shows no target, but the notice still closes in time and starts the level.
    void Show(const std::any& obj) override;
    using BaseDialog::Show;
    void Enter(const std::vector<int>& tarIDArray);
    // Lifts the board out (or puts it away at once) and then starts the level, once per showing.
    void Close(bool isAnim);
    using BaseDialog::Close;
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    // Put away (also by the dialog manager closing everything): nothing more closes it.
    void Hide() override;
    host::Routine HideSelf();

    host::Object* BG = nullptr;
    host::Object* targetItem1 = nullptr;
    host::Object* targetItem2 = nullptr;
    host::UiImage* firstTargetImage = nullptr;
    host::UiImage* secondTargetImage = nullptr;
    host::UiText* firstTargetText = nullptr;
    host::UiText* secondTargetText = nullptr;
    host::Vec3 pos;  // the board's resting place, off screen
    bool isCanCheck = false;  // a tap or the back key may close it now

private:
    void FillAndPop(const std::vector<int>& tarIDArray);
    void ShowTarget(int slot, host::UiImage* image, host::UiText* text);
    void CloseAndStart();
    static inline TargetNoticeDlg* instance_ = nullptr;
    std::string paths_[7];
    host::RoutineHandle hideSelf_;
    float item1X_ = 0;
    bool closing_ = false;
};

}  // namespace fh
