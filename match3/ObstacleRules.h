#pragma once
// The obstacle rules that are not entry points of ProcessTool: the one-shot clearing of a cell,
// the collection of a butterfly, the release of vases, the step-end queries of the clouds and
// treasures, and the blast test of the neighbour hits. The hit handlers themselves are installed
// into ProcessTool::rules() by InstallObstacleRules and reached through ProcessTool.
#include <memory>
#include <vector>

#include "host/math.h"

namespace fh {

class Board;
class Cell;
class Element;
struct BombInfo;

class ObstacleRules final {
public:
    ObstacleRules() = delete;

    // How long a hit obstacle holds the board before its hit is finished, seconds of level time.
    static constexpr float FinishTime = 0.4f;

    // The code an obstacle of `code` has after one hit: `destroyCode` when the cell's DestroyBlock
    // flag is set, else `code - step`. The flag is spent either way.
    static int DestroyBlock(Cell* cell, int code, int step, int destroyCode);

    // Counts the butterfly for its target and empties its cell at once.
    static void ProcessButterFly(Board& board, Element* butterfly);

    // Releases every vase of the grid whose cells hold no bottom-layer piece any more: it is
    // counted and leaves its anchor cell. Returns how many were released.
    static int GetIceCollectNum(Board& board);

    // The piece a white cloud spreads onto at the end of a step: a random colour piece with a clear
    // top next to a white cloud of the current area, else a random special there, else none.
    static Element* GetWhiteCloudTarget(Board& board);
    // What the black clouds grow onto: the clouds at 42 of the current area (shuffled); when fewer
    // than two, followed by the colour pieces with a clear top next to the clouds at 43
    // (shuffled). Empty (and logged) when the area has no black cloud.
    static std::vector<Element*> GetBlackCloudTarget(Board& board);
    // The cells of the current area holding a treasure or an empty treasure, column by column
    // from the left, rows upward.
    static std::vector<Cell*> GetTreasures(Board& board);

    // Whether the blast also covers the cell at (row, col), so that the cell is not hit a second
    // time by the removal of its neighbour.
    static bool CoveredByBlast(const BombInfo& blast, int row, int col);

    // The buttons joined to the button of `cell` (itself included), each marked ready to go with
    // its cell's DestroyBlock set. Nothing calls it in play; kept for the level tools.
    static std::vector<Cell*> GetSameTypeCellNeighbor(Board& board, Cell* cell);
    // The list reversed, without repeats (the first of each, after the reversal, stays).
    static std::vector<host::Vec2> DelReapetVec2(std::vector<host::Vec2> list);
};

}  // namespace fh
