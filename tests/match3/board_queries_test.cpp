/*
 * Checks the answers of the board's query tool on small hand-written boards: neighbours, path
 * links, areas, cell lists, blast rings, refill choice, the commonest colour and pictures. A board
 * test writes a map of piece codes row by row from the bottom, builds it, then sets the state the
 * query depends on, such as the live window, a cell's flow or a moving piece. Cells come back as
 * pointers and are compared as (row, column) pairs. The window has to be narrowed after the build,
 * because building sets it from the board's first area. Random refills are drawn many times and
 * judged by the codes seen or by their shares.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BoardBuilders.h"
#include "EngineFixture.h"
#include "core/config/GeneralConfig.h"
#include "match3/Board.h"
#include "match3/GameLogicState.h"
#include "match3/GetHaveElementAndCellTool.h"

namespace {

using board_test::ColumnsDown;
using board_test::PathOf;
using board_test::Record;
using fh::Board;
using fh::BoardData;
using fh::Cell;
using fh::Direction;
using fh::Element;
using Tool = fh::GetHaveElementAndCellTool;

using RC = std::pair<int, int>;  // (row, column)

// Builds boards whose pieces are exactly those of the map. The caller owns the board, and the
// cells and pieces it hands out are used only while that owner is alive.
class BoardQueriesTest : public EngineTest {
protected:
    // Fixed pieces stay as written: no recolouring against ready matches.
    std::unique_ptr<Board> Build(const BoardData& d, std::vector<int> weights = {1, 1, 1, 1, 1}) {
        auto b = std::make_unique<Board>();
        b->RemoveMatchCheck = nullptr;
        // Entry i is the weight of colour i + 1, so the default of five ones makes refills draw
        // from colours 1..5 evenly.
        b->Logic().probabilityList = std::move(weights);
        EXPECT_TRUE(b->Create(d));
        return b;
    }
    std::unique_ptr<Board> Filled(int w, int h, int code = 1) {
        // A board of one colour is full of ready matches. It keeps them only because Build() turns
        // the match check off.
        return Build(Record(w, h, std::vector<int>(static_cast<std::size_t>(w * h), code)));
    }
    // Narrows the live part of the board; all four bounds are inclusive. The values last until
    // they are set again, so a table that mixes windows needs a fresh board per case.
    static void Window(Board& b, int rowStart, int rowEnd, int colStart, int colEnd) {
        b.levelRowStart = rowStart;
        b.levelRowEnd = rowEnd;
        b.levelColStart = colStart;
        b.levelColEnd = colEnd;
    }
};

// Keeps the order of the list, so a comparison with a vector checks the order too. The pointers
// must not be null.
std::vector<RC> Positions(const std::vector<Cell*>& cells) {
    std::vector<RC> out;
    for (const Cell* c : cells) out.push_back({c->row, c->col});
    return out;
}

// Null becomes (-99, -99), a place no cell can have, so tables can write "no cell" as an ordinary
// pair and no test dereferences null.
RC At(const Cell* c) { return c ? RC{c->row, c->col} : RC{-99, -99}; }

// ---- neighbours along the flow ----

using RelGet = Cell* (*)(const Board&, const Cell&);
using RelHave = bool (*)(const Board&, const Cell&);
// Pairs the getter with its yes/no twin, so one table drives both and shows where they disagree.
struct Relative {
    const char* name;
    RelGet get;
    RelHave have;
};
// The order is relied on: the rows of the expected offsets and the query numbers in the edge cases
// are indices into this list, 0 for Left up to 5 for DownRight.
const std::vector<Relative> kRelatives = {
    {"Left", Tool::GetLeftCell, Tool::HaveLeftCell},
    {"Right", Tool::GetRightCell, Tool::HaveRightCell},
    {"UpLeft", Tool::GetUpLeftCell, Tool::HaveUpLeftCell},
    {"UpRight", Tool::GetUpRightCell, Tool::HaveUpRightCell},
    {"DownLeft", Tool::GetDownLeftCell, Tool::HaveDownLeftCell},
    {"DownRight", Tool::GetDownRightCell, Tool::HaveDownRightCell},
};

TEST_F(BoardQueriesTest, RelativeNeighboursTurnWithTheFlow) {
    // Offsets from (2, 2) per query (rows of kRelatives) for flows Down, Up, Left, Right.
    const std::vector<Direction> flows = {Direction::Down, Direction::Up, Direction::Left, Direction::Right};
    // Read as want[query][flow]. Up means against the flow, and left is the left side of a
    // downward flow, turned with it. For a flow to the left, up is (0, +1) and left is (+1, 0), so
    // UpLeft is their sum (+1, +1).
    const std::vector<std::vector<RC>> want = {
        {{0, -1}, {0, 1}, {1, 0}, {-1, 0}},
        {{0, 1}, {0, -1}, {-1, 0}, {1, 0}},
        {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}},
        {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}},
        {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}},
        {{-1, 1}, {1, -1}, {-1, -1}, {1, 1}},
    };
    // On 5 x 5 the cell (2, 2) has all eight neighbours, so no query here meets the edge.
    auto b = Filled(5, 5);
    Cell* c = b->GetCell(2, 2);
    for (std::size_t f = 0; f < flows.size(); ++f) {
        c->setPathDirection(flows[f]);
        for (std::size_t q = 0; q < kRelatives.size(); ++q) {
            const RC off = want[q][f];
            EXPECT_EQ(At(kRelatives[q].get(*b, *c)), (RC{2 + off.first, 2 + off.second}))
                << kRelatives[q].name << " flow " << static_cast<int>(flows[f]);
            EXPECT_TRUE(kRelatives[q].have(*b, *c)) << kRelatives[q].name;
        }
    }
}

TEST_F(BoardQueriesTest, RelativeNeighbourOffTheGridIsTheCellItself) {
    struct Case {
        Direction flow;
        int row, col;
        std::size_t query;  // index into kRelatives
        // Needed beside the result, because the getter returns the cell itself both off the grid
        // and for a direction that is no flow. The first case counts as absent, the second as
        // present.
        bool have;
        RC result;
    };
    // Example: for a flow to the left, right is one row down. From (0, 0) that is row -1, so the
    // answer is absent and the getter gives back (0, 0).
    const std::vector<Case> cases = {
        {Direction::Down, 0, 0, 0, false, {0, 0}},    // left of a down flow in column 0
        {Direction::Down, 0, 0, 1, true, {0, 1}},
        {Direction::Down, 0, 0, 4, false, {0, 0}},    // down-left below row 0
        {Direction::Down, 2, 2, 3, false, {2, 2}},    // up-right past the top corner
        {Direction::Left, 0, 0, 0, true, {1, 0}},     // a left flow's left is the row above
        {Direction::Left, 0, 0, 1, false, {0, 0}},
        {Direction::Right, 2, 2, 1, false, {2, 2}},   // a right flow's right is the row above
        {Direction::Up, 2, 2, 0, false, {2, 2}},      // an up flow's left is column + 1
        {Direction::Mix, 0, 0, 0, true, {0, 0}},      // not a flow: the cell itself, counted as present
        {Direction::LeftDown, 1, 1, 5, true, {1, 1}},
    };
    auto b = Filled(3, 3);
    for (const Case& k : cases) {
        Cell* c = b->GetCell(k.row, k.col);
        c->setPathDirection(k.flow);
        EXPECT_EQ(kRelatives[k.query].have(*b, *c), k.have) << kRelatives[k.query].name << " at " << k.row << "," << k.col;
        EXPECT_EQ(At(kRelatives[k.query].get(*b, *c)), k.result) << kRelatives[k.query].name << " at " << k.row << "," << k.col;
    }
}

TEST_F(BoardQueriesTest, HaveTestsBoundsNotEmptiness) {
    // The code -1 makes (0, 1) a hole, which is still a cell of the grid and therefore counts as a
    // neighbour.
    auto b = Build(Record(3, 1, {1, -1, 1}));
    Cell* c = b->GetCell(0, 0);
    c->setPathDirection(Direction::Down);
    EXPECT_TRUE(Tool::HaveRightCell(*b, *c));
    EXPECT_EQ(Tool::GetRightCell(*b, *c), b->GetCell(0, 1));
    EXPECT_TRUE(b->GetCell(0, 1)->empty);
}

// ---- path links ----

TEST_F(BoardQueriesTest, PathLinks) {
    // Two columns and three rows, bottom row first, so the closing -1 is the hole at (2, 1).
    BoardData d = Record(2, 3, {1, 1, 1, 1, 1, -1});
    // Path points are (column, row), the reverse of GetCell's arguments. The path starts at the
    // top of column 0, which makes (2, 0) the head, and runs down to the tail at (0, 0).
    d.pathList.push_back(PathOf({{0, 2}, {0, 1}, {0, 0}}));
    auto b = Build(d);
    Cell* head = b->GetCell(2, 0);
    Cell* mid = b->GetCell(1, 0);
    Cell* tail = b->GetCell(0, 0);
    Cell* hole = b->GetCell(2, 1);
    Cell* loose = b->GetCell(1, 1);  // on no path

    EXPECT_FALSE(Tool::HavePreviousCell(*head));
    EXPECT_TRUE(Tool::HavePreviousCell(*mid));
    EXPECT_TRUE(Tool::HavePreviousCell(*tail));
    EXPECT_FALSE(Tool::HavePreviousCell(*hole));
    EXPECT_EQ(Tool::GetPreviousCell(*mid), head);
    // Path getters answer null where there is no link, unlike the flow neighbours, which answer
    // with the cell itself.
    EXPECT_EQ(Tool::GetPreviousCell(*head), nullptr);

    EXPECT_TRUE(Tool::HaveNextCell(*head));
    EXPECT_TRUE(Tool::HaveNextCell(*mid));
    EXPECT_FALSE(Tool::HaveNextCell(*tail));
    EXPECT_FALSE(Tool::HaveNextCell(*hole));
    EXPECT_FALSE(Tool::HaveNextCell(*loose));
    EXPECT_EQ(Tool::GetNextCell(*head), mid);
    EXPECT_EQ(Tool::GetNextCell(*tail), nullptr);

    // A tail or an empty cell has no next cell even when a link is present.
    tail->NextCell = head;
    EXPECT_FALSE(Tool::HaveNextCell(*tail));
    hole->NextCell = head;
    EXPECT_FALSE(Tool::HaveNextCell(*hole));
}

// ---- grid neighbours and the window ----

TEST_F(BoardQueriesTest, GetElementStaysInsideTheWindow) {
    struct Case {
        Direction d;
        int row, col;
        bool found;
        RC at;
    };
    const std::vector<Case> cases = {
        {Direction::Left, 2, 1, false, {}},   // the grid has column 0, the window does not
        {Direction::Left, 2, 2, true, {2, 1}},
        {Direction::Right, 2, 3, false, {}},
        {Direction::Right, 2, 2, true, {2, 3}},
        {Direction::Up, 3, 2, false, {}},
        {Direction::Up, 2, 2, true, {3, 2}},
        {Direction::Down, 1, 2, false, {}},
        {Direction::Down, 2, 2, true, {1, 2}},
        {Direction::LeftUp, 2, 2, false, {}},  // four directions only
        {Direction::Mix, 2, 2, false, {}},
        {Direction::Right, 3, 2, false, {}},   // the neighbour holds no piece
    };
    BoardData d = Record(5, 5, std::vector<int>(25, 2));
    // The index is row * width + column, here 18. The cell exists and lies inside the window, so
    // only its lack of a piece can make the query fail.
    d.map[3 * 5 + 3] = 99;  // (3, 3) without a piece
    auto b = Build(d);
    // The window leaves out a border of one cell on each side. A step over its edge still lands on
    // the grid, which separates the window test from a grid test.
    Window(*b, 1, 3, 1, 3);
    for (const Case& k : cases) {
        Element* e = Tool::GetElement(*b, k.d, k.row, k.col);
        if (!k.found) {
            EXPECT_EQ(e, nullptr) << static_cast<int>(k.d) << " from " << k.row << "," << k.col;
            continue;
        }
        ASSERT_NE(e, nullptr) << static_cast<int>(k.d) << " from " << k.row << "," << k.col;
        // Compares the pointers: the query must return the very piece the cell holds, not one of
        // equal colour, and here all pieces have the same code.
        EXPECT_EQ(e, b->GetCell(k.at.first, k.at.second)->element());
    }
}

TEST_F(BoardQueriesTest, GetCellWindowAndGridNeighbours) {
    struct Case {
        Direction d;
        int row, col;
        RC window;  // GetCell, (-99, -99) for none
        RC grid;    // GetCellInMaxMap
    };
    const RC none{-99, -99};
    // Each row asks both getters the same question. LeftUp from (3, 2) leads to (4, 1): its column
    // is in the window but its row is past 3, so the window getter finds nothing while the grid
    // getter finds the cell.
    const std::vector<Case> cases = {
        {Direction::LeftUp, 2, 2, {3, 1}, {3, 1}},
        {Direction::LeftUp, 3, 2, none, {4, 1}},   // diagonals need both bounds
        {Direction::LeftUp, 2, 1, none, {3, 0}},
        {Direction::RightDown, 1, 3, none, {0, 4}},
        {Direction::RightDown, 2, 2, {1, 3}, {1, 3}},
        {Direction::RightUp, 2, 3, none, {3, 4}},
        {Direction::LeftDown, 2, 2, {1, 1}, {1, 1}},
        {Direction::Up, 3, 2, none, {4, 2}},
        {Direction::Up, 4, 2, none, none},
        {Direction::Left, 0, 0, none, none},
        {Direction::Mix, 2, 2, none, none},
    };
    auto b = Filled(5, 5);
    Window(*b, 1, 3, 1, 3);
    for (const Case& k : cases) {
        EXPECT_EQ(At(Tool::GetCell(*b, k.d, k.row, k.col)), k.window) << static_cast<int>(k.d) << " " << k.row << "," << k.col;
        EXPECT_EQ(At(Tool::GetCellInMaxMap(*b, k.d, k.row, k.col)), k.grid) << static_cast<int>(k.d) << " " << k.row << "," << k.col;
    }
}

TEST_F(BoardQueriesTest, NeighboursWithoutDirectionStopAtTheGrid) {
    auto b = Filled(3, 2);
    // Shrunk to the single cell (0, 1). The three neighbours found below all lie outside it, which
    // shows that only the edge of the grid stops these getters.
    Window(*b, 0, 0, 1, 1);  // the window plays no part
    EXPECT_EQ(At(Tool::GetCellLeftByNoDir(*b, 0, 1)), (RC{0, 0}));
    EXPECT_EQ(At(Tool::GetCellRightByNoDir(*b, 0, 1)), (RC{0, 2}));
    EXPECT_EQ(At(Tool::GetCellUpByNoDir(*b, 0, 1)), (RC{1, 1}));
    EXPECT_EQ(Tool::GetCellDownByNoDir(*b, 0, 1), nullptr);
    EXPECT_EQ(Tool::GetCellLeftByNoDir(*b, 1, 0), nullptr);
    EXPECT_EQ(Tool::GetCellRightByNoDir(*b, 1, 2), nullptr);
    EXPECT_EQ(Tool::GetCellUpByNoDir(*b, 1, 2), nullptr);
}

TEST_F(BoardQueriesTest, CellAround4KeepsToTheWindow) {
    struct Case {
        int row, col;
        std::set<RC> want;
    };
    const std::vector<Case> cases = {
        {2, 2, {{2, 1}, {2, 3}, {3, 2}, {1, 2}}},
        {1, 1, {{1, 2}, {2, 1}}},  // window corner: the grid's (0, 1) and (1, 0) are outside
        {3, 3, {{3, 2}, {2, 3}}},
    };
    auto b = Filled(5, 5);
    Window(*b, 1, 3, 1, 3);
    for (const Case& k : cases) {
        const std::vector<RC> got = Positions(Tool::GetCellAround4(*b, k.row, k.col));
        // The set below swallows duplicates, so the count is what would show a cell listed twice.
        // The order is left open.
        EXPECT_EQ(got.size(), k.want.size());
        EXPECT_EQ(std::set<RC>(got.begin(), got.end()), k.want) << k.row << "," << k.col;
    }
}

TEST_F(BoardQueriesTest, NeighbourTestsAndDirections) {
    struct Case {
        RC a, b;
        bool neighbours;
        Direction dir;  // from a to b
    };
    // The direction depends on a shared row or column and not on distance: (1, 0) to (1, 2) is
    // Right although the cells do not touch. A diagonal step, or a cell compared with itself,
    // gives Mix.
    const std::vector<Case> cases = {
        {{1, 1}, {1, 0}, true, Direction::Left},
        {{1, 1}, {1, 2}, true, Direction::Right},
        {{1, 1}, {0, 1}, true, Direction::Down},
        {{1, 1}, {2, 1}, true, Direction::Up},
        {{1, 1}, {2, 2}, false, Direction::Mix},
        {{1, 0}, {1, 2}, false, Direction::Right},  // same row, two apart
        {{0, 1}, {2, 1}, false, Direction::Up},
        {{1, 1}, {1, 1}, false, Direction::Mix},
    };
    auto b = Filled(3, 3);
    for (const Case& k : cases) {
        Cell* ca = b->GetCell(k.a.first, k.a.second);
        Cell* cb = b->GetCell(k.b.first, k.b.second);
        EXPECT_EQ(Tool::CellsIsNeighbor(*ca, *cb), k.neighbours);
        EXPECT_EQ(Tool::ElementsIsNeighbor(*ca->element(), *cb->element()), k.neighbours);
        EXPECT_EQ(Tool::GetDirToElements(*ca->element(), *cb->element()), k.dir)
            << k.a.first << "," << k.a.second << " -> " << k.b.first << "," << k.b.second;
    }
}

// ---- areas ----

TEST_F(BoardQueriesTest, AreaTests) {
    // Two areas side by side: columns 0..2, then 3..5, rows 0..2.
    BoardData d = Record(6, 3, std::vector<int>(18, 1));
    // Emptied first, so that the two areas below have list positions 0 and 1, equal to their
    // indices.
    d.areaList.clear();
    // The fields are the index, the start as (left column, top row) and the end as (right column,
    // bottom row).
    d.areaList.push_back({0, {0, 2}, {2, 0}});
    d.areaList.push_back({1, {3, 2}, {5, 0}});
    auto b = Build(d);
    // The two pieces stand in columns 2 and 3, on either side of the border between the areas, so
    // a bound wrong by one column would show.
    const Element& inFirst = *b->GetCell(1, 2)->element();
    const Element& inSecond = *b->GetCell(2, 3)->element();

    // The current area after a build is 0, so area 1 is the next one.
    EXPECT_TRUE(Tool::CheckCellInCrrentArea(*b, inFirst));
    EXPECT_FALSE(Tool::CheckCellInCrrentArea(*b, inSecond));
    EXPECT_TRUE(Tool::CheckCellInNextArea(*b, inSecond));
    EXPECT_FALSE(Tool::CheckCellInNextArea(*b, inFirst));
    EXPECT_TRUE(Tool::CheckCellInCustomArea(*b, inFirst, 0));
    EXPECT_TRUE(Tool::CheckCellInCustomArea(*b, inSecond, 1));
    // A false answer for the wrong area and for indices outside the list, on either side: 2 and -1
    // are no error.
    EXPECT_FALSE(Tool::CheckCellInCustomArea(*b, inSecond, 0));
    EXPECT_FALSE(Tool::CheckCellInCustomArea(*b, inSecond, 2));
    EXPECT_FALSE(Tool::CheckCellInCustomArea(*b, inSecond, -1));

    b->currArea = 1;  // the last area has no next one
    EXPECT_FALSE(Tool::CheckCellInNextArea(*b, inSecond));
    EXPECT_FALSE(Tool::CheckCellInNextArea(*b, inFirst));
}

// ---- lists ----

TEST_F(BoardQueriesTest, NormalCellsAreFreeColourPiecesOfTheWindow) {
    // Rows from the bottom; the window is rows 0..2, columns 0..2 of a 4 x 4 grid.
    BoardData d = Record(4, 4, {
                                   1, 2, 20003, 3,     // honey over a colour
                                   4, 10, 99, 5,       // a special, a cell without a piece
                                   10006, 7, -1, 1,    // bramble over a colour, a hole
                                   2, 3, 4, 5,         // above the window
                               });
    auto b = Build(d);
    Window(*b, 0, 2, 0, 2);
    // Of the nine cells in the window five drop out: honey at (0, 2), the special at (1, 1), no
    // piece at (1, 2), bramble at (2, 0) and the hole at (2, 2). The rest come row by row from the
    // bottom.
    EXPECT_EQ(Positions(Tool::GetNormalCellList(*b)), (std::vector<RC>{{0, 0}, {0, 1}, {1, 0}, {2, 1}}));

    // A piece in motion and one already marked as removed both still sit in their cells, yet
    // neither is free to be picked.
    b->GetCell(0, 1)->element()->setMoving(true);
    b->GetCell(1, 0)->element()->removed = true;
    EXPECT_EQ(Positions(Tool::GetNormalCellList(*b)), (std::vector<RC>{{0, 0}, {2, 1}}));
}

TEST_F(BoardQueriesTest, TwoNormalCellsSideBySide) {
    // Free colours at (0,0) (0,1) (1,1) (1,2) (2,0); (0,2) is a box, (1,0) and (2,1) specials, (2,2) honey.
    BoardData d = Record(3, 3, {
                                   1, 2, 31,
                                   12, 3, 4,
                                   5, 13, 20001,
                               });
    auto b = Build(d);
    std::vector<Cell*> normal;
    // Two results in one call: the free colour cells go into the argument, and the return value
    // holds the pairs among them that touch.
    const std::vector<fh::TwoCellNear> pairs = Tool::GetTwoNormalCellNear(*b, normal);
    EXPECT_EQ(Positions(normal), (std::vector<RC>{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 0}}));
    std::vector<std::pair<RC, RC>> got;
    for (const auto& p : pairs) got.push_back({At(p.one), At(p.two)});
    // Each pair is listed once, with the lower or left cell first. (2, 0) is free but joins no
    // pair, because its neighbours (1, 0) and (2, 1) hold specials.
    EXPECT_EQ(got, (std::vector<std::pair<RC, RC>>{{{0, 0}, {0, 1}}, {{0, 1}, {1, 1}}, {{1, 1}, {1, 2}}}));

    // A colour next to a box: the cell is still listed as free, but there is no second one to pair
    // it with.
    auto lone = Build(Record(2, 1, {1, 31}));
    std::vector<Cell*> one;
    EXPECT_TRUE(Tool::GetTwoNormalCellNear(*lone, one).empty());
    EXPECT_EQ(one.size(), 1u);
}

TEST_F(BoardQueriesTest, BombCellsRunFromTheGridOriginToTheWindowsFarEdge) {
    BoardData d = Record(4, 4, {
                                   10, 1, 2, 3,        // below the window: still listed
                                   4, 10011, 14, 12,   // a special under bramble; column 3 is past the window
                                   5, 6, 13, 7,
                                   11, 1, 2, 3,        // above the window
                               });
    auto b = Build(d);
    Window(*b, 1, 2, 1, 2);
    // The scan covers rows 0..2 and columns 0..2: it uses the window's far edges but starts at the
    // grid's origin. So (0, 0) is listed although it is outside the window, while (1, 3) and (3,
    // 0) are past the far edges, and the special at (1, 1) is held back by its bramble.
    EXPECT_EQ(Positions(Tool::GetBombCellList(*b)), (std::vector<RC>{{0, 0}, {1, 2}, {2, 2}}));
}

TEST_F(BoardQueriesTest, BlastRingsInOrder) {
    auto b = Filled(9, 9);
    // The result is keyed by ring number, starting at 1. The centre cell itself belongs to no
    // ring.
    const auto one = Tool::GetBombRemoveList(*b, 4, 4, 1);
    ASSERT_EQ(one.size(), 1u);
    // A ring starts at its top left corner and goes clockwise, each corner taken once. The exact
    // order is compared, not just the set of cells.
    EXPECT_EQ(Positions(one.at(1)),
              (std::vector<RC>{{5, 3}, {5, 4}, {5, 5}, {4, 5}, {3, 5}, {3, 4}, {3, 3}, {4, 3}}));

    const auto two = Tool::GetBombRemoveList(*b, 4, 4, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(Positions(two.at(1)), Positions(one.at(1)));
    EXPECT_EQ(Positions(two.at(2)), (std::vector<RC>{{6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6},   // top
                                                     {5, 6}, {4, 6}, {3, 6}, {2, 6},           // right, downwards
                                                     {2, 5}, {2, 4}, {2, 3}, {2, 2},           // bottom, leftwards
                                                     {3, 2}, {4, 2}, {5, 2}}));               // left, upwards

    // Ring k has 8 * k cells, so 8, 16, 24 and 32. From (4, 4) on a 9 x 9 board ring 4 just
    // reaches rows and columns 0 and 8, so nothing is clipped.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Tool::GetBombRemoveList(*b, 4, 4, 4).at(k).size(), static_cast<std::size_t>(8 * k));
    // With a radius of zero or less there are no rings at all, not even an empty first one.
    EXPECT_TRUE(Tool::GetBombRemoveList(*b, 4, 4, 0).empty());
    EXPECT_TRUE(Tool::GetBombRemoveList(*b, 4, 4, -2).empty());
}

TEST_F(BoardQueriesTest, BlastRingsAreClippedByTheWindow) {
    struct Case {
        int row, col, window;  // window 0: the whole grid; 1: rows 1..3, columns 1..3
        std::vector<RC> ring1;
    };
    // Clipping leaves cells out but keeps the order of the rest. Around (2, 3) with column 3 as
    // the last of the window, (3, 4), (2, 4) and (1, 4) drop out and five of the eight remain.
    const std::vector<Case> cases = {
        {0, 0, 0, {{1, 0}, {1, 1}, {0, 1}}},
        {4, 4, 0, {{3, 4}, {3, 3}, {4, 3}}},
        // The grid has row 0 and column 0; the window does not.
        {1, 1, 1, {{2, 1}, {2, 2}, {1, 2}}},
        {2, 3, 1, {{3, 2}, {3, 3}, {1, 3}, {1, 2}, {2, 2}}},
    };
    for (const Case& k : cases) {
        // A fresh board per case, because a window narrowed for one case would still hold for the
        // next.
        auto b = Filled(5, 5);
        if (k.window == 1) Window(*b, 1, 3, 1, 3);
        const auto rings = Tool::GetBombRemoveList(*b, k.row, k.col, 1);
        EXPECT_EQ(Positions(rings.at(1)), k.ring1) << k.row << "," << k.col;
    }
}

TEST_F(BoardQueriesTest, SpaceToMoveByFlow) {
    struct Case {
        Direction flow;
        int row, col;
        bool portal;
        bool want;
    };
    // The low and high ends differ: a flow towards column 0 or row 0 has no room once there, while
    // one towards the last column or the top row still has room on that very line.
    const std::vector<Case> cases = {
        {Direction::Right, 1, 2, false, true},  // the last column still has room
        {Direction::Left, 1, 0, false, false},
        {Direction::Left, 1, 1, false, true},
        {Direction::Up, 2, 1, false, true},      // the top row still has room
        {Direction::Down, 0, 1, false, false},
        {Direction::Down, 1, 1, false, true},
        {Direction::Mix, 0, 1, false, false},    // read as down
        {Direction::Down, 0, 1, true, true},     // a portal entrance always has room
        {Direction::Left, 1, 0, true, true},
    };
    auto b = Filled(3, 3);
    for (const Case& k : cases) {
        Cell* c = b->GetCell(k.row, k.col);
        c->setPathDirection(k.flow);
        // Written in each case, also when false, because the cells are shared between cases and
        // (0, 1) and (1, 0) are asked both with and without a portal.
        c->isPortalEnter = k.portal;
        EXPECT_EQ(Tool::HaveSpaceToMove(*b, *c), k.want) << static_cast<int>(k.flow) << " " << k.row << "," << k.col;
    }
}

TEST_F(BoardQueriesTest, ObjectInColumnCutsTheCellOffFromAbove) {
    struct Case {
        std::string name;
        std::vector<int> column;  // rows 0..4, the head at row 4, flowing down
        std::vector<int> removedRows;
        int row;  // the asking cell
        bool want;
    };
    // The search climbs from the asking cell towards the head, passing removed pieces and cells
    // without one. The first real piece decides: a free one gives false, a box or honey gives
    // true, and reaching the head without any gives false. In {1, 2, 31, 4, 5} the free 2 decides,
    // but once it is removed the box at row 2 does.
    const std::vector<Case> cases = {
        {"free piece above", {1, 2, 3, 4, 5}, {}, 0, false},
        {"box right above", {1, 31, 3, 4, 5}, {}, 0, true},
        {"honey over a colour", {1, 20002, 3, 4, 5}, {}, 0, true},
        {"removed piece passed over", {1, 2, 31, 4, 5}, {1}, 0, true},
        {"removed pieces up to the head", {1, 2, 3, 4, 5}, {1, 2, 3, 4}, 0, false},
        {"gaps then a free piece", {1, 99, 99, 4, 31}, {}, 0, false},
        {"gaps then a box", {1, 99, 99, 31, 5}, {}, 0, true},
        {"gaps up to the head", {1, 99, 99, 99, 99}, {}, 0, false},
        {"free piece shields a box", {1, 2, 31, 4, 5}, {}, 0, false},
        {"the head asks", {1, 2, 3, 4, 5}, {}, 4, false},
        {"box below does not count", {31, 2, 3, 4, 5}, {}, 1, false},
    };
    for (const Case& k : cases) {
        BoardData d = Record(1, 5, k.column);
        ColumnsDown(d);
        auto b = Build(d);
        // Marked after the build, since the map has no code for it here. The piece stays in its
        // cell and only its flag tells the search to pass over it.
        for (int r : k.removedRows) b->GetCell(r, 0)->element()->removed = true;
        EXPECT_EQ(Tool::getHaveObjInThisCol(*b, *b->GetCell(k.row, 0)), k.want) << k.name;
    }
}

TEST_F(BoardQueriesTest, ObjectInColumnFromAnEmptyCellIsFalse) {
    // The box stands right above the asking cell and would give true for a cell with a piece. The
    // hole at row 0 alone turns the answer to false.
    BoardData d = Record(1, 3, {-1, 31, 1});
    ColumnsDown(d);
    auto b = Build(d);
    EXPECT_FALSE(Tool::getHaveObjInThisCol(*b, *b->GetCell(0, 0)));
}

// ---- refill choice ----

fh::Creater Spawner(int kind, int probability, int col, int row) {
    // The kind goes into index, which selects what the spawner makes. The position is stored as
    // (column, row), while GetCell takes row first.
    fh::Creater c;
    c.index = kind;
    c.probability = probability;
    c.p = {col, row};
    return c;
}

TEST_F(BoardQueriesTest, SpawnerLookup) {
    BoardData d = Record(3, 1, {1, 1, 1});
    // Two spawners share column 1. The lookup takes the first match in list order, so the record
    // of kind 4 hides the one of kind 2 whatever their probabilities are.
    d.createrList = {Spawner(4, 10, 1, 0), Spawner(2, 50, 1, 0), Spawner(5, 20, 2, 0)};
    auto b = Build(d);
    const fh::Creater* first = Tool::isCanRandom(*b, b->GetCell(0, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index, 4);  // the first record at that cell
    ASSERT_NE(Tool::isCanRandom(*b, b->GetCell(0, 2)), nullptr);
    EXPECT_EQ(Tool::isCanRandom(*b, b->GetCell(0, 2))->index, 5);
    EXPECT_EQ(Tool::isCanRandom(*b, b->GetCell(0, 0)), nullptr);
    EXPECT_EQ(Tool::isCanRandom(*b, nullptr), nullptr);

    // Once the goal is met the lookup finds no spawner, even at a cell that has one.
    b->Logic().isFinish = true;
    EXPECT_EQ(Tool::isCanRandom(*b, b->GetCell(0, 1)), nullptr);
}

// Tallies n refills by code. Codes that were not drawn have no entry, so callers must ask count()
// before at().
std::map<int, int> Draws(const Board& b, const Cell* at, int n) {
    std::map<int, int> seen;
    for (int i = 0; i < n; ++i) ++seen[Tool::RandomCreateElement(b, at)];
    return seen;
}

std::set<int> Keys(const std::map<int, int>& m) {
    std::set<int> out;
    for (const auto& [k, v] : m) out.insert(k);
    return out;
}

TEST_F(BoardQueriesTest, RefillChoicePerSpawnerKind) {
    const std::set<int> colours = {1, 2, 3, 4, 5};
    struct Case {
        int kind;
        int probability;
        std::set<int> want;  // every code seen, and only these
    };
    // A probability of 100 makes the roll succeed every time and shows the full set of codes of a
    // kind. At 0 it fails every time and the refill falls back to the colours, as it does for a
    // kind outside the known range.
    const std::vector<Case> cases = {
        {2, 100, {10}},
        {2, 0, colours},
        {3, 100, {11, 12}},
        {4, 100, {13}},
        {5, 100, {14}},
        {6, 100, {21}},
        {7, 100, {10, 21}},
        {8, 100, {10, 11, 12}},
        {9, 100, {10, 13}},
        {10, 100, {14, 21}},
        {11, 100, {10, 11, 12, 13}},
        {12, 100, {21, 11, 12, 13}},
        {13, 100, {52}},
        {13, 0, colours},
        {0, 100, colours},    // no such kind: a colour
        {14, 100, colours},
        {-3, 100, colours},
        {1, 100, colours},    // the level collects no jewels
    };
    for (const Case& k : cases) {
        BoardData d = Record(2, 1, {1, 1});
        d.createrList = {Spawner(k.kind, k.probability, 1, 0)};
        auto b = Build(d);
        // The sets must match exactly, so each expected code has to turn up. With five even
        // colours, the chance that one is absent from even 300 draws is below one in 10^28.
        EXPECT_EQ(Keys(Draws(*b, b->GetCell(0, 1), 600)), k.want) << "kind " << k.kind << " at " << k.probability;
        // Without a cell, or at a cell without a spawner, only colours come.
        EXPECT_EQ(Keys(Draws(*b, nullptr, 300)), colours) << "kind " << k.kind;
        EXPECT_EQ(Keys(Draws(*b, b->GetCell(0, 0), 300)), colours) << "kind " << k.kind;
    }
}

TEST_F(BoardQueriesTest, RefillHalvesAndPartialRolls) {
    struct Case {
        int kind;
        int probability;
        // The share is summed over the whole set. For kind 2 at 25 percent, three rolls in four
        // fail, and colours 1..5 together make up about 0.75.
        std::set<int> codes;  // the codes whose share is measured
        double lo, hi;        // bounds of that share over 4000 draws
    };
    // At 4000 draws a true share of 0.5 has a standard deviation of about 0.008, so a margin of
    // 0.05 is more than six of them and chance failures are very rare. Code 12 from kind 8 is half
    // of one half, hence the bounds around 0.25.
    const std::vector<Case> cases = {
        {3, 100, {12}, 0.45, 0.55},       // vertical for the first half
        {8, 100, {10}, 0.45, 0.55},       // bee for one half, a line bomb for the other
        {8, 100, {12}, 0.20, 0.30},
        {11, 100, {10}, 0.29, 0.37},
        {11, 100, {13}, 0.30, 0.38},
        {2, 50, {10}, 0.45, 0.55},        // a roll of 50 percent
        {2, 25, {1, 2, 3, 4, 5}, 0.70, 0.80},
    };
    for (const Case& k : cases) {
        BoardData d = Record(1, 1, {1});
        d.createrList = {Spawner(k.kind, k.probability, 0, 0)};
        auto b = Build(d);
        const auto seen = Draws(*b, b->GetCell(0, 0), 4000);
        int hits = 0;
        // at() throws for a code that was not drawn, so such a code counts as zero.
        for (int code : k.codes) hits += seen.count(code) ? seen.at(code) : 0;
        const double share = hits / 4000.0;
        EXPECT_GE(share, k.lo) << "kind " << k.kind;
        EXPECT_LE(share, k.hi) << "kind " << k.kind;
    }
}

TEST_F(BoardQueriesTest, JewelRule) {
    struct Case {
        std::string name;
        bool canDrop;
        int jewelsOnBoard;
        int jewelsLeftToCollect;
        int kind;
        bool jewel;  // every draw is a jewel; otherwise none is
    };
    // Compared with the first case, each of the others changes one condition. A jewel needs
    // permission, none on the board, some left to collect and a spawner of kind 1, and failing any
    // of these gives a colour.
    const std::vector<Case> cases = {
        {"open jewel target", true, 0, 3, 1, true},
        {"a jewel already on the board", true, 1, 3, 1, false},
        {"jewels not allowed", false, 0, 3, 1, false},
        {"jewel target complete", true, 0, 0, 1, false},
        {"another kind", true, 0, 3, 4, false},
    };
    for (const Case& k : cases) {
        BoardData d = Record(1, 1, {1});
        d.createrList = {Spawner(k.kind, 0, 0, 0)};  // no roll would ever succeed
        auto b = Build(d);
        fh::GameLogicState& logic = b->Logic();
        logic.canDropJewel = k.canDrop;
        logic.levelData.targetListByCollect = std::vector<int>(14, 0);
        // Entry 10 holds the jewels still to be collected; the other thirteen entries stay at
        // zero.
        logic.levelData.targetListByCollect[10] = k.jewelsLeftToCollect;
        // The count is set directly, without a jewel piece on the map, so the rule reads this
        // number and does not search the cells.
        b->JewelNum = k.jewelsOnBoard;
        const auto seen = Draws(*b, b->GetCell(0, 0), 200);
        if (k.jewel) {
            EXPECT_EQ(Keys(seen), std::set<int>{22}) << k.name;
        } else {
            EXPECT_EQ(seen.count(22), 0u) << k.name;
            EXPECT_EQ(Keys(seen), (std::set<int>{1, 2, 3, 4, 5})) << k.name;
        }
        // Without the spawning cell no jewel is made.
        EXPECT_EQ(Draws(*b, nullptr, 100).count(22), 0u) << k.name;
    }
}

TEST_F(BoardQueriesTest, GoalMetStopsEverySpawner) {
    BoardData d = Record(3, 1, {1, 1, 1});
    // Three spawners that would each act on every draw: two with a sure roll and one for jewels.
    // Permission and open targets are given as well, so the finished goal is the one thing that
    // holds them back.
    d.createrList = {Spawner(2, 100, 0, 0), Spawner(13, 100, 1, 0), Spawner(1, 100, 2, 0)};
    auto b = Build(d);
    b->Logic().canDropJewel = true;
    b->Logic().levelData.targetListByCollect = std::vector<int>(14, 1);
    b->Logic().isFinish = true;
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(Keys(Draws(*b, b->GetCell(0, col), 300)), (std::set<int>{1, 2, 3, 4, 5})) << col;
}

TEST_F(BoardQueriesTest, ColourWeights) {
    // Weights sit at index colour - 1, so the fives at indices 2 and 4 stand for colours 3 and 5.
    // Zero weights leave a colour out of the list altogether.
    auto b = Build(Record(1, 1, {1}), {0, 0, 5, 0, 5, 0, 0});
    EXPECT_EQ(Tool::RandomCreateElementList(*b), (std::vector<int>{3, 5}));
    const auto seen = Draws(*b, nullptr, 4000);
    EXPECT_EQ(Keys(seen), (std::set<int>{3, 5}));
    // Equal weights give about 2000 of 4000 each, with a standard deviation near 32, so 1800
    // leaves more than six of them as margin.
    EXPECT_GE(seen.at(3), 1800);
    EXPECT_GE(seen.at(5), 1800);

    struct Case {
        std::vector<int> weights;
        std::vector<int> list;
        std::set<int> drawn;
    };
    // With an empty list the draw still returns colour 1. For {2147483647, 1} the sum is one more
    // than an int can hold, and colour 2 has a chance of 1 in 2147483648 per draw, so 500 draws
    // are expected to show colour 1 alone.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0, 0, 0}, {}, {1}},  // nothing to draw from: colour 1
        {{}, {}, {1}},
        {{0, 0, 0, 0, 0, 0, 9}, {7}, {7}},
        {{2, 1}, {1, 2}, {1, 2}},
        // Weights whose sum does not fit an int still draw by their shares.
        {{2147483647, 1}, {1, 2}, {1}},
        {{2147483647, 2147483647, 2147483647}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        // Replaced on the same board: the weights are read at each draw and not kept from the
        // build.
        b->Logic().probabilityList = k.weights;
        EXPECT_EQ(Tool::RandomCreateElementList(*b), k.list);
        EXPECT_EQ(Keys(Draws(*b, nullptr, 500)), k.drawn);
    }
}

// ---- the colour a colour bomb takes ----

TEST_F(BoardQueriesTest, CommonestColourOfTheWindow) {
    struct Case {
        std::string name;
        std::vector<int> map;  // 3 x 3, rows from the bottom
        int want;
    };
    // The map is scanned row by row from the bottom, and on equal counts the colour first met
    // later wins. In {2, 3, 4, 4, 3, 2} each colour occurs twice, and 4 is the last to appear for
    // the first time. A piece under honey is not counted, one under bramble is.
    const std::vector<Case> cases = {
        {"tie: the colour met first loses", {1, 5, 1, 5, 1, 5, 99, 99, 99}, 5},
        {"tie the other way round", {5, 1, 5, 1, 5, 1, 99, 99, 99}, 1},
        {"three-way tie goes to the last met", {2, 3, 4, 4, 3, 2, 99, 99, 99}, 4},
        {"clear majority met first", {1, 1, 1, 5, 5, 2, 99, 99, 99}, 1},
        {"honey hides pieces", {1, 20005, 20005, 5, 1, 99, 99, 99, 99}, 1},
        {"bramble does not hide them", {1, 10005, 10005, 5, 1, 99, 99, 99, 99}, 5},
        {"specials and obstacles do not count", {12, 13, 31, 3, 99, 99, 99, 99, 99}, 3},
        {"no colour at all", {12, 31, -1, 99, 99, 99, 99, 99, 99}, 1},
    };
    for (const Case& k : cases) {
        auto b = Build(Record(3, 3, k.map));
        EXPECT_EQ(Tool::GetRandomColorInBoard(*b), k.want) << k.name;
    }
}

TEST_F(BoardQueriesTest, CommonestColourSkipsMovingPiecesAndTheOutside) {
    // Row 0 is 7 7 2 2 and row 1 is 7 2 6 2. Over the whole grid colour 2 leads with four, but in
    // columns 0..2 colour 7 leads by three to two.
    auto b = Build(Record(4, 2, {7, 7, 2, 2, 7, 2, 6, 2}));
    Window(*b, 0, 1, 0, 2);  // column 3, with two more of colour 2, lies outside
    EXPECT_EQ(Tool::GetRandomColorInBoard(*b), 7);
    // With two of its three pieces in motion colour 7 counts only one, so the two pieces of colour
    // 2 take the lead.
    b->GetCell(0, 0)->element()->setMoving(true);
    b->GetCell(0, 1)->element()->setMoving(true);
    EXPECT_EQ(Tool::GetRandomColorInBoard(*b), 2);
}

// ---- pictures ----

class BoardQueryPictures : public ::testing::Test {
protected:
    // The configuration is shared by the whole process, so it is reset before and after each test
    // to keep loaded pictures from reaching another one.
    void SetUp() override { fh::GeneralConfig::ResetForTests(); }
    void TearDown() override { fh::GeneralConfig::ResetForTests(); }
};

TEST_F(BoardQueryPictures, TargetAndComboPictures) {
    // Must come before the table, whose expected pictures are looked up in the loaded
    // configuration while it is being filled.
    fh::GeneralConfig::Load();
    struct Case {
        int id;
        const fh::SpriteAsset* want;
    };
    using fh::GeneralConfig;
    const std::vector<Case> cases = {
        {1, GeneralConfig::ElementPicture(1)},
        {7, GeneralConfig::ElementPicture(7)},
        {8, GeneralConfig::UIPicture(fh::UIType::Vase)},
        {9, GeneralConfig::ElementPicture(600)},
        {10, GeneralConfig::ElementPicture(23)},
        {11, GeneralConfig::ElementPicture(22)},
        {12, GeneralConfig::ElementPicture(41)},
        {13, GeneralConfig::ElementPicture(81)},
        {14, GeneralConfig::ElementPicture(24)},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.want, nullptr) << k.id;
        // Compares pointers, so the tool has to hand out the configuration's own asset and not a
        // copy.
        EXPECT_EQ(Tool::GetPicture(k.id), k.want) << k.id;
    }
    EXPECT_EQ(Tool::GetPicture(8)->picture, GeneralConfig::UIPicture(fh::UIType::Vase)->picture);
    // An element code that does not exist still yields a picture, so a non-null result alone
    // proves little. This makes sure that the vase is not that stand-by picture.
    EXPECT_NE(Tool::GetPicture(8)->picture, GeneralConfig::ElementPicture(1000000)->picture);
    // Valid ids run from 1 to 14. The value 22 is an element code, not an id, and must not be
    // taken for one.
    for (int none : {0, -1, 15, 22}) EXPECT_EQ(Tool::GetPicture(none), nullptr) << none;

    for (int level = 1; level <= 4; ++level) {
        const fh::SpriteAsset* p = Tool::GetComboPicture(level);
        ASSERT_NE(p, nullptr) << level;
        EXPECT_EQ(p->picture, "Textures/Combo/" + std::to_string(level));
    }
    for (int none : {0, 5, -1}) EXPECT_EQ(Tool::GetComboPicture(none), nullptr) << none;
}

}  // namespace
