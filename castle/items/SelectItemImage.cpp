/*
 * Lights a row of segments in step with a press. The segments are found on wake, switched off on
 * start, and set anew from the progress at each Enter.
 */
#include "castle/items/SelectItemImage.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/components.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SelectItemImage);

void SelectItemImage::Configure(const nlohmann::json& s) { paths_ = PathList(s, "showImageArray", object().Path()); }

void SelectItemImage::OnWake() {
    showImageArray = SettingComponents<host::UiImage>(*this, "showImageArray", paths_, "UiImage");
}

void SelectItemImage::OnStart() {
    for (auto& segment : showImageArray)
        if (segment) segment->object().SetActive(false);
}

void SelectItemImage::Enter(float percent) {
    object().SetActive(true);
    // A percent of 0 already lights segment 0, and 0.5 gives 4, so segments 0 to 4 light.
    const int lit = static_cast<int>(percent * 8);
    for (std::size_t i = 0; i < showImageArray.size(); ++i)
        if (auto& segment = showImageArray[i]) segment->object().SetActive(static_cast<int>(i) <= lit);
}

}  // namespace fh
