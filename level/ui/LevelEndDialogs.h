#pragma once
// The win and lose dialogs as they stand until their own screens are built: readable panels that
// lead from the finished level back to the castle behind the curtain when they are closed.
#include <any>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneType.h"

namespace fh {

// Closes the dialogs and switches to `type` behind the curtain; a switch already on its way is
// left to finish.
void SwitchSceneBehindCurtain(SceneType type);
inline void LeaveLevelForCastle() { SwitchSceneBehindCurtain(SceneType::CastleScene); }

// The win dialog: everything was paid in the settlement; the paused level's jobs and tweens are
// dropped and the frame loop runs again, so the castle it leads to is live.
class GameWinDlg : public BaseDialog {
public:
    void Show() override;
    void Show(const std::any& obj) override;
    void Close(bool isAnim, bool isShowAllBtn) override;

private:
    void Resume();
};

// The lose dialog: no continue is offered yet, closing gives the level up.
class GameLoseDlg : public BaseDialog {
public:
    void Close(bool isAnim, bool isShowAllBtn) override;
};

}  // namespace fh
