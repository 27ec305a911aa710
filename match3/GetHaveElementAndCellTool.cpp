/*
 * Finds cells and pieces around a place, lists those in a region, and decides what a spawning cell
 * makes. Neighbours are looked up in three ways: relative to a cell's flow, by turning an offset
 * with its pathDirection; by Direction, with steps out of the area window refused; or by a fixed
 * screen step with no window test. The window is the inclusive range from levelRowStart to
 * levelRowEnd and levelColStart to levelColEnd, read from the board on each call. No state is kept
 * here between calls: it lives in the board, its cells and its GameLogicState. For a new piece,
 * RandomCreateElement asks isCanRandom for a spawner, rolls its chance, and falls back on the
 * weighted colour draw.
 */
#include "match3/GetHaveElementAndCellTool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/config/GeneralConfig.h"
#include "core/debug/DebugUtils.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/GameLogicState.h"
#include "match3/ProcessTool.h"

namespace fh {

namespace {

// Offsets of the relative neighbours in the frame of a cell flowing Down (the screen frame).
constexpr GridStep kLeft{0, -1};
constexpr GridStep kRight{0, 1};
// Rows count upwards, so a dRow of +1 is one row up the screen.
constexpr GridStep kUpLeft{1, -1};
constexpr GridStep kUpRight{1, 1};
constexpr GridStep kDownLeft{-1, -1};
constexpr GridStep kDownRight{-1, 1};

// Only the four straight directions have a frame to turn offsets into; the relative lookups treat
// any other value as a special case.
bool IsFlow(Direction d) {
    return d == Direction::Down || d == Direction::Up || d == Direction::Left || d == Direction::Right;
}

// Turns a screen-frame offset into the frame of a cell whose flow points `d`.
GridStep TurnWithFlow(GridStep s, Direction d) {
    // These are quarter and half turns that carry Down onto `d`. For a cell flowing Left, kLeft
    // {0,-1} becomes {1,0}, the cell above on the screen, and kDownLeft {-1,-1} becomes {1,-1}.
    // For Right, kLeft becomes {-1,0}, the cell below.
    switch (d) {
        case Direction::Up: return {-s.dRow, -s.dCol};
        case Direction::Left: return {-s.dCol, s.dRow};
        case Direction::Right: return {s.dCol, -s.dRow};
        default: return s;
    }
}

// Tests the whole grid, not the area window, and says nothing of whether a cell object exists at
// that place.
bool OnGrid(const Board& board, int row, int col) {
    return row >= 0 && row < board.MaxRow && col >= 0 && col < board.MaxCol;
}

// Falls back on the cell itself when its flow is not straight or no neighbour is there, so a
// caller must compare the result with the cell it passed in, or ask HaveRelative first, before
// treating it as a different cell.
Cell* RelativeCell(const Board& board, const Cell& cell, GridStep screen) {
    Cell* self = board.GetCell(cell.row, cell.col);
    const Direction d = cell.pathDirection();
    if (!IsFlow(d)) return self;
    const GridStep s = TurnWithFlow(screen, d);
    Cell* n = board.GetCell(cell.row + s.dRow, cell.col + s.dCol);
    return n ? n : self;
}

bool HaveRelative(const Board& board, const Cell& cell, GridStep screen) {
    const Direction d = cell.pathDirection();
    // A cell without a straight flow answers true here while RelativeCell hands back the cell
    // itself, so true does not promise a different cell.
    if (!IsFlow(d)) return true;
    const GridStep s = TurnWithFlow(screen, d);
    return OnGrid(board, cell.row + s.dRow, cell.col + s.dCol);
}

// The step towards `d` is allowed by the area window: every axis it moves along must stay inside.
bool StepInWindow(const Board& board, Direction d, int row, int col) {
    // Only the axes of the step are tested. From col == levelColStart a step Left is refused, but
    // a step Up from there depends on the row alone, so the starting place is not itself proven to
    // be in the window.
    const GridStep s = StepOf(d);
    if (s.dCol < 0 && col <= board.levelColStart) return false;
    if (s.dCol > 0 && col >= board.levelColEnd) return false;
    if (s.dRow > 0 && row >= board.levelRowEnd) return false;
    if (s.dRow < 0 && row <= board.levelRowStart) return false;
    return true;
}

bool InWindow(const Board& board, int row, int col) {
    return row >= board.levelRowStart && row <= board.levelRowEnd && col >= board.levelColStart &&
           col <= board.levelColEnd;
}

// An area's start is its top-left corner and its end the bottom-right one, both included, so the
// row test runs from end.y up to start.y. With start (2,8) and end (6,3) it covers columns 2 to 6
// and rows 3 to 8.
bool InArea(const Area& a, int row, int col) {
    return col >= a.start.x && col <= a.end.x && row >= a.end.y && row <= a.start.y;
}

// The upper bound is left out of the draw, so the result is 0 or 1.
int Half() { return ProcessTool::Random().Range(0, 2); }

int LineBomb() { return Half() == 0 ? ToInt(ElementType::VerticalBomb) : ToInt(ElementType::HorizontalBomb); }

// What a spawner of `kind` makes after a successful roll; 0 leaves it to the colour draw.
int SpawnerPiece(int kind) {
    // Kind 1 has no case: its jewel is decided in RandomCreateElement before the roll, and when no
    // jewel is due it ends in the default and gets a colour.
    switch (kind) {
        case 2: return ToInt(ElementType::FlyBomb);
        case 3: return LineBomb();
        case 4: return ToInt(ElementType::AreaBomb);
        case 5: return ToInt(ElementType::ColorBomb);
        case 6: return ToInt(ElementType::Shell);
        case 7: return Half() == 0 ? ToInt(ElementType::FlyBomb) : ToInt(ElementType::Shell);
        case 8: return Half() == 0 ? ToInt(ElementType::FlyBomb) : LineBomb();
        case 9: return Half() == 0 ? ToInt(ElementType::FlyBomb) : ToInt(ElementType::AreaBomb);
        case 10: return Half() == 0 ? ToInt(ElementType::ColorBomb) : ToInt(ElementType::Shell);
        case 11: {
            // One draw is compared with both limits, so the shares are 33, 33 and 34 percent;
            // drawing again for the second test would change them. A draw of 0.5 gives a line
            // bomb, whose direction then takes a draw of its own.
            const float u = ProcessTool::Random().Value();
            if (u < 0.33f) return ToInt(ElementType::FlyBomb);
            if (u < 0.66f) return LineBomb();
            return ToInt(ElementType::AreaBomb);
        }
        case 12: {
            const float u = ProcessTool::Random().Value();
            if (u < 0.33f) return ToInt(ElementType::Shell);
            if (u < 0.66f) return LineBomb();
            return ToInt(ElementType::AreaBomb);
        }
        case 13: return ToInt(ElementType::Treasure_1);
        default: return 0;
    }
}

// A colour by the level's weights; 1 when no weight can be drawn.
int ColourDraw(const std::vector<int>& weights) {
    // Summed wide, so no list of int weights overflows it.
    std::int64_t sum = 0;
    for (int w : weights) sum += std::max(w, 0);  // a negative weight in a level file counts as none
    // Covers an empty list as well as one whose weights are all zero or negative; the draw below
    // needs a range of at least one number.
    if (sum <= 0) return 1;
    host::Rng& rng = ProcessTool::Random();
    // Range takes an int upper bound one past the last value, so a sum of the largest int or more
    // has to go through the 64-bit distribution. Both ways give 1 to sum, ends included.
    const std::int64_t b = sum < std::numeric_limits<int>::max()
                               ? rng.Range(1, static_cast<int>(sum) + 1)
                               : std::uniform_int_distribution<std::int64_t>(1, sum)(rng.Engine());
    // The first colour whose running total reaches b wins. With weights {10, 0, 30}, b runs from 1
    // to 40: 1 to 10 gives colour 1 and 11 to 40 gives colour 3. Colour 2 cannot come up because
    // its total stays at 10, and a leading zero weight cannot either because b starts at 1.
    std::int64_t running = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += std::max(weights[i], 0);
        if (running >= b) return static_cast<int>(i) + 1;
    }
    return 1;
}

}  // namespace

