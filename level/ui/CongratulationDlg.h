#pragma once
// The level-won banner: a strip that slides in over the board with the win jingle, rests a moment
// (a tap ends it sooner) and slides out; when a bonus phase follows, its tap-to-skip is offered a
// little after the banner has gone.
//
// Template setting: "BG", the path of the banner strip below the dialog's object; where the strip
// rests in the template is its place off screen.
#include <any>
#include <string>

#include "core/dialog/BaseUI.h"
#include "host/math.h"
#include "host/routine.h"
#include "host/tween.h"

namespace fh {

class CongratulationDlg : public BaseDialog {
public:
    static constexpr float SlideTime = 0.7f;  // in and out
    static constexpr float HideTime = 1.0f;   // from the opening to the slide-out
    static constexpr int LastUnskippableLevel = 6;
    static constexpr float SkipDelay = 2.5f;  // after the banner, before the bonus may be skipped
    static CongratulationDlg* Instance() { return instance_; }

    host::Object* BG = nullptr;
    host::Vec3 pos{};
    bool isCanCheck = false;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnDestroy() override;
    void OnFrame() override;
    using BaseDialog::Show;
    void Show(const std::any& obj) override;
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    void Hide() override;
    using BaseDialog::Close;
    // Animated: the strip slides back, then the dialog closes and the skip is offered; else the
    // strip is put back and the dialog closes at once.
    void Close(bool isAnim);
    host::Routine HideSelf();

private:
    void AfterSlideOut();
    void OfferSkip();
    void KillSlide();
    static inline CongratulationDlg* instance_ = nullptr;
    std::string bgPath_ = "BG";
    host::RoutineHandle hideSelf_;
    host::TweenPtr slide_;
};

}  // namespace fh
