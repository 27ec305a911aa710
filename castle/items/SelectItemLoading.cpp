/*
 * Shows a press's progress as the fill of one image, found on wake and emptied on start. Each
 * Enter activates the object and sets the fill directly, without clamping the value.
 */
#include "castle/items/SelectItemLoading.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SelectItemLoading);

void SelectItemLoading::Configure(const nlohmann::json& s) {
    progressImagePath_ = host::SettingOr(s, "progressImage", progressImagePath_);
}

void SelectItemLoading::OnWake() {
    // Without a path the image must sit on this very object; if it does not, the setting is
    // reported and Enter only activates the object.
    host::UiImage* image = progressImagePath_.empty()
                               ? object().Get<host::UiImage>()
                               : SettingComponent<host::UiImage>(*this, "progressImage", progressImagePath_, "UiImage");
    if (image) progressImage = image->ref<host::UiImage>();
    else if (progressImagePath_.empty()) ReportBadSetting(*this, "progressImage", "no filled image to show the progress");
}

void SelectItemLoading::OnStart() {
    if (progressImage) progressImage->fillAmount = 0;
}

void SelectItemLoading::Enter(float percent) {
    object().SetActive(true);
    if (progressImage) progressImage->fillAmount = percent;
}

}  // namespace fh