Cell* GetHaveElementAndCellTool::GetLeftCell(const Board& board, const Cell& cell) { return RelativeCell(board, cell, kLeft); }
Cell* GetHaveElementAndCellTool::GetRightCell(const Board& board, const Cell& cell) { return RelativeCell(board, cell, kRight); }
Cell* GetHaveElementAndCellTool::GetUpLeftCell(const Board& board, const Cell& cell) { return RelativeCell(board, cell, kUpLeft); }
Cell* GetHaveElementAndCellTool::GetUpRightCell(const Board& board, const Cell& cell) { return RelativeCell(board, cell, kUpRight); }
Cell* GetHaveElementAndCellTool::GetDownLeftCell(const Board& board, const Cell& cell) {
    return RelativeCell(board, cell, kDownLeft);
}
Cell* GetHaveElementAndCellTool::GetDownRightCell(const Board& board, const Cell& cell) {
    return RelativeCell(board, cell, kDownRight);
}

bool GetHaveElementAndCellTool::HaveLeftCell(const Board& board, const Cell& cell) { return HaveRelative(board, cell, kLeft); }
bool GetHaveElementAndCellTool::HaveRightCell(const Board& board, const Cell& cell) { return HaveRelative(board, cell, kRight); }
bool GetHaveElementAndCellTool::HaveUpLeftCell(const Board& board, const Cell& cell) { return HaveRelative(board, cell, kUpLeft); }
bool GetHaveElementAndCellTool::HaveUpRightCell(const Board& board, const Cell& cell) {
    return HaveRelative(board, cell, kUpRight);
}
bool GetHaveElementAndCellTool::HaveDownLeftCell(const Board& board, const Cell& cell) {
    return HaveRelative(board, cell, kDownLeft);
}
bool GetHaveElementAndCellTool::HaveDownRightCell(const Board& board, const Cell& cell) {
    return HaveRelative(board, cell, kDownRight);
}

