#pragma once
// What each logic message does when the frame loop's logic step reaches it: the swap (with the
// glove's delayed exchange), the removal and end-of-level routines started a frame later, the
// butterfly's flight to its counter, the opening pans over the areas or boards, and the rest.
#include <functional>

#include "host/routine.h"
#include "match3/LogicMessageEvent.h"
#include "match3/LogicMessages.h"

namespace fh {

class LogicStep final {
public:
    LogicStep() = delete;

    // Carries out one message. A kind outside the known ones, or a payload that is not its kind's
    // record, is skipped (logged).
    static void Execute(const LogicMessageEvent& e);

    // The glove: the pieces change places this long after the step, and input stays blocked
    // until the end time.
    static constexpr float GloveSwapTime = 0.5f;
    static constexpr float GloveEndTime = 1.2f;

    // The butterfly's flight: its effect, how fast it turns (degrees a second, always clockwise)
    // and flies (units a second), how closely it aims before it flies straight, when it has
    // arrived, and how long it may circle a counter it cannot reach before it is counted anyway.
    static constexpr int ButterflyEffect = 23;
    static constexpr float ButterflyTurnSpeed = 340.0f;
    static constexpr float ButterflySpeed = 8.0f;
    static constexpr float ButterflyAimAngle = 8.0f;
    static constexpr float ButterflyArriveDistance = 0.2f;
    static constexpr float ButterflyGiveUpTime = 10.0f;

    // The opening pans: seconds per area step, the board pan's time.
    static constexpr float AreaPanStepTime = 2.0f;
    static constexpr float MapPanTime = 2.0f;

    // The routines of the level's end, installed by the rules that carry them out. A message of
    // either kind starts nothing while its routine is not installed.
    static inline std::function<host::Routine(::fh::CreateBombWhenFinish)> CreateBombWhenFinish;
    static inline std::function<host::Routine(GoldFlyToTargetMessage)> CreateGold;
};

}  // namespace fh
