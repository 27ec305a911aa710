/*
 * Checks what rockets, area bombs, bees and colour bombs do when they go off alone or in pairs,
 * including the order and timing of their effects. A test draws a board with Make, starts an
 * effect, steps the frame loop and compares what the fixture recorded. The round rule fills hits,
 * the render player fills shown, the wrapped executor fills lists before the logic step runs, and
 * the board's own callback fills emptied. Make clears these records, so one test can run a table
 * of cases in turn. What is queued must be read before the next step plays it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/audio/AudioManager.h"
#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/BombInfo.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/LogicStep.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/SpecialRules.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::DealElementTool;
using fh::Element;
using fh::ElementType;
using fh::ProcessTool;
using fh::RenderMessageType;
using fh::SpecialRules;

// A power of two, so frame counts turn into seconds without rounding. StepSeconds uses the same
// rate of 64 frames a second, and the two must agree.
constexpr double Frame = 1.0 / 64.0;

struct Pos {
    int row = 0;
    int col = 0;
    // Compares row first, then column. The sets of cells and the sorted hit lists rely on this
    // order, and the defaulted operator also supplies equality.
    auto operator<=>(const Pos&) const = default;
};
// Lets GoogleTest print a failed cell as (row,col) instead of raw bytes.
void PrintTo(const Pos& p, std::ostream* os) { *os << "(" << p.row << "," << p.col << ")"; }

// Whole frames lie after `seconds` and at most `slack` frames past them.
void ExpectAfter(std::uint64_t frames, double seconds, int slack, const std::string& what) {
    // The tolerance of a millionth absorbs rounding in the decimal times. With 0.24 seconds and a
    // slack of 4, the limits are 15.36 and 19.36 frames, so 16 to 19 frames pass. With 0.02 and a
    // slack of 2, it is 2 or 3 frames.
    const double t = static_cast<double>(frames) * Frame;
    EXPECT_GT(t, seconds - 1e-6) << what;
    EXPECT_LE(t, seconds + slack * Frame + 1e-6) << what;
}

// Board pictures, top row first: '1'..'7' colours, 'F' bee, 'H' row rocket, 'V' column rocket,
// 'A' area bomb, 'C' colour bomb, 'S' shell, 's' shell under a bramble, 'h' colour 3 under honey,
// 'b' colour 3 under a bramble, 'r' the same under a two-stage bramble, 'B' box,
// '.' a cell without a piece, '#' no cell.
std::vector<int> Map(const std::vector<std::string>& art) {
    const int h = static_cast<int>(art.size());
    const int w = static_cast<int>(art.front().size());
    // The larger codes put a cover on a piece: 10021 is the shell 21 under a bramble, 10003 and
    // 20003 are colour 3 under a bramble and under honey. The codes 10 to 14 also appear in the
    // tests as what a bee carries or a colour bomb makes.
    static const std::map<char, int> codes = {{'F', 10}, {'H', 11},    {'V', 12},    {'A', 13},    {'C', 14},
                                              {'S', 21}, {'s', 10021}, {'h', 20003}, {'b', 10003}, {'r', 11003},
                                              {'B', 31}, {'.', 99},    {'#', -1}};
    std::vector<int> map(static_cast<std::size_t>(w * h));
    for (int line = 0; line < h; ++line)
        for (int col = 0; col < w; ++col) {
            const char c = art[static_cast<std::size_t>(line)][static_cast<std::size_t>(col)];
            // Flips the picture, because row 0 of the board is the last string. In a picture of
            // two strings of five, the first letter of the last string goes to index (2 - 1 - 1) *
            // 5 + 0 = 0 and the first letter of the top string to index 5. A letter that is not in
            // the table makes at() throw.
            map[static_cast<std::size_t>((h - 1 - line) * w + col)] = c >= '1' && c <= '7' ? c - '0' : codes.at(c);
        }
    return map;
}

// Cells of a blast square in the order it lists them: columns left to right, each from the top down.
std::vector<Pos> Square(int top, int bottom, int left, int right) {
    // Both ends are included and nothing is cut here, so callers pass bounds already clipped to
    // the board. Square(2, 0, 0, 2) starts with (2,0), (1,0), (0,0) and then (2,1), nine cells in
    // all.
    std::vector<Pos> out;
    for (int c = left; c <= right; ++c)
        for (int r = top; r >= bottom; --r) out.push_back({r, c});
    return out;
}

// The part of the grid in play, with all four bounds inclusive: colStart 2 and colEnd 5 cover four
// columns.
struct Window {
    int rowStart, rowEnd, colStart, colEnd;
};

// One call of the round rule. The shared pointer keeps the blast's description alive, so a test
// can read it long after the blast is over.
struct Hit {
    Pos at;
    std::uint64_t frame;
    std::shared_ptr<fh::BombInfo> info;
};
struct ListRun {  // a removal list as the logic step starts it
    std::uint64_t frame;
    // Cells, force and delay run in parallel: entry i of each belongs to the same removed cell.
    std::vector<Pos> cells;
    std::vector<bool> force;
    std::vector<float> delay;
    float delayTime;
    float delayStartTime;
    ElementType removeFromType;
};
// One render message as it was played, with the frame it was played on; the copied event carries
// the payload.
struct Shown {
    RenderMessageType type;
    std::uint64_t frame;
    fh::RenderMessageEvent event;
};

// Boards with the frame loop and a render queue, the specials' rules installed; the obstacle and
// target entry points are only observed.
class SpecialRulesTest : public CoreTest {
protected:
    board_test::RuleCallRecord callRecord;
    void SetUp() override {
        CoreTest::SetUp();
        // The tuning is one object for the whole process, so it is copied before the first change
        // and put back in TearDown.
        savedTuning = Tuning();
        fh::DemoConfig& t = Tuning();
        // Fixed numbers that the expectations are worked out from: bees fly 8 units a second,
        // cells of an ordinary list empty after 0.2 s, and those of a rocket paired with an area
        // bomb after 0.3 s. Changing one means changing the tests that quote it.
        t.AreaBombNum = 5;
        t.CombineAreaBombNum = 7;
        t.BeeBombNum = 1;
        t.CombineBeeBombNum = 3;
        t.BeeBoomFlySpeed = 8.0f;
        t.DropdelayTime = 0.2f;
        t.BombDropdelayTime = 0.3f;
        // Rules left by an earlier test are dropped first, so that what InstallSpecialRules puts
        // in is what these tests run with.
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        fh::InstallSpecialRules();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        render->player = [this](const fh::RenderMessageEvent& e) { shown.push_back({e.type, Now(), e}); };
        // Set after the install so that this observer is the one in force. It notes the cell, the
        // frame and the blast, and does no removal work itself.
        ProcessTool::rules().ProcessRound = [this](Board&, Cell* c, const std::shared_ptr<fh::BombInfo>& info) {
            hits.push_back({{c->row, c->col}, Now(), info});
        };
        // Stands between the frame loop and the logic step. A removal list is copied before
        // Execute gets the message, so the record shows it as sent, and each message is then
        // passed on or the board would never change.
        fh::UpdateManager::Executor() = [this](const fh::LogicMessageEvent& e) {
            if (const auto* m = e.As<fh::RemoveElementListMessage>()) {
                ListRun run{Now(), {}, {}, {}, m->delayTime, m->delayStartTime, m->removeFromType};
                for (const auto& r : *m->list) {
                    run.cells.push_back({r->cell->row, r->cell->col});
                    run.force.push_back(r->force);
                    run.delay.push_back(r->delay);
                }
                lists.push_back(run);
            }
            fh::LogicStep::Execute(e);
        };
        canPlay = fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::PlayerCanPlay,
            fh::MessageHandler(this, "canPlay", [this](std::uint32_t, const std::any& a) {
                // The pointer form of any_cast gives null for another payload type instead of
                // throwing. Messages that switch input off are ignored, so this list holds the
                // moments at which input came back.
                if (const bool* on = std::any_cast<bool>(&a); on && *on) canPlayFrames.push_back(Now());
            }));
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});  // the bees' weight tables
        Step(1);
    }
    // Rules, call log, render handler and tuning outlive the fixture object, so they are undone
    // here before the base class takes the engine down.
    void TearDown() override {
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        board_test::UninstallSpecialRules();
        fh::RenderManager::SetKindHandler(RenderMessageType::ColorBombExplode, nullptr);
        Tuning() = savedTuning;
        CoreTest::TearDown();
    }
    static fh::DemoConfig& Tuning() { return fh::PlayGameData::Instance().gameConfig; }

    // A new board of the picture; cells that empty are recorded, not refilled.
    Board& Make(const std::vector<std::string>& art, std::optional<Window> window = std::nullopt) {
        // The last board's routines and pending messages may still refer to it, so they are
        // cleared while it exists; the assignment below destroys it.
        engine().StopRoutinesOf(*loop);
        loop->ClearLoopData();
        loop->ClearLogicList();  // nothing sent for the last board may reach the next
        owned = std::make_unique<Board>();
        Board& b = *owned;
        // Has to be off before Create. Several pictures hold ready matches on purpose, such as a
        // row of six 3s, and would otherwise be recoloured.
        b.RemoveMatchCheck = nullptr;
        b.IsRefeshElementByInit = nullptr;
        b.Logic().probabilityList = {1, 1, 1, 1, 1};
        // Equal weights for all seven colours, so bees have no favourite until a test sets its own
        // table. Such a table must be set after Make, which brings a fresh board.
        b.Logic().WeightDic = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}};
        fh::BoardData d = Record(static_cast<int>(art.front().size()), static_cast<int>(art.size()), Map(art));
        ColumnsDown(d);
        EXPECT_TRUE(b.Create(d));
        b.onCellEmptied = [this](Cell& c) { emptied.push_back({{c.row, c.col}, Now()}); };
        // Narrows the window on a finished board, so the picture can have pieces outside it that
        // the blasts must leave alone.
        if (window) {
            b.levelRowStart = window->rowStart;
            b.levelRowEnd = window->rowEnd;
            b.levelColStart = window->colStart;
            b.levelColEnd = window->colEnd;
        }
        // One frame passes before the records are cleared, so what building the board sends out is
        // not counted as part of the test.
        Step(1);
        ProcessTool::calls.clear();
        hits.clear();
        lists.clear();
        shown.clear();
        emptied.clear();
        canPlayFrames.clear();
        return b;
    }
    Board& board() { return *owned; }
    std::uint64_t Now() { return engine().clock().frameCount; }
    Cell* C(int row, int col) { return board().GetCell(row, col); }
    Element* P(int row, int col) { return C(row, col)->element(); }
    // GetPosition answers in the board's own space and ToWorld converts that to world space. Blast
    // payloads carry world positions, while a bee's start and end are local ones.
    host::Vec3 World(int row, int col) { return board().ToWorld(ProcessTool::GetPosition(board(), row, col)); }
    // Rounds to the nearest frame: 0.3 s is 19.2 frames and becomes 19.
    void StepSeconds(double s) { Step(static_cast<int>(s * 64.0 + 0.5)); }
    // Tests the condition before each frame, so it takes no step if it already holds. After max
    // frames, a little over nine seconds by default, it gives up without a failure, so callers
    // have to check the outcome themselves. The result is the number of frames stepped.
    std::uint64_t StepUntil(const std::function<bool()>& done, int max = 600) {
        const std::uint64_t from = Now();
        for (int i = 0; i < max && !done(); ++i) Step(1);
        return Now() - from;
    }
    // Hits in the order they came, for tests of a blast's path; HitSet is for tests where the
    // order does not matter.
    std::vector<Pos> HitCells() const {
        std::vector<Pos> out;
        for (const Hit& h : hits) out.push_back(h.at);
        return out;
    }
    std::set<Pos> HitSet() const {
        const std::vector<Pos> cells = HitCells();
        return {cells.begin(), cells.end()};
    }
    std::vector<const Shown*> ShownOf(RenderMessageType kind) const {
        std::vector<const Shown*> out;
        for (const Shown& s : shown)
            if (s.type == kind) out.push_back(&s);
        return out;
    }
    // The render kinds queued and not yet played, in order.
    std::vector<RenderMessageType> Queued(const std::set<RenderMessageType>& of) const {
        std::vector<RenderMessageType> out;
        for (const auto& e : render->renderMessageList)
            if (of.count(e.type)) out.push_back(e.type);
        return out;
    }
    // Returns copies, so the payloads stay readable after the queue has been played. A message of
    // the right kind with a payload of another type is left out.
    template <class T>
    std::vector<T> QueuedPayloads(RenderMessageType kind) const {
        std::vector<T> out;
        for (const auto& e : render->renderMessageList)
            if (e.type == kind)
                if (const T* p = e.As<T>()) out.push_back(*p);
        return out;
    }
    // Matches a whole entry, which is a rule's name followed by row and column, as in
    // "ProcessShell 0,1".
    int CallCount(const std::string& call) const {
        return static_cast<int>(std::count(ProcessTool::calls.begin(), ProcessTool::calls.end(), call));
    }
    std::vector<std::string> CallsStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : ProcessTool::calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    // Held by pointer so that Make can replace the board between the cases of one test.
    std::unique_ptr<Board> owned;
    fh::RenderManager* render = nullptr;
    fh::DemoConfig savedTuning;
    fh::MessageHandler canPlay;
    std::vector<Hit> hits;
    std::vector<ListRun> lists;
    std::vector<Shown> shown;
    // Cells with the frame on which they lost their piece. Set against the frame of the hit, this
    // gives the removal delay.
    std::vector<std::pair<Pos, std::uint64_t>> emptied;
    std::vector<std::uint64_t> canPlayFrames;
};

// ---- Rockets.

TEST_F(SpecialRulesTest, RocketsClearTheirLineFromTheCentreOutwardOneCellAtATime) {
    // The rocket's own cell comes first, then one cell from each side in turn, left before right
    // and below before above. When one side runs out, the other goes on alone: with the rocket in
    // column 4 of a window from 2 to 5 the order is 4, 3, 5, 2.
    struct Case {
        const char* what;
        std::vector<std::string> art;
        Pos rocket;
        std::optional<Window> window;
        std::vector<Pos> order;
        RenderMessageType kind;
        ElementType blast;
        // The row of a row rocket or the column of a column rocket, as the blast's bombColOrRow
        // must report it.
        int line;
    };
    const std::vector<Case> cases = {
        {"row rocket in the middle",
         {"123H456"},
         {0, 3},
         std::nullopt,
         {{0, 3}, {0, 2}, {0, 4}, {0, 1}, {0, 5}, {0, 0}, {0, 6}},
         RenderMessageType::HBombExplode,
         ElementType::HorizontalBomb,
         0},
        {"row rocket at column 0 of the window",
         {"H1234"},
         {0, 0},
         std::nullopt,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},
         RenderMessageType::HBombExplode,
         ElementType::HorizontalBomb,
         0},
        {"row rocket in a window narrower than the grid",
         {"1234H56", "1234567"},
         {1, 4},
         Window{0, 1, 2, 5},
         {{1, 4}, {1, 3}, {1, 5}, {1, 2}},
         RenderMessageType::HBombExplode,
         ElementType::HorizontalBomb,
         1},
        {"column rocket walks down and up",
         {"16", "25", "34", "4V", "53", "62", "71"},
         {3, 1},
         std::nullopt,
         {{3, 1}, {2, 1}, {4, 1}, {1, 1}, {5, 1}, {0, 1}, {6, 1}},
         RenderMessageType::VBombExplode,
         ElementType::VerticalBomb,
         1},
    };
    for (const Case& k : cases) {
        Make(k.art, k.window);
        const std::uint64_t start = Now();
        // The second argument is the colour a colour bomb takes; a rocket has no use for one and
        // gets -1.
        P(k.rocket.row, k.rocket.col)->Explode(false, -1);
        StepUntil([&] { return hits.size() >= k.order.size(); });
        // Ten frames more than the expected hits need, so that a surplus hit has time to arrive
        // and upset the comparison.
        Step(10);
        EXPECT_EQ(HitCells(), k.order) << k.what;
        // The order check has already failed in this case, and the timing checks below need a full
        // list to index.
        if (hits.size() != k.order.size()) continue;
        // The first cell falls 0.24 s after the rocket goes off, and each later one at least 0.02
        // s after the one before, which at 64 frames a second means two or three frames.
        ExpectAfter(hits.front().frame - start, 0.24, 4, std::string(k.what) + ": start delay");
        for (std::size_t i = 1; i < hits.size(); ++i)
            ExpectAfter(hits[i].frame - hits[i - 1].frame, 0.02, 2, std::string(k.what) + ": between cells");
        for (const Hit& h : hits) {
            ASSERT_TRUE(h.info) << k.what;
            EXPECT_EQ(h.info->type, k.blast) << k.what;
            EXPECT_EQ(h.info->bombColOrRow, k.line) << k.what;
        }
        const auto blasts = ShownOf(k.kind);
        ASSERT_EQ(blasts.size(), 1u) << k.what;
        const auto* payload = blasts[0]->event.As<fh::render::BombExplode>();
        ASSERT_NE(payload, nullptr) << k.what;
        EXPECT_EQ(payload->position, World(k.rocket.row, k.rocket.col)) << k.what;
        EXPECT_EQ(payload->parent, board().container.get()) << k.what;
    }
}

TEST_F(SpecialRulesTest, AShellTakesTheBeamsHitAndClosesItsSide) {
    // The rocket stands in column 3 and the shell in column 1. An uncovered shell takes the hit
    // through its own rule, so it is missing from the hits, and column 0 behind it survives while
    // the right side runs on to column 6.
    struct Case {
        const char* what;
        std::string row;
        bool shellAlreadyGoing;
        std::vector<Pos> removed;
        std::string obstacleCall;
        bool farLeftRemoved;
    };
    const std::vector<Case> cases = {
        {"a shell stops the left side; the right runs to the edge",
         "1S2H345",
         false,
         {{0, 3}, {0, 2}, {0, 4}, {0, 5}, {0, 6}},
         "ProcessShell 0,1",
         false},
        {"a shell under a bramble lets the beam through",
         "1s2H345",
         false,
         {{0, 3}, {0, 2}, {0, 4}, {0, 5}, {0, 0}, {0, 6}},
         "ProcessBramble 0,1",
         true},
        {"a shell another beam stops already lets this one through",
         "1S2H345",
         true,
         {{0, 3}, {0, 2}, {0, 4}, {0, 5}, {0, 0}, {0, 6}},
         "ProcessShell 0,1",
         true},
    };
    for (const Case& k : cases) {
        Make({k.row});
        // Has to be set before the rocket goes off, because the beam settles which shells will
        // stop it at launch, as the last check of this test shows.
        if (k.shellAlreadyGoing) P(0, 1)->isReadyToRemove = true;
        P(0, 3)->Explode(false, -1);
        StepSeconds(0.8);
        EXPECT_EQ(HitCells(), k.removed) << k.what;
        EXPECT_EQ(CallCount(k.obstacleCall), 1) << k.what;
        // A removed piece stays in its cell until its delay has passed, so an empty cell and a
        // flagged piece both count as removed.
        EXPECT_EQ(P(0, 0) == nullptr || P(0, 0)->removed, k.farLeftRemoved) << k.what;
    }
    Make({"1S2H345"});
    P(0, 3)->Explode(false, -1);
    EXPECT_TRUE(P(0, 1)->isReadyToRemove);  // marked at once, so a second beam passes it
}

TEST_F(SpecialRulesTest, ABeamCarriesGrassOnFromWhereItPicksItUp) {
    // Grass travels outward with the beam. With the origin in column 0 and grass in column 2, the
    // hits on 0 and 1 lay none and those on 2, 3 and 4 do. The two sides do not share it: from
    // column 2 with grass in column 1, only columns 1 and 0 get grass. Covers decide at the source
    // too, since a box on the grass cell or honey on the origin leaves nothing to carry.
    struct Case {
        const char* what;
        std::string row;
        int origin;
        bool grass;  // the blast starts with grass
        std::vector<int> grassCells;
        std::vector<std::string> spread;  // the cells the hits lay grass in, in hit order
    };
    const std::vector<Case> cases = {
        {"picked up at a grass cell and carried to the edge",
         "11111",
         0,
         false,
         {2},
         {"ProcessGrass 0,2", "ProcessGrass 0,3", "ProcessGrass 0,4"}},
        {"each side keeps its own", "11111", 2, false, {1}, {"ProcessGrass 0,1", "ProcessGrass 0,0"}},
        {"a box on the grass keeps it off the beam", "11B11", 0, false, {2}, {}},
        {"a blast that starts with grass spreads it everywhere",
         "11111",
         2,
         true,
         {},
         {"ProcessGrass 0,2", "ProcessGrass 0,1", "ProcessGrass 0,3", "ProcessGrass 0,0", "ProcessGrass 0,4"}},
        {"honey where the blast starts takes its grass away", "11h11", 2, true, {}, {}},
    };
    for (const Case& k : cases) {
        Make({k.row});
        // The picture has no letter for grass, so the flag is set on the finished cells.
        for (int c : k.grassCells) C(0, c)->isHavaGrass = true;
        DealElementTool::RemoveRow(board(), 0, k.origin, k.grass, -1);
        StepSeconds(0.6);
        EXPECT_EQ(CallsStarting("ProcessGrass"), k.spread) << k.what;
    }
}

// ---- Area bombs.

TEST_F(SpecialRulesTest, AnAreaBombClearsItsSquareInsideTheWindowAtOnce) {
    // The seven strings put the area bomb in the exact middle, at row 3 and column 3, from where a
    // blast of 5 x 5 fits without being cut.
    const std::vector<std::string> art = {"1234512", "2345123", "3451234", "451A345", "5123451", "1234512", "2345123"};
    struct Case {
        const char* what;
        int size;
        Pos bomb;
        std::optional<Window> window;
        std::vector<Pos> cells;
    };
    const std::vector<Case> cases = {
        {"5 x 5 in the middle", 5, {3, 3}, std::nullopt, Square(5, 1, 1, 5)},
        {"5 x 5 at the window's corner", 5, {0, 0}, std::nullopt, Square(2, 0, 0, 2)},
        {"3 x 3 at a corner: 4 of 9", 3, {0, 0}, std::nullopt, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
        {"5 x 5 cut by a smaller window", 5, {3, 3}, Window{0, 3, 0, 3}, Square(3, 1, 1, 3)},
        {"an even size blasts as the next odd one", 4, {3, 3}, std::nullopt, Square(5, 1, 1, 5)},
    };
    for (const Case& k : cases) {
        std::vector<std::string> picture = art;
        // Moves the bomb to the case's cell by trading letters. Strings run from the top, so row r
        // is string 6 - r: a bomb at (0,0) goes to the first letter of string 6. In the middle
        // cases the letter is swapped with itself and the picture stays as it is.
        std::swap(picture[static_cast<std::size_t>(3)][3],
                  picture[static_cast<std::size_t>(6 - k.bomb.row)][static_cast<std::size_t>(k.bomb.col)]);
        Make(picture, k.window);
        ASSERT_EQ(P(k.bomb.row, k.bomb.col)->type(), ElementType::AreaBomb) << k.what;
        // Set for each case after the board is made; the bomb reads its size when it goes off.
        Tuning().AreaBombNum = k.size;
        const std::uint64_t start = Now();
        P(k.bomb.row, k.bomb.col)->Explode(false, -1);
        StepSeconds(0.3);
        EXPECT_EQ(HitCells(), k.cells) << k.what;
        if (hits.empty()) continue;
        ExpectAfter(hits.front().frame - start, 0.0, 3, std::string(k.what) + ": at once");
        // Integer division gives the reach to each side: 2 for a size of 5, 1 for 3 and 2 again
        // for 4, which is why a size of 4 clears the same 25 cells as 5.
        const int gap = k.size / 2;
        for (const Hit& h : hits) {
            EXPECT_EQ(h.frame, hits.front().frame) << k.what;
            ASSERT_TRUE(h.info) << k.what;
            EXPECT_EQ(h.info->type, ElementType::AreaBomb) << k.what;
            // The corners hold the row in x and the column in y, and they are not clipped. For a
            // size of 5 at (0,0) they are (2,-2) and (-2,2), although just nine cells lie on the
            // board.
            EXPECT_EQ(h.info->posLeftUP,
                      host::Vec2(static_cast<float>(k.bomb.row + gap), static_cast<float>(k.bomb.col - gap)));
            EXPECT_EQ(h.info->posRightDown,
                      host::Vec2(static_cast<float>(k.bomb.row - gap), static_cast<float>(k.bomb.col + gap)));
        }
        ASSERT_EQ(ShownOf(RenderMessageType::AreaBombExplode).size(), 1u) << k.what;
        EXPECT_EQ(ShownOf(RenderMessageType::AreaBombExplode)[0]->event.As<fh::render::BombExplode>()->position,
                  World(k.bomb.row, k.bomb.col));
    }
}

TEST_F(SpecialRulesTest, ADoubleAreaBlastWaitsAMomentAndNeedsItsPieceStillThere) {
    const std::vector<std::string> art = {"1234512", "2345123", "3451234", "451A345", "5123451", "1234512", "2345123"};
    Make(art);
    Element* bomb = P(3, 3);
    bomb->exploded = true;  // as a pairing leaves it
    const std::uint64_t start = Now();
    // Size 7 reaches three cells to each side, so from (3,3) it covers the whole 7 x 7 board.
    DealElementTool::RemoveArea(board(), 3, 3, 7, false);
    EXPECT_EQ(Queued({RenderMessageType::CombineAreaBombExplode, RenderMessageType::AreaBombExplode}),
              std::vector<RenderMessageType>{RenderMessageType::CombineAreaBombExplode});
    // The bomb is held as moving during the wait, which keeps the board from counting as still.
    EXPECT_TRUE(bomb->moving());
    StepUntil([&] { return !hits.empty(); });
    // A wait of 0.05 s is 3.2 frames, so the hits may come 4 to 8 frames after the call.
    ExpectAfter(hits.front().frame - start, 0.05, 5, "the double blast's wait");
    Step(2);
    EXPECT_EQ(HitCells(), Square(6, 0, 0, 6));

    // Its piece gone meanwhile: nothing is removed, and the board is not held.
    Make(art);
    bomb = P(3, 3);
    bomb->exploded = true;
    DealElementTool::RemoveArea(board(), 3, 3, 7, false);
    // The cell is emptied during the wait. When the wait ends, the blast finds no piece there,
    // removes nothing and still gives back its hold; otherwise the moving count would stay above
    // 0.
    C(3, 3)->setElement(nullptr);
    StepSeconds(0.5);
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(bomb->moving());
    EXPECT_EQ(board().movingCount(), 0);
}

// ---- Bees.

TEST_F(SpecialRulesTest, BeesTakeTheWorthiestCellsOfTheWindowNotTargetedYet) {
    // Asks for targets directly, with no flight. The origin is where the bees start, targets is
    // what the call returns, and marked is each flagged cell on the board afterwards, including
    // one that was flagged before the call.
    struct Case {
        const char* what;
        std::vector<std::string> art;
        Pos origin;
        int bees;
        std::function<void(Board&)> prepare;
        std::set<Pos> targets;
        std::set<Pos> marked;  // every cell marked afterwards
    };
    const std::vector<Case> cases = {
        {"the worthiest cells; a tie keeps the cell found first",
         {"1213", "1111", "1121"},
         {0, 0},
         2,
         nullptr,
         {{0, 2}, {2, 3}},
         {{0, 2}, {2, 3}}},
        {"equal cells: the scan goes up from the bottom row, each row from the right",
         {"1111", "1111", "1111"},
         {0, 0},
         2,
         nullptr,
         {{0, 3}, {0, 2}},
         {{0, 3}, {0, 2}}},
        {"the origin, missing cells, removed pieces and targeted cells are passed over",
         {"1111", "1111", "1#33"},
         {0, 3},
         1,
         [](Board& b) {
             b.GetCell(0, 2)->element()->removed = true;
             b.GetCell(0, 0)->isBeeFlyToThis = true;
         },
         {{1, 3}},
         {{1, 3}, {0, 0}}},
        {"fewer cells than bees", {"####", "####", "F11#"}, {0, 0}, 3, nullptr, {{0, 1}, {0, 2}}, {{0, 1}, {0, 2}}},
    };
    for (const Case& k : cases) {
        Make(k.art);
        // A 3 is worth most, then a 2, then a 1. In the first case the 3 at (2,3) is taken, and of
        // the two 2s at (0,2) and (2,1) the lower one wins because the scan meets it first.
        board().Logic().WeightDic = {{1, 1}, {2, 5}, {3, 9}};
        if (k.prepare) k.prepare(board());
        std::set<Pos> got;
        for (Cell* c : SpecialRules::GetFlyRemoveTarget(board(), k.origin.row, k.origin.col, k.bees, false))
            got.insert({c->row, c->col});
        EXPECT_EQ(got, k.targets) << k.what;
        std::set<Pos> marked;
        // Cells drawn as # do not exist and come back as null, so the cell is tested before its
        // flag.
        for (int r = 0; r < board().MaxRow; ++r)
            for (int c = 0; c < board().MaxCol; ++c)
                if (C(r, c) && C(r, c)->isBeeFlyToThis) marked.insert({r, c});
        EXPECT_EQ(marked, k.marked) << k.what;
    }
}

TEST_F(SpecialRulesTest, InDebugModeTheTargetScanWritesOneLineOfWeightsPerRow) {
    // Three rows must give three lines. The filter on the text keeps other log output out of the
    // count.
    Make({"1213", "1111", "1121"});
    std::vector<std::string> lines;
    fh::DebugUtils::DebugMode = true;
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) {
        if (line.find("bee weights") != std::string::npos) lines.push_back(line);
    });
    SpecialRules::GetFlyRemoveTarget(board(), 0, 0, 1, false);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(SpecialRulesTest, ABeeHidesItsPieceFliesAtItsSpeedAndHitsItsTarget) {
    Make({"F1131"});
    // The 3 in column 3 outweighs the 1s, so the bee's target is known in advance.
    board().Logic().WeightDic = {{1, 1}, {3, 9}};
    Element* bee = P(0, 0);
    const std::uint64_t start = Now();
    bee->Explode(false, -1);
    // The piece is hidden by scaling it to nothing while the flight effect stands in for it. It
    // stays on the board and is held as moving.
    EXPECT_EQ(bee->localScale, host::Vec3(0, 0, 0));
    EXPECT_TRUE(bee->moving());
    EXPECT_TRUE(C(0, 3)->isBeeFlyToThis);
    // Read before any step, while the flight is still waiting in the render queue.
    const auto flights = QueuedPayloads<fh::render::SingleBeeExplod>(RenderMessageType::SingleBeeExplod);
    ASSERT_EQ(flights.size(), 1u);
    const auto& f = flights[0];
    const host::Vec3 from = ProcessTool::GetPosition(board(), 0, 0), to = ProcessTool::GetPosition(board(), 0, 3);
    // Flight time is distance over speed, measured between local positions with the speed of 8
    // from SetUp.
    const float flyTime = host::Vec3::Distance(from, to) / 8.0f;
    EXPECT_EQ(f.EffectPos, World(0, 0));
    EXPECT_EQ(f.parent, board().container.get());
    EXPECT_EQ(f.localPostion, from);
    // Holds the row in x and the column in y of the cell the bee leaves.
    EXPECT_EQ(f.rAc, host::Vec2(0, 0));
    EXPECT_EQ(f.endPos, to);
    EXPECT_FLOAT_EQ(f.flyTime, flyTime);
    EXPECT_EQ(f.checkTime, 0.0f);
    EXPECT_EQ(f.acc, 99.0f);
    EXPECT_EQ(f.initSpeed, 8.0f);
    EXPECT_EQ(f.board, &board());
    EXPECT_EQ(f.type, ElementType::None);

    Step(10);
    EXPECT_GT(board().movingCount(), 0);  // the flight holds the board
    StepUntil([&] { return !ShownOf(RenderMessageType::BeeHitOne).empty(); });
    ExpectAfter(Now() - start, flyTime, 2, "the bee's flight");
    const auto* hit = ShownOf(RenderMessageType::BeeHitOne)[0]->event.As<fh::render::BeeHitOne>();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->startPos, World(0, 3));
    StepSeconds(0.5);
    // The bee's own cell is hit within the first three frames and the target after the flight.
    // Afterwards both the mark on the target and the hold on the board must be gone.
    EXPECT_EQ(HitCells(), (std::vector<Pos>{{0, 0}, {0, 3}}));
    EXPECT_LT(hits[0].frame - start, 4u);  // its own cell at once
    EXPECT_FALSE(C(0, 3)->isBeeFlyToThis);
    EXPECT_EQ(board().movingCount(), 0);
}

// The 3 at (1,3) is the worthiest cell, so the single bee heads there and what it carries goes off
// around it. A carried rocket hits the target first and then works outward; a carried area bomb
// lists its 3 x 3 square column by column, so the target comes fifth among its nine cells.
TEST_F(SpecialRulesTest, ABeeSetsOffWhatItCarriesAtItsTarget) {
    struct Case {
        const char* what;
        int carried;
        std::optional<RenderMessageType> blast;
        std::vector<Pos> removed;
    };
    const std::vector<Case> cases = {
        {"nothing: the target only, without the removal effect", -1, std::nullopt, {{0, 0}, {1, 3}}},
        {"a row rocket", 11, RenderMessageType::HBombExplode, {{0, 0}, {1, 3}, {1, 2}, {1, 4}, {1, 1}, {1, 0}}},
        {"a column rocket", 12, RenderMessageType::VBombExplode, {{0, 0}, {1, 3}, {0, 3}, {2, 3}}},
        {"an area bomb",
         13,
         RenderMessageType::AreaBombExplode,
         {{0, 0}, {2, 2}, {1, 2}, {0, 2}, {2, 3}, {1, 3}, {0, 3}, {2, 4}, {1, 4}, {0, 4}}},
    };
    for (const Case& k : cases) {
        Make({"11111", "11131", "11111"});
        board().Logic().WeightDic = {{1, 1}, {3, 9}};
        Tuning().AreaBombNum = 3;
        Element* target = P(1, 3);
        // The arguments after the board are the row and column the bees leave from, their number,
        // and the type code they carry, with -1 for nothing.
        DealElementTool::FlyRemoveOneTarger(board(), 0, 0, 1, k.carried, false);
        StepSeconds(1.2);
        const auto arrivals = ShownOf(RenderMessageType::BeeHitOne);
        ASSERT_EQ(arrivals.size(), 1u) << k.what;
        EXPECT_EQ(static_cast<int>(arrivals[0]->event.As<fh::render::BeeHitOne>()->type), k.carried) << k.what;
        if (k.blast) {
            const auto blasts = ShownOf(*k.blast);
            ASSERT_EQ(blasts.size(), 1u) << k.what;
            EXPECT_EQ(blasts[0]->event.As<fh::render::BombExplode>()->position, World(1, 3)) << k.what;
        } else {
            // Without a load the target vanishes with no removal effect of its own; messages for
            // other pieces are allowed.
            for (const Shown* s : ShownOf(RenderMessageType::RemoveElement))
                EXPECT_NE(s->event.As<fh::render::RemoveElement>()->element, target) << k.what;
        }
        EXPECT_EQ(HitCells(), k.removed) << k.what;
    }
}

TEST_F(SpecialRulesTest, AGroupReleasesOnlyAsManyBeesAsItFindsCells) {
    // Outside the bee's own cell there are just two cells to fly to, so three requested bees
    // become two flights. The moving count must return to 0, which shows that no hold was taken
    // for the bee that never flew.
    Make({"####", "####", "F11#"});
    DealElementTool::FlyRemoveOneTarger(board(), 0, 0, 3, -1, false);
    EXPECT_EQ(QueuedPayloads<fh::render::SingleBeeExplod>(RenderMessageType::SingleBeeExplod).size(), 2u);
    StepSeconds(1.0);
    EXPECT_EQ(HitSet(), (std::set<Pos>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(SpecialRulesTest, BeesFromACellWithoutAPieceStillFlyAndTheCellIsLogged) {
    Make({"111", "1.1"});
    std::vector<std::string> lines;
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    // The origin (0,1) is drawn as a cell without a piece. Its row and column show up in the log
    // line, both bees still fly, and the two hits are theirs alone because there is nothing to
    // remove at the start.
    DealElementTool::FlyRemoveOneTarger(board(), 0, 1, 2, -1, false);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 |null| 1"), 1);
    EXPECT_EQ(QueuedPayloads<fh::render::SingleBeeExplod>(RenderMessageType::SingleBeeExplod).size(), 2u);
    StepSeconds(1.0);
    EXPECT_EQ(hits.size(), 2u);
}

// ---- Colour bombs.

TEST_F(SpecialRulesTest, APlainColourBombTakesEveryFreePieceOfItsColourTogether) {
    // Row 0 is the lower string. Colour 3 lies free at (0,1), (0,3), (1,0) and (1,4), under a
    // bramble at (1,2) and under honey at (1,1). The honey piece is passed over, the one under the
    // bramble is aimed at like the free ones, which makes five beams.
    Make({"3hb13", "C3132"});
    Element* bomb = P(0, 0);
    Element* underBramble = P(1, 2);
    const std::uint64_t start = Now();
    bomb->Explode(false, 3);

    EXPECT_EQ(bomb->localScale, host::Vec3(0, 0, 0));
    const auto payloads = QueuedPayloads<fh::render::ColorBombExplode>(RenderMessageType::ColorBombExplode);
    ASSERT_EQ(payloads.size(), 1u);
    const std::vector<host::Vec3> beams = {World(0, 1), World(0, 3), World(1, 0), World(1, 2), World(1, 4)};
    EXPECT_EQ(payloads[0].bombList, beams);  // row by row from the bottom, each row from the left
    EXPECT_TRUE(payloads[0].bombElementList.empty());
    EXPECT_EQ(payloads[0].type, ElementType::None);
    EXPECT_EQ(payloads[0].selfPos, World(0, 0));
    EXPECT_EQ(payloads[0].board, &board());
    // All five are held and flagged as removed at once, long before the hit, so nothing else can
    // match or move them in the meantime.
    for (Pos p : std::vector<Pos>{{0, 1}, {0, 3}, {1, 0}, {1, 2}, {1, 4}}) {
        EXPECT_TRUE(P(p.row, p.col)->moving());
        EXPECT_TRUE(P(p.row, p.col)->removed);
    }
    EXPECT_FALSE(P(1, 1)->moving());  // honey keeps its piece out

    StepUntil([&] { return !hits.empty(); });
    // Each of the five beams adds 0.06 s and a fixed second follows, 1.3 s or 83.2 frames, so the
    // hits come on frame 84 at the earliest.
    ExpectAfter(hits.front().frame - start, 5 * 0.06 + 1.0, 4, "after the lightning");
    EXPECT_EQ(P(0, 1)->type(), ElementType::Standard_2);  // nothing was converted
    Step(3);
    // The bramble's cell is missing from the hits: its cover takes the blow through its own rule,
    // and the piece beneath stays.
    EXPECT_EQ(HitSet(), (std::set<Pos>{{0, 0}, {0, 1}, {0, 3}, {1, 0}, {1, 4}}));
    for (const Hit& h : hits) EXPECT_EQ(h.frame, hits.front().frame);  // not spread
    EXPECT_EQ(CallCount("ProcessBramble 1,2"), 1);
    EXPECT_EQ(CallsStarting("ProcessHoney"), std::vector<std::string>{});

    StepUntil([&] { return !canPlayFrames.empty(); });
    ASSERT_FALSE(canPlayFrames.empty());
    ExpectAfter(canPlayFrames.back() - hits.front().frame, 1.0, 3, "input back");
    // The piece under the bramble was held and flagged with the others, so it has to be released
    // again once the blast is over, or it would stay frozen in its cell.
    EXPECT_EQ(underBramble->type(), ElementType::Standard_2);
    EXPECT_FALSE(underBramble->moving());
    EXPECT_FALSE(underBramble->removed);
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(SpecialRulesTest, AConvertingColourBombTurnsEachPieceWhenItsLineArrivesThenSetsThemOffInTurn) {
    Make({"3hb13", "C3132"});
    Tuning().AreaBombNum = 1;  // each converted bomb clears its own cell only
    P(0, 0)->exploded = true;  // as a pairing leaves it
    // In the order the beams leave: bottom row first, each row from the left. Index 3 is the piece
    // under the bramble.
    const std::vector<Pos> taken = {{0, 1}, {0, 3}, {1, 0}, {1, 2}, {1, 4}};
    std::vector<Element*> pieces;
    // Collected before the start, so that each piece can be followed by pointer while its type
    // changes.
    for (Pos p : taken) pieces.push_back(P(p.row, p.col));
    const std::uint64_t start = Now();
    DealElementTool::RemoveColor(board(), 3, C(0, 0), false, 13);
    const auto payloads = QueuedPayloads<fh::render::ColorBombExplode>(RenderMessageType::ColorBombExplode);
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].bombElementList, pieces);
    EXPECT_EQ(payloads[0].type, ElementType::AreaBomb);

    std::vector<std::uint64_t> converted(pieces.size(), 0);
    std::uint64_t brambleHit = 0;
    // Eighty frames are 1.25 s, long enough for each line to arrive and still short of the 1.3 s
    // at which the first converted bomb goes off.
    for (int f = 0; f < 80; ++f) {
        Step(1);
        // Zero means not converted yet, which works because the count since the start is at least
        // 1 after the first step. Just the first frame of each change is kept.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!converted[i] && pieces[i]->type() == ElementType::AreaBomb) {
                converted[i] = Now() - start;
                EXPECT_TRUE(pieces[i]->moving() && pieces[i]->removed) << "held until its own request";
            }
        if (!brambleHit && CallCount("ProcessBramble 1,2") > 0) brambleHit = Now() - start;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Line i leaves at (i + 1) * 0.06 s and travels 9 units a second, so a piece changes at
        // the sum of both. Pieces further away may change later than ones whose line left after
        // theirs.
        const double travel = host::Vec3::Distance(World(0, 0), World(taken[i].row, taken[i].col)) / 9.0;
        const double arrival = static_cast<double>(i + 1) * 0.06 + travel;
        if (i == 3) {
            EXPECT_EQ(converted[i], 0u) << "a bramble takes the hit instead";
            ExpectAfter(brambleHit, arrival, 3, "the line to the bramble");
        } else {
            ExpectAfter(converted[i], arrival, 3, "line " + std::to_string(i));
        }
    }
    EXPECT_EQ(pieces[3]->type(), ElementType::Standard_2);

    StepSeconds(1.5);
    const auto blasts = ShownOf(RenderMessageType::AreaBombExplode);
    ASSERT_EQ(blasts.size(), 4u);
    const std::vector<Pos> order = {{0, 1}, {0, 3}, {1, 0}, {1, 4}};
    for (std::size_t i = 0; i < blasts.size(); ++i)
        EXPECT_EQ(blasts[i]->event.As<fh::render::BombExplode>()->position, World(order[i].row, order[i].col));
    // The bramble's line counts in the wait as well: five lines at 0.06 s and one second, although
    // just four bombs go off.
    ExpectAfter(blasts[0]->frame - start, 5 * 0.06 + 1.0, 5, "the first goes off after the lightning");
    for (std::size_t i = 1; i < blasts.size(); ++i)
        ExpectAfter(blasts[i]->frame - blasts[i - 1]->frame, 0.05, 2, "in turn");
    StepSeconds(1.0);
    EXPECT_FALSE(canPlayFrames.empty());
    EXPECT_EQ(P(1, 2), pieces[3]);
    EXPECT_FALSE(pieces[3]->moving() || pieces[3]->removed);
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(SpecialRulesTest, ARandomRocketConversionMakesBothKindsAndHoldsEach) {
    // Eleven pieces surround the bomb at (0,0), and the loop below skips that one cell. Each
    // converted piece gets a row or a column rocket, and both kinds must turn up.
    Make({"333333", "C33333"});
    P(0, 0)->exploded = true;
    std::vector<Element*> pieces;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            if (r || c) pieces.push_back(P(r, c));
    DealElementTool::RemoveColor(board(), 3, C(0, 0), false, static_cast<int>(ElementType::RandomVorHBomb));
    // Eleven lines take 0.66 s and the fixed second follows, so the rockets go off at 1.66 s. At
    // 1.4 s they are all converted and still held.
    StepSeconds(1.4);  // every line has arrived; the list is not sent yet
    std::set<ElementType> kinds;
    for (Element* p : pieces) {
        kinds.insert(p->type());
        EXPECT_TRUE(p->moving() && p->removed);
    }
    EXPECT_EQ(kinds, (std::set<ElementType>{ElementType::HorizontalBomb, ElementType::VerticalBomb}));
}

// ---- Pairings.

TEST_F(SpecialRulesTest, EveryPairingStartsItsEffectAtTheMovedPiece) {
    // Filters the render queue to the blast effects, so that plain removal effects do not disturb
    // the comparison of order.
    const std::set<RenderMessageType> effects = {
        RenderMessageType::HBombExplode,           RenderMessageType::VBombExplode,
        RenderMessageType::ColorBombExplode,       RenderMessageType::AreaBombExplode,
        RenderMessageType::CombineAreaBombExplode, RenderMessageType::CombineColorBombExplode,
        RenderMessageType::CombinBeesExplode,      RenderMessageType::CombinAreaAndVHExplode,
        RenderMessageType::SingleBeeExplod};
    using K = RenderMessageType;
    // One pair of pieces, named by their letters in the picture, with what must be waiting in the
    // queues right after the call. Two rockets send lists of 5 and 4 cells because the column
    // leaves out the centre that the row already takes. Two bees send three flights, or six at
    // level 2.
    struct Case {
        const char* what;
        char moved, partner;
        int beeLevel;
        std::vector<K> kinds;
        std::vector<std::size_t> lists;  // sizes of the removal lists sent at once
        // One type code for each flight, -1 for a bee that carries nothing. At level 2 the second
        // bee of a bee and area bomb pair flies empty.
        std::vector<int> carried;        // by the bees, in order
        int becomes;                     // what the colour bomb turns the colour into (0: no colour bomb)
    };
    const std::vector<Case> cases = {
        {"row + row", 'H', 'H', 1, {K::HBombExplode, K::VBombExplode}, {5, 4}, {}, 0},
        {"row + column", 'H', 'V', 1, {K::HBombExplode, K::VBombExplode}, {5, 4}, {}, 0},
        {"column + row", 'V', 'H', 1, {K::HBombExplode, K::VBombExplode}, {5, 4}, {}, 0},
        {"column + column", 'V', 'V', 1, {K::HBombExplode, K::VBombExplode}, {5, 4}, {}, 0},
        {"rocket + area bomb", 'H', 'A', 1, {K::CombinAreaAndVHExplode}, {1}, {}, 0},
        {"area bomb + rocket", 'A', 'V', 1, {K::CombinAreaAndVHExplode}, {1}, {}, 0},
        {"area bomb + area bomb", 'A', 'A', 1, {K::CombineAreaBombExplode}, {}, {}, 0},
        {"bee + bee",
         'F',
         'F',
         1,
         {K::CombinBeesExplode, K::SingleBeeExplod, K::SingleBeeExplod, K::SingleBeeExplod},
         {5, 1},
         {-1, -1, -1},
         0},
        {"bee + bee, double bees",
         'F',
         'F',
         2,
         {K::CombinBeesExplode, K::SingleBeeExplod, K::SingleBeeExplod, K::SingleBeeExplod, K::SingleBeeExplod,
          K::SingleBeeExplod, K::SingleBeeExplod},
         {5, 1},
         {-1, -1, -1, -1, -1, -1},
         0},
        {"bee + row rocket", 'F', 'H', 1, {K::SingleBeeExplod}, {2, 1}, {11}, 0},
        {"column rocket + bee", 'V', 'F', 1, {K::SingleBeeExplod}, {2, 1}, {12}, 0},
        {"bee + area bomb", 'F', 'A', 1, {K::SingleBeeExplod}, {2, 1}, {13}, 0},
        {"area bomb + bee, double bees", 'A', 'F', 2, {K::SingleBeeExplod, K::SingleBeeExplod}, {2, 1, 1}, {13, -1}, 0},
        {"colour bomb + row rocket", 'C', 'H', 1, {K::ColorBombExplode}, {}, {}, 603},
        {"column rocket + colour bomb", 'V', 'C', 1, {K::ColorBombExplode}, {}, {}, 603},
        {"colour bomb + area bomb", 'C', 'A', 1, {K::ColorBombExplode}, {}, {}, 13},
        {"area bomb + colour bomb", 'A', 'C', 1, {K::ColorBombExplode}, {}, {}, 13},
        {"colour bomb + bee", 'C', 'F', 1, {K::ColorBombExplode}, {}, {}, 10},
        {"bee + colour bomb", 'F', 'C', 1, {K::ColorBombExplode}, {}, {}, 10},
        {"colour bomb + colour bomb", 'C', 'C', 1, {K::CombineColorBombExplode}, {1}, {}, 0},
    };
    for (const Case& k : cases) {
        std::string middle = "12123";
        // The moved piece goes to column 2 and its partner to column 3 of the middle string, which
        // is row 2.
        middle[2] = k.moved;
        middle[3] = k.partner;
        Make({"21212", "12121", middle, "21212", "12121"});
        board().Logic().BeeLevel = k.beeLevel;
        Element* elem1 = P(2, 2);
        Element* elem2 = P(2, 3);
        // The colour bomb may be the moved piece or the partner. This choice matters in the cases
        // with a becomes value, where exactly one of the two is a colour bomb.
        Element* bomb = elem1->type() == ElementType::ColorBomb ? elem1 : elem2;
        Element* partner = bomb == elem1 ? elem2 : elem1;
        // Asked before the pairing starts, because the pairing gives the partner this colour and
        // so changes the board it is read from.
        const int commonest = fh::GetHaveElementAndCellTool::GetRandomColorInBoard(board());
        DealElementTool::CombineExplode(board(), elem1, elem2, false);
        if (k.becomes) {
            // The colour bomb's partner is one of its targets again, to go off once converted.
            EXPECT_TRUE(bomb->exploded) << k.what;
            EXPECT_FALSE(partner->exploded) << k.what;
        } else {
            EXPECT_TRUE(elem1->exploded && elem2->exploded) << k.what;
        }
        EXPECT_EQ(Queued(effects), k.kinds) << k.what;
        std::vector<std::size_t> sizes;
        // Reads the messages still waiting in the frame loop. No frame has passed since the call,
        // so these are the lists sent at once and not those of a later stage.
        for (const auto& e : loop->logicMessageList)
            if (const auto* m = e.As<fh::RemoveElementListMessage>()) sizes.push_back(m->list->size());
        EXPECT_EQ(sizes, k.lists) << k.what;
        std::vector<int> carried;
        for (const auto& f : QueuedPayloads<fh::render::SingleBeeExplod>(K::SingleBeeExplod)) {
            carried.push_back(static_cast<int>(f.type));
            EXPECT_EQ(f.EffectPos, World(2, 2)) << k.what;
        }
        EXPECT_EQ(carried, k.carried) << k.what;
        for (const auto& b : QueuedPayloads<fh::render::BombExplode>(K::HBombExplode))
            EXPECT_EQ(b.position, World(2, 2)) << k.what;
        for (const auto& b : QueuedPayloads<fh::render::BombExplode>(K::VBombExplode))
            EXPECT_EQ(b.position, World(2, 2)) << k.what;
        for (K kind :
             {K::CombinAreaAndVHExplode, K::CombineAreaBombExplode, K::CombinBeesExplode, K::CombineColorBombExplode})
            for (const auto& b : QueuedPayloads<fh::render::BombExplode>(kind))
                EXPECT_EQ(b.position, World(2, 2)) << k.what;
        if (k.becomes) {
            const auto lightning = QueuedPayloads<fh::render::ColorBombExplode>(K::ColorBombExplode);
            ASSERT_EQ(lightning.size(), 1u) << k.what;
            EXPECT_EQ(static_cast<int>(lightning[0].type), k.becomes) << k.what;
            // The lightning starts from the colour bomb's own cell, which is (2,3) when the colour
            // bomb is the partner, unlike the other effects, which start at the moved piece.
            EXPECT_EQ(lightning[0].selfPos, World(bomb->row(), bomb->col())) << k.what;
            EXPECT_EQ(partner->color, commonest) << k.what;
            EXPECT_EQ(partner->typeCode(), commonest) << k.what;
            const auto& taken = lightning[0].bombElementList;
            EXPECT_NE(std::find(taken.begin(), taken.end(), partner), taken.end()) << k.what;
        }
    }
}

TEST_F(SpecialRulesTest, TwoRocketsMakeOneCrossWhereTheMovedRocketArrived) {
    // Created for this test so that the sound can be counted: two rockets in a pair must play the
    // double sound once, not one sound each.
    auto& audio = engine().CreateObject("AudioManager").Add<fh::AudioManager>();
    Make({"21212", "12121", "12HV2", "21212", "12121"});
    DealElementTool::CombineExplode(board(), P(2, 2), P(2, 3), false);
    ASSERT_NE(audio.Sound("boosters_rocket_double"), nullptr);
    EXPECT_EQ(audio.Sound("boosters_rocket_double")->OnceCount(), 1);
    StepSeconds(1.0);
    // Sorted as a list and not turned into a set, so a cell hit twice would show up as an extra
    // entry. The cross has 5 + 5 - 1 = 9 cells, with the centre hit once.
    std::vector<Pos> cells = HitCells();
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<Pos>{{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 2}, {4, 2}}));
    // The partner rocket is cleared without going off.
    EXPECT_EQ(ShownOf(RenderMessageType::HBombExplode).size() + ShownOf(RenderMessageType::VBombExplode).size(), 2u);
}

// The moved rocket at (3,3) is the centre of three rows and three columns, each one cell to either
// side. With the window ending at row 3, row 4 is dropped and two rows go off, while the columns
// keep all three.
TEST_F(SpecialRulesTest, ARocketWithAnAreaBombSendsThreeRowsAfterASecondAndThreeColumnsLater) {
    struct Case {
        const char* what;
        std::optional<Window> window;
        std::vector<int> rows, cols;
    };
    const std::vector<Case> cases = {
        {"in the middle of the window", std::nullopt, {4, 3, 2}, {4, 3, 2}},
        {"on the window's top row: no row past the window", Window{0, 3, 0, 6}, {3, 2}, {4, 3, 2}},
    };
    for (const Case& k : cases) {
        Make({"1212121", "2121212", "1212121", "212HA12", "1212121", "2121212", "1212121"}, k.window);
        Element* rocket = P(3, 3);
        const std::uint64_t start = Now();
        DealElementTool::CombineExplode(board(), rocket, P(3, 4), false);
        // The rocket is hidden and held during the second before the rows go off.
        EXPECT_TRUE(rocket->moving()) << k.what;
        EXPECT_EQ(rocket->localScale, host::Vec3(0, 0, 0)) << k.what;

        StepUntil([&] { return !ShownOf(RenderMessageType::HBombExplode).empty(); });
        const auto rows = ShownOf(RenderMessageType::HBombExplode);
        ASSERT_EQ(rows.size(), k.rows.size()) << k.what;
        ExpectAfter(rows[0]->frame - start, 1.0, 3, std::string(k.what) + ": rows");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The rows start together on one frame, from the rocket's column, with the upper row
            // first in the queue.
            EXPECT_EQ(rows[i]->frame, rows[0]->frame) << k.what;
            EXPECT_EQ(rows[i]->event.As<fh::render::BombExplode>()->position, World(k.rows[i], 3)) << k.what;
        }
        StepUntil([&] { return !ShownOf(RenderMessageType::VBombExplode).empty(); });
        const auto cols = ShownOf(RenderMessageType::VBombExplode);
        ASSERT_EQ(cols.size(), k.cols.size()) << k.what;
        ExpectAfter(cols[0]->frame - rows[0]->frame, 0.6, 2, std::string(k.what) + ": columns");
        for (std::size_t i = 0; i < cols.size(); ++i)
            EXPECT_EQ(cols[i]->event.As<fh::render::BombExplode>()->position, World(3, k.cols[i])) << k.what;
        // A list with a start delay must be marked as coming from the three-line blast; lists
        // without one are not checked.
        for (const ListRun& l : lists)
            if (l.delayStartTime > 0) {
                EXPECT_EQ(l.removeFromType, ElementType::VH3Bomb) << k.what;
            }

        // The board is held 1.5 s past the rows; the cells empty on the longer delay.
        StepUntil([&] { return Now() - start >= static_cast<std::uint64_t>(2.4 * 64); });
        EXPECT_GT(board().movingCount(), 0) << k.what;
        StepUntil([&] { return Now() - start >= static_cast<std::uint64_t>(2.6 * 64); });
        EXPECT_EQ(board().movingCount(), 0) << k.what;
        // Cell (2,0) is in a cleared row in both cases and far from the three columns, so its hit
        // can come from the row blast alone.
        const auto hit = std::find_if(hits.begin(), hits.end(), [](const Hit& h) { return h.at == Pos{2, 0}; });
        const auto gone = std::find_if(emptied.begin(), emptied.end(), [](const auto& e) {
            return e.first == Pos{2, 0};
        });
        ASSERT_TRUE(hit != hits.end() && gone != emptied.end()) << k.what;
        // From the hit to the empty cell it takes the 0.3 s that SetUp gives BombDropdelayTime,
        // not the 0.2 s of ordinary lists.
        ExpectAfter(gone->second - hit->frame, 0.3, 2, std::string(k.what) + ": removal delay");
        EXPECT_TRUE(std::none_of(hits.begin(), hits.end(), [&](const Hit& h) {
            return h.at.row > board().levelRowEnd;
        })) << k.what;
    }
}

TEST_F(SpecialRulesTest, AColourBombWithABeeTurnsEveryFreePieceOfTheCommonestColourIntoABee) {
    // The 3 is the commonest colour. Eight cells become bees, the partner at (0,1) among them
    // after it has taken that colour, and the piece under the two-stage bramble is aimed at as the
    // ninth.
    Make({"313r23", "132312", "CF3132"});
    board().Logic().WeightDic = {{1, 1}, {2, 1}, {3, 1}};
    Element* partner = P(0, 1);
    const std::uint64_t start = Now();
    DealElementTool::CombineExplode(board(), P(0, 0), partner, false);
    // Taken: the partner and every free 3, plus the 3 under the bramble.
    const std::vector<Pos> bees = {{0, 1}, {0, 2}, {0, 4}, {1, 1}, {1, 3}, {2, 0}, {2, 2}, {2, 5}};
    std::vector<Element*> pieces;
    for (Pos p : bees) pieces.push_back(P(p.row, p.col));
    Element* underBramble = P(2, 3);
    // Every line has arrived by 1.4 s, while the first bee leaves after 9 * 0.06 + 1.0 = 1.54 s,
    // so the converted bees can be seen still in place.
    StepSeconds(1.4);
    for (Element* p : pieces) EXPECT_EQ(p->type(), ElementType::FlyBomb);
    EXPECT_EQ(underBramble->color, 3);
    EXPECT_EQ(CallCount("ProcessBramble 2,3"), 1);

    StepSeconds(1.2);
    std::vector<std::pair<Pos, std::uint64_t>> firstFlight;
    for (const Shown* s : ShownOf(RenderMessageType::SingleBeeExplod)) {
        const auto* f = s->event.As<fh::render::SingleBeeExplod>();
        // The flight's start cell is read back from its payload, row in x and column in y.
        const Pos from{static_cast<int>(f->rAc.x), static_cast<int>(f->rAc.y)};
        // Keeps the first flight from each cell, so further flights from the same cell do not
        // count as extra bees in the order.
        if (std::none_of(firstFlight.begin(), firstFlight.end(), [&](const auto& e) { return e.first == from; }))
            firstFlight.push_back({from, s->frame});
    }
    ASSERT_EQ(firstFlight.size(), bees.size());
    for (std::size_t i = 0; i < bees.size(); ++i) EXPECT_EQ(firstFlight[i].first, bees[i]);
    // The bramble's line lengthens the wait although no bee comes of it, hence nine lines and not
    // eight.
    ExpectAfter(firstFlight[0].second - start, 9 * 0.06 + 1.0, 5, "the first bee");
    for (std::size_t i = 1; i < firstFlight.size(); ++i)
        ExpectAfter(firstFlight[i].second - firstFlight[i - 1].second, 0.05, 2, "one by one");
    StepSeconds(1.5);
    EXPECT_EQ(P(2, 3), underBramble);
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(SpecialRulesTest, TwoColourBombsClearTwelveRingsAfterAPause) {
    Make({"21212", "12121", "12CC2", "21212", "12121"});
    Element* moved = P(2, 2);
    const std::uint64_t start = Now();
    DealElementTool::CombineExplode(board(), moved, P(2, 3), false);
    EXPECT_TRUE(moved->moving());
    EXPECT_EQ(moved->localScale, host::Vec3(0, 0, 0));
    StepSeconds(2.5);
    // One list for the partner, one for the moved bomb's cell after the pause, and one for each
    // ring, even when the ring lies wholly off the board and its list is empty.
    ASSERT_EQ(lists.size(), 14u);  // the partner, the moved bomb's cell, twelve rings
    EXPECT_EQ(lists[0].cells, (std::vector<Pos>{{2, 3}}));
    EXPECT_EQ(lists[0].delay, std::vector<float>{0.2f});
    EXPECT_EQ(lists[1].cells, (std::vector<Pos>{{2, 2}}));
    ExpectAfter(lists[1].frame - start, 1.0, 3, "the pause");
    // Around (2,2) on a 5 x 5 board, ring 1 has 8 cells and ring 2 has 16; the other ten lie
    // outside. With the centre that makes 1 + 8 + 16 = 25, the whole board.
    const std::vector<std::size_t> ringSizes = {8, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t k = 1; k <= 12; ++k) {
        // Ring k is list k + 1, since two lists come before the first ring.
        const ListRun& ring = lists[k + 1];
        EXPECT_EQ(ring.cells.size(), ringSizes[k - 1]) << "ring " << k;
        // Measured from the first ring and not from the one before, so small delays may not add up
        // over the twelve rings.
        const double since = static_cast<double>(ring.frame - lists[2].frame) * Frame;
        EXPECT_NEAR(since, static_cast<double>(k - 1) * SpecialRules::RingInterval, Frame + 1e-6) << "ring " << k;
    }
    // Compared as a set because the partner's cell is in the first list and again in ring 1.
    const std::set<Pos> cleared = HitSet();
    EXPECT_EQ(cleared.size(), 25u);
}

TEST_F(SpecialRulesTest, TwoBeesClearTheirCrossAndSendTheirBees) {
    // The cross is listed as above, below, right, left and last the moved bee's own cell. At the
    // corner (0,0) there is nothing below or to the left, so three cells remain.
    struct Case {
        const char* what;
        std::vector<std::string> art;
        Pos moved, partner;
        std::vector<Pos> cross;
    };
    const std::vector<Case> cases = {
        {"in the middle",
         {"21212", "12121", "12FF2", "21212", "12121"},
         {2, 2},
         {2, 3},
         {{3, 2}, {1, 2}, {2, 3}, {2, 1}, {2, 2}}},
        {"at a corner of the window", {"212", "121", "FF2"}, {0, 0}, {0, 1}, {{1, 0}, {0, 1}, {0, 0}}},
    };
    for (const Case& k : cases) {
        Make(k.art);
        // Level 2 doubles the three bees that SetUp allows for a pair, which gives six flights.
        board().Logic().BeeLevel = 2;
        DealElementTool::CombineExplode(board(), P(k.moved.row, k.moved.col), P(k.partner.row, k.partner.col), false);
        EXPECT_EQ(QueuedPayloads<fh::render::SingleBeeExplod>(RenderMessageType::SingleBeeExplod).size(), 6u) << k.what;
        Step(2);
        ASSERT_GE(lists.size(), 1u) << k.what;
        EXPECT_EQ(lists[0].cells, k.cross) << k.what;
        std::vector<bool> force(k.cross.size(), false);
        // The moved bee's cell, the last in the list, is the one removal that is forced, since its
        // piece has already gone off.
        force.back() = true;
        EXPECT_EQ(lists[0].force, force) << k.what;
        // Each cell of the cross has the ordinary delay of 0.2 s from DropdelayTime.
        EXPECT_EQ(lists[0].delay, std::vector<float>(k.cross.size(), 0.2f)) << k.what;
    }
}

}  // namespace
