/*
 * Checks how pieces fall, slide, spawn and jump through portals to fill empty cells, by building
 * small boards and stepping the game loop at 64 frames a second. Some tests let emptied cells ask
 * for pieces by themselves; others build a quiet board and call DropAndMoveTool directly, so a
 * single decision can be seen alone. When a move starts, the target cell holds the piece at once,
 * while its position catches up over the following frames; that is why cells and positions are
 * checked separately. Map lists begin with the bottom row, and path points are written as column,
 * then row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "core/events/MessageDispatcher.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/DropAndMoveTool.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::ColumnsDown;
using board_test::PathOf;
using board_test::Record;
using fh::Board;
using fh::BoardData;
using fh::Cell;
using fh::DropAndMoveTool;
using fh::Element;
using fh::ElementType;
using fh::ProcessTool;

// The length of one step in seconds, as a float like the speeds and positions it is multiplied
// with.
constexpr float kFrame = 1.0f / 64.0f;
constexpr int kShellSpawner = 6;  // a spawner of this kind at 100 % makes shells, which never match

// Read from the tuning at each call, so the expected speeds follow the configured value instead of
// a copy.
float DropSpeed() { return fh::PlayGameData::Instance().gameConfig.DropSpeed; }

// Every path head spawns shells.
void ShellSpawners(BoardData& d) {
    // The front of a path is its head, the cell where new pieces enter. A path added to the record
    // after this call gets no spawner, so the paths have to be there first.
    for (const fh::Path& p : d.pathList) d.createrList.push_back({kShellSpawner, 100, p.v.front()});
}

// A path from the head (2,0) down to the portal entrance (1,0), through to the exit (1,2) and down
// to the tail (0,2). The tail holds a shell, the head and the entrance too; the exit is empty.
BoardData PortalRecord() {
    // Bottom row first: 21 is a shell, 99 an empty cell and -1 a place without a cell. The tail is
    // at (0,2), the entrance at (1,0), the empty exit at (1,2) and the head at (2,0).
    BoardData d = Record(3, 3, {-1, -1, 21,  //
                                21, -1, 99,  //
                                21, -1, -1});
    // The points are column, then row. From (0,1) to (2,1) the path skips a column, and that gap
    // is the portal.
    d.pathList.push_back(PathOf({{0, 2}, {0, 1}, {2, 1}, {2, 0}}));
    ShellSpawners(d);
    return d;
}

class GravityTest : public CoreTest {
public:  // the case tables drive the fixture from lambdas
    void SetUp() override {
        CoreTest::SetUp();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        ProcessTool::calls.clear();
        Step(1);
    }
    void TearDown() override {
        // ALandingMatchesExplodesOrHops stores a lambda here that refers to its local variables,
        // so it must not outlive the test.
        fh::DealElementTool::RemoveRow = nullptr;
        CoreTest::TearDown();
    }
    // Builds `b` from the record. Quiet: emptied cells do not ask for a refill, so a test drives the
    // moves itself.
    Board& Make(Board& b, const BoardData& d, bool quiet = false) {
        // Set before Create, so that the choice already holds while the board is built. Without
        // quiet the hook stays null here, and boards built that way do have their emptied cells
        // ask for pieces.
        b.onCellEmptied = nullptr;
        if (quiet) b.onCellEmptied = [](Cell&) {};
        b.RemoveMatchCheck = nullptr;
        b.IsRefeshElementByInit = nullptr;
        b.Logic().probabilityList = {1, 1, 1, 1, 1};
        EXPECT_TRUE(b.Create(d));
        return b;
    }
    // Builds on the fixture's own board. Tests that loop over cases mostly pass a fresh Board
    // instead, so nothing from one case reaches the next.
    Board& Make(const BoardData& d, bool quiet = false) { return Make(board, d, quiet); }
    Cell& C(int row, int col) { return *board.GetCell(row, col); }
    void Frames(int n) { Step(n); }
    host::Vec3 Pos(int row, int col) const { return ProcessTool::GetPosition(board, row, col); }
    // Steps one frame at a time until `done` holds; false when it did not within `frames`.
    bool StepUntil(const std::function<bool()>& done, int frames = 64 * 4) {
        // The condition is tested before each step, so nothing runs if it holds already. The
        // default of 256 frames is 4 s, after which a piece that is stuck fails the test instead
        // of hanging it.
        for (int i = 0; i < frames && !done(); ++i) Step(1);
        return done();
    }
    bool Settled() const {
        // Checks the board's counter and the pieces' own flags, since the two are kept separately
        // and a move that ended halfway could leave them apart.
        return board.movingCount() == 0 &&
               std::none_of(board.pieces().begin(), board.pieces().end(), [](const auto& p) { return p->moving(); });
    }
    // The lowest y the piece reaches over the next `frames` frames.
    float LowestY(const Element& e, int frames) {
        // Starts from the present height, so the result is never above where the piece is now.
        float low = e.localPosition.y;
        for (int i = 0; i < frames; ++i) {
            Step(1);
            low = std::min(low, e.localPosition.y);
        }
        return low;
    }

    Board board;
    fh::RenderManager* render = nullptr;
};

// Compares x and y with a small tolerance, because a landed piece got there through float steps;
// what names the piece in a failure.
void ExpectAt(const Element& e, host::Vec3 p, const std::string& what) {
    EXPECT_NEAR(e.localPosition.x, p.x, 1e-4f) << what;
    EXPECT_NEAR(e.localPosition.y, p.y, 1e-4f) << what;
}

TEST_F(GravityTest, AnEmptiedCellAsksOnTheFirstFrameAfterMoreThanTwoHundredthsOfASecond) {
    BoardData d = Record(1, 2, {21, 21});
    ColumnsDown(d);
    Make(d);
    Element* top = C(1, 0).element();
    Element* bottom = C(0, 0).element();
    // The cell lets go of the piece before the board destroys it, otherwise the cell would point
    // at freed memory.
    C(0, 0).setElement(nullptr);
    board.DestroyPiece(bottom);
    Step(2);  // 0 s, then 1/64 s counted: not more than 0.02 s yet
    EXPECT_FALSE(top->moving());
    EXPECT_EQ(C(1, 0).element(), top);
    // The third frame brings the count to 2/64 s, about 0.031 s, the first value above 0.02.
    Step(1);
    EXPECT_TRUE(top->moving());
    // The lower cell owns the piece from the first frame of the fall, not from the landing, so no
    // second piece can be sent there in the meantime.
    EXPECT_EQ(C(0, 0).element(), top);
    EXPECT_EQ(board.movingCount(), 1);
}

TEST_F(GravityTest, AStraightPathFillsFromTheBottomOneCellPerMoveAtAGrowingSpeed) {
    BoardData d = Record(1, 4, {99, 99, 99, 99});
    ColumnsDown(d);
    ShellSpawners(d);
    Make(d);

    // The empty head waits like an emptied cell, so nothing may appear in the first two frames.
    Step(2);
    EXPECT_EQ(C(3, 0).element(), nullptr);
    Step(1);  // the head asks and spawns the spawner's choice, gliding in from above the head
    Element* first = C(3, 0).element();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type(), ElementType::Shell);
    // The name carries row and column of the cell that now holds the piece, so it changes with the
    // moves.
    EXPECT_EQ(first->name, "elem_3_0");
    EXPECT_EQ(first->img.sortingOrder, 15);
    EXPECT_TRUE(first->moving());
    EXPECT_TRUE(first->isMoveToTargetCell);
    // Each move adds 20 times the frame time to the speed, which is 0.3125 at 64 frames a second.
    EXPECT_FLOAT_EQ(first->moveSpeed, DropSpeed() + 20.0f * kFrame);
    // Its glide has run one frame from one cell above the head.
    EXPECT_NEAR(first->localPosition.x, Pos(4, 0).x, 1e-5f);
    // Row 4 lies one cell above the head, outside the board, and is where the glide starts.
    EXPECT_NEAR(first->localPosition.y, Pos(4, 0).y - first->moveSpeed * kFrame, 1e-4f);

    std::vector<int> rows{first->row()};
    std::vector<float> speeds{first->moveSpeed};
    // Row 4 is included because the glide starts there. The check tells whether a piece has
    // stopped exactly at a cell.
    auto onACell = [&](float y) {
        for (int r = 0; r <= 4; ++r)
            if (std::fabs(y - Pos(r, 0).y) < 1e-4f) return true;
        return false;
    };
    float lastY = first->localPosition.y;
    ASSERT_TRUE(StepUntil([&] {
        // The row changes when a move begins, so the speed noted here is the one the new move runs
        // at.
        if (first->row() != rows.back()) {
            rows.push_back(first->row());
            speeds.push_back(first->moveSpeed);
        }
        const float y = first->localPosition.y;
        // Linear at the piece's speed: a full frame's distance, or it stopped on a cell.
        if (first->moving() && y != lastY) {
            // In the frame a piece reaches a cell it may cover less than a full step, since it is
            // set onto the cell rather than past it.
            EXPECT_TRUE(onACell(y) || std::fabs((lastY - y) - first->moveSpeed * kFrame) < 1e-4f) << y;
        }
        lastY = y;
        return !first->moving();
    }));
    EXPECT_EQ(rows, (std::vector<int>{3, 2, 1, 0}));
    // The first move already includes one increase and the fourth has four, so it runs 1.25 above
    // DropSpeed.
    for (std::size_t k = 0; k < speeds.size(); ++k)
        EXPECT_NEAR(speeds[k], DropSpeed() + static_cast<float>(k + 1) * 20.0f * kFrame, 1e-4f) << k;

    // At rest at the tail: back to its starting speed, and the small downward hop.
    EXPECT_FLOAT_EQ(first->moveSpeed, DropSpeed());
    EXPECT_FALSE(first->isMoveToTargetCell);
    // 24 frames are 0.375 s, enough to see the lowest point of the hop, which must lie between
    // 0.05 and 0.061 below the cell.
    const float low = LowestY(*first, 24);
    EXPECT_LT(low, Pos(0, 0).y - 0.05f);
    EXPECT_GT(low, Pos(0, 0).y - 0.061f);

    Step(64 * 4);
    EXPECT_TRUE(Settled());
    ASSERT_EQ(board.pieces().size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const Element& e = *board.pieces()[static_cast<std::size_t>(k)];  // in spawn order
        // The first piece spawned fell furthest, so the piece at index k of the list rests in row
        // k.
        EXPECT_EQ(e.row(), k);
        EXPECT_EQ(C(k, 0).element(), &e);
        ExpectAt(e, Pos(k, 0), "piece " + std::to_string(k));
        // The hop must leave no stretch behind once the piece is at rest.
        EXPECT_FLOAT_EQ(e.localScale.y, 1.0f);
    }
}

TEST_F(GravityTest, ACellCutOffFromAboveIsFedDiagonally) {
    struct Case {
        std::string name;
        // Written at (1,1). Since nothing can come down through it, the shell at (1,0) is the one
        // way to fill (0,1).
        int above;  // the map code over the cut-off cell
    };
    for (const Case& k : std::vector<Case>{{"a box", 31}, {"a bramble over nothing", 10099}}) {
        SCOPED_TRACE(k.name);
        Board b;
        BoardData d = Record(2, 2, {21, 99,  //
                                    21, k.above});
        ColumnsDown(d);
        ShellSpawners(d);
        Make(b, d);
        Element* side = b.GetCell(1, 0)->element();
        const host::Vec3 from = ProcessTool::GetPosition(b, 1, 0);
        const host::Vec3 to = ProcessTool::GetPosition(b, 0, 1);
        // The same short wait as for an emptied cell: the third frame is the first in which it
        // asks.
        Step(3);
        ASSERT_EQ(b.GetCell(0, 1)->element(), side);
        EXPECT_TRUE(side->moving());
        EXPECT_EQ(b.GetCell(1, 0)->element(), nullptr);
        // Straight along the diagonal.
        for (int i = 0; i < 64 && side->moving(); ++i) {
            Step(1);
            // One column right and one row down are the same distance, so on a straight diagonal
            // the way across equals the way down in every frame.
            EXPECT_NEAR(side->localPosition.x - from.x, from.y - side->localPosition.y, 1e-4f);
        }
        Step(64 * 2);
        ExpectAt(*side, to, "landed");
        EXPECT_NE(b.GetCell(1, 0)->element(), nullptr);  // its own head refilled
        EXPECT_EQ(b.movingCount(), 0);
    }
}

// The other side of the diagonal rule: while the path above can still bring a piece, the cell
// stays empty rather than take one from the side.
TEST_F(GravityTest, ACellWaitsForWhatIsStillComingDownItsPath) {
    struct Case {
        std::string name;
        std::function<void(Board&, Cell& above)> setup;
        bool abovePieceComes;  // the piece above moves into the cell
    };
    const std::vector<Case> cases = {
        {"a piece at rest above", [](Board&, Cell&) {}, true},
        {"a falling piece above", [](Board&, Cell& above) { above.element()->setMoving(true); }, false},
        {"a removed piece above", [](Board&, Cell& above) { above.element()->removed = true; }, false},
        {"a piece about to go off above", [](Board&, Cell& above) { above.element()->isReadyToBomb = true; }, false},
        {"nothing above yet",
         [](Board& b, Cell& above) {
             Element* e = above.element();
             // In this case (2,1) still holds a piece that can come down through the gap, so the
             // cell at the bottom has to wait for it.
             above.setElement(nullptr);
             b.DestroyPiece(e);
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board b;
        BoardData d = Record(2, 3, {21, 99,  //
                                    21, 21,  //
                                    21, 21});
        ColumnsDown(d);
        // Quiet, so that the single CheckUpDrop call below is the one thing that can start a move.
        Make(b, d, true);
        Cell& cell = *b.GetCell(0, 1);
        Cell& above = *b.GetCell(1, 1);
        Element* abovePiece = above.element();
        Element* side = b.GetCell(1, 0)->element();
        k.setup(b, above);
        // Taken after the setup, because making a piece move may change the count by itself; the
        // check is on what CheckUpDrop adds.
        const int counted = b.movingCount();
        DropAndMoveTool::CheckUpDrop(b, cell);
        EXPECT_FALSE(side->moving());  // never pulled from the side
        if (k.abovePieceComes) {
            EXPECT_EQ(cell.element(), abovePiece);
            EXPECT_EQ(b.movingCount(), counted + 1);
        } else {
            EXPECT_EQ(cell.element(), nullptr);
            EXPECT_EQ(b.movingCount(), counted);
        }
    }
}

TEST_F(GravityTest, TwoWaysOpenAreChosenByOneDraw) {
    struct Case {
        std::string name;
        std::vector<int> map;  // 3 x 2
        bool fromAbove;        // the empty cell asks (else the piece at (1,1) steps)
        // The other open way is in column 2 minus this, since both choices lie left and right of
        // column 1.
        int drawZeroCol;       // the column a draw of 0 picks: the source (from above) or the target
    };
    const std::vector<Case> cases = {
        // (0,1) is cut off by a box; shells up-left and up-right can both feed it; 0 takes up-left.
        {"up-left or up-right into a cut-off cell", {21, 99, 21, 21, 31, 21}, true, 0},
        // The piece at (1,1) sits on a full cell with both lower diagonals free and cut off; 0 takes down-right.
        {"down-right or down-left from a piece", {99, 21, 99, 31, 21, 31}, false, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int zeros = 0, ones = 0;
        // Sixteen seeds let both outcomes turn up; the last two checks make sure that they did.
        for (unsigned seed = 1; seed <= 16; ++seed) {
            Board b;
            BoardData d = Record(3, 2, k.map);
            ColumnsDown(d);
            Make(b, d, true);
            ProcessTool::Random().Seed(seed);
            // The copy is taken after seeding and drawn from in place of the original, so it tells
            // the tool's next draw without using it up. This holds as long as the tool draws once,
            // with the same range.
            host::Rng copy = ProcessTool::Random();
            const int draw = copy.Range(0, 2);
            (draw == 0 ? zeros : ones) += 1;
            // A draw of 0 takes the column from the table and a draw of 1 the opposite one: with
            // drawZeroCol 2 that is 2 or 0.
            const int pickCol = draw == 0 ? k.drawZeroCol : 2 - k.drawZeroCol;
            if (k.fromAbove) {
                Element* picked = b.GetCell(1, pickCol)->element();
                DropAndMoveTool::CheckUpDrop(b, *b.GetCell(0, 1));
                EXPECT_EQ(b.GetCell(0, 1)->element(), picked) << seed;
                EXPECT_EQ(b.GetCell(1, pickCol)->element(), nullptr) << seed;
            } else {
                Element* piece = b.GetCell(1, 1)->element();
                // Here the piece at (1,1) is the one that looks for a way on, so it is passed as
                // the last argument. Boxes at (1,0) and (1,2) cut off both cells below it.
                DropAndMoveTool::DoDropMove(b, *b.GetCell(0, 0), false, b.GetCell(1, 1));
                EXPECT_EQ(b.GetCell(0, pickCol)->element(), piece) << seed;
                EXPECT_EQ(b.GetCell(0, 2 - pickCol)->element(), nullptr) << seed;
            }
        }
        EXPECT_GT(zeros, 0);
        EXPECT_GT(ones, 0);
    }
}

TEST_F(GravityTest, APieceJumpsThroughAPortalFromBeyondTheEntranceToBeforeTheExit) {
    Make(PortalRecord());
    Element* jumper = C(1, 0).element();
    Step(3);  // the exit asks for its piece
    // As with a plain fall, the exit owns the piece at once, although it is still seen at the
    // entrance.
    ASSERT_EQ(C(1, 2).element(), jumper);
    EXPECT_EQ(jumper->name, "elem_1_2");
    EXPECT_TRUE(jumper->moving());
    EXPECT_TRUE(jumper->removed);  // no rule takes it while it jumps

    // First leg: down from the entrance towards the point one cell beyond it.
    const host::Vec3 beyond = Pos(0, 0);
    const host::Vec3 before = Pos(2, 2);
    float lowestOut = jumper->localPosition.y;
    // Runs until the piece leaves the entrance's column, which happens when it is put over the
    // exit. Until then the lowest height is kept.
    ASSERT_TRUE(StepUntil([&] {
        if (std::fabs(jumper->localPosition.x - Pos(1, 0).x) < 1e-5f) {
            lowestOut = std::min(lowestOut, jumper->localPosition.y);
            return false;
        }
        return true;
    }));
    EXPECT_GE(lowestOut, beyond.y - 1e-4f);
    // The last frame seen before the jump must lie less than about one frame's distance above the
    // turning point, so the first leg was not cut short.
    EXPECT_LT(lowestOut, beyond.y + jumper->moveSpeed * kFrame + 1e-4f);
    // It reappears one cell before the exit.
    ExpectAt(*jumper, before, "reappears");
    EXPECT_TRUE(jumper->removed);
    EXPECT_TRUE(jumper->moving());

    // On the second leg the piece stays in the exit's column and sinks steadily until its move
    // ends.
    float lastY = jumper->localPosition.y;
    ASSERT_TRUE(StepUntil([&] {
        EXPECT_NEAR(jumper->localPosition.x, Pos(1, 2).x, 1e-5f);
        EXPECT_LE(jumper->localPosition.y, lastY + 1e-6f);
        lastY = jumper->localPosition.y;
        return !jumper->moving();
    }));
    // The removed flag has to be lifted at the end, otherwise the rules would ignore the piece for
    // good.
    EXPECT_FALSE(jumper->removed);
    Step(64 * 3);
    ExpectAt(*jumper, Pos(1, 2), "landed");
    EXPECT_TRUE(Settled());
    // The tail had a shell already. The exit took the one from the entrance, the head's moved down
    // to the entrance, and the head spawned a new one, so the four cells end up full.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {1, 2}, {0, 2}})
        EXPECT_NE(C(r, c).element(), nullptr) << r << "," << c;
}

// Upstream is the direction opposite to the first step of the path, not simply above, so all four
// directions are tried.
TEST_F(GravityTest, ASpawnedPieceStartsOneCellUpstreamOfItsHead) {
    struct Case {
        std::string name;
        int w, h;
        fh::Path path;
        int headRow, headCol;
        int startRow, startCol;
        int tailRow, tailCol;
    };
    const std::vector<Case> cases = {
        {"down", 1, 3, PathOf({{0, 2}, {0, 1}, {0, 0}}), 2, 0, 3, 0, 0, 0},
        {"up", 1, 3, PathOf({{0, 0}, {0, 1}, {0, 2}}), 0, 0, -1, 0, 2, 0},
        {"left", 3, 1, PathOf({{2, 0}, {1, 0}, {0, 0}}), 0, 2, 0, 3, 0, 0},
        {"right", 3, 1, PathOf({{0, 0}, {1, 0}, {2, 0}}), 0, 0, 0, -1, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board b;
        // Each case has three cells, either 1 x 3 or 3 x 1, and starts empty so that the piece
        // runs the full path.
        BoardData d = Record(k.w, k.h, std::vector<int>(3, 99));
        d.pathList.push_back(k.path);
        ShellSpawners(d);
        Make(b, d, true);
        Cell& head = *b.GetCell(k.headRow, k.headCol);
        // With no piece passed and an empty head, the call has to spawn one.
        DropAndMoveTool::DoDropMove(b, head, false, nullptr);
        Element* e = head.element();
        ASSERT_NE(e, nullptr);
        // The start may have row or column -1 or 3. It is outside the board, but GetPosition
        // computes a place and needs no cell there.
        const host::Vec3 start = ProcessTool::GetPosition(b, k.startRow, k.startCol);
        EXPECT_NEAR(e->localPosition.x, start.x, 1e-5f);
        EXPECT_NEAR(e->localPosition.y, start.y, 1e-5f);
        EXPECT_EQ(e->name, "elem_" + std::to_string(k.headRow) + "_" + std::to_string(k.headCol));
        EXPECT_EQ(e->board, &b);
        EXPECT_TRUE(e->moving());
        EXPECT_EQ(b.movingCount(), 1);
        ASSERT_TRUE(StepUntil([&] { return !e->moving(); }));
        // Half a second more, so the hop after the landing is over before the exact position is
        // compared.
        Step(32);
        EXPECT_EQ(b.GetCell(k.tailRow, k.tailCol)->element(), e);
        const host::Vec3 tail = ProcessTool::GetPosition(b, k.tailRow, k.tailCol);
        EXPECT_NEAR(e->localPosition.x, tail.x, 1e-4f);
        EXPECT_NEAR(e->localPosition.y, tail.y, 1e-4f);
        EXPECT_EQ(b.movingCount(), 0);
    }
}

TEST_F(GravityTest, AHeadSpawnsWhatItsSpawnerChooses) {
    struct Case {
        std::string name;
        std::vector<fh::Creater> spawners;
        // One weight per colour, by index. With {0, 0, 4} just index 2 can be drawn, and it makes
        // Standard_2.
        std::vector<int> colourWeights;
        ElementType made;
    };
    const std::vector<Case> cases = {
        {"a shell spawner", {{kShellSpawner, 100, {0, 1}}}, {1, 1, 1}, ElementType::Shell},
        {"a bee spawner", {{2, 100, {0, 1}}}, {1, 1, 1}, ElementType::FlyBomb},
        {"no spawner: the colour weights", {}, {0, 0, 4}, ElementType::Standard_2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board b;
        BoardData d = Record(1, 2, {21, 99});
        ColumnsDown(d);
        d.createrList = k.spawners;
        Make(b, d, true);
        // Set after Make, which puts five equal weights there, and before the call that spawns.
        b.Logic().probabilityList = k.colourWeights;
        DropAndMoveTool::DoDropMove(b, *b.GetCell(1, 0), false, nullptr);
        ASSERT_NE(b.GetCell(1, 0)->element(), nullptr);
        EXPECT_EQ(b.GetCell(1, 0)->element()->type(), k.made);
    }
}

TEST_F(GravityTest, WhenEverythingHasSettledNoEmptyCellCanStartAMove) {
    // Boxes over the two left columns: (1,1) and (0,0) are fed from the right, (1,0) by nobody.
    BoardData d = Record(3, 4, {99, 99, 99,  //
                                99, 99, 99,  //
                                31, 31, 99,  //
                                99, 99, 99});
    ColumnsDown(d);
    ShellSpawners(d);
    Make(d);
    Step(64 * 8);
    EXPECT_TRUE(Settled());
    // A box covers (1,0), its upper right neighbour is a box too, and there is no column to its
    // left, so no way leads in.
    EXPECT_EQ(C(1, 0).element(), nullptr);
    std::size_t held = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            Cell& cell = C(r, c);
            if (!cell.element()) continue;
            ++held;
            ExpectAt(*cell.element(), Pos(r, c), std::to_string(r) + "," + std::to_string(c));
        }
    // Twelve cells less the one at (1,0). The two boxes count, since they are elements as well.
    EXPECT_EQ(held, 11u);
    EXPECT_EQ(board.pieces().size(), held);  // nothing spawned that did not find a cell

    // Asks again for each empty cell that is not blocked. At rest this must start nothing, or the
    // board would not really have settled.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!C(r, c).element() && !C(r, c).Blocked()) DropAndMoveTool::CheckUpDrop(board, C(r, c));
    EXPECT_EQ(board.movingCount(), 0);
    Step(64);
    EXPECT_TRUE(Settled());
    EXPECT_EQ(C(1, 0).element(), nullptr);
    EXPECT_EQ(board.pieces().size(), held);
}

TEST_F(GravityTest, CheckDropTellsWhetherThePieceMovedOn) {
    struct Case {
        std::string name;
        std::vector<int> map;  // 2 x 3
        std::function<void(Board&)> setup;
        bool moves;
        // Where the piece must be afterwards; its own cell (2,0) when it does not move.
        int toRow, toCol;
    };
    const auto none = [](Board&) {};
    const std::vector<Case> cases = {
        {"the next cell is free", {21, 21, 99, 21, 21, 21}, none, true, 1, 0},
        {"down-right is free and cut off", {21, 21, 21, 99, 21, 31}, none, true, 1, 1},
        {"down-right is free but its path still brings a piece", {21, 99, 21, 99, 21, 21}, none, false, 2, 0},
        {"the piece is about to go off", {21, 21, 99, 21, 21, 21},
         [](Board& b) { b.GetCell(2, 0)->element()->isReadyToBomb = true; }, false, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board b;
        BoardData d = Record(2, 3, k.map);
        ColumnsDown(d);
        Make(b, d, true);
        k.setup(b);
        Element* piece = b.GetCell(2, 0)->element();
        // The answer, the cell that holds the piece and its moving flag have to agree, as callers
        // may rely on any of them.
        EXPECT_EQ(DropAndMoveTool::CheckDrop(b, *b.GetCell(2, 0)), k.moves);
        EXPECT_EQ(b.GetCell(k.toRow, k.toCol)->element(), piece);
        EXPECT_EQ(piece->moving(), k.moves);
    }
}

// The piece falls one cell onto a shell at (0,0) and can go no further, so what follows is the
// landing alone.
TEST_F(GravityTest, ALandingMatchesExplodesOrHops) {
    struct Case {
        std::string name;
        int code;           // the piece that falls from (2,0) to (1,0)
        bool bonus;         // the end-of-level bonus is on
        bool nextAreaHere;  // the landing cell lies in the next area
        bool explodes;
        bool hops;
        bool tellsJewelArrived;
        bool matchTested;
    };
    const std::vector<Case> cases = {
        {"a colour piece", 3, false, false, false, true, false, true},
        {"a special in the bonus", 11, true, false, true, false, false, false},
        {"a special otherwise", 11, false, false, false, true, false, false},
        {"a jewel into the next area", 22, false, true, false, true, true, true},
        {"a jewel elsewhere", 22, false, false, false, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board b;
        BoardData d = Record(1, 3, {21, 99, k.code});
        ColumnsDown(d);
        // Places the landing cell (1,0) in area 1, written as column 0, row 1 for both corners.
        if (k.nextAreaHere) d.areaList.push_back({1, {0, 1}, {0, 1}});
        Make(b, d, true);
        b.Logic().setBombAutoBomb(k.bonus);
        std::vector<int> rowsCleared;
        // Stands in for the real row removal and notes the row, so an explosion shows as {1}, the
        // landing row, without changing the board.
        fh::DealElementTool::RemoveRow = [&](Board&, int row, int, bool, int) { rowsCleared.push_back(row); };
        // Holds the board named by the message. Comparing it with the case's own board also shows
        // that the right one was passed.
        Board* told = nullptr;
        fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::JewelArrivalNextArea,
            fh::MessageHandler(this, "jewel", [&](std::uint32_t, const std::any& a) { told = std::any_cast<Board*>(a); }));
        b.Logic().removeTrue = ElementType::AreaBomb;  // whatever the match test answers replaces it

        Element* piece = b.GetCell(2, 0)->element();
        DropAndMoveTool::CheckUpDrop(b, *b.GetCell(1, 0));
        ASSERT_TRUE(piece->moving());
        ASSERT_TRUE(StepUntil([&] { return !piece->moving(); }));
        const float low = LowestY(*piece, 24);
        const float landY = ProcessTool::GetPosition(b, 1, 0).y;

        EXPECT_EQ(piece->exploded, k.explodes);
        EXPECT_EQ(rowsCleared, k.explodes ? std::vector<int>{1} : std::vector<int>{});
        // The hop goes about 0.06 down, so 0.05 below the landing height tells it from a piece
        // that stays put.
        EXPECT_EQ(low < landY - 0.05f, k.hops) << low;
        EXPECT_EQ(told == &b, k.tellsJewelArrived);
        // The value set above serves as a marker: if it is still there, no match test ran.
        EXPECT_EQ(b.Logic().removeTrue != ElementType::AreaBomb, k.matchTested);
        EXPECT_EQ(b.movingCount(), 0);
        // The handler refers to told, which ends with this case, so it is dropped before the next
        // one registers its own.
        fh::MessageDispatcher::ResetForTests();
    }
}

TEST_F(GravityTest, AnEdgePieceThatCannotLeaveSquashes) {
    Make(Record(1, 1, {21}), true);
    Element& e = *C(0, 0).element();
    const float y = e.localPosition.y;
    // The cell is passed both as the place to fill and as the piece's own cell; a single cell
    // without a path leaves the piece nowhere to go.
    DropAndMoveTool::DoDropMove(board, C(0, 0), false, &C(0, 0));
    EXPECT_FALSE(e.moving());
    float lowScaleY = 1, highScaleX = 1, lowY = y;
    // Twenty frames, about 0.31 s, take in the whole squash, so the extremes and the return to
    // normal are both seen.
    for (int i = 0; i < 20; ++i) {
        Step(1);
        lowScaleY = std::min(lowScaleY, e.localScale.y);
        highScaleX = std::max(highScaleX, e.localScale.x);
        lowY = std::min(lowY, e.localPosition.y);
    }
    EXPECT_NEAR(lowScaleY, 0.88f, 0.01f);
    EXPECT_NEAR(highScaleX, 1.12f, 0.01f);
    EXPECT_NEAR(lowY, y - 0.08f, 0.01f);
    // Back to exactly the starting shape and height, so repeated squashes do not add up.
    EXPECT_FLOAT_EQ(e.localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(e.localScale.y, 1.0f);
    EXPECT_FLOAT_EQ(e.localPosition.y, y);
}

TEST_F(GravityTest, ALandingWhoseCellLostItsPieceStillEndsTheMove) {
    struct Case {
        std::string name;
        std::function<void(GravityTest&)> build;
        // Called after build, on the fixture's board.
        std::function<Element*(GravityTest&)> start;  // starts the move, answers the piece
        int row, col;                                 // the cell it is headed for
    };
    const std::vector<Case> cases = {
        {"a fall",
         [](GravityTest& t) {
             BoardData d = Record(1, 2, {99, 21});
             ColumnsDown(d);
             t.Make(d, true);
         },
         [](GravityTest& t) {
             Element* e = t.C(1, 0).element();
             DropAndMoveTool::MoveOneElement(t.board, t.C(1, 0), t.C(0, 0), true);
             return e;
         },
         0, 0},
        {"a portal jump", [](GravityTest& t) { t.Make(PortalRecord(), true); },
         [](GravityTest& t) {
             Element* e = t.C(1, 0).element();
             DropAndMoveTool::MoveOneElement(t.board, t.C(1, 0), t.C(1, 2), true);
             return e;
         },
         1, 2},
        {"a spawn",
         [](GravityTest& t) {
             BoardData d = Record(1, 2, {21, 99});
             ColumnsDown(d);
             ShellSpawners(d);
             t.Make(d, true);
         },
         [](GravityTest& t) {
             DropAndMoveTool::DoDropMove(t.board, t.C(1, 0), false, nullptr);
             return t.C(1, 0).element();
         },
         1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.build(*this);
        Element* e = k.start(*this);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->moving());
        // Lets the move get under way first, so the piece is lost in mid-flight and not before the
        // start.
        Step(2);
        C(k.row, k.col).setElement(nullptr);  // a rule takes the piece off its cell but keeps it
        // The pointer stays good because the cell merely let go of the piece; the board still
        // keeps it.
        ASSERT_TRUE(StepUntil([&] { return !e->moving(); }));
        EXPECT_FALSE(e->isMoveToTargetCell);
        EXPECT_EQ(board.movingCount(), 0);  // input is not held back for ever
        EXPECT_EQ(C(k.row, k.col).element(), nullptr);
    }
}

TEST_F(GravityTest, APauseHoldsFallsPortalJumpsAndWaits) {
    struct Case {
        std::string name;
        // Builds the board, starts the movement and returns the piece, so the loop below can treat
        // the four cases alike.
        std::function<Element*(GravityTest&)> start;         // answers the piece to watch
        std::function<bool(const Element&)> readyToPause;     // the moment to pause at
    };
    const auto anyTime = [](const Element&) { return true; };
    const std::vector<Case> cases = {
        {"a fall",
         [](GravityTest& t) {
             BoardData d = Record(1, 3, {99, 99, 21});
             ColumnsDown(d);
             t.Make(d, true);
             Element* e = t.C(2, 0).element();
             DropAndMoveTool::MoveOneElement(t.board, t.C(2, 0), t.C(1, 0), true);
             t.Frames(2);
             return e;
         },
         anyTime},
        {"the way out of a portal",
         [](GravityTest& t) {
             t.Make(PortalRecord(), true);
             Element* e = t.C(1, 0).element();
             DropAndMoveTool::MoveOneElement(t.board, t.C(1, 0), t.C(1, 2), true);
             t.Frames(2);
             return e;
         },
         anyTime},
        {"the way into a portal's exit",
         [](GravityTest& t) {
             t.Make(PortalRecord(), true);
             Element* e = t.C(1, 0).element();
             DropAndMoveTool::MoveOneElement(t.board, t.C(1, 0), t.C(1, 2), true);
             return e;
         },
         [](const Element& e) { return e.localPosition.x > 0.0f; }},
        {"an emptied cell's wait",
         [](GravityTest& t) {
             BoardData d = Record(1, 2, {21, 21});
             ColumnsDown(d);
             t.Make(d);
             Element* e = t.C(1, 0).element();
             Element* gone = t.C(0, 0).element();
             t.C(0, 0).setElement(nullptr);
             t.board.DestroyPiece(gone);
             // After two frames the wait has counted 1/64 s and needs more than 0.02 s, so the
             // pause falls in the middle of it.
             t.Frames(2);
             return e;
         },
         anyTime},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Element* e = k.start(*this);
        ASSERT_TRUE(StepUntil([&] { return k.readyToPause(*e); }));
        // Position and flags are copied here, since the piece is compared with its own earlier
        // state.
        const host::Vec3 held = e->localPosition;
        const bool wasMoving = e->moving();
        const bool wasRemoved = e->removed;
        loop->PauseGame();
        // A full second, longer than the wait and much longer than the two frames the moves had,
        // so movement that ignored the pause would show.
        Step(64);
        EXPECT_FLOAT_EQ(e->localPosition.x, held.x);
        EXPECT_FLOAT_EQ(e->localPosition.y, held.y);
        EXPECT_EQ(e->moving(), wasMoving);
        EXPECT_EQ(e->removed, wasRemoved);
        loop->PlayGame();
        Step(64 * 2);
        EXPECT_TRUE(Settled());
        // A portal jump sets the flag while it runs, so after the pause it must still reach the
        // end that clears it.
        EXPECT_FALSE(e->removed);
        EXPECT_NE(e->localPosition.y, held.y);  // it went on once the level played again
    }
}

}  // namespace