// Reads only the flags and does not look at PreCell, so the pointer from GetPreviousCell still
// needs its own null test.
bool GetHaveElementAndCellTool::HavePreviousCell(const Cell& cell) { return !cell.isHead && !cell.empty; }
Cell* GetHaveElementAndCellTool::GetPreviousCell(const Cell& cell) { return cell.PreCell; }
Cell* GetHaveElementAndCellTool::GetNextCell(const Cell& cell) { return cell.NextCell; }

bool GetHaveElementAndCellTool::HaveNextCell(const Cell& cell) {
    // The link is tested before isTail, so asking about a tail that has no next cell also writes
    // the log line.
    if (!cell.NextCell) {
        DebugUtils::Log(DebugType::Battle, "Cell row : " + std::to_string(cell.row) + "  col : " + std::to_string(cell.col) +
                                               " 路径没有下一个！");
        return false;
    }
    return !cell.isTail && !cell.empty;
}

// Null has several meanings here: a direction that is not straight, a step out of the window, no
// cell at that place, or a cell without a piece.
Element* GetHaveElementAndCellTool::GetElement(const Board& board, Direction d, int row, int col) {
    if (!IsFlow(d)) return nullptr;
    if (!StepInWindow(board, d, row, col)) return nullptr;
    const GridStep s = StepOf(d);
    Cell* n = board.GetCell(row + s.dRow, col + s.dCol);
    return n ? n->element() : nullptr;
}

// Turns away only Mix, where GetElement accepts just the four straight directions; any other value
// goes on to StepOf and is tested on each axis it moves along.
Cell* GetHaveElementAndCellTool::GetCell(const Board& board, Direction d, int row, int col) {
    if (d == Direction::Mix) return nullptr;
    if (!StepInWindow(board, d, row, col)) return nullptr;
    const GridStep s = StepOf(d);
    return board.GetCell(row + s.dRow, col + s.dCol);
}

Cell* GetHaveElementAndCellTool::GetCellInMaxMap(const Board& board, Direction d, int row, int col) {
    return board.GetCellInMaxMap(d, row, col);
}

// These four ignore both the cell's flow and the area window, so they can return a cell outside
// the current area.
Cell* GetHaveElementAndCellTool::GetCellLeftByNoDir(const Board& board, int row, int col) { return board.GetCell(row, col - 1); }
Cell* GetHaveElementAndCellTool::GetCellRightByNoDir(const Board& board, int row, int col) { return board.GetCell(row, col + 1); }
Cell* GetHaveElementAndCellTool::GetCellUpByNoDir(const Board& board, int row, int col) { return board.GetCell(row + 1, col); }
Cell* GetHaveElementAndCellTool::GetCellDownByNoDir(const Board& board, int row, int col) { return board.GetCell(row - 1, col); }

