/*
 * Drives piece removal on small boards and checks what a hit does to a cell, when the cell empties
 * and what gets counted. A test builds a board with Make, then sends either one direct hit or a
 * message whose request list runs as a routine on the loop, steps frames and reads the results.
 * Rule calls are collected as strings, and the fixture's hooks add the frame number, so that order
 * and timing can both be compared. The rules, the call record and the tuning are global, so the
 * fixture resets or restores them around a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using board_test::Target;
using fh::Board;
using fh::Cell;
using fh::DealElementTool;
using fh::Element;
using fh::ElementRemoveInfo;
using fh::ElementType;
using fh::ProcessTool;
using fh::RemoveInfoList;

// Must equal the time that one Step(1) advances, since measured frame counts are turned into
// seconds with it. A power of two keeps whole frames exact: 64 of them are exactly 1 second.
constexpr double Frame = 1.0 / 64.0;

// Seconds measured in whole frames lie after `seconds` and at most `slack` frames past them.
void ExpectAfter(std::uint64_t frames, double seconds, int slack, const std::string& what) {
    const double t = static_cast<double>(frames) * Frame;
    // The small tolerance lets a time equal to the limit pass, as a float such as 0.1f is not
    // exact. For 0.1 s and slack 1 the upper bound is 0.1156 s, so 7 frames (0.1094 s) pass, while
    // 6 (0.0938 s) and 8 (0.125 s) fail.
    EXPECT_GT(t, seconds - 1e-6) << what;
    EXPECT_LE(t, seconds + slack * Frame + 1e-6) << what;
}

// One call of the target hook. The piece pointer is there to be compared, not followed: the board
// may have destroyed the piece by the time a test reads the record.
struct TargetCall {
    int code;
    int layer;
    Element* piece;
    std::uint64_t frame;
};

// A board with the frame loop and a render queue; the rules' entry points are observed, not run.
class RemovalTest : public CoreTest {
protected:
    board_test::RuleCallRecord callRecord;
    void SetUp() override {
        CoreTest::SetUp();
        // The tuning sits in a singleton, so a copy is kept here and put back in TearDown; a test
        // may then change delays without shifting the timing of later ones.
        savedTuning = fh::PlayGameData::Instance().gameConfig;
        // Has to come before the hooks are set below, as assigning an empty set of rules would
        // drop them.
        ProcessTool::rules() = {};
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        // An effect arrives here only when the render queue plays, not when the hit is made, so a
        // test steps a frame before it reads `effects`. Other kinds of render message are ignored.
        render->player = [this](const fh::RenderMessageEvent& e) {
            if (const auto* r = e.As<fh::render::RemoveElement>()) effects.push_back(r->element);
        };
        ProcessTool::rules().UpdateTargetState = [this](Board&, int code, int layer, Element* piece) {
            targetCalls.push_back({code, layer, piece, Now()});
        };
        ProcessTool::rules().ProcessRound = [this](Board&, Cell* cell, const std::shared_ptr<fh::BombInfo>&) {
            rounds.push_back({cell, Now()});
        };
        Step(1);
    }
    void TearDown() override {
        // The hooks capture the fixture, and RemoveRow may capture locals of a finished test by
        // reference, so they must be gone before anything else can call them.
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        DealElementTool::RemoveRow = nullptr;
        fh::PlayGameData::Instance().gameConfig = savedTuning;
        CoreTest::TearDown();
    }

    // A new w x h board of the given map; whatever was left running on the previous one stops.
    Board& Make(int w, int h, std::vector<int> map) {
        // Running routines hold pointers into the old board, so they are stopped before `owned` is
        // replaced. The records are cleared here too, as their cell and piece pointers would
        // otherwise outlive that board.
        engine().StopRoutinesOf(*loop);
        loop->ClearLoopData();
        emptied.clear();
        targetCalls.clear();
        rounds.clear();
        effects.clear();
        owned = std::make_unique<Board>();
        Board& b = *owned;
        b.RemoveMatchCheck = nullptr;
        b.IsRefeshElementByInit = nullptr;
        b.Logic().probabilityList = {1, 1, 1, 1, 1};
        fh::BoardData d = Record(w, h, std::move(map));
        ColumnsDown(d);
        EXPECT_TRUE(b.Create(d));
        // Set after Create, so nothing that happens while the board is built is recorded as an
        // emptied cell. The call record is likewise cleared once the first frame has run.
        b.onCellEmptied = [this](Cell& c) { emptied.push_back({&c, Now()}); };
        Step(1);
        ProcessTool::calls.clear();
        return b;
    }
    Board& board() { return *owned; }
    std::uint64_t Now() { return engine().clock().frameCount; }
    // Takes the row first, whereas Make takes the width first: Make(1, 3, ...) gives one column,
    // with cells C(0, 0) to C(2, 0).
    Cell* C(int row, int col) { return board().GetCell(row, col); }
    Element* P(int row, int col) { return C(row, col)->element(); }

    // Acts at once, without a list: the rule calls are recorded when it returns, and only the
    // destruction of the piece waits for `delay`. With `collect` left at false, a piece does not
    // fly to a target even if one is open.
    void Hit(Cell* cell, bool force = false, bool grass = false, float delay = 0.1f,
             ElementType change = ElementType::None, bool collect = false, bool showAnim = true) {
        DealElementTool::RemoveElement(board(), cell, force, showAnim, grass, delay, nullptr, change, ElementType::None,
                                       collect);
    }
    // Unlike Hit by default, a request asks for collection (the last argument), so listed pieces
    // fly to an open target.
    static std::shared_ptr<ElementRemoveInfo> Request(Cell* cell, ElementType change = ElementType::None) {
        return std::make_shared<ElementRemoveInfo>(cell, false, true, false, 0.1f, nullptr, change, ElementType::None, true);
    }
    // The returned handle shares the list with the routine, so a test that keeps it can watch
    // requests being dropped and the list running empty.
    static RemoveInfoList ListOf(std::vector<Cell*> cells) {
        RemoveInfoList l = fh::MakeRemoveInfoList();
        for (Cell* c : cells) l->push_back(Request(c));
        return l;
    }
    // The routine runs up to its first wait before this returns, so the claims on its pieces can
    // be checked without stepping a frame.
    void Start(fh::RemoveElementListMessage m) { loop->StartRoutine(loop->DealElment(std::move(m))); }
    fh::RemoveElementListMessage Message(RemoveInfoList l, float between = 0, float startDelay = 0,
                                         std::function<void()> done = nullptr, ElementType from = ElementType::None) {
        return fh::RemoveElementListMessage(std::move(l), between, &board(), startDelay, std::move(done), from);
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(ProcessTool::calls.begin(), ProcessTool::calls.end(), call));
    }
    // Counts events rather than cells, so that a cell emptied twice shows up as 2.
    int EmptiedCount(Cell* c) const {
        return static_cast<int>(std::count_if(emptied.begin(), emptied.end(), [c](const auto& e) { return e.first == c; }));
    }
    // Steps until `done` holds (at most `max` frames) and answers the frames taken.
    std::uint64_t StepUntil(const std::function<bool()>& done, int max = 400) {
        const std::uint64_t from = Now();
        // The condition is tested before each step, so one that already holds costs 0 frames.
        // Reaching the limit (400 frames are 6.25 s) ends the loop without a failure; the caller
        // has to assert the outcome itself.
        for (int i = 0; i < max && !done(); ++i) Step(1);
        return Now() - from;
    }

    std::unique_ptr<Board> owned;
    fh::RenderManager* render = nullptr;
    fh::DemoConfig savedTuning;
    std::vector<Element*> effects;
    std::vector<TargetCall> targetCalls;
    std::vector<std::pair<Cell*, std::uint64_t>> rounds;
    std::vector<std::pair<Cell*, std::uint64_t>> emptied;
};

// ---- One hit: which layer takes it.

TEST_F(RemovalTest, TheFirstLayerThatCanTakeAHitTakesAllOfIt) {
    struct Case {
        const char* what;
        int code;  // of the centre cell; the rest of the board is empty cells
        bool force;
        bool grass;
        std::vector<std::string> calls;
        bool removed;
    };
    // A code is the sum of its layers: 10101 is bramble 10000 + ice 100 + colour piece 1, and 199
    // is ice 100 + 99 for no piece. Bramble and honey shield what lies under them, and obstacles
    // such as the jewel or the box shield their ice. A colour piece or a forced special does not:
    // the ice is hit and the piece goes too. A hit carrying grass calls ProcessGrass in place of
    // ProcessIce.
    const std::vector<Case> cases = {
        {"bramble over a colour piece on ice", 10101, false, false, {"ProcessBramble 1,1"}, false},
        {"honey over a colour piece", 20001, false, false, {"ProcessHoney 1,1"}, false},
        {"ice without a piece", 199, false, false, {"ProcessIce 1,1"}, false},
        {"no piece, the hit carries grass", 99, false, true, {"ProcessGrass 1,1"}, false},
        {"no piece, no ice", 99, false, false, {}, false},
        {"colour piece on ice", 101, false, false, {"ProcessIce 1,1", "UpdateSkillPower 1,1", "ProcessRound 1,1"}, true},
        {"colour piece on ice, the hit carries grass", 101, false, true,
         {"ProcessGrass 1,1", "UpdateSkillPower 1,1", "ProcessRound 1,1"}, true},
        {"plain colour piece", 3, false, false, {"UpdateSkillPower 1,1", "ProcessRound 1,1"}, true},
        {"jewel on ice", 122, false, false, {"ProcessJewel 1,1"}, false},
        {"butterfly", 23, false, false, {}, false},
        {"cat", 24, false, false, {"ProcessCat 1,1"}, false},
        {"fish", 25, false, false, {"ProcessFish 1,1"}, false},
        {"box on ice", 131, false, false, {"ProcessBox 1,1"}, false},
        {"button", 71, false, false, {"ProcessButton 1,1"}, false},
        {"treasure", 51, false, false, {"ProcessTreasure 1,1"}, false},
        {"empty treasure", 61, false, false, {"ProcessNullTreasure 1,1"}, false},
        {"white cloud", 41, false, false, {"ProcessWhiteCloud 1,1"}, false},
        {"black cloud", 42, false, false, {"ProcessBlackCloud 1,1"}, false},
        {"shell", 21, false, false, {"ProcessShell 1,1"}, false},
        {"forced special on ice", 111, true, false, {"ProcessIce 1,1", "UpdateSkillPower 1,1", "ProcessRound 1,1"}, true},
    };
    for (const Case& k : cases) {
        std::vector<int> map(9, 99);
        // Index 4 of the nine cells is the centre, row 1 and column 1, which the expected strings
        // name as 1,1.
        map[4] = k.code;
        ProcessTool::calls.clear();
        Make(3, 3, map);
        Cell* centre = C(1, 1);
        // Raised beforehand to show that a hit on an existing cell lowers it, even in the cases
        // where no rule is called.
        centre->isBeeFlyToThis = true;
        Element* piece = centre->element();
        Hit(centre, k.force, k.grass);
        EXPECT_EQ(ProcessTool::calls, k.calls) << k.what;
        EXPECT_FALSE(centre->isBeeFlyToThis) << k.what;
        if (piece) {
            EXPECT_EQ(piece->removed, k.removed) << k.what;
            EXPECT_EQ(piece->active, !k.removed) << k.what;  // a removed piece is hidden at once
            EXPECT_EQ(centre->element(), piece) << k.what;  // and stays in its cell for now
        }
    }
}

TEST_F(RemovalTest, AHitOnAMissingCellDoesNothing) {
    Make(3, 1, {-1, 101, 2});
    // Code -1 still gives a Cell object, so the flag can be set on it. The hit returns before
    // touching the flag, in contrast to the cells of the test above.
    C(0, 0)->isBeeFlyToThis = true;
    Hit(C(0, 0));
    Hit(nullptr);
    EXPECT_TRUE(ProcessTool::calls.empty());
    EXPECT_TRUE(C(0, 0)->isBeeFlyToThis);
}

TEST_F(RemovalTest, AMovingOrRemovedPieceLetsOnlyItsBottomLayerBeHit) {
    Make(2, 1, {101, 102});
    // Either state alone is enough to shield the piece: one cell gets only the moving mark, the
    // other only the removed mark. The ice below is hit in both.
    P(0, 0)->setMoving(true);
    P(0, 1)->removed = true;
    Hit(C(0, 0));
    Hit(C(0, 1));
    EXPECT_EQ(ProcessTool::calls, (std::vector<std::string>{"ProcessIce 0,0", "ProcessIce 0,1"}));
    EXPECT_FALSE(P(0, 0)->removed);
    EXPECT_TRUE(P(0, 0)->active);
    EXPECT_TRUE(P(0, 1)->active);  // nobody hid it a second time
}

TEST_F(RemovalTest, ASpecialGoesOffUnlessForcedOrAlreadyGoneOff) {
    struct Case {
        const char* what;
        bool force;
        bool exploded;
        bool grass;
        int goesOff;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"hit", false, false, false, 1, false},
        {"hit carrying grass", false, false, true, 1, false},
        {"forced", true, false, false, 0, true},
        {"already gone off", false, true, false, 0, true},
    };
    for (const Case& k : cases) {
        Make(3, 1, {2, 11, 3});
        int off = 0;
        bool grassSeen = false;
        // Counts the call and checks its arguments but removes nothing, so any removed piece in
        // this test comes from the hit itself. It refers to locals of this round of the loop and
        // is therefore set anew for each case.
        DealElementTool::RemoveRow = [&](Board&, int row, int col, bool grass, int) {
            ++off;
            grassSeen = grass;
            EXPECT_EQ(row, 0);
            EXPECT_EQ(col, 1);
        };
        Element* special = P(0, 1);
        // Set by hand to give the state after a blast: a further hit then removes the special
        // instead of setting it off again.
        special->exploded = k.exploded;
        Hit(C(0, 1), k.force, k.grass);
        EXPECT_EQ(off, k.goesOff) << k.what;
        if (off) {
            EXPECT_EQ(grassSeen, k.grass) << k.what;
        }
        EXPECT_EQ(special->removed, k.removed) << k.what;
        EXPECT_EQ(Count("ProcessRound 0,1"), k.removed ? 1 : 0) << k.what;  // going off leaves the neighbours to the blast
        EXPECT_EQ(P(0, 0)->removed, false) << k.what;
    }
}

TEST_F(RemovalTest, TheSkillMeterIsFedOnlyBeforeTheGoalIsMet) {
    Make(2, 1, {1, 2});
    Hit(C(0, 0));
    // From here on only the meter is left out; the hit still removes the piece and processes its
    // neighbours.
    board().Logic().isFinish = true;
    Hit(C(0, 1));
    EXPECT_EQ(Count("UpdateSkillPower 0,0"), 1);
    EXPECT_EQ(Count("UpdateSkillPower 0,1"), 0);
    EXPECT_EQ(Count("ProcessRound 0,1"), 1);
}

// ---- A plain removal: collected or shown, then destroyed after its delay.

TEST_F(RemovalTest, APieceForAnOpenTargetIsCollectedElseShowsTheRemovalEffect) {
    struct Case {
        const char* what;
        int left;  // pieces of colour 2 still to collect; -1: no such target
        bool collect;
        bool showAnim;
        bool flies;
        bool effect;
    };
    const std::vector<Case> cases = {
        {"open target", 3, true, true, true, false},
        {"finished target", 0, true, true, false, true},
        {"no target", -1, true, true, false, true},
        {"open target, the caller collects", 3, false, true, false, true},
        {"finished target, no effect asked", 0, true, false, false, false},
    };
    for (const Case& k : cases) {
        Make(1, 1, {2});
        // A count of 0 adds a target that is already met, which must act just like having no
        // target: no flight, and the effect plays if asked for.
        if (k.left >= 0) Target(board().Logic(), 2, k.left);
        targetCalls.clear();
        effects.clear();
        Element* piece = P(0, 0);
        Hit(C(0, 0), false, false, 0.5f, ElementType::None, k.collect, k.showAnim);
        Step(1);  // the render queue plays
        ASSERT_EQ(targetCalls.size(), k.flies ? 1u : 0u) << k.what;
        if (k.flies) {
            EXPECT_EQ(targetCalls[0].code, 2) << k.what;
            EXPECT_EQ(targetCalls[0].layer, 0) << k.what;
            EXPECT_EQ(targetCalls[0].piece, piece) << k.what;
        }
        EXPECT_EQ(effects, k.effect ? std::vector<Element*>{piece} : std::vector<Element*>{}) << k.what;
        // The piece is hidden even in the last case, where it neither flies nor shows an effect.
        EXPECT_FALSE(piece->active) << k.what;
    }
}

TEST_F(RemovalTest, TheCellEmptiesOnceTheDelayHasPassed) {
    struct Case {
        const char* what;
        int code;
        bool force;
        float delay;
        int removeNum;  // colour pieces count as removed pieces
    };
    const std::vector<Case> cases = {
        {"colour piece, short delay", 101, false, 0.1f, 1},
        {"colour piece, long delay", 4, false, 0.35f, 1},
        {"forced special", 12, true, 0.2f, 0},
    };
    for (const Case& k : cases) {
        emptied.clear();
        Make(1, 1, {k.code});
        Element* piece = P(0, 0);
        Hit(C(0, 0), k.force, false, k.delay);
        EXPECT_TRUE(board().Owns(piece)) << k.what;
        const std::uint64_t frames = StepUntil([&] { return !board().Owns(piece); });
        ExpectAfter(frames, k.delay, 1, k.what);
        EXPECT_EQ(C(0, 0)->element(), nullptr) << k.what;
        EXPECT_EQ(EmptiedCount(C(0, 0)), 1) << k.what;
        // Not a count of emptied cells: the forced special empties its cell as well, yet leaves
        // the number at 0.
        EXPECT_EQ(board().Logic().RemoveNum, k.removeNum) << k.what;
        EXPECT_EQ(board().movingCount(), 0) << k.what;
    }
}

TEST_F(RemovalTest, APieceThatLeftItsCellIsShownAgainAndPlaysOn) {
    struct Case {
        const char* what;
        bool newcomer;  // another piece took the cell, or it stays empty
    };
    for (const Case& k : {Case{"cell taken by another piece", true}, Case{"cell left empty", false}}) {
        Make(1, 3, {3, 99, 5});  // rows 0..2 in one column
        std::vector<std::string> log;
        fh::DebugUtils::SetListener([&](const std::string& m, const std::string&, fh::LogType) { log.push_back(m); });
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
        Element* piece = P(0, 0);
        Element* other = P(2, 0);
        Hit(C(0, 0), false, false, 0.2f);
        // It is carried to row 1 while still waiting for its removal.
        C(1, 0)->setElement(piece);
        piece->setRow(1);
        if (k.newcomer) {
            C(0, 0)->setElement(other);
            C(2, 0)->setElement(nullptr);
            other->setRow(0);
        } else {
            C(0, 0)->setElement(nullptr);
        }
        // Cleared after the pieces were moved about, so that whatever is recorded from here on can
        // only come from the waiting removal.
        emptied.clear();
        // The 0.2 s delay is over after 13 frames, so 40 are ample. When the wait ends, the cell
        // holds another piece or none, and the removal must neither destroy the old piece nor
        // empty the cell from under the newcomer.
        Step(40);
        EXPECT_TRUE(board().Owns(piece)) << k.what;
        EXPECT_TRUE(piece->active) << k.what;
        EXPECT_FALSE(piece->removed) << k.what;  // a live piece again, so matches and hits reach it
        EXPECT_EQ(C(1, 0)->element(), piece) << k.what;
        EXPECT_EQ(C(0, 0)->element(), k.newcomer ? other : nullptr) << k.what;
        EXPECT_TRUE(emptied.empty()) << k.what;
        EXPECT_EQ(board().Logic().RemoveNum, 0) << k.what;
        // Exactly one message is expected, and it names row 1, column 0, where the piece is now,
        // rather than the cell that was hit.
        EXPECT_EQ(log, std::vector<std::string>{
                           " Other : 1 , 0  处删除时，cell内的element已经不是当初的element，被重复删除多遍！！！！！！！"})
            << k.what;
    }
}

TEST_F(RemovalTest, APieceDestroyedMeanwhileStillFreesItsCell) {
    Make(1, 1, {2});
    Element* piece = P(0, 0);
    Hit(C(0, 0), false, false, 0.2f);
    // The piece goes while its removal is still waiting. The removal must finish without it, or
    // the cell would stay occupied and the piece uncounted; `piece` must not be followed after
    // this line.
    board().DestroyPiece(piece);
    Step(20);
    EXPECT_EQ(C(0, 0)->element(), nullptr);
    EXPECT_EQ(EmptiedCount(C(0, 0)), 1);
    EXPECT_EQ(board().Logic().RemoveNum, 1);
}

TEST_F(RemovalTest, AConversionTurnsThePieceIntoTheSpecialInItsCell) {
    Make(1, 2, {102, 3});
    Target(board().Logic(), 2, 4);
    Element* piece = P(0, 0);
    int typeWhenCounted = 0;
    // Replaces the fixture's hook to read the type at the moment of the call. The conversion
    // changes the same object, so counting after it would report the bomb and not colour 2.
    ProcessTool::rules().UpdateTargetState = [&](Board&, int code, int layer, Element* p) {
        targetCalls.push_back({code, layer, p, Now()});
        typeWhenCounted = p->typeCode();
    };
    Hit(C(0, 0), false, false, 0.1f, ElementType::AreaBomb, true);
    EXPECT_EQ(ProcessTool::calls,
              (std::vector<std::string>{"ProcessIce 0,0", "UpdateSkillPower 0,0", "ProcessRound 0,0", "UpdateTargetState 0,0"}));
    ASSERT_EQ(targetCalls.size(), 1u);
    EXPECT_EQ(targetCalls[0].code, 2);
    EXPECT_EQ(typeWhenCounted, 2);  // counted as what it was
    EXPECT_EQ(piece->type(), ElementType::AreaBomb);
    EXPECT_FALSE(piece->removed);
    EXPECT_TRUE(piece->active);
    // A full second, ten times the delay of the hit: no destruction may be pending for a converted
    // piece, as it would take the new special away.
    Step(64);
    EXPECT_TRUE(board().Owns(piece));
    EXPECT_EQ(P(0, 0), piece);
    EXPECT_TRUE(emptied.empty());
}

// ---- The list routine.

TEST_F(RemovalTest, APieceHitByTwoListsIsRemovedOnce) {
    struct Case {
        const char* what;
        int gap;       // frames between the two lists' starts
        int iceHits;   // the later request still wears the ice when both claimed the piece
    };
    // With gap 0 both lists claim the shared piece before either hits it, so both keep their
    // request and the ice is struck twice. With gap 3 the piece is already marked removed when the
    // second list starts, and that list drops its request.
    const std::vector<Case> cases = {
        {"same frame", 0, 2},
        {"second list after the first removed it", 3, 1},
    };
    for (const Case& k : cases) {
        emptied.clear();
        targetCalls.clear();
        rounds.clear();
        effects.clear();
        Make(3, 1, {2, 101, 3});
        Target(board().Logic(), 1, 5);
        Element* piece = P(0, 1);
        Start(Message(ListOf({C(0, 1), C(0, 0)})));
        Step(k.gap);
        Start(Message(ListOf({C(0, 2), C(0, 1)})));
        Step(90);
        EXPECT_EQ(Count("ProcessIce 0,1"), k.iceHits) << k.what;
        EXPECT_EQ(Count("UpdateSkillPower 0,1"), 1) << k.what;
        EXPECT_EQ(Count("ProcessRound 0,1"), 1) << k.what;
        EXPECT_EQ(std::count_if(targetCalls.begin(), targetCalls.end(), [&](const TargetCall& t) { return t.piece == piece; }), 1)
            << k.what;
        EXPECT_EQ(std::count(effects.begin(), effects.end(), piece), 1) << k.what;
        EXPECT_EQ(EmptiedCount(C(0, 1)), 1) << k.what;
        // Four requests were queued for three pieces; the shared one is counted once.
        EXPECT_EQ(board().Logic().RemoveNum, 3) << k.what;
        // Two claims on one piece must not leave a remainder here, because input waits while the
        // count is above 0.
        EXPECT_EQ(board().movingCount(), 0) << k.what;
        EXPECT_FALSE(board().Owns(piece)) << k.what;
    }
}

TEST_F(RemovalTest, ARequestQueuedTwiceIsOneHitButTwoRequestsAreTwo) {
    for (bool sameObject : {true, false}) {
        Make(1, 1, {201});
        RemoveInfoList l = fh::MakeRemoveInfoList();
        auto request = Request(C(0, 0));
        l->push_back(request);
        // What makes a repeat is the request object itself, not its cell: the same pointer twice
        // is dealt with once, while two equal requests for one cell are two hits.
        l->push_back(sameObject ? request : Request(C(0, 0)));
        Start(Message(l));
        Step(10);
        EXPECT_EQ(Count("ProcessIce 0,0"), sameObject ? 1 : 2) << sameObject;
        // The second hit finds the piece already marked removed and reaches only the ice, so the
        // neighbours are processed once either way.
        EXPECT_EQ(Count("ProcessRound 0,0"), 1) << sameObject;
    }
}

TEST_F(RemovalTest, AListClaimsItsPiecesAndLeavesThoseOthersGotTo) {
    // 0: about to become a special, 1: removed by another list, 2: plain, 3: treasure; all on ice.
    Make(4, 1, {102, 103, 104, 151});
    P(0, 0)->isReadyToBomb = true;
    P(0, 1)->removed = true;
    P(0, 1)->setMoving(true);
    RemoveInfoList l = ListOf({C(0, 0), C(0, 1), C(0, 2), C(0, 3)});
    // The start delay of 0.5 s (32 frames) keeps the list waiting, so that the claims can be read
    // before the first hit; the 50 frames stepped later go past it.
    Start(Message(l, 0, 0.5f));
    EXPECT_FALSE(P(0, 0)->moving());
    // The mark set by hand above is gone: on starting, the list takes it off a piece that was
    // already removed, which leaves just its own two claims in the count.
    EXPECT_FALSE(P(0, 1)->moving());
    EXPECT_TRUE(P(0, 2)->moving());
    EXPECT_TRUE(P(0, 3)->moving());
    EXPECT_EQ(board().movingCount(), 2);  // input waits for the claimed pieces
    // Requests for pieces that others got to are erased from the shared list at the start, so the
    // ice under those pieces is not hit later either.
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ((*l)[0]->cell, C(0, 2));
    EXPECT_EQ((*l)[1]->cell, C(0, 3));
    Step(50);
    EXPECT_EQ(Count("ProcessIce 0,0") + Count("ProcessIce 0,1"), 0);
    EXPECT_FALSE(P(0, 0)->removed);
    EXPECT_EQ(Count("ProcessIce 0,2"), 1);
    EXPECT_EQ(Count("ProcessTreasure 0,3"), 1);
    // The treasure survives its hit, so its claim has to be lifted explicitly; otherwise the board
    // would count it as moving for good and input would keep waiting.
    EXPECT_FALSE(P(0, 3)->moving());
}

TEST_F(RemovalTest, AListWaitsBeforeAndBetweenItsRequestsThenEmptiesAndActs) {
    Make(3, 1, {1, 2, 3});
    int acted = 0;
    std::uint64_t actedAt = 0;
    bool listEmptyWhenActed = false;
    RemoveInfoList l = ListOf({C(0, 0), C(0, 1), C(0, 2)});
    const std::uint64_t start = Now();
    Start(Message(l, 0.1f, 0.25f, [&] {
        ++acted;
        actedAt = Now();
        listEmptyWhenActed = l->empty();
    }));
    EXPECT_TRUE(rounds.empty());
    StepUntil([&] { return rounds.size() == 3; });
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_EQ(rounds[0].first, C(0, 0));
    EXPECT_EQ(rounds[2].first, C(0, 2));
    // 0.25 s is exactly 16 frames, so with a slack of 2 the first hit may fall on frame 16, 17 or
    // 18.
    ExpectAfter(rounds[0].second - start, 0.25, 2, "start delay");
    ExpectAfter(rounds[1].second - rounds[0].second, 0.1, 2, "between the first two");
    ExpectAfter(rounds[2].second - rounds[1].second, 0.1, 2, "between the last two");
    EXPECT_TRUE(l->empty());
    StepUntil([&] { return acted > 0; });
    // More than another second, long enough to show that the action does not run twice.
    Step(70);
    EXPECT_EQ(acted, 1);
    EXPECT_TRUE(listEmptyWhenActed);
    // The message asks for no such wait: the routine itself holds the action back for 1 s after
    // the last hit. With the start delay and two gaps that makes 0.25 + 0.1 + 0.1 + 1 = 1.45 s in
    // all, plus frame rounding.
    ExpectAfter(actedAt - rounds[2].second, 1.0, 2, "action");
}

TEST_F(RemovalTest, APausedLevelFreezesRemovalsInProgress) {
    Make(2, 1, {1, 2});
    Hit(C(0, 1), false, false, 0.1f);
    Start(Message(ListOf({C(0, 0)}), 0, 0.1f));
    // Two waits of 0.1 s are pending here, the destruction after the direct hit and the start
    // delay of the list. The 40 frames that follow (0.625 s) would end both if the pause did not
    // hold them.
    loop->PauseGame();
    Step(40);
    ASSERT_EQ(rounds.size(), 1u);  // only the direct hit
    EXPECT_EQ(rounds[0].first, C(0, 1));
    EXPECT_NE(P(0, 1), nullptr);
    loop->PlayGame();
    Step(40);
    EXPECT_EQ(rounds.size(), 2u);
    EXPECT_EQ(P(0, 0), nullptr);
    EXPECT_EQ(P(0, 1), nullptr);
}

TEST_F(RemovalTest, CollectedPiecesFlyInListOrderTheFirstInFront) {
    Make(3, 1, {1, 1, 1});
    Target(board().Logic(), 1, 5);
    Element* a = P(0, 0);
    Element* b = P(0, 1);
    Element* c = P(0, 2);
    Start(Message(ListOf({C(0, 0), C(0, 1), C(0, 2)})));
    Step(4);
    ASSERT_EQ(targetCalls.size(), 3u);
    EXPECT_EQ(targetCalls[0].piece, a);
    EXPECT_EQ(targetCalls[1].piece, b);
    EXPECT_EQ(targetCalls[2].piece, c);
    // Only the falling order is fixed, not the numbers: a piece earlier in the list gets a higher
    // layer.
    EXPECT_GT(targetCalls[0].layer, targetCalls[1].layer);
    EXPECT_GT(targetCalls[1].layer, targetCalls[2].layer);
    for (const TargetCall& t : targetCalls) EXPECT_EQ(t.code, 1);
}

TEST_F(RemovalTest, TheRocketAndAreaBombPairingEmptiesItsCellsLater) {
    auto& tuning = fh::PlayGameData::Instance().gameConfig;
    // The two delays are set far apart, about 13 and 32 frames, so the measured time tells which
    // one was used.
    tuning.DropdelayTime = 0.2f;
    tuning.BombDropdelayTime = 0.5f;
    struct Case {
        ElementType from;
        float delay;
    };
    // Only a list coming from VH3Bomb waits for BombDropdelayTime; AreaBomb as the origin uses
    // DropdelayTime, just like None. In no case does the 0.1 s delay carried by the request decide
    // when a listed piece goes.
    for (const Case& k : {Case{ElementType::None, 0.2f}, Case{ElementType::VH3Bomb, 0.5f}, Case{ElementType::AreaBomb, 0.2f}}) {
        emptied.clear();
        rounds.clear();
        Make(1, 1, {3});
        Start(Message(ListOf({C(0, 0)}), 0, 0, nullptr, k.from));
        StepUntil([&] { return !emptied.empty(); });
        ASSERT_EQ(rounds.size(), 1u);
        ASSERT_EQ(emptied.size(), 1u);
        ExpectAfter(emptied[0].second - rounds[0].second, k.delay, 1, std::to_string(static_cast<int>(k.from)));
    }
}

// ---- The match that leaves a special.

TEST_F(RemovalTest, AFiveMatchLeavesAnAreaBombAndCountsFromIt) {
    const float speed = fh::PlayGameData::Instance().gameConfig.CreateBombSpeed;
    Make(5, 1, {2, 2, 2, 2, 2});
    Target(board().Logic(), 2, 10);
    std::vector<Element*> others = {P(0, 0), P(0, 1), P(0, 3), P(0, 4)};
    Element* special = P(0, 2);
    // The mark keeps an ordinary list that starts meanwhile from taking this piece, as
    // AListClaimsItsPiecesAndLeavesThoseOthersGotTo shows. It has to be off again once the special
    // is made.
    special->isReadyToBomb = true;
    RemoveInfoList l = fh::MakeRemoveInfoList();
    for (int col : {0, 1, 2, 3, 4}) l->push_back(Request(C(0, col), col == 2 ? ElementType::AreaBomb : ElementType::None));
    const std::uint64_t start = Now();
    // The last two arguments are the colour to count and the number of pieces: 2 and 5 lead to
    // five flights of code 2.
    loop->StartRoutine(loop->DealElmentToCreateBomb(fh::RemoveElementListToBombMessage(l, 0, &board(), 2, 5)));

    // Checked without stepping: the merged pieces are marked and hidden as soon as the routine
    // starts, while the future special is only claimed and nothing is counted yet.
    for (Element* o : others) {
        EXPECT_TRUE(o->removed);
        EXPECT_FALSE(o->active);
    }
    EXPECT_FALSE(special->removed);
    EXPECT_TRUE(special->moving());
    EXPECT_EQ(board().movingCount(), 1);
    EXPECT_TRUE(targetCalls.empty());

    const std::uint64_t made = StepUntil([&] { return special->type() == ElementType::AreaBomb; });
    // The lead of 0.03 s is just under two frames, so the order is proved by the check of
    // `emptied` that follows rather than by this time window.
    ExpectAfter(made, speed - 0.03f, 2, "special made");
    EXPECT_TRUE(emptied.empty());  // it shows before the merged pieces go
    EXPECT_EQ(P(0, 2), special);
    EXPECT_FALSE(special->moving());
    EXPECT_FALSE(special->isReadyToBomb);
    EXPECT_EQ(board().movingCount(), 0);

    // Enough for the remaining flights: four gaps of at most 7 frames each are 28 frames.
    Step(64);
    for (int col : {0, 1, 3, 4}) {
        EXPECT_EQ(P(0, col), nullptr) << col;
        auto it = std::find_if(emptied.begin(), emptied.end(), [&](const auto& e) { return e.first == C(0, col); });
        ASSERT_NE(it, emptied.end()) << col;
        // Measured from the start of the routine, not from the making of the special.
        ExpectAfter(it->second - start, speed, 1, "others gone");
    }
    EXPECT_EQ(EmptiedCount(C(0, 2)), 0);

    ASSERT_EQ(targetCalls.size(), 5u);
    for (std::size_t i = 0; i < targetCalls.size(); ++i) {
        EXPECT_EQ(targetCalls[i].code, 2);
        // The layers run 5, 4, 3, 2, 1, so an earlier flight lies in front of a later one.
        EXPECT_EQ(targetCalls[i].layer, 5 - static_cast<int>(i));
        // All five flights leave from the special, since the merged pieces are hidden and soon
        // destroyed.
        EXPECT_EQ(targetCalls[i].piece, special);
        if (i > 0) ExpectAfter(targetCalls[i].frame - targetCalls[i - 1].frame, 0.08, 2, "count flights");
    }
    EXPECT_EQ(targetCalls[0].frame - start, made);  // the first flight leaves with the special
}

TEST_F(RemovalTest, AMatchForAFinishedColourCountsNothing) {
    Make(3, 1, {4, 4, 4});
    RemoveInfoList l = fh::MakeRemoveInfoList();
    // The centre piece is not marked isReadyToBomb here and still becomes the special; its request
    // differs from the others only in the type to change into.
    for (int col : {0, 1, 2}) l->push_back(Request(C(0, col), col == 1 ? ElementType::HorizontalBomb : ElementType::None));
    // The board has no target for colour 4, so the flights are left out, yet the merge itself must
    // run to its end: the centre turns into the bomb and the cells beside it empty.
    loop->StartRoutine(loop->DealElmentToCreateBomb(fh::RemoveElementListToBombMessage(l, 0, &board(), 4, 3)));
    Step(64);
    EXPECT_TRUE(targetCalls.empty());
    EXPECT_EQ(P(0, 1)->type(), ElementType::HorizontalBomb);
    EXPECT_EQ(P(0, 0), nullptr);
}

}  // namespace
