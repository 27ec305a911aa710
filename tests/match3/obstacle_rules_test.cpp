// The obstacles: what one hit does to each, the hits a removed piece passes to its neighbours, the
// spread of grass, the release of vases, the step-end queries, and the looks that take a cleared
// obstacle off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/events/MessageDispatcher.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/BombInfo.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/MatchRules.h"
#include "match3/ObstacleRules.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using board_test::Target;
using fh::Board;
using fh::BombInfo;
using fh::Cell;
using fh::DealElementTool;
using fh::Element;
using fh::ElementType;
using fh::LogicMessageType;
using fh::ObstacleRules;
using fh::ProcessTool;
using fh::RemoveElementListMessage;
using Kind = fh::RenderMessageType;

// Frames of 1/64 s: well inside a hit's 0.4 s, and past it.
constexpr int kInsideHit = 20;
// At 64 frames a second, 20 frames are about 0.31 s and 30 are about 0.47 s, so Step(kInsideHit)
// followed by Step(kPastHit - kInsideHit) passes the 0.4 s mark during the second call.
constexpr int kPastHit = 30;

// A w x h map (row-major from the bottom row) of colours 1 and 2 alternating, so that nothing lines
// up, with the given (row, col, code) placed on it.
std::vector<int> Map(int w, int h, std::initializer_list<std::tuple<int, int, int>> at) {
    std::vector<int> map(static_cast<std::size_t>(w * h));
    // The colour follows the parity of r + c: (0,0) gets 1, while (0,1) and (1,0) get 2. No two
    // side-by-side cells share a colour, so a line can only come from the codes a test places.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) map[static_cast<std::size_t>(r * w + c)] = (r + c) % 2 ? 2 : 1;
    // Placed codes are written last and overwrite the pattern; with w = 3, (1,2) lands at index 5.
    // The vector is indexed without a bounds check, so each row and col must lie inside w x h.
    for (auto [r, c, code] : at) map[static_cast<std::size_t>(r * w + c)] = code;
    return map;
}

// One call of the target rule: the code it was given and the piece that came with it. The piece is
// null for grass, and it may have left the board since, so tests only compare the pointer.
struct Counted {
    int code;
    Element* piece;
};

// The render kinds whose handlers TearDown resets. Handlers are set through a static call and
// outlive the fixture, so a kind that gains an obstacle look belongs in this list too, or its
// handler stays set for the next test.
constexpr Kind kObstacleKinds[] = {Kind::ProcessBramble, Kind::ProcessHoney,     Kind::ProcessIce,
                                   Kind::ProcessGrass,   Kind::ProcessShell,     Kind::ProcessCat,
                                   Kind::ProcessFish,    Kind::ProcessBox,       Kind::ProcessButton,
                                   Kind::ProcessTreasure, Kind::ProcessNullTreasure, Kind::ProcessWhiteCloud,
                                   Kind::ProcessBlackCloud, Kind::ActiveShell,   Kind::UpgradeTreasure,
                                   Kind::UpgradeNullTreasure};

// A board in the frame loop with a render queue and the obstacle rules; the target rules are
// observed, not run.
class ObstacleRulesTest : public CoreTest {
protected:
    board_test::RuleCallRecord callRecord;
    void SetUp() override {
        CoreTest::SetUp();
        // The rule table and the call log are static and shared by the whole test program, so they
        // are emptied before the obstacle rules go in. Otherwise rules left by an earlier test
        // could answer here.
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        fh::InstallObstacleRules();
        // Set after the install, so that this recorder is what ends up in the slot. It captures
        // the fixture, which is why TearDown has to empty the table before the fixture goes away.
        ProcessTool::rules().UpdateTargetState = [this](Board&, int code, int, Element* piece) {
            counted.push_back({code, piece});
        };
        Step(1);
    }
    void TearDown() override {
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        for (Kind k : kObstacleKinds) fh::RenderManager::SetKindHandler(k, nullptr);
        CoreTest::TearDown();
    }

    // Builds a fresh board and makes it the current one. Table tests call it once per case, so it
    // first drops everything left from the previous case. Cell and Element pointers taken before
    // the call belong to the old board and must not be used afterwards.
    Board& Make(int w, int h, std::vector<int> map) {
        // Routines and queued messages can still refer to the old board, since a removal list
        // carries a board pointer. They have to go before the assignment to owned destroys that
        // board.
        engine().StopRoutinesOf(*loop);
        loop->ClearLoopData();
        counted.clear();
        emptied.clear();
        owned = std::make_unique<Board>();
        Board& b = *owned;
        b.RemoveMatchCheck = nullptr;
        b.IsRefeshElementByInit = nullptr;
        b.Logic().probabilityList = {1, 1, 1, 1, 1};
        fh::BoardData d = Record(w, h, std::move(map));
        ColumnsDown(d);
        // EXPECT rather than ASSERT, because the fatal gtest macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(b.Create(d));
        // Hooked up only after Create, so that emptied records what a test causes and nothing from
        // the build.
        b.onCellEmptied = [this](Cell& c) { emptied.push_back(&c); };
        Step(1);  // the build's looks play
        // Cleared after the build's frame, so that the call log and Removals() start empty for the
        // test.
        ProcessTool::calls.clear();
        loop->logicMessageList.clear();
        return b;
    }
    Board& board() { return *owned; }
    Cell* C(int row, int col) { return board().GetCell(row, col); }
    // Reads through the cell without a null check, so the row and col must be on the board. The
    // result is null when the cell holds no middle piece.
    Element* P(int row, int col) { return C(row, col)->element(); }
    // Asks the board whether it still owns the pointer. Tests call it with pieces that may already
    // be destroyed, so use it instead of reading a field of such a piece.
    bool Gone(Element* p) const { return !owned->Owns(p); }
    bool Emptied(Cell* c) const { return std::find(emptied.begin(), emptied.end(), c) != emptied.end(); }
    int CountedAs(int code) const {
        return static_cast<int>(std::count_if(counted.begin(), counted.end(), [code](const Counted& c) { return c.code == code; }));
    }