std::vector<Cell*> GetHaveElementAndCellTool::GetCellAround4(const Board& board, int row, int col) {
    std::vector<Cell*> out;
    out.reserve(4);
    for (Direction d : {Direction::Left, Direction::Right, Direction::Up, Direction::Down})
        if (Cell* c = GetCell(board, d, row, col)) out.push_back(c);
    // The list goes through ListRandom last, so callers must not rely on the order in which the
    // directions were tried. It holds fewer than four cells at the window's edge or beside a gap.
    ProcessTool::ListRandom(out);
    return out;
}

// Diagonal cells do not count, nor does a cell with itself: (3,4) and (3,5) are neighbours, (3,4)
// and (4,5) are not.
bool GetHaveElementAndCellTool::CellsIsNeighbor(const Cell& a, const Cell& b) {
    return (a.row == b.row && std::abs(a.col - b.col) == 1) || (a.col == b.col && std::abs(a.row - b.row) == 1);
}

bool GetHaveElementAndCellTool::ElementsIsNeighbor(const Element& a, const Element& b) {
    return (a.row() == b.row() && std::abs(a.col() - b.col()) == 1) ||
           (a.col() == b.col() && std::abs(a.row() - b.row()) == 1);
}

// Works over any distance along a shared row or column, not just between neighbours: from row 2,
// column 5 to row 2, column 1 is Left. Pieces off a common line, or at the same place, give Mix,
// which GetCell and GetElement answer with null.
Direction GetHaveElementAndCellTool::GetDirToElements(const Element& from, const Element& to) {
    if (from.row() == to.row()) {
        if (to.col() < from.col()) return Direction::Left;
        if (to.col() > from.col()) return Direction::Right;
    }
    if (from.col() == to.col()) {
        if (to.row() < from.row()) return Direction::Down;
        if (to.row() > from.row()) return Direction::Up;
    }
    return Direction::Mix;
}

// Uses the board's live window, while the next and custom area tests read the rectangles in the
// level's areaList.
bool GetHaveElementAndCellTool::CheckCellInCrrentArea(const Board& board, const Element& piece) {
    return InWindow(board, piece.row(), piece.col());
}

bool GetHaveElementAndCellTool::CheckCellInNextArea(const Board& board, const Element& piece) {
    const auto& areas = board.data.areaList;
    const int next = board.currArea + 1;
    // Before the first area and in the last one there is no next area, and the index must not
    // reach the list.
    if (board.currArea < 0 || next >= static_cast<int>(areas.size())) return false;
    if (!InArea(areas[static_cast<std::size_t>(next)], piece.row(), piece.col())) return false;
    DebugUtils::Log(DebugType::Other, std::to_string(piece.row()) + "      " + std::to_string(piece.col()) + "      is next");
    return true;
}

bool GetHaveElementAndCellTool::CheckCellInCustomArea(const Board& board, const Element& piece, int area) {
    const auto& areas = board.data.areaList;
    if (area < 0 || area >= static_cast<int>(areas.size())) return false;
    return InArea(areas[static_cast<std::size_t>(area)], piece.row(), piece.col());
}

std::vector<Cell*> GetHaveElementAndCellTool::GetNormalCellList(const Board& board) {
    std::vector<Cell*> out;
    for (int row = board.levelRowStart; row <= board.levelRowEnd; ++row)
        for (int col = board.levelColStart; col <= board.levelColEnd; ++col) {
            Cell* c = board.GetCell(row, col);
            const Element* e = c ? c->element() : nullptr;
            // A piece can be flagged removed while its cell still holds it, so the flag is tested
            // as well as the pointer.
            if (!e || e->moving() || e->removed || c->Blocked() || !e->IsStandard()) continue;
            out.push_back(c);
        }
    return out;
}

// Overwrites `normal` with a fresh list, then compares every two cells in it. Because j starts
// after i, each pair appears once, and because the list runs by row and then column, the first
// cell of a pair is the left or the lower one.
std::vector<TwoCellNear> GetHaveElementAndCellTool::GetTwoNormalCellNear(const Board& board, std::vector<Cell*>& normal) {
    normal = GetNormalCellList(board);
    std::vector<TwoCellNear> out;
    for (std::size_t i = 0; i < normal.size(); ++i)
        for (std::size_t j = i + 1; j < normal.size(); ++j)
            if (CellsIsNeighbor(*normal[i], *normal[j])) out.push_back({normal[i], normal[j]});
    return out;
}

