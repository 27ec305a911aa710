#pragma once
// The room-unlock step of a cutscene: asks the castle to play a room's unlock and passes the
// castle's report of its end on to the cutscene player, once per step. The cutscene work grows it
// (the step's place among the action's parts, skips).
#include "core/scene/SceneSingleton.h"

namespace fh {

class PlotRoomUnlockManager final : public SceneSingleton<PlotRoomUnlockManager> {
public:
    int plotStep = 0;
    // True while no unlock step runs, so a stray report (the developer key's unlock) changes nothing.
    bool isStepFinished = true;

    // Remembers the step and starts the castle's unlock of the room at that 0-based place.
    void StartUnlock(int roomID, int currStep);
    // The castle's report that the unlock is over: the first after a start counts.
    void FinishStep();
};

}  // namespace fh
