/*
 * Starts the character part, waits out the given delay and then plays the pieces with
 * totalWaitTime, without a confirmation to wait for.
 */
#include "castle/items/Item_group.h"

#include "cutscene/PlotManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Item_group);

void Item_group::PlayEffect(float roleAnimWaitEffectTime) { StartRoutine(Build(roleAnimWaitEffectTime)); }

host::Routine Item_group::Build(float delay) {
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    StartRoutine(PlayChildren(totalWaitTime));
    co_return;
}

}  // namespace fh
