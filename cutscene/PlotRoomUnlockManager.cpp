#include "cutscene/PlotRoomUnlockManager.h"

#include "castle/scene/CastleManager.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PlotRoomUnlockManager);

void PlotRoomUnlockManager::StartUnlock(int roomID, int currStep) {
    plotStep = currStep;
    isStepFinished = false;
    if (auto* castle = CastleManager::Instance()) {
        castle->UnlockRoom(roomID);
    } else {
        // No castle in this scene: nothing would ever report, so the cutscene would stall.
        DebugUtils::Log(DebugType::Plot, "room unlock without a castle: room " + std::to_string(roomID));
        FinishStep();
    }
}

void PlotRoomUnlockManager::FinishStep() {
    if (isStepFinished) return;
    isStepFinished = true;
    if (auto* plot = PlotManager::Instance()) plot->FinishOneCondition(plotStep);
}

}  // namespace fh
