/*
 * Plays a step-animation string on its own object when an animation event asks for it, and can
 * tell the cutscene's build handler when the run ends.
 */
#include "castle/items/ItemAnimation.h"

#include <nlohmann/json.hpp>

#include "castle/items/StepAnimation.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemAnimation);

void ItemAnimation::Configure(const nlohmann::json& s) { reportsEnd = host::SettingOr(s, "reportsEnd", reportsEnd); }

void ItemAnimation::OnStart() { startPosition = object().position(); }

void ItemAnimation::StartAnim(const std::string& animStep) {
    StopAllRoutines();
    StepPlayback how;
    how.closing = StepPlayback::Closing::Cumulative;
    how.scaleBase = host::Vec3::One();
    // Each run gets the position taken in OnStart, not the current one, so a run started halfway
    // through another does not take the displaced spot as its base.
    how.moveBase = startPosition;
    if (reportsEnd)
        how.onEnd = [] {
            if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
        };
    StartRoutine(PlayAnimSteps(object().ref(), ParseAnimSteps(animStep, object().Path()), std::move(how)));
}

bool ItemAnimation::ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument& argument) {
    if (function != "StartAnim") return false;
    StartAnim(argument.stringParameter);
    return true;
}

}  // namespace fh
