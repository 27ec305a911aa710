/*
 * Configure stores the reward button's path and OnWake resolves it, so the path must be set before
 * waking.
 */
#include "progression/TaskPanelManager.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TaskPanelManager);

void TaskPanelManager::Configure(const nlohmann::json& s) { rewardBtnPath_ = host::SettingOr(s, "rewardBtn", rewardBtnPath_); }

void TaskPanelManager::OnWake() {
    SceneSingleton::OnWake();
    // When nothing is found, rewardBtn stays unset.
    if (host::Object* o = SettingObject(*this, "rewardBtn", rewardBtnPath_)) rewardBtn = o->ref();
}

}  // namespace fh
