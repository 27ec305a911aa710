// The end of a step: the obstacles' turn after a spent move, the praise, what follows once the
// board is still (area and board changes, the dead-board check, input), and the jewel's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config/PlayGameData.h"
#include "core/events/MessageDispatcher.h"
#include "level/controller/ControllerBoardFixture.h"
#include "level/controller/GameLogic.h"
#include "match3/Board.h"
#include "match3/BoardBuilders.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"

namespace {

using board_test::Record;
using fh::Board;
using fh::BoardData;
using fh::Cell;
using fh::Element;
using fh::GameLogic;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;
using fh::MoveAreaInfo;

// A power of two, so adding up frames in floating point is exact and the frame counts below can be
// checked to the frame.
constexpr float kFrame = 1.0f / 64.0f;

// The start corner is the top left one and rows grow upwards, so top is the larger row number:
// AreaOf(0, 1, 3, 0) covers columns 0 to 3 and rows 0 and 1.
fh::Area AreaOf(int left, int top, int right, int bottom) {
    fh::Area a;
    a.start = {left, top};
    a.end = {right, bottom};
    return a;
}

using StepEndTest = ControllerBoardTest;

// The white cloud at the left end can take column 1 and the black one at the right end column 5. A
// hit stops the spread of its own kind, and without a spent move neither spreads.
TEST_F(StepEndTest, CloudsSpreadAfterASpentMoveUnlessTheirKindWasHitOrNoMoveWasSpent) {
    struct Case {
        const char* name;
        bool moveSpent;
        bool whiteHit;
        bool blackHit;
        int whiteTarget;  // the colour at (0, 1) afterwards: 41 when the white cloud took it
        int blackTarget;  // the colour at (0, 5) afterwards: 42 when the grown black cloud spread to it
    };
    const Case cases[] = {
        {"a spent move, nothing hit", true, false, false, 41, 42},
        {"a white cloud hit: only the black ones spread", true, true, false, 1, 42},
        {"a black cloud hit: only the white one spreads", true, false, true, 41, 5},
        {"the last move spent nothing", false, false, false, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A white cloud, five colours and a grown black cloud.
        Make(Record(7, 1, {41, 1, 2, 3, 4, 5, 43}));
        // The counts are set to match the one cloud of each kind in the record.
        logic.currentWhiteCloudNum = 1;
        logic.currentBlackCloudNum = 1;
        logic.isDestroyWhiteCloud = c.whiteHit;
        logic.isDestroyBlackCloud = c.blackHit;
        EndStep(c.moveSpent);
        EXPECT_EQ(At(0, 1)->color, c.whiteTarget);
        EXPECT_EQ(At(0, 5)->color, c.blackTarget);
        // The hit marks are cleared even when no move was spent, so they cannot hold back the
        // clouds in a later step.
        EXPECT_FALSE(logic.isDestroyWhiteCloud);
        EXPECT_FALSE(logic.isDestroyBlackCloud);
        EXPECT_FALSE(logic.isDestroyAnyThing);
    }
}

// A treasure needs two spent moves after a hit: the first sets isCanClose again and leaves it at
// 51, the second raises it to 52. The step without a spent move between them changes nothing.
TEST_F(StepEndTest, AYoungBlackCloudGrowsAndATreasureIsMarkedThenRaised) {
    Make(Record(4, 1, {42, 51, 1, 2}));
    logic.currentBlackCloudNum = 1;
    At(0, 1)->isCanClose = false;  // as a hit leaves it
    EndStep(true);
    EXPECT_EQ(At(0, 0)->color, 43);
    EXPECT_EQ(At(0, 1)->color, 51);
    EXPECT_TRUE(At(0, 1)->isCanClose);
    // No spent move: nothing rises.
    EndStep(false);
    EXPECT_EQ(At(0, 1)->color, 51);
    EndStep(true);
    EXPECT_EQ(At(0, 1)->color, 52);
}

// Removals and matches are graded apart, and the higher grade is sent. In the first case 12
// removals reach 10 but not 15, while 6 matches reach 5 but not 7, so amazing (52) wins over
// awesome. Reaching a threshold exactly is enough, as 30 removals show.
TEST_F(StepEndTest, ThePraiseIsTheHigherOfTheRemovalAndMatchGrades) {
    fh::DemoConfig& t = fh::PlayGameData::Instance().gameConfig;
    t.awesomeRemoveNum = 10, t.amazingRemoveNum = 15, t.terrificRemoveNum = 20, t.magnificentRemoveNum = 30;
    t.awesomeComborNum = 3, t.amazingComborNum = 5, t.terrificComborNum = 7, t.magnificentComborNum = 9;
    struct Case {
        const char* name;
        int removed;
        int matched;
        std::optional<int> sent;
    };
    const Case cases[] = {
        {"awesome removal and amazing matches", 12, 6, 52},
        {"magnificent removal", 30, 0, 54},
        {"terrific matches", 0, 8, 53},
        {"below both", 9, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make({"1151", "2323"});
        praise.clear();
        logic.RemoveNum = c.removed;
        logic.matchNum = c.matched;
        EndStep(false);
        EXPECT_EQ(praise.size(), c.sent ? 1u : 0u);
        if (c.sent && !praise.empty()) {
            EXPECT_EQ(praise[0], *c.sent);
        }
        // Both counters start again from 0 whether or not praise was sent, so a weak step does not
        // add to the next one.
        EXPECT_EQ(logic.RemoveNum, 0);
        EXPECT_EQ(logic.matchNum, 0);
    }
}

TEST_F(StepEndTest, InputOpensAFrameLaterOrAfterTheCloudsWait) {
    // Praise or not, without a spread the wait is one frame; a spread tried waits 0.3 s.
    Make({"1151", "2323"});
    EndStep(false);
    EXPECT_EQ(Opened(), 0);
    Step(2);
    EXPECT_EQ(Opened(), 1);

    // The white cloud in the first cell makes this a step with a spread to try. After 19 frames
    // input must still be closed; 21 frames are 0.328 s, past the wait.
    Make(Record(6, 2, {41, 2, 1, 1, 3, 1, 3, 4, 3, 4, 5, 4}));
    logic.currentWhiteCloudNum = 1;
    EndStep(true);
    Step(19);  // 0.297 s
    EXPECT_EQ(Opened(), 0);
    Step(2);
    EXPECT_EQ(Opened(), 1);
}

// With the targets met, a later board comes first, then a later area. A board change already
// running leaves the area as the next choice, and an area change already running with no later
// board sends nothing. When no move is sent, the board check follows and input opens.
TEST_F(StepEndTest, MetTargetsMoveToTheNextAreaOrBoardElseTheBoardIsCheckedAndInputOpens) {
    struct Case {
        const char* name;
        int boards;           // boards in the level
        bool mapMoving;
        bool areaMoving;
        bool targetsMet;      // a jewel still wanted keeps the area's goals open
        std::optional<MessageDispatcherType> sent;
        int newIndex;
    };
    const Case cases[] = {
        {"a later board and the targets met", 2, false, false, true, MessageDispatcherType::MoveMap, 1},
        {"a later board, targets open: not the next area either", 2, false, false, false, std::nullopt, 0},
        {"the last board, a later area and the targets met", 1, false, false, true, MessageDispatcherType::MoveArea, 1},
        {"a board change running: the next area", 2, true, false, true, MessageDispatcherType::MoveArea, 1},
        {"an area change running", 1, false, true, true, std::nullopt, 0},
        {"targets open", 1, false, false, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardData d = Record(4, 4, board_test::MapOf({"1213", "3132", "2323", "1151"}));
        // The current area is the lower half and area 1 the upper half, so there is a later area
        // to go to in each case.
        d.areaList = {AreaOf(0, 1, 3, 0), AreaOf(0, 3, 3, 2)};
        Board& board = Make(d);
        // Only how many boards there are counts here; the one in play is the test's own.
        logic.boardArray.clear();
        for (int k = 0; k < c.boards; ++k) logic.boardArray.push_back(std::make_unique<Board>());
        logic.currMap = 0;
        logic.isMapMoving = c.mapMoving;
        logic.isAreaMoving = c.areaMoving;
        logic.levelData.targetListByCollect.assign(13, 0);
        logic.levelData.targetList.assign(13, 0);
        logic.tarIDArray = {0};
        // One jewel wanted and none collected keeps the targets open.
        if (!c.targetsMet) board_test::Target(logic, 22, 1);
        moves.clear();
        EndStep(false);
        Step(2);
        if (c.sent) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].first, static_cast<std::uint32_t>(*c.sent));
            EXPECT_EQ(moves[0].second.board, &board);
            EXPECT_EQ(moves[0].second.newAreaIndex, c.newIndex);
            // Input stays closed after the message, since the view is about to move.
            EXPECT_EQ(Opened(), 0);
        } else {
            // The board has a move: no reshuffle, input opens.
            EXPECT_TRUE(moves.empty());
            EXPECT_EQ(Opened(), 1);
        }
    }
}

TEST_F(StepEndTest, ADeadBoardAtTheStepEndIsReshuffledBeforeInputOpens) {
    // Alternating colours cannot be matched; with one colour in the level the reshuffle saves it.
    Make(Record(4, 1, {1, 2, 1, 2}), {1});
    EndStep(false);
    Step(2);
    // The single entry is a false: input was reported closed for the reshuffle and has not been
    // opened yet.
    EXPECT_EQ(canPlay, std::vector<bool>{false});
    // One second is enough for the reshuffle, after which the board has a move again.
    Step(64);
    EXPECT_EQ(Opened(), 1);
    EXPECT_FALSE(logic.isDie(*boardPtr));
}

// The step end clears isMoveCountReduce, which the test uses to see the frame it runs in. 25
// frames are 0.390625 s and 26 are 0.40625 s, so the 26th is the first one past 0.4 s.
TEST_F(StepEndTest, TheStepEndRunsOnceTheBoardHasBeenStillForLongerThanItsTime) {
    Make({"1151", "2323"});
    logic.StepFinish = 0;
    logic.isMoveCountReduce = true;
    int frames = 0;
    while (logic.isMoveCountReduce && frames < 64) {
        logic.StepEndUpdate(kFrame);
        ++frames;
    }
    // 0.4 s is not enough: the check needs more.
    EXPECT_EQ(frames, 26);
    // Running the step end puts the timer at a huge value, so it does not run again on a board
    // that stays still.
    EXPECT_GT(logic.StepFinish, 30000.0f);
    // Off until something moves again.
    logic.isMoveCountReduce = true;
    for (int k = 0; k < 64; ++k) logic.StepEndUpdate(kFrame);
    EXPECT_TRUE(logic.isMoveCountReduce);
    // The moving count going up and back to 0 starts the timer again, and the same 26 frames pass
    // before the next step end.
    boardPtr->setMovingCount(1);
    boardPtr->setMovingCount(0);
    for (int k = 0; k < 26; ++k) logic.StepEndUpdate(kFrame);
    EXPECT_FALSE(logic.isMoveCountReduce);
}

TEST_F(StepEndTest, TheMoveCounterStopsAWaitingHint) {
    Make({"1151", "2323"});
    logic.isTipEnable = true;
    logic.isDie(*boardPtr);
    // 130 frames are a little over 2 s, by which time the hint must be waiting.
    for (int k = 0; k < 130; ++k) {
        Step(1);
        logic.HintUpdate(kFrame);
    }
    ASSERT_TRUE(logic.coroutin.Valid());
    // Counting a move ends the waiting hint and marks the step as having changed something.
    logic.setTotleMoveCount(1);
    EXPECT_FALSE(logic.coroutin.Valid());
    EXPECT_TRUE(logic.isDestroyAnyThing);
}

// ---- The jewel's view.

// Three columns, seven rows: area 0 holds rows 0 to 3, area 1 rows 3 to 5; row 6 is in neither.
BoardData JewelBoard(int jewelRow, int jewelCol) {
    std::vector<int> map;
    // The two colours alternate like a chessboard, so no two neighbours are equal and nothing
    // matches by itself. A jewel row of -1 equals no row and leaves the board without a jewel.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c) map.push_back(r == jewelRow && c == jewelCol ? 22 : (r + c) % 2 + 1);
    BoardData d = Record(3, 7, std::move(map));
    d.areaList = {AreaOf(0, 3, 2, 0), AreaOf(0, 5, 2, 3)};
    return d;
}

// A message is sent when the jewel's area differs from the current one, area 0. Row 3 belongs to
// both areas and counts as the higher. A jewel outside both areas sends nothing, which is not the
// same as having none: then the view is sent to area 0, provided jewels are still wanted.
TEST_F(StepEndTest, TheViewFollowsTheJewelToTheHighestAreaThatHoldsIt) {
    struct Case {
        const char* name;
        int row;  // -1: no jewel
        bool wanted;
        bool removed;
        std::optional<int> area;
    };
    const Case cases[] = {
        {"in the current area only", 1, true, false, std::nullopt},
        {"in the next area", 5, true, false, 1},
        {"where both areas meet: the higher", 3, true, false, 1},
        {"in no area", 6, true, false, std::nullopt},
        {"none left while jewels are wanted: back to the first area", -1, true, false, 0},
        {"none left and none wanted", -1, false, false, std::nullopt},
        {"one on its way out counts as none", 5, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Targets of the last case must not stay behind, or a case that wants no jewel would still
        // have one on its list.
        logic.levelData = {};
        logic.levelData.move = 20;
        logic.levelData.targetList.assign(13, 0);
        logic.levelData.targetListByCollect.assign(13, 0);
        logic.tarIDArray = {0};
        if (c.wanted) board_test::Target(logic, 22, 1);
        Board& board = Make(JewelBoard(c.row, 1));
        // The piece still lies in its cell but is marked as removed, so the search must look at
        // the mark and not just at the colour.
        if (c.removed) board.GetCell(c.row, 1)->element()->removed = true;
        moves.clear();
        logic.TryToMoveCamera(static_cast<std::uint32_t>(MessageDispatcherType::RemoveOneJewel), &board);
        ASSERT_EQ(moves.size(), c.area ? 1u : 0u);
        if (!c.area) continue;
        EXPECT_EQ(moves[0].first, static_cast<std::uint32_t>(MessageDispatcherType::MoveArea));
        EXPECT_EQ(moves[0].second.board, &board);
        EXPECT_EQ(moves[0].second.newAreaIndex, *c.area);
    }
}

}  // namespace