    // A hit through the removal ladder, as a match or a blast deals it.
    void Hit(Cell* cell, bool grass = false) {
        DealElementTool::RemoveElement(board(), cell, false, true, grass, 0.1f, nullptr, ElementType::None, ElementType::None,
                                       false);
    }
    // The removal lists waiting for the next logic step.
    std::vector<RemoveElementListMessage> Removals() const {
        // Copies the messages without draining the queue: two calls before a Step see the same
        // lists, and the lists still run when the loop steps.
        std::vector<RemoveElementListMessage> out;
        for (const auto& e : loop->logicMessageList)
            if (e.type == LogicMessageType::RemoveElementList)
                if (const auto* m = e.As<RemoveElementListMessage>()) out.push_back(*m);
        return out;
    }
    std::vector<Kind> Queued() const {
        std::vector<Kind> out;
        for (const auto& e : render->renderMessageList) out.push_back(e.type);
        return out;
    }

    std::unique_ptr<Board> owned;
    // Owned by the engine, not by the fixture. The test that destroys it sets this back to null,
    // and Queued() must not be called after that.
    fh::RenderManager* render = nullptr;
    std::vector<Counted> counted;
    std::vector<Cell*> emptied;
};

TEST_F(ObstacleRulesTest, InstallingTheMatchRulesInstallsTheObstacleRules) {
    // SetUp has already installed the obstacle rules, so the table is emptied first; otherwise the
    // check would pass whatever InstallMatchRules did.
    ProcessTool::rules() = {};
    fh::InstallMatchRules();
    const ProcessTool::Rules& r = ProcessTool::rules();
    EXPECT_TRUE(r.ProcessBramble && r.ProcessHoney && r.ProcessIce && r.ProcessGrass && r.ProcessJewel && r.ProcessCat &&
                r.ProcessFish && r.ProcessBox && r.ProcessButton && r.ProcessTreasure && r.ProcessNullTreasure &&
                r.ProcessWhiteCloud && r.ProcessBlackCloud && r.ProcessShell && r.ProcessRound);
}

// ---- The one-shot clearing flag.

TEST_F(ObstacleRulesTest, DestroyBlockClearsAtOnceAndIsSpentByTheHit) {
    Make(1, 1, {1});
    Cell* c = C(0, 0);
    // An ordinary hit takes one step off the code: 13000 - 1000 = 12000. With the flag set the
    // result is the cleared code, 9000, whatever the stage, and the flag is reset by that call.
    EXPECT_EQ(ObstacleRules::DestroyBlock(c, 13000, 1000, 9000), 12000);
    c->DestroyBlock = true;
    EXPECT_EQ(ObstacleRules::DestroyBlock(c, 13000, 1000, 9000), 9000);
    EXPECT_FALSE(c->DestroyBlock);
    // The flag was spent by the call above, so this is an ordinary hit again: 35 - 1 = 34. A null
    // cell counts as one without the flag.
    EXPECT_EQ(ObstacleRules::DestroyBlock(c, 35, 1, 30), 34);
    EXPECT_EQ(ObstacleRules::DestroyBlock(nullptr, 35, 1, 30), 34);
}

// ---- Brambles and honey.

TEST_F(ObstacleRulesTest, ABrambleTakesTheWholeHitAndWearsByOneStage) {
    // A bramble over a colour piece on ice, a box beside it: only the bramble is touched.
    Make(2, 1, {13101, 31});
    // A cell code is the sum of its layers: 13101 is bramble 13000, ice 100 and colour 1. The hit
    // takes 1000 off the bramble, and the other two layers keep their codes.
    Cell* cell = C(0, 0);
    Element* bramble = cell->topElement;
    Element* piece = cell->element();
    Element* ice = cell->bottomElement;
    Hit(cell);
    EXPECT_EQ(bramble->color, 12000);
    EXPECT_EQ(ice->color, 100);
    EXPECT_FALSE(piece->removed);
    EXPECT_TRUE(Removals().empty());  // no neighbour hits
    EXPECT_EQ(P(0, 1)->color, 31);
    Step(1);
    EXPECT_EQ(bramble->img.sprite, 12000);  // the new stage's picture
    EXPECT_TRUE(piece->active);
}

// The hit counts follow from steps of 1000. Bramble 13000 goes 12000, 11000, 10000 and is cleared
// by the fourth hit at 9000; honey needs one hit at 20000 and five at 24000. With DestroyBlock
// set, one hit is enough at any stage.
TEST_F(ObstacleRulesTest, TopLayersTakeOneHitPerStage) {
    struct Case {
        const char* what;
        int code;  // of the cell; the top layer is code - 1
        bool destroyBlock;
        int hitsToClear;
    };
    const std::vector<Case> cases = {
        {"weakest bramble", 10001, false, 1},   {"strongest bramble", 13001, false, 4},
        {"bramble, cleared at once", 12001, true, 1}, {"weakest honey", 20001, false, 1},
        {"strongest honey", 24001, false, 5},   {"honey, cleared at once", 23001, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make(1, 1, {k.code});
        Cell* cell = C(0, 0);
        Element* top = cell->topElement;
        cell->DestroyBlock = k.destroyBlock;
        for (int i = 1; i < k.hitsToClear; ++i) {
            ProcessTool::ProcessBramble(board(), nullptr);  // no piece: refused
            Hit(cell);
            Step(kPastHit);
            // Fatal on purpose: if the layer went too early, top would point to a destroyed
            // element and the next lines would read it.
            ASSERT_EQ(cell->topElement, top) << "hit " << i;
            EXPECT_EQ(top->img.sprite, top->color);
            EXPECT_FALSE(cell->isTopElementClear());
        }
        Hit(cell);
        EXPECT_TRUE(cell->isTopElementClear());
        EXPECT_FALSE(cell->DestroyBlock);
        // A cleared top layer is destroyed with its look, one frame after the hit and long before
        // the 0.4 s are over. Ice and middle pieces stay in their cell until the hit ends.
        Step(1);  // the look takes it off the board
        EXPECT_TRUE(Gone(top));
        EXPECT_EQ(cell->topElement, nullptr);
        EXPECT_EQ(P(0, 0)->color, 1);
        EXPECT_FALSE(P(0, 0)->removed);
    }
}

// The hit only wears this bramble from 12000 to 11000, yet it still holds the board. The hold
// belongs to the hit and not to the clearing, and movingCount drops back to 0 when the hit's time
// is up.
TEST_F(ObstacleRulesTest, AHitHoldsTheBoardUntilItIsFinished) {
    Make(1, 1, {12001});
    Hit(C(0, 0));
    EXPECT_EQ(board().movingCount(), 1);
    Step(kInsideHit);
    EXPECT_EQ(board().movingCount(), 1);
    Step(kPastHit - kInsideHit);
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(ObstacleRulesTest, TwoHitsInOneFrameClearABrambleOnce) {
    Make(1, 1, {11001});
    Element* bramble = C(0, 0)->topElement;
    Hit(C(0, 0));
    Hit(C(0, 0));  // the bramble, worn to its last stage, takes this one too
    // Both hits count although the first is still running: 11000 goes to 10000 and then to 9000.
    // The code is read before the Step because the bramble is destroyed during it.
    EXPECT_EQ(bramble->color, 9000);
    const std::vector<Kind> queued = Queued();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), Kind::ProcessBramble), 2);
    Step(1);
    EXPECT_TRUE(Gone(bramble));
    Step(kPastHit);
    // Each hit takes its own hold on the board and both are given back, even though the second one
    // finds the bramble already cleared away.
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(ObstacleRulesTest, WhatAClearedTopLayerUncoversCarriesOn) {
    // A shell under a bramble cannot be touched until the bramble goes.
    Make(1, 1, {10021});
    Element* shell = P(0, 0);
    EXPECT_FALSE(shell->img.colliderEnabled);
    Hit(C(0, 0));
    Step(kPastHit + 1);
    EXPECT_TRUE(shell->img.colliderEnabled);

    // A special under a bramble goes off by itself during the end-of-level bonus.
    Make(1, 1, {10013});
    Element* special = P(0, 0);
    // Needed for the special to go off by itself. The steps below show that it waits for the
    // bramble's hit to end and does not explode at the moment the bramble is cleared.
    board().Logic().setBombAutoBomb(true);
    Hit(C(0, 0));
    Step(kInsideHit);
    EXPECT_FALSE(special->exploded);
    Step(kPastHit - kInsideHit);
    EXPECT_TRUE(special->exploded);
}

