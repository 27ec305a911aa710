/*
 * Adds a second build stage to a selecting group. Stage 0 is the ordinary build with a style
 * choice; stage 1 moves all pieces on from the style already chosen and reports after a fixed
 * wait. Requests that cannot be played are still reported, so the cutscene step ends.
 */
#include "castle/items/Item_Select_GroupWIthStage.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Item_Select_GroupWIthStage);

void Item_Select_GroupWIthStage::Configure(const nlohmann::json& s) {
    Item_Select_Group::Configure(s);
    stageTotalWaitTimeArray.clear();
    const auto it = s.find("stageTotalWaitTimeArray");
    if (it == s.end()) return;
    if (!it->is_array()) {
        DebugUtils::ContentError(object().Path(), "stageTotalWaitTimeArray: not a list of seconds");
        return;
    }
    for (const auto& e : *it) {
        if (!e.is_number()) DebugUtils::ContentError(object().Path(), "stageTotalWaitTimeArray: an entry is not a number");
        // A bad entry becomes 0 instead of being dropped, so the second stage's wait stays at
        // index 1.
        stageTotalWaitTimeArray.push_back(e.is_number() ? e.get<float>() : 0.0f);
    }
}

void Item_Select_GroupWIthStage::HideForBuild() {
    Item_Select_Group::HideForBuild();
    DealHideObject(false);
}

float Item_Select_GroupWIthStage::BuildTotal() {
    if (!stageTotalWaitTimeArray.empty()) return stageTotalWaitTimeArray[0];
    ReportBadSetting(*this, "stageTotalWaitTimeArray", "no minimum total for the build: the pieces' slots alone");
    return 0;
}

void Item_Select_GroupWIthStage::EndAtOnce(const std::string& why) {
    ReportBadSetting(*this, "PlayStageEffect", why + "; the build ends at once");
    ReportItemBuild();
}

void Item_Select_GroupWIthStage::PlayStageEffect(int stage, float roleAnimWaitEffectTime) {
    if (stage == 0) {
        PlayEffect(roleAnimWaitEffectTime);
        return;
    }
    // A chapter file is outside input: a stage the group has no look for ends the build part.
    if (stage != 1) return EndAtOnce("no stage " + std::to_string(stage) + " (only 0 and 1)");
    // Only first-stage styles pass. Once SecondStage has run, selectImage is 3 to 5, so a repeated
    // stage 1 is refused here instead of moving on to style 6 or higher.
    if (selectImage < 0 || selectImage > 2)
        return EndAtOnce("the second stage needs a first-stage style, not " + std::to_string(selectImage));
    if (stageTotalWaitTimeArray.size() < 2) return EndAtOnce("stageTotalWaitTimeArray has no wait for the second stage");
    StartRoutine(SecondStage());
}

// Style 1 becomes style 4 for the group and its pieces alike. The caller has already checked that
// the wait at index 1 exists.
host::Routine Item_Select_GroupWIthStage::SecondStage() {
    selectImage += 3;
    for (auto& piece : groupItems)
        if (piece) piece->ShowImage(selectImage, false);
    co_await host::Seconds(stageTotalWaitTimeArray[1]);
    ReportItemBuild();
    co_return;
}

}  // namespace fh
