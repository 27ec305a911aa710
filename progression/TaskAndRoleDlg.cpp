#include "progression/TaskAndRoleDlg.h"

#include "castle/scene/CastleSceneUIManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TaskAndRoleDlg);

void TaskAndRoleDlg::HideSelf() {
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::TaskAndRoleDlg, false, true);
    if (auto* bar = CastleSceneUIManager::Instance()) bar->ChangeUpButtonBehindSortingLayer();
}

}  // namespace fh
