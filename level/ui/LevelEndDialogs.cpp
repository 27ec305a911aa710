#include "level/ui/LevelEndDialogs.h"

#include "core/dialog/DialogManagerTemp.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameWinDlg);
HOST_REGISTER_BEHAVIOUR(GameLoseDlg);

void SwitchSceneBehindCurtain(SceneType type) {
    SceneTransManager* switcher = SceneTransManager::Instance();
    if (!switcher || switcher->isReadySwitch) return;
    switcher->ChangeSceneWithEffect([type] {
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
        if (SceneTransManager* s = SceneTransManager::Instance()) s->TransToSwitch(type);
    });
}

void GameWinDlg::Resume() {
    if (UpdateManager* loop = UpdateManager::Instance()) {
        loop->ClearLoopData();
        loop->PlayGame();
    }
}

void GameWinDlg::Show() {
    BaseDialog::Show();
    Resume();
}

void GameWinDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    Resume();
}

void GameWinDlg::Close(bool isAnim, bool isShowAllBtn) {
    BaseDialog::Close(isAnim, isShowAllBtn);
    LeaveLevelForCastle();
}

void GameLoseDlg::Close(bool isAnim, bool isShowAllBtn) {
    BaseDialog::Close(isAnim, isShowAllBtn);
    LeaveLevelForCastle();
}

}  // namespace fh
