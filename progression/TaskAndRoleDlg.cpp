/*
 * Opens the task dialog, with a delayed tutorial at one stage of progress, and closes it together
 * with a change to the castle bar.
 */
#include "progression/TaskAndRoleDlg.h"

#include "castle/scene/CastleSceneUIManager.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/templates.h"
#include "level/tutorial/TutorialManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TaskAndRoleDlg);

void TaskAndRoleDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    // The stage is tested once, at opening; the routine does not test it again after its wait.
    if (UserDataManager::Instance().GetService().tutorialProgress == 3) StartRoutine(ShowTutorialAfterOpening());
}

host::Routine TaskAndRoleDlg::ShowTutorialAfterOpening() {
    co_await host::Seconds(TransitionLength());
    // Looked up only after the wait, so the manager used is the one present then.
    if (auto* tutorial = TutorialManager::Instance()) tutorial->ShowTutorial();
    co_return;
}

void TaskAndRoleDlg::HideSelf() {
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::TaskAndRoleDlg, false, true);
    if (auto* bar = CastleSceneUIManager::Instance()) bar->ChangeUpButtonBehindSortingLayer();
}

}  // namespace fh
