/*
 * Finds the reward box in two steps: Configure stores its path, then OnWake resolves that path and
 * keeps a reference to the image.
 */
#include "progression/StageRewardDlg.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(StageRewardDlg);

void StageRewardDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    boxImagePath_ = host::SettingOr(s, "boxImage", boxImagePath_);
}

void StageRewardDlg::OnWake() {
    SceneSingleton::OnWake();
    // When no image comes back, boxImage stays unset.
    if (auto* box = SettingComponent<host::UiImage>(*this, "boxImage", boxImagePath_, "UiImage")) boxImage = box->ref<host::UiImage>();
}

}  // namespace fh
