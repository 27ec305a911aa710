/*
 * Runs the build as two chained routines: Build waits out the given delay and one more frame, then
 * starts Squash, which animates the active parts together, shows style 0 and reports the step.
 */
#include "castle/items/ItemDesignAnim.h"

#include "castle/items/StepAnimation.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemDesignAnim);

void ItemDesignAnim::PlayEffect(float roleAnimWaitEffectTime) { StartRoutine(Build(roleAnimWaitEffectTime)); }

host::Routine ItemDesignAnim::Build(float delay) {
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    co_await host::NextFrame();
    StartRoutine(Squash());
    co_return;
}

host::Routine ItemDesignAnim::Squash() {
    const std::vector<AnimStep> steps = ParseAnimSteps(animStep, object().Path());
    for (host::Object* part : ActiveTransforms(object())) StartRoutine(PlayAnimSteps(part->ref(), steps, {}));
    // The playbacks run as separate routines, so the same step times are waited out here before
    // the style shows and the step is reported.
    for (const AnimStep& step : steps)
        if (const float t = ItemStepTime(step); t > 0) co_await host::Seconds(t);
    ActiveSelectObject(0);
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
    co_return;
}

}  // namespace fh