TEST_F(ObstacleRulesTest, HoneyClearedFromAPieceThatCompletesALineMakesItMatch) {
    // Honey 20000 lies over the middle colour 1, so the row reads 1, 1, 1 but does not match while
    // the honey is there.
    Make(3, 1, {1, 20001, 1});
    Element* sealed = P(0, 1);
    Hit(C(0, 1));
    Step(kInsideHit);
    EXPECT_FALSE(sealed->moving());
    EXPECT_TRUE(emptied.empty());
    Step(kPastHit - kInsideHit);
    // The match is looked for when the hit ends, not when the honey goes. Being on the move and
    // being removed are both accepted, as only the fact that the match took the pieces matters
    // here.
    for (int col = 0; col < 3; ++col) EXPECT_TRUE(P(0, col)->moving() || P(0, col)->removed) << col;  // the match took them
    Step(60);
    for (int col = 0; col < 3; ++col) EXPECT_TRUE(Emptied(C(0, col))) << col;
}

TEST_F(ObstacleRulesTest, HoneyClearedFromAButterflyCollectsIt) {
    Make(1, 1, {20023});
    Element* butterfly = P(0, 0);
    Hit(C(0, 0));
    Step(kPastHit);
    // Fatal, because the next line indexes counted. The butterfly, code 23, is collected by the
    // end of the honey's hit, without a hit of its own.
    ASSERT_EQ(CountedAs(23), 1);
    EXPECT_EQ(counted[0].piece, butterfly);
    EXPECT_NE(C(0, 0)->element(), butterfly);  // the cell pulls in a new piece
    Step(2);
    EXPECT_TRUE(Gone(butterfly));  // no flight takes it: butterflies are no target here
}

// ---- Ice and vases.