// The scan starts at row and column 0 rather than at the window's start, and moving or removed
// pieces are not filtered out as in GetNormalCellList. The end-of-level bonus fills its removal
// list in this order.
std::vector<Cell*> GetHaveElementAndCellTool::GetBombCellList(const Board& board) {
    std::vector<Cell*> out;
    for (int row = 0; row <= board.levelRowEnd; ++row)
        for (int col = 0; col <= board.levelColEnd; ++col) {
            Cell* c = board.GetCell(row, col);
            const Element* e = c ? c->element() : nullptr;
            if (!e || c->Blocked() || !e->IsBomb()) continue;
            out.push_back(c);
        }
    return out;
}

std::map<int, std::vector<Cell*>> GetHaveElementAndCellTool::GetBombRemoveList(const Board& board, int row, int col,
                                                                                int circleNum) {
    std::map<int, std::vector<Cell*>> rings;
    auto rowIn = [&](int r) { return r >= board.levelRowStart && r <= board.levelRowEnd; };
    auto colIn = [&](int c) { return c >= board.levelColStart && c <= board.levelColEnd; };
    for (int k = 1; k <= circleNum; ++k) {
        // The entry is made before any cell is found, so rings 1 to circleNum all have a key, even
        // when a ring lies wholly outside the window and stays empty.
        std::vector<Cell*>& ring = rings[k];
        auto add = [&](int r, int c) {
            if (Cell* cell = board.GetCell(r, c)) ring.push_back(cell);
        };
        // Each ring is walked clockwise from its top-left corner: top row, right column, bottom
        // row, left column. Each side leaves out the corners already taken, so no cell comes
        // twice: ring 1 has 3 + 2 + 2 + 1 = 8 cells and ring 2 has 5 + 4 + 4 + 3 = 16, less
        // whatever the window cuts off. The centre belongs to no ring.
        if (rowIn(row + k))
            for (int c = col - k; c <= col + k; ++c)
                if (colIn(c)) add(row + k, c);
        if (colIn(col + k))
            for (int r = row + k - 1; r >= row - k; --r)
                if (rowIn(r)) add(r, col + k);
        if (rowIn(row - k))
            for (int c = col + k - 1; c >= col - k; --c)
                if (colIn(c)) add(row - k, c);
        if (colIn(col - k))
            for (int r = row - k + 1; r <= row + k - 1; ++r)
                if (rowIn(r)) add(r, col - k);
    }
    return rings;
}

bool GetHaveElementAndCellTool::HaveSpaceToMove(const Board& board, const Cell& cell) {
    // A portal entry passes before its direction or place is looked at.
    if (cell.isPortalEnter) return true;
    switch (cell.pathDirection()) {
        case Direction::Left: return cell.col >= 1;
        case Direction::Right: return cell.col + 1 <= board.MaxCol;
        case Direction::Up: return cell.row + 1 <= board.MaxRow;
        default: return cell.row >= 1;
    }
}

// Walks up the path from the cell, against the flow. True means a blocked cell is met before any
// piece that could come down; false means such a piece comes first, or the walk ends at a head, an
// empty cell or a missing link with nothing blocking. Only earlier cells are examined, not the one
// passed in.
bool GetHaveElementAndCellTool::getHaveObjInThisCol(const Board& board, const Cell& cell) {
    // A path that loops back on itself must not hang the refill: no walk is longer than the grid.
    int steps = board.MaxRow * board.MaxCol;
    const Cell* cur = &cell;
    while (!cur->isHead && !cur->empty && steps-- > 0) {
        const Cell* prev = cur->PreCell;
        if (!prev) return false;
        const Element* piece = prev->element();
        if (prev->isTopElementClear() && piece && !prev->Blocked()) {
            // A live piece in an open cell settles the answer, whatever lies further up. A removed
            // one does not, so the walk goes on past it as it does past an open cell with no
            // piece.
            if (!piece->removed) return false;
        } else if (prev->Blocked()) {
            return true;
        }
        cur = prev;
    }
    return false;
}

// Null means there is nothing to spawn specially: no cell, no spawner there, or the goal already
// met, after which new pieces are colours only. The first matching entry wins. The pointer leads
// into the board's own createrList, so it must not outlive a change to that list.
const Creater* GetHaveElementAndCellTool::isCanRandom(const Board& board, const Cell* cell) {
    if (!cell || board.Logic().isFinish) return nullptr;
    for (const Creater& c : board.data.createrList)
        if (c.p.x == cell->col && c.p.y == cell->row) return &c;
    return nullptr;
}

