#pragma once
#include "core/dialog/BaseUI.h"

namespace fh {

// The level-won banner: it shows while the win settlement begins and closes itself.
class CongratulationDlg : public BaseDialog {
public:
    static constexpr float ShowTime = 1.5f;  // seconds on screen, its opening included
    static constexpr const char* Banner = "Level complete!";

    void OnWake() override;
    void Show() override;
    void Show(const std::any& obj) override;

private:
    void CloseLater();
};

}  // namespace fh
