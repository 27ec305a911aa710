/*
 * Handles a task row: its cost, plot and hint arrow come from the template, and a click compares
 * the cost with the player's scrolls to choose between a dialog and the castle bar.
 */
#include "progression/TaskSonPanel.h"

#include <nlohmann/json.hpp>

#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TaskSonPanel);

void TaskSonPanel::Configure(const nlohmann::json& s) {
    costScrollNum = host::SettingOr(s, "costScrollNum", costScrollNum);
    plotID = host::SettingOr(s, "plotID", plotID);
    hintArrowPath_ = host::SettingOr(s, "hintArrow", hintArrowPath_);
}

void TaskSonPanel::OnWake() {
    if (host::Object* o = SettingObject(*this, "hintArrow", hintArrowPath_)) hintArrow = o->ref();
}

void TaskSonPanel::TaskBtnClick() {
    // The arrow goes on either outcome, even when the scrolls fall short.
    if (hintArrow) hintArrow->SetActive(false);
    // Having exactly the cost is enough: with a cost of 2, 1 scroll opens the dialog and 2 go on.
    if (UserDataManager::Instance().GetScrollNum() < costScrollNum) {
        if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->ShowDialog(DialogType::LackOfScrollDlg);
        return;
    }
    if (auto* bar = CastleSceneUIManager::Instance()) bar->DoTaskBtnClick(plotID, object().position(), costScrollNum);
}

}  // namespace fh
