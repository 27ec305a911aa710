#pragma once
// The level's score: counting a collected piece for its target slot (at once for the rules, on
// arrival at its icon for the counters), when the goal is met, when the current area is done, and
// the chain of still-board jobs that runs from the met goal to the level's end.
// InstallTargetRules puts these into ProcessTool::rules() and the render queue.
#include <functional>
#include <vector>

#include "host/math.h"
#include "match3/ElementType.h"

namespace fh {

class Board;
class Cell;
class Element;
class GameLogicState;

class TargetRules final {
public:
    TargetRules() = delete;

    // ---- What ProcessTool's entry points run.
    // Lowers the slot's collect count (for every mapped code, target or not) and, for a target,
    // flies the piece to its icon; the icon's counter drops when it arrives.
    static void UpdateTargetState(Board& board, int code, int layer, Element* piece);
    // True when every collect count is below 1 (the flag is not read).
    static bool isFinishCheck(Board& board, bool flag);
    // A collected piece arrived: lowers the shown count; the first arrival after the goal was met
    // starts the win settlement.
    static void Statements(Board& board, int slot);
    // The current area's goals are met: grass everywhere, no butterfly left (its blocked cells
    // are then cleared), every vase freed, and no jewel target.
    static bool targetIsZero(Board& board);
    // Input off now; `action` runs once the board has stood still for `maxTime` seconds in a row.
    static void GameEndUIDeal(Board& board, std::function<void()> action, float maxTime);

    // ---- Queries.
    // Every non-empty cell of the current area has grass.
    static bool CheckAllGrassFinished(const Board& board);
    // No non-empty cell of the current area holds a butterfly.
    static bool CheckButterIsNone(const Board& board);
    // Coins of the cells' middle pieces (a cell without one counts 0), and of a list of codes.
    static int GetAllCoin(const std::vector<Cell*>& cells);
    static int GetAllCoin(const std::vector<ElementType>& codes);
    // One special kind per leftover move, each drawn evenly from FlyBomb..AreaBomb (never a
    // colour bomb), shuffled.
    static std::vector<ElementType> LeftoverBombTypes(int moves);
    // Position of the slot among the level's targets (its icon index, from 1), 0 when it is none.
    static int IconIndex(const GameLogicState& logic, int slot);

    // ---- Flights and the settlement's spans, seconds.
    static constexpr float CollectSpeed = 7.0f;        // units a second to the icon
    static constexpr float CollectHoldTime = 0.95f;    // a vase-like piece shows itself before it flies
    static constexpr float CongratulationStill = 0.5f;  // still board before the banner
    static constexpr float BonusGridStill = 2.0f;       // then before the coin and scroll counters
    static constexpr float SpecialsStill = 0.1f;        // then before the board's specials go off
    static constexpr float SpecialsBetween = 0.07f;     // between two of them
    static constexpr float SpecialDelay = 0.1f;         // the removal delay of each
    static constexpr float AfterSpecialsStill = 1.0f;   // still board after them
    static constexpr float NoSpecialsStill = 0.1f;      // or, with none, before the leftover moves
    static constexpr float ButterflyBlockDelay = 0.2f;  // removal delay of the cells freed with the last butterfly
    // A flying copy draws above every layer of the board; its own order among flights is added.
    static constexpr int FlightSortingOrder = 100;
    // Where collected pieces fly while no level interface is up.
    static constexpr host::Vec3 NoCounterEndPos{0.0f, 6.0f, 0.0f};
};

}  // namespace fh