TEST_F(ObstacleRulesTest, IceWearsStageByStageAndGoesWhenCleared) {
    Make(1, 1, {301});
    Cell* cell = C(0, 0);
    Element* ice = cell->bottomElement;
    for (int expected : {200, 100}) {
        // Calls the rule directly and not through Hit, so only the ice is touched: 300 to 200,
        // then 100, with the colour piece above it left alone.
        ProcessTool::ProcessIce(board(), ice);
        EXPECT_EQ(ice->color, expected);
        Step(kPastHit);
        EXPECT_EQ(ice->img.sprite, expected);
        EXPECT_EQ(cell->bottomElement, ice);
    }
    ProcessTool::ProcessIce(board(), ice);
    // Ice leaves in two steps: its look hides it after one frame, and the cell lets go of it only
    // when the 0.4 s are over.
    Step(1);
    EXPECT_FALSE(ice->active);
    EXPECT_EQ(cell->bottomElement, ice);  // until the hit is finished
    Step(kPastHit);
    EXPECT_EQ(cell->bottomElement, nullptr);
    EXPECT_TRUE(Gone(ice));

    // Nothing left to wear: refused.
    Make(1, 1, {1});
    ProcessTool::ProcessIce(board(), nullptr);
    // A colour piece is not ice. It must neither be worn nor start a hit, which is why its code
    // and movingCount are both checked.
    ProcessTool::ProcessIce(board(), P(0, 0));
    EXPECT_EQ(P(0, 0)->color, 1);
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(ObstacleRulesTest, AVaseIsReleasedOnlyWhenAllItsCellsAreClear) {
    // A 2 x 4 vase anchored at the top-left of a 2 x 4 board, ice on every cell.
    const int vase = 1100000;
    // Rows count from the bottom, so row 3 is the top one. The anchor's code 1100101 is vase
    // 1100000, ice 100 and colour 1; the other seven cells carry only ice 100 and a colour.
    Make(2, 4, Map(2, 4, {{3, 0, vase + 101}, {3, 1, 102}, {2, 0, 102}, {2, 1, 101}, {1, 0, 101}, {1, 1, 102},
                          {0, 0, 102}, {0, 1, 101}}));
    Cell* anchor = C(3, 0);
    Element* piece = anchor->lastElement;
    // With a null piece the later comparisons against lastElement would pass without proving
    // anything.
    ASSERT_NE(piece, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            if (r != 0 || c != 1) ProcessTool::ProcessIce(board(), C(r, c)->bottomElement);
    Step(kPastHit);
    EXPECT_EQ(CountedAs(vase), 0);  // one ice cell keeps it
    EXPECT_EQ(anchor->lastElement, piece);
    EXPECT_EQ(ObstacleRules::GetIceCollectNum(board()), 0);

    ProcessTool::ProcessIce(board(), C(0, 1)->bottomElement);
    Step(kInsideHit);
    EXPECT_EQ(CountedAs(vase), 0);
    // The vase is released when the last ice hit ends. It is counted and taken out of its anchor
    // cell at that point, and the board destroys it within the next two frames.
    Step(kPastHit - kInsideHit);
    ASSERT_EQ(CountedAs(vase), 1);
    EXPECT_EQ(counted.back().piece, piece);
    EXPECT_EQ(anchor->lastElement, nullptr);
    Step(2);
    EXPECT_TRUE(Gone(piece));  // no target flies it away: it leaves the board itself
}

TEST_F(ObstacleRulesTest, AVaseThatIsATargetIsLeftToItsFlight) {
    const int vase = 1000000;  // 1 x 2
    // The map starts at the bottom row, so the second entry is row 1, the top, where the vase is
    // anchored.
    Make(1, 2, {102, vase + 101});  // anchored on the top row
    Target(board().Logic(), vase, 1);
    Element* piece = C(1, 0)->lastElement;
    EXPECT_EQ(ObstacleRules::GetIceCollectNum(board()), 0);
    ProcessTool::ProcessIce(board(), C(1, 0)->bottomElement);
    ProcessTool::ProcessIce(board(), C(0, 0)->bottomElement);
    Step(kPastHit + 2);
    ASSERT_EQ(CountedAs(vase), 1);
    // As a target the vase is counted and leaves its cell, but the board goes on owning it so that
    // the flight still has a piece to move. The two extra frames are those in which a vase that is
    // no target would be destroyed.
    EXPECT_FALSE(Gone(piece));
    EXPECT_EQ(C(1, 0)->lastElement, nullptr);
}

// ---- Middle obstacles.

TEST_F(ObstacleRulesTest, MiddleObstaclesWearAndGoWhenCleared) {
    // A hit takes 1 off the code, and a box is cleared at 30, a button at 70, a treasure at 50 and
    // an empty treasure at 60. DestroyBlock jumps straight there, as from 52 to 50. A shell has no
    // stages: it is cleared with its code still 21.
    struct Case {
        const char* what;
        int code;
        bool destroyBlock;
        int after;      // code after the hit
        Kind look;
        bool cleared;
    };
    const std::vector<Case> cases = {
        {"strong box", 35, false, 34, Kind::ProcessBox, false},
        {"weakest box", 31, false, 30, Kind::ProcessBox, true},
        {"box, cleared at once", 35, true, 30, Kind::ProcessBox, true},
        {"strong button", 74, false, 73, Kind::ProcessButton, false},
        {"weakest button", 71, false, 70, Kind::ProcessButton, true},
        {"closed treasure", 52, false, 51, Kind::ProcessTreasure, false},
        {"open treasure", 51, false, 50, Kind::ProcessTreasure, true},
        {"treasure, cleared at once", 52, true, 50, Kind::ProcessTreasure, true},
        {"closed empty treasure", 62, false, 61, Kind::ProcessNullTreasure, false},
        {"open empty treasure", 61, false, 60, Kind::ProcessNullTreasure, true},
        {"shell", 21, false, 21, Kind::ProcessShell, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make(1, 1, {k.code});
        Cell* cell = C(0, 0);
        Element* piece = cell->element();
        cell->DestroyBlock = k.destroyBlock;
        Hit(cell);
        EXPECT_EQ(piece->color, k.after);
        // Set on every hit, not only on a clearing one: it marks a hit in progress and keeps a
        // second hit out. A piece that was only worn gets it reset when the hit ends.
        EXPECT_TRUE(piece->removed);
        EXPECT_EQ(Queued(), std::vector<Kind>{k.look});
        Step(1);
        EXPECT_EQ(piece->active, !k.cleared);  // a cleared one leaves the screen
        Step(kInsideHit);
        // Even a cleared piece that is already off the screen keeps its cell until the hit ends,
        // so the cell does not count as empty in the meantime.
        EXPECT_EQ(cell->element(), piece);
        Step(kPastHit - kInsideHit);
        if (k.cleared) {
            EXPECT_TRUE(Gone(piece));
            EXPECT_EQ(cell->element(), nullptr);
            EXPECT_TRUE(Emptied(cell));
        } else {
            EXPECT_FALSE(piece->removed);  // it can be hit again
            EXPECT_EQ(piece->img.sprite, k.after);
            EXPECT_EQ(cell->element(), piece);
        }
    }
}

TEST_F(ObstacleRulesTest, TheBurstOfABoxOrTreasureIsTheCodeBeforeTheHit) {
    Make(3, 1, {34, 52, 72});
    Hit(C(0, 0));
    Hit(C(0, 1));
    Hit(C(0, 2));
    // No Step comes before this, so the three looks are still queued. Fatal, because the lines
    // below index the list.
    ASSERT_EQ(render->renderMessageList.size(), 3u);
    EXPECT_EQ(render->renderMessageList[0].As<fh::render::ProcessBox>()->effectType, ElementType::Box_3);
    EXPECT_EQ(render->renderMessageList[1].As<fh::render::ProcessTreasure>()->effectType, ElementType::Treasure_1);
    // Buttons queue their own kind but carry the same message type as boxes, so the message is
    // read as ProcessBox.
    EXPECT_EQ(render->renderMessageList[2].As<fh::render::ProcessBox>()->effectType, ElementType::Button_1);
}

TEST_F(ObstacleRulesTest, ATreasureCountsWhenItBreaksWhileItsTargetIsOpen) {
    struct Case {
        const char* what;
        int code;
        int left;  // treasures still to collect; -1 for no treasure target
        int counts;
    };
    const std::vector<Case> cases = {
        {"open target", 51, 2, 1},
        {"target complete", 51, 0, 0},
        {"still closed", 52, 2, 0},
        {"empty treasure", 61, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make(1, 1, {k.code});
        Target(board().Logic(), 51, k.left);
        Element* piece = P(0, 0);
        Hit(C(0, 0));
        // Checked before any Step: counting happens in the hit itself and does not wait for its
        // end.
        EXPECT_EQ(CountedAs(51), k.counts);
        Step(kPastHit);
        // Codes ending in 1 are the open stages, 51 and 61, which break with one hit. The closed
        // 52 only opens to 51 and stays on the board.
        EXPECT_EQ(Gone(piece), k.code % 10 == 1);  // still removed when not counted
    }
}

TEST_F(ObstacleRulesTest, AnOpenedTreasureStaysOpenAndARemovedOneIsNotHit) {
    Make(1, 1, {52});
    Element* piece = P(0, 0);
    piece->isCanClose = true;
    Hit(C(0, 0));
    // The second hit is refused because the first one marked the piece as removed: the code stops
    // at 51 and does not reach 50. A bramble, by contrast, takes two hits in one frame.
    Hit(C(0, 0));  // while its hit runs it cannot be hit again
    EXPECT_EQ(piece->color, 51);
    Step(1);
    EXPECT_FALSE(piece->isCanClose);
    EXPECT_EQ(piece->img.sprite, 51);
}

TEST_F(ObstacleRulesTest, AClearedButtonClearsTheButtonsTiedToIt) {
    Make(4, 1, {71, 72, 74, 1});
    Element* first = P(0, 0);
    Element* second = P(0, 1);
    Element* third = P(0, 2);
    const auto rope = first->RightXian;
    ASSERT_NE(rope, nullptr);
    // Two neighbouring buttons share one rope object, the right one of the first and the left one
    // of the second.
    ASSERT_EQ(rope, second->LeftXian);
    Hit(C(0, 0));
    EXPECT_FALSE(rope->alive);  // the rope goes with the button
    EXPECT_TRUE(C(0, 1)->DestroyBlock);
    EXPECT_TRUE(second->isReadyToRemove);
    const auto lists = Removals();
    // The hit queues only the direct neighbour. The third button is reached when the second one is
    // cleared, so the chain moves on one button at a time, and the colour piece at (0,3) ends it.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_FLOAT_EQ(lists[0].delayTime, 0.05f);
    ASSERT_EQ(lists[0].list->size(), 1u);
    const fh::ElementRemoveInfo& entry = *lists[0].list->front();
    EXPECT_EQ(entry.cell, C(0, 1));
    EXPECT_FALSE(entry.force);
    EXPECT_TRUE(entry.showAnim);
    EXPECT_FALSE(entry.grassFlag);
    EXPECT_FLOAT_EQ(entry.delay, 0.2f);
    EXPECT_EQ(entry.bombInfo, nullptr);
    EXPECT_EQ(entry.ChangeToBomb, ElementType::None);
    EXPECT_EQ(entry.RemoveFrom, ElementType::None);
    EXPECT_TRUE(entry.isCollect);

    Step(1);
    EXPECT_FALSE(first->active);
    EXPECT_EQ(first->RightXian, nullptr);
    Step(80);  // the chain runs through the logic steps
    EXPECT_TRUE(Gone(first));
    EXPECT_TRUE(Gone(second));
    // An ordinary hit would only wear 74 to 73. The chain sets DestroyBlock on each button it
    // reaches, and that clears this one in a single hit.
    EXPECT_TRUE(Gone(third));  // at its strongest, cleared at once by the chain
    EXPECT_EQ(P(0, 3)->color, 1);
    EXPECT_FALSE(P(0, 3)->removed);
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(ObstacleRulesTest, AButtonAlreadyInTheChainIsNotQueuedTwice) {
    // A 2 x 2 block of buttons: the far corner is reached from both sides.
    Make(2, 2, {71, 72, 72, 72});
    Hit(C(0, 0));
    // One list each for (0,1) and (1,0). Both of them touch (1,1), but the first to reach it sets
    // isReadyToRemove, and the other then leaves it alone.
    EXPECT_EQ(Removals().size(), 2u);
    Step(80);
    for (const char* call : {"ProcessButton 0,1", "ProcessButton 1,0", "ProcessButton 1,1"})
        EXPECT_EQ(std::count(ProcessTool::calls.begin(), ProcessTool::calls.end(), call), 1) << call;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(C(r, c)->element(), nullptr) << r << "," << c;
}

TEST_F(ObstacleRulesTest, GetSameTypeCellNeighborCollectsTheJoinedButtons) {
    // The buttons join as (0,0), (0,1), (1,1), (1,2), whatever their stages. (1,0) touches two of
    // them but holds a colour piece, so it is neither returned nor marked.
    Make(3, 2, Map(3, 2, {{0, 0, 71}, {0, 1, 73}, {1, 1, 72}, {0, 2, 1}, {1, 2, 74}}));
    std::vector<Cell*> joined = ObstacleRules::GetSameTypeCellNeighbor(board(), C(0, 0));
    // Both lists are sorted because the order in which the cells are found is not part of the
    // check.
    std::sort(joined.begin(), joined.end());
    std::vector<Cell*> expected{C(0, 0), C(0, 1), C(1, 1), C(1, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(joined, expected);
    // The search also changes the board: every cell it returns, the starting one included, is
    // marked for clearing and its button as ready to remove.
    for (Cell* c : expected) {
        EXPECT_TRUE(c->DestroyBlock);
        EXPECT_TRUE(c->element()->isReadyToRemove);
    }
    EXPECT_FALSE(C(1, 0)->DestroyBlock);
    EXPECT_TRUE(ObstacleRules::GetSameTypeCellNeighbor(board(), C(0, 2)).empty());
}

TEST_F(ObstacleRulesTest, CloudsAreCountedAndLeave) {
    Make(2, 1, {41, 43});
    fh::GameLogicState& logic = board().Logic();
    const int whiteBefore = logic.currentWhiteCloudNum;
    const int blackBefore = logic.currentBlackCloudNum;
    Element* white = P(0, 0);
    Element* black = P(0, 1);

    Hit(C(0, 0));
    EXPECT_EQ(CountedAs(41), 1);
    EXPECT_EQ(logic.currentWhiteCloudNum, whiteBefore - 1);
    EXPECT_TRUE(logic.isDestroyWhiteCloud);
    EXPECT_TRUE(white->removed);
    Hit(C(0, 0));  // gone for the rules already
    EXPECT_EQ(CountedAs(41), 1);

    Hit(C(0, 1));
    // A black cloud has two stages. The first hit takes 43 to 42, sets the flag but counts nothing
    // and leaves removed unset; the second hit, at 42, counts it and removes it.
    EXPECT_EQ(black->color, 42);
    EXPECT_TRUE(logic.isDestroyBlackCloud);
    EXPECT_EQ(CountedAs(42), 0);
    EXPECT_FALSE(black->removed);
    Step(1);
    EXPECT_FALSE(white->active);
    EXPECT_EQ(black->img.sprite, 42);
    Step(kPastHit);
    EXPECT_EQ(C(0, 0)->element(), nullptr);
    EXPECT_EQ(C(0, 1)->element(), black);

    // Reset by hand, so that the check below shows the second hit setting the flag again.
    logic.isDestroyBlackCloud = false;
    Hit(C(0, 1));
    EXPECT_EQ(CountedAs(42), 1);
    EXPECT_TRUE(black->removed);
    EXPECT_EQ(logic.currentBlackCloudNum, blackBefore - 1);
    EXPECT_TRUE(logic.isDestroyBlackCloud);
    Step(1);
    EXPECT_FALSE(black->active);
    Step(kPastHit);
    EXPECT_EQ(C(0, 1)->element(), nullptr);
    EXPECT_TRUE(Gone(white));  // clouds are no target here: nothing flies them off
    EXPECT_TRUE(Gone(black));
}

TEST_F(ObstacleRulesTest, AWhiteCloudThatIsATargetIsLeftToItsFlight) {
    Make(1, 1, {41});
    Target(board().Logic(), 41, 3);
    Element* white = P(0, 0);
    Hit(C(0, 0));
    Step(kPastHit + 2);
    // The cell is freed as for any white cloud, but the piece stays owned by the board for its
    // flight. A cloud that is no target would be destroyed by now.
    EXPECT_EQ(C(0, 0)->element(), nullptr);
    EXPECT_FALSE(Gone(white));
}

TEST_F(ObstacleRulesTest, ACatIsCountedOnceAndLeavesItsCell) {
    Make(2, 1, {24, 1});
    Element* cat = P(0, 0);
    Hit(C(0, 0));
    Hit(C(0, 0));
    EXPECT_EQ(CountedAs(24), 1);
    EXPECT_TRUE(cat->removed);
    // One hold, not two: the second hit on the removed cat neither counts it nor starts another
    // clock.
    EXPECT_EQ(board().movingCount(), 1);
    Step(kPastHit + 2);
    EXPECT_EQ(C(0, 0)->element(), nullptr);
    EXPECT_TRUE(Gone(cat));
    EXPECT_EQ(board().movingCount(), 0);
}

TEST_F(ObstacleRulesTest, AFishMaySwimThreeCellsMorePerHitUpToSeven) {
    Make(1, 1, {25});
    Element* fish = P(0, 0);
    // Each hit adds 3 and the sum is capped at 7: 0, 3, 6, then 9 cut to 7, and 7 again. A look is
    // queued for every hit, even at the cap.
    for (int expected : {3, 6, 7, 7}) {
        Hit(C(0, 0));
        EXPECT_EQ(fish->FindFishCount, expected);
    }
    EXPECT_EQ(Queued(), std::vector<Kind>(4, Kind::ProcessFish));
    EXPECT_EQ(board().movingCount(), 0);  // no clock
    Step(kPastHit);
    EXPECT_EQ(C(0, 0)->element(), fish);
    EXPECT_TRUE(fish->active);
}

TEST_F(ObstacleRulesTest, AJewelIsCollectedOnlyAtTheEndOfItsPath) {
    Make(1, 2, {22, 22});  // column 0 runs from row 1 (head) down to row 0 (tail)
    int removedSent = 0;
    Board* sentWith = nullptr;
    // The handler writes to local variables of this test, so it has to be unregistered before they
    // go out of scope.
    fh::MessageDispatcher::Instance().RegisterMessageHandler(
        fh::MessageDispatcherType::RemoveOneJewel, fh::MessageHandler(this, "jewel", [&](std::uint32_t, const std::any& a) {
            ++removedSent;
            // The pointer form of any_cast gives null for another type and does not throw, so a
            // wrong argument shows up as sentWith still being null.
            if (const auto* b = std::any_cast<Board*>(&a)) sentWith = *b;
        }));
    const int jewels = board().JewelNum;
    Element* atHead = P(1, 0);
    Element* atTail = P(0, 0);
    // At the head of the path nothing may happen: the jewel stays and JewelNum is unchanged. The
    // same call at the tail takes the jewel, lowers JewelNum by one, counts it and sends the
    // message once.
    ProcessTool::ProcessJewel(board(), C(1, 0));
    EXPECT_EQ(C(1, 0)->element(), atHead);
    EXPECT_EQ(board().JewelNum, jewels);

    ProcessTool::ProcessJewel(board(), C(0, 0));
    EXPECT_EQ(board().JewelNum, jewels - 1);
    ASSERT_EQ(CountedAs(22), 1);
    EXPECT_EQ(counted[0].piece, atTail);
    EXPECT_EQ(C(0, 0)->element(), nullptr);
    EXPECT_EQ(removedSent, 1);
    EXPECT_EQ(sentWith, &board());
    fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::RemoveOneJewel,
                                                              fh::MessageHandler(this, "jewel", nullptr));
}

// ---- Grass.

TEST_F(ObstacleRulesTest, GrassSpreadsIntoACellOnce) {
    Make(2, 1, {1, 601});
    Cell* cell = C(0, 0);
    ProcessTool::ProcessGrass(board(), cell);
    EXPECT_TRUE(cell->isHavaGrass);
    ASSERT_EQ(CountedAs(600), 1);
    EXPECT_EQ(counted[0].piece, nullptr);
    Step(1);  // the grass piece shows a frame later
    ASSERT_NE(cell->bottomElement, nullptr);
    EXPECT_EQ(cell->bottomElement->color, 600);

    // isHavaGrass guards the count: neither a second spread nor a cell built with grass, 601 being
    // grass 600 and colour 1, may add to it.
    ProcessTool::ProcessGrass(board(), cell);
    ProcessTool::ProcessGrass(board(), C(0, 1));  // had it from the start
    EXPECT_EQ(CountedAs(600), 1);
}

TEST_F(ObstacleRulesTest, AMatchCarryingGrassSpreadsItInsteadOfWearingTheIce) {
    Make(2, 1, {101, 2});
    Element* ice = C(0, 0)->bottomElement;
    Hit(C(0, 0), true);
    Hit(C(0, 1), true);
    // Both cells take the grass flag, but only the one without ice gets a grass piece as its
    // bottom element. Without the grass flag the hit would have worn the ice at 100 away.
    EXPECT_TRUE(C(0, 0)->isHavaGrass);
    EXPECT_TRUE(C(0, 1)->isHavaGrass);
    EXPECT_EQ(ice->color, 100);
    Step(1);
    EXPECT_EQ(C(0, 0)->bottomElement, ice);  // the ice stays to be worn down
    EXPECT_EQ(C(0, 1)->bottomElement->color, 600);
}

// ---- Neighbour hits.

TEST_F(ObstacleRulesTest, ARemovedPieceHitsTheObstaclesNextToIt) {
    struct Case {
        const char* what;
        int code;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"button", 72, true},       {"box", 33, true},         {"white cloud", 41, true},
        {"black cloud", 43, true},  {"honey", 20001, true},    {"shell", 21, true},
        {"treasure", 52, true},     {"empty treasure", 61, true}, {"fish", 25, true},
        {"bramble", 10001, false},  {"ice", 101, false},       {"colour", 2, false},
        {"special", 12, false},     {"jewel", 22, false},      {"cat", 24, false},
        {"butterfly", 23, false},   {"no piece", 99, false},   {"no cell", -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make(2, 1, {1, k.code});
        // Called directly for the left cell, which is not removed itself, so any list in the queue
        // comes from the neighbour rule alone. Honey is hit from the side, while a bramble is not.
        ProcessTool::ProcessRound(board(), C(0, 0), nullptr);
        const auto lists = Removals();
        if (!k.hit) {
            EXPECT_TRUE(lists.empty());
            continue;
        }
        ASSERT_EQ(lists.size(), 1u);
        const RemoveElementListMessage& m = lists[0];
        EXPECT_EQ(m.board, &board());
        EXPECT_FLOAT_EQ(m.delayTime, 0.0f);
        EXPECT_FLOAT_EQ(m.delayStartTime, 0.0f);
        EXPECT_FALSE(m.action);
        EXPECT_EQ(m.removeFromType, ElementType::None);
        ASSERT_EQ(m.list->size(), 1u);
        const fh::ElementRemoveInfo& e = *m.list->front();
        EXPECT_EQ(e.cell, C(0, 1));
        EXPECT_FALSE(e.force);
        EXPECT_TRUE(e.showAnim);
        EXPECT_FALSE(e.grassFlag);
        // The wait before the neighbour is hit. A button chain uses 0.2 for its entries instead,
        // with 0.05 on the list.
        EXPECT_FLOAT_EQ(e.delay, 0.1f);
        EXPECT_EQ(e.bombInfo, nullptr);
        EXPECT_TRUE(e.isCollect);
    }
}

TEST_F(ObstacleRulesTest, AllFourNeighboursAreHitInOneList) {
    Make(3, 3, Map(3, 3, {{2, 1, 31}, {0, 1, 21}, {1, 0, 41}, {1, 2, 10001}}));
    ProcessTool::ProcessRound(board(), C(1, 1), nullptr);
    const auto lists = Removals();
    ASSERT_EQ(lists.size(), 1u);
    std::vector<Cell*> cells;
    for (const auto& e : *lists[0].list) cells.push_back(e->cell);
    EXPECT_EQ(cells, (std::vector<Cell*>{C(2, 1), C(0, 1), C(1, 0)}));  // above, below, left; not the bramble
    ProcessTool::ProcessRound(board(), nullptr, nullptr);
    // A null cell adds no list. The count is still 1 because the list from the call above has not
    // been drained.
    EXPECT_EQ(Removals().size(), 1u);
}

TEST_F(ObstacleRulesTest, ABlastHitsAnObstacleOnlyOnce) {
    struct Case {
        const char* what;
        BombInfo blast;
        int row, col;
        bool covered;
    };
    const std::vector<Case> cases = {
        {"row blast, same row", BombInfo(ElementType::HorizontalBomb, 2), 2, 7, true},
        {"row blast, row above", BombInfo(ElementType::HorizontalBomb, 2), 3, 7, false},
        {"column blast, same column", BombInfo(ElementType::VerticalBomb, 4), 0, 4, true},
        {"column blast, next column", BombInfo(ElementType::VerticalBomb, 4), 0, 5, false},
        {"area, a corner", BombInfo(ElementType::AreaBomb, {5, 1}, {3, 3}), 5, 1, true},
        {"area, the other corner", BombInfo(ElementType::AreaBomb, {5, 1}, {3, 3}), 3, 3, true},
        {"area, above it", BombInfo(ElementType::AreaBomb, {5, 1}, {3, 3}), 6, 2, false},
        {"area, beside it", BombInfo(ElementType::AreaBomb, {5, 1}, {3, 3}), 4, 4, false},
    };
    for (const Case& k : cases) EXPECT_EQ(ObstacleRules::CoveredByBlast(k.blast, k.row, k.col), k.covered) << k.what;

    // A box in the blasted row is left to the blast; the one above the row is hit by the piece below.
    Make(3, 3, Map(3, 3, {{1, 0, 33}, {2, 1, 33}}));
    ProcessTool::ProcessRound(board(), C(1, 1), std::make_shared<BombInfo>(ElementType::HorizontalBomb, 1));
    const auto lists = Removals();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].list->size(), 1u);
    EXPECT_EQ(lists[0].list->front()->cell, C(2, 1));
}

TEST_F(ObstacleRulesTest, AnObstacleNextToAClearedPieceIsWornThroughTheLogicStep) {
    Make(2, 1, {1, 33});
    Hit(C(0, 0));
    // Ten frames are about 0.16 s, enough for the 0.1 s wait of the neighbour hit. The path is the
    // whole one: the removed piece queues a list, the loop runs it and the box goes from 33 to 32.
    Step(10);
    EXPECT_EQ(P(0, 1)->color, 32);
}

// ---- Step-end queries.

TEST_F(ObstacleRulesTest, AWhiteCloudSpreadsOntoAFreeColourPieceBeforeASpecial) {
    // Around the cloud: a colour piece under a bramble, a special, a colour piece.
    Make(3, 3, Map(3, 3, {{1, 1, 41}, {2, 1, 10001}, {1, 0, 12}}));
    Element* free = P(1, 2);
    Element* below = P(0, 1);
    // Either free colour piece may be chosen, so the query is repeated to make a wrong choice
    // likely to show. The piece under the bramble and the special must not come up while a free
    // colour piece is left.
    for (int i = 0; i < 20; ++i) {
        Element* t = ObstacleRules::GetWhiteCloudTarget(board());
        EXPECT_TRUE(t == free || t == below);
    }
    for (Element* p : {free, below}) p->removed = true;
    EXPECT_EQ(ObstacleRules::GetWhiteCloudTarget(board()), P(1, 0));  // only the special is left

    Make(2, 1, {41, 31});
    EXPECT_EQ(ObstacleRules::GetWhiteCloudTarget(board()), nullptr);
}

TEST_F(ObstacleRulesTest, ACloudOutsideTheAreaDoesNotSpread) {
    Make(3, 1, {1, 2, 41});
    // Leaves column 2, where the cloud is, outside the area. The colour piece beside it is inside,
    // so the cloud's own position is what rules it out.
    board().levelColEnd = 1;
    EXPECT_EQ(ObstacleRules::GetWhiteCloudTarget(board()), nullptr);
    EXPECT_TRUE(ObstacleRules::GetTreasures(board()).empty());
}

TEST_F(ObstacleRulesTest, BlackCloudsGrowBeforeTheySpread) {
    struct Case {
        const char* what;
        std::vector<int> map;  // 3 x 1
        std::vector<std::pair<int, int>> first;  // cells of the leading entries, in any order
        std::vector<std::pair<int, int>> then;   // cells of the spread entries, in any order
    };
    const std::vector<Case> cases = {
        {"two young clouds grow alone", {42, 43, 42}, {{0, 0}, {0, 2}}, {}},
        {"one young cloud, then the pieces by the grown one", {42, 43, 1}, {{0, 0}}, {{0, 2}}},
        {"grown clouds only", {1, 43, 2}, {}, {{0, 0}, {0, 2}}},
        {"a piece between two grown clouds is taken once", {43, 1, 43}, {}, {{0, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make(3, 1, k.map);
        const std::vector<Element*> got = ObstacleRules::GetBlackCloudTarget(board());
        // Fatal, because the ranges cut out below would run past the end of a shorter result.
        ASSERT_EQ(got.size(), k.first.size() + k.then.size());
        // Order matters only between the two groups: young clouds first, then the pieces next to
        // grown ones. For {42, 43, 1} that is (0,0) and then (0,2). Within a group the order is
        // free, so each part is sorted before comparing.
        auto cellsOf = [&](std::size_t from, std::size_t to) {
            std::vector<Element*> v(got.begin() + static_cast<std::ptrdiff_t>(from), got.begin() + static_cast<std::ptrdiff_t>(to));
            std::sort(v.begin(), v.end());
            return v;
        };
        auto piecesAt = [&](const std::vector<std::pair<int, int>>& at) {
            std::vector<Element*> v;
            for (auto [r, c] : at) v.push_back(P(r, c));
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(cellsOf(0, k.first.size()), piecesAt(k.first));
        EXPECT_EQ(cellsOf(k.first.size(), got.size()), piecesAt(k.then));
    }
}

TEST_F(ObstacleRulesTest, NoBlackCloudGivesNothing) {
    Make(2, 1, {1, 41});
    EXPECT_TRUE(ObstacleRules::GetBlackCloudTarget(board()).empty());
}

TEST_F(ObstacleRulesTest, TreasuresAreListedColumnByColumnRowsUpward) {
    Make(3, 2, Map(3, 2, {{1, 0, 52}, {0, 2, 61}, {0, 0, 62}, {1, 2, 51}, {1, 1, 31}}));
    // Column 0 gives rows 0 and 1, then column 2 gives rows 0 and 1. Open, closed, full and empty
    // chests are all listed, and the box in column 1 is passed over.
    EXPECT_EQ(ObstacleRules::GetTreasures(board()), (std::vector<Cell*>{C(0, 0), C(1, 0), C(0, 2), C(1, 2)}));
}

// ---- Looks.

TEST_F(ObstacleRulesTest, AChestClosesOnlyFromItsOpenStage) {
    Make(3, 1, {51, 61, 1});
    Element* treasure = P(0, 0);
    Element* empty = P(0, 1);
    treasure->Upgrade();
    empty->Upgrade();
    render->AddMessageToRenderList({Kind::UpgradeTreasure, P(0, 2)});  // not a chest: nothing
    render->AddMessageToRenderList({Kind::UpgradeNullTreasure, empty});  // a treasure look on the wrong chest
    Step(1);
    EXPECT_EQ(treasure->img.sprite, 52);
    // This chest is told to close twice and still ends at 62: it goes from 61 to 62 and no
    // further.
    EXPECT_EQ(empty->img.sprite, 62);
    EXPECT_EQ(P(0, 2)->img.sprite, 1);
}

TEST_F(ObstacleRulesTest, WithoutARenderQueueAClearedObstacleStillLeaves) {
    Make(2, 1, {10001, 41});
    Element* bramble = C(0, 0)->topElement;
    Element* cloud = P(0, 1);
    engine().Destroy(*render);
    // A frame has to pass before RenderManager::Instance() is null, which the ASSERT below
    // confirms.
    Step(1);
    render = nullptr;
    ASSERT_EQ(fh::RenderManager::Instance(), nullptr);
    Hit(C(0, 0));
    Hit(C(0, 1));
    // With no queue to wait in, the look takes effect within the hit itself, so the bramble is
    // gone before any Step. The cloud's cell still empties only when the hit's time is up.
    EXPECT_TRUE(Gone(bramble));
    EXPECT_FALSE(cloud->active);
    Step(kPastHit);
    EXPECT_EQ(C(0, 1)->element(), nullptr);
}

TEST_F(ObstacleRulesTest, DelReapetVec2ReversesAndDropsRepeats) {
    using host::Vec2;
    // Read from the back the input is 2, 3, 1, 2, 1. The first of each value in that order is
    // kept, which is its last occurrence in the input, and this gives 2, 3, 1.
    EXPECT_EQ(ObstacleRules::DelReapetVec2({{1, 1}, {2, 2}, {1, 1}, {3, 3}, {2, 2}}),
              (std::vector<Vec2>{{2, 2}, {3, 3}, {1, 1}}));
    EXPECT_TRUE(ObstacleRules::DelReapetVec2({}).empty());
}

}  // namespace
