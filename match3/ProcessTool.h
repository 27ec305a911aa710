#pragma once
// The rules' shared helpers: the one random source of the board, the shuffle every rule uses, and
// the map from piece codes to the level's target slots.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/math.h"
#include "host/rng.h"
#include "match3/Direction.h"

namespace fh {

class Board;
class Cell;
class Element;
class GameLogicState;
struct BombInfo;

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
    // The position of the neighbour a piece moving towards `d` comes from ((0, 0, 0) for other values).
    static host::Vec3 GetPositionByDirection(const Board& board, int row, int col, Direction d);

    // ---- Entry points of the obstacle, target and skill rules, which install themselves in `rules`.
    // While `recordCalls` is on (tests turn it on), every call is also written to `calls`
    // ("ProcessIce 2,3"); off, nothing is kept, so play does not grow it.
    struct Rules {
        std::function<void(Board&, Element* top)> ProcessBramble, ProcessHoney;
        std::function<void(Board&, Element* bottom)> ProcessIce;
        std::function<void(Board&, Cell*)> ProcessGrass, ProcessJewel, ProcessCat, ProcessFish;
        std::function<void(Board&, Element* middle)> ProcessBox, ProcessButton, ProcessTreasure, ProcessNullTreasure,
            ProcessWhiteCloud, ProcessBlackCloud, ProcessShell;
        std::function<void(Board&, Cell*, const std::shared_ptr<BombInfo>&)> ProcessRound;
        std::function<void(Board&, int code, int layer, Element*)> UpdateTargetState;
        std::function<void(Board&, int code, Cell*)> UpdateSkillPower;
        std::function<bool(Board&, bool)> isFinishCheck;
        std::function<void(Board&, int slot)> Statements;
        std::function<bool(Board&)> targetIsZero;
        std::function<void(Board&, std::function<void()>, float)> GameEndUIDeal;
    };
    static Rules& rules();
    static inline std::vector<std::string> calls;
    static inline bool recordCalls = false;

    static void ProcessBramble(Board& board, Element* top);
    static void ProcessHoney(Board& board, Element* top);
    static void ProcessIce(Board& board, Element* bottom);
    static void ProcessGrass(Board& board, Cell* cell);
    static void ProcessJewel(Board& board, Cell* cell);
    static void ProcessCat(Board& board, Cell* cell);
    static void ProcessFish(Board& board, Cell* cell);
    static void ProcessBox(Board& board, Element* middle);
    static void ProcessButton(Board& board, Element* middle);
    static void ProcessTreasure(Board& board, Element* middle);
    static void ProcessNullTreasure(Board& board, Element* middle);
    static void ProcessWhiteCloud(Board& board, Element* middle);
    static void ProcessBlackCloud(Board& board, Element* middle);
    static void ProcessShell(Board& board, Element* middle);
    static void ProcessRound(Board& board, Cell* cell, const std::shared_ptr<BombInfo>& bombInfo);
    // Counts a collected piece for its target slot and flies it to its counter.
    static void UpdateTargetState(Board& board, int code, int layer, Element* piece);
    static void UpdateSkillPower(Board& board, int code, Cell* cell);
    // Every target collected (false until the target rules are installed).
    static bool isFinishCheck(Board& board, bool flag);
    // A collected piece arrived at its counter.
    static void Statements(Board& board, int slot);
    // The current area's goals are met (false until the target rules are installed).
    static bool targetIsZero(Board& board);
    // Input off now; `action` runs once the board has been still for `maxTime` seconds in a row.
    static void GameEndUIDeal(Board& board, std::function<void()> action, float maxTime);
};

}  // namespace fh