int GetHaveElementAndCellTool::RandomCreateElement(const Board& board, const Cell* cell) {
    const GameLogicState& logic = board.Logic();
    if (const Creater* spawner = isCanRandom(board, cell)) {
        // The jewel comes before the roll and ignores the spawner's probability. It needs a board
        // with no jewel on it and a jewel target still unfinished, so jewels are not piled up
        // beyond what is being collected.
        if (logic.canDropJewel && spawner->index == 1 && board.JewelNum == 0 &&
            !ProcessTool::isCollectFinish(logic, ToInt(ElementType::Jewel)))
            return ToInt(ElementType::Jewel);
        const float u = ProcessTool::Random().Value();
        // The probability is a percentage: 25 succeeds when the draw is below 0.25. A failed roll,
        // or a kind for which SpawnerPiece gives 0, goes on to the colour draw.
        if (u < static_cast<float>(spawner->probability) / 100.0f) {
            if (const int code = SpawnerPiece(spawner->index); code != 0) return code;
        }
    }
    return ColourDraw(logic.probabilityList);
}

// Lists colour numbers, which are the index plus one: weights {10, 0, 30} give {1, 3}.
std::vector<int> GetHaveElementAndCellTool::RandomCreateElementList(const Board& board) {
    std::vector<int> out;
    const std::vector<int>& weights = board.Logic().probabilityList;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (weights[i] != 0) out.push_back(static_cast<int>(i) + 1);
    return out;
}

// No random draw is made: the result is the most frequent standard colour in the window, or 1 when
// none can be counted.
int GetHaveElementAndCellTool::GetRandomColorInBoard(const Board& board) {
    // Colours in the order they were first met, with their counts.
    std::vector<std::pair<int, int>> counts;
    for (int row = board.levelRowStart; row <= board.levelRowEnd; ++row)
        for (int col = board.levelColStart; col <= board.levelColEnd; ++col) {
            const Cell* c = board.GetCell(row, col);
            const Element* e = c ? c->element() : nullptr;
            if (!e || c->empty || e->moving() || !e->IsStandard()) continue;
            // A blocked cell is left out unless it has bramble, in which case its piece still
            // counts.
            if (c->Blocked() && !c->HaveBramble()) continue;
            const int colour = e->typeCode();
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == colour; });
            if (it == counts.end()) counts.emplace_back(colour, 1);
            else ++it->second;
        }
    if (counts.empty()) return 1;
    std::pair<int, int> best = counts.front();
    for (const auto& p : counts)
        if (p.second >= best.second) best = p;
    return best.first;
}

const SpriteAsset* GetHaveElementAndCellTool::GetPicture(int targetId) {
    // Targets 1 to 7 are piece codes already and need no translation; the later ones are mapped
    // one by one, and an unknown id gives null, which the caller has to handle.
    if (targetId >= 1 && targetId <= 7) return GeneralConfig::ElementPicture(targetId);
    switch (targetId) {
        case 8: return GeneralConfig::UIPicture(UIType::Vase);
        case 9: return GeneralConfig::ElementPicture(ToInt(ElementType::Grass));
        case 10: return GeneralConfig::ElementPicture(ToInt(ElementType::Butterfly));
        case 11: return GeneralConfig::ElementPicture(ToInt(ElementType::Jewel));
        case 12: return GeneralConfig::ElementPicture(ToInt(ElementType::Cloud_0));
        case 13: return GeneralConfig::ElementPicture(ToInt(ElementType::Pearl));
        case 14: return GeneralConfig::ElementPicture(ToInt(ElementType::Cat));
        default: return nullptr;
    }
}

// Levels outside 1 to 4 have no picture and give null; a higher combo is not held at level 4.
const SpriteAsset* GetHaveElementAndCellTool::GetComboPicture(int level) {
    switch (level) {
        case 1: return GeneralConfig::UIPicture(UIType::ComboLevel1);
        case 2: return GeneralConfig::UIPicture(UIType::ComboLevel2);
        case 3: return GeneralConfig::UIPicture(UIType::ComboLevel3);
        case 4: return GeneralConfig::UIPicture(UIType::ComboLevel4);
        default: return nullptr;
    }
}

}  // namespace fh
