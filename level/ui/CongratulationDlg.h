#pragma once
#include "core/dialog/BaseUI.h"

namespace fh {

// The level-won banner: it shows while the win settlement begins and closes itself.
class CongratulationDlg : public BaseDialog {
public:
    static constexpr float ShowTime = 1.5f;  // seconds on screen, its opening included
    static constexpr const char* Banner = "Level complete!";
    static constexpr int LastUnskippableLevel = 6;
    static constexpr float SkipDelay = 2.5f;  // after the banner, before the bonus may be skipped

    void OnWake() override;
    void Show() override;
    void Show(const std::any& obj) override;

private:
    void CloseLater();
    // Once it has gone: the bonus phase that follows may be skipped a little later.
    void OfferSkip();
};

}  // namespace fh
