#pragma once
// The rules' shared helpers: the one random source of the board, the shuffle every rule uses, and
// the map from piece codes to the level's target slots.
#include <utility>
#include <vector>

#include "host/math.h"
#include "host/rng.h"

namespace fh {

class Board;
class Cell;
class GameLogicState;

class ProcessTool {
public:
    // The game's seeded random source while the engine runs; a fixed-seed one otherwise.
    static host::Rng& Random();

    // Shuffles in place and hands the list back: every position but the last swaps with one drawn
    // from the whole list (itself included). Lists of 0 or 1 items are left alone.
    template <class T>
    static std::vector<T>& ListRandom(std::vector<T>& list) {
        const int n = static_cast<int>(list.size());
        if (n < 2) return list;
        host::Rng& rng = Random();
        for (int i = 0; i < n - 1; ++i) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(rng.Range(0, n))]);
        return list;
    }

    // The target slot of a piece code, or -1: colours 0..6, vases 7, grass 8, butterfly 9, jewel 10,
    // clouds 11, treasure 12, cat 13.
    static int TargetSlot(int code);
    // The same without the cat, which only the collection itself counts.
    static int QuerySlot(int code);

    // True when the code has no slot or nothing of it is left to collect. A slot past the end of the
    // level's lists counts as collected.
    static bool isCollectFinish(const GameLogicState& logic, int code);
    // True when the code's slot is one of the level's targets.
    static bool ElementInTargetState(const GameLogicState& logic, int code);

    // The slots whose shown count is not 0, ascending, after a leading 0.
    static std::vector<int> TargetIds(const std::vector<int>& targetList);

    // Coins a special pays when it goes off at the level end; 0 for any other code.
    static int GetCoinNumByBombType(int code);

    // Local position of a cell's centre in its board's container.
    static host::Vec3 GetPosition(const Board& board, int row, int col);
};

}  // namespace fh
