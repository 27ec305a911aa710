// The in-level guide on the player's newest level: when its steps come and go, what each step lets
// through, and what it does when the board does not fit its script.
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "core/config/GameConfig.h"
#include "core/lang/LocalizationText.h"
#include "host/render.h"
#include "host/ui_controls.h"
#include "level/tutorial/GuideFixture.h"
#include "level/ui/GameSceneUIManager.h"

namespace {

using fh::GameLogic;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;
using fh::guide::GuideCell;

// Compares the text's key and not the words on screen, so the checks do not depend on the
// language. An area without a label gives an empty string.
std::string LabelKey(const host::Object& area) {
    const auto* l = area.GetInChildren<fh::LocalizationText>(true);
    return l ? l->KeyString : std::string();
}

// Stands in for the game's own senders, so a test can raise a board event at a moment of its
// choosing. Messages without an argument carry an empty std::any.
void Send(MessageDispatcherType id, const std::any& arg = {}) { MessageDispatcher::Instance().SendMessage(id, arg); }

TEST_F(GuideTest, RunsOnlyOnTheNewestLevelAndRecordsItAsThePreviousLevel) {
    struct Case {
        int level, newest;
        bool guided;
        int preLevel;
    };
    const Case cases[] = {
        {2, 5, false, 3},  // an older guided level: nothing, and the record keeps its old value
        {2, 2, true, 2},
        {7, 7, false, 7},  // the newest level without a guide is recorded all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", newest " + std::to_string(c.newest));
        dialogs->CloseAllDialogs();
        User().level = c.newest;
        // 3 is neither of the levels played, so the record shows whether the guide wrote it: it
        // stays 3 for the old level and becomes 2 or 7 for the newest.
        User().preLevel = 3;
        // Play is called directly because PlayNewest would overwrite `level`, and the first case
        // needs level 2 played while 5 is the newest.
        GameLogic* logic = Play(c.level);
        ASSERT_NE(logic, nullptr);
        EXPECT_EQ(logic->isGuiding, c.guided);
        EXPECT_EQ(G().Step(), c.guided ? 1 : 0);
        EXPECT_EQ(MaskShown(), c.guided);
        EXPECT_EQ(User().preLevel, c.preLevel);
    }
}

// The swap takes the mask down at once, but the next step comes up when the board has settled. The
// second attempt begins after step 2 was reached, so a step number carried over would be seen.
TEST_F(GuideTest, EachStepWaitsForTheBoardToRestAndASecondAttemptStartsAgain) {
    GameLogic* logic = PlayNewest(2);
    ASSERT_EQ(G().Step(), 1);
    EXPECT_EQ(LabelKey(*G().TipArea), "guide_2_1");
    FollowStep(2);
    EXPECT_FALSE(MaskShown()) << "the swap hides the step";
    ASSERT_TRUE(WaitForRest());
    EXPECT_EQ(G().Step(), 2);
    EXPECT_TRUE(logic->isGuiding);
    EXPECT_EQ(LabelKey(*G().TipArea), "guide_2_2");

    dialogs->CloseAllDialogs();
    PlayNewest(2);
    EXPECT_EQ(G().Step(), 1) << "nothing of the guide is kept between attempts";
    EXPECT_EQ(LabelKey(*G().TipArea), "guide_2_1");
}

// Shuts the conditions one at a time: a step already up, an argument of false, and moving pieces.
// PauseGuide takes the step down without advancing the number, which is why Step() stays 1 until
// the last message meets all the conditions.
TEST_F(GuideTest, OnlyPlayerCanPlayWithTrueAtRestWithNoStepUpRunsTheNextStep) {
    GameLogic* logic = PlayNewest(2);
    ASSERT_EQ(G().Step(), 1);
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 1) << "a step is up";
    Send(MessageDispatcherType::PauseGuide);
    EXPECT_FALSE(logic->isGuiding);
    EXPECT_FALSE(MaskShown());
    Send(MessageDispatcherType::PlayerCanPlay, false);
    EXPECT_EQ(G().Step(), 1);
    EXPECT_FALSE(logic->isGuiding);
    // The count is set by hand to make a resting board look busy, and set back to 0 before the
    // final message.
    logic->currentBoard->setMovingCount(1);
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 1) << "pieces are moving";
    logic->currentBoard->setMovingCount(0);
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 2);
    EXPECT_TRUE(logic->isGuiding);
}

// Pausing step 1 without making its swap leaves a plain piece at [5,1], where step 2 expects a
// special. The guide still shows step 2 with its hole and writes one analytics line, whose value
// "2 - 2" stands for level 2, step 2.
TEST_F(GuideTest, AStepWithAPlainPieceWhereASpecialBelongsIsReportedAndShown) {
    PlayNewest(2);
    ASSERT_EQ(G().Step(), 1);
    Send(MessageDispatcherType::PauseGuide);  // the bee of step 1 is never made
    ASSERT_FALSE(CellAt({5, 1}).element()->IsBomb());
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 2);
    EXPECT_TRUE(G().TipArea->activeSelf());
    EXPECT_TRUE(InHole(CanvasOf({5, 1})));
    const std::vector<std::string> lines = AnalyticsLines("Guide_BombError");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Guide_BombError\":\"2 - 2\""), std::string::npos) << lines[0];
}

TEST_F(GuideTest, NoSecondTapSetsTheSpecialOffWhileItsStepIsUp) {
    GameLogic* logic = PlayNewest(2);
    // The first three steps are really played, since the special at [2,4] that step 4 is about
    // comes from those moves.
    for (int step = 1; step <= 3; ++step) {
        ASSERT_EQ(G().Step(), step);
        FollowStep(2);
        ASSERT_TRUE(WaitForRest());
    }
    ASSERT_EQ(G().Step(), 4);
    EXPECT_FALSE(logic->isCanDoubleActiveBomb);
    ASSERT_TRUE(CellAt({2, 4}).element()->IsBomb());
    const int moves = logic->TotleMoveCount();
    Tap({2, 4});
    Tap({2, 4});
    // Gives an explosion time to start before the move count and the cell are compared with what
    // they were.
    Step(30);
    EXPECT_EQ(logic->TotleMoveCount(), moves);
    EXPECT_TRUE(CellAt({2, 4}).element()->IsBomb()) << "the special went off";
    EXPECT_TRUE(logic->isGuiding);
    Send(MessageDispatcherType::PauseGuide);
    EXPECT_TRUE(logic->isCanDoubleActiveBomb) << "the step's end gives the second tap back";
}

TEST_F(GuideTest, TheMaskKeepsPressesOutsideItsHoleFromTheBoardAndTheInterface) {
    GameLogic* logic = PlayNewest(1);
    ASSERT_EQ(G().Step(), 1);
    fh::Board& board = *logic->currentBoard;
    struct Case {
        GuideCell cell;
        bool inHole;
    };
    for (const Case& c : {Case{{0, 0}, false}, Case{{8, 8}, false}, Case{{5, 2}, true}, Case{{4, 2}, true}}) {
        SCOPED_TRACE(std::to_string(c.cell.row) + "," + std::to_string(c.cell.col));
        // The board remembers the last piece touched. Without this reset, a press that the mask
        // stopped could be judged by the case before it.
        board.currentTouchElem = nullptr;
        EXPECT_EQ(InHole(CanvasOf(c.cell)), c.inHole);
        Press(CanvasOf(c.cell));
        // One comparison serves both outcomes: inside the hole the touched piece must be the
        // cell's own, outside it the pointer stays null and so differs from the cell's piece.
        EXPECT_EQ(board.currentTouchElem == CellAt(c.cell).element(), c.inHole) << "the press reached the board";
    }
    board.currentTouchElem = nullptr;
    // The settings button lies under the mask.
    fh::GameSceneUIManager& ui = *fh::GameSceneUIManager::Instance();
    host::Vec2 settings;
    ASSERT_TRUE(host::ElementCentre(ui.BtnSet->object(), settings));
    // The pick at the button's centre returns the guide's mask, so the mask lies above the button
    // for input. The press that follows checks the result: no open panel, whether it was never
    // made or is just inactive.
    EXPECT_EQ(host::PickUiElement(engine(), settings), G().collider);
    Press(settings);
    EXPECT_FALSE(ui.settingPanel && ui.settingPanel->activeSelf()) << "the pause panel opened under the mask";
    // Inside the hole nothing of the guide takes the press.
    EXPECT_NE(host::PickUiElement(engine(), CanvasOf({5, 2})), G().collider);
}

// Plays level 1 up to its two timed tips, once letting the first run out and once ending it with a
// press. The second tip is ended by a press in both runs.
TEST_F(GuideTest, LevelOnesTimedTipsEndAfterSixSecondsOrAtAPressOnePressEndingOneWait) {
    struct Case {
        bool pressFirst;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.pressFirst ? "pressed" : "waited");
        dialogs->CloseAllDialogs();
        PlayNewest(1);
        for (int step = 1; step <= 2; ++step) {
            ASSERT_EQ(G().Step(), step);
            FollowStep(1);
            // The timed tips are level jobs, so the board never looks still while they wait.
            for (int k = 0; k < 64 * 30 && G().Step() == step; ++k) Step(1);
        }
        ASSERT_EQ(G().Step(), 3);
        EXPECT_TRUE(G().TargetTip->activeSelf());
        EXPECT_EQ(LabelKey(*G().TipArea), "guide_1_3");
        EXPECT_TRUE(G().collider->Covers({360, 640})) << "the whole canvas is blocked";
        if (c.pressFirst) {
            // The press is spelled out because Press() would run eight more frames after the
            // release, and the checks below look at the moment the first tip gives way to the
            // second.
            engine().input().PointerDown({360, 640});
            Step(1);
            engine().input().PointerUp({360, 640});
        } else {
            // Six seconds are 384 frames. The test stops at 376, where the tip must still be up,
            // then runs 16 more to 392, where it must be gone. The margin of eight on either side
            // leaves room for the frames spent before the wait.
            Step(64 * 6 - 8);
            EXPECT_TRUE(G().TargetTip->activeSelf()) << "before the six seconds";
            Step(16);
        }
        EXPECT_FALSE(G().TargetTip->activeSelf());
        EXPECT_TRUE(G().StepNumTip->activeSelf());
        EXPECT_EQ(LabelKey(*G().TipArea), "guide_1_4");
        // The release of the first press is handled in these frames and must not end the second
        // tip too.
        Step(2);
        EXPECT_TRUE(G().StepNumTip->activeSelf()) << "one press ends one wait";
        Press({360, 640});
        EXPECT_FALSE(G().StepNumTip->activeSelf());
        EXPECT_FALSE(MaskShown());
        EXPECT_FALSE(GameLogic::Instance()->isGuiding);
    }
}

// A tool step has two phases. First the interface is open for the taught tool alone while the
// board stays blocked; arming that tool then lifts the restriction and opens a hole over the
// target cell.
TEST_F(GuideTest, AToolStepWaitsForItsOwnToolThenMovesTheHoleToTheCell) {
    GameLogic* logic = PlayNewest(9);
    ASSERT_EQ(G().Step(), 1);
    fh::GameSceneUIManager& ui = *fh::GameSceneUIManager::Instance();
    EXPECT_TRUE(G().dropTipSpoon->activeSelf());
    // With raycastTarget off, the mask no longer catches interface presses, so blocking the board
    // needs the separate check made by MaskCoversBoardAt.
    EXPECT_FALSE(G().collider->raycastTarget) << "the interface takes the press on the tool";
    EXPECT_TRUE(ui.itemToggleArray[0]->interactable);
    EXPECT_FALSE(ui.itemToggleArray[1]->interactable);
    EXPECT_FALSE(ui.BtnSet->interactable);
    EXPECT_TRUE(GuideTest::G().MaskCoversBoardAt(CanvasOf({8, 5}))) << "the board stays blocked";
    EXPECT_EQ(LabelKey(*G().TipArea), "guide_9_1");

    // Setting the hammer directly, past its disabled toggle, must leave the first phase as it is.
    // The tool goes back to None so that the spoon is armed from a clean state.
    logic->setDropType(fh::DropType::Hammer);  // not the taught tool
    EXPECT_TRUE(G().dropTipSpoon->activeSelf());
    EXPECT_FALSE(G().collider->raycastTarget);
    EXPECT_FALSE(ui.BtnSet->interactable);
    logic->setDropType(fh::DropType::None);

    // Goes through the toggle, as a player's press would, so the link from toggle to drop type to
    // guide is tested as a whole.
    ui.itemToggleArray[0]->SetIsOn(true);  // the player arms the spoon
    ASSERT_EQ(logic->dropType(), fh::DropType::Spoon);
    EXPECT_FALSE(G().dropTipSpoon->activeSelf());
    EXPECT_TRUE(G().collider->raycastTarget);
    EXPECT_TRUE(ui.BtnSet->interactable) << "the restriction is lifted";
    EXPECT_TRUE(InHole(CanvasOf({8, 5})));
    EXPECT_FALSE(InHole(CanvasOf({7, 5})));
    EXPECT_TRUE(G().oneCell->activeSelf());
    EXPECT_EQ(LabelKey(*G().TipArea), "guide_9_1") << "the cell tip keeps the step's text";

    Tap({8, 5});
    EXPECT_FALSE(MaskShown());
    ASSERT_TRUE(WaitForRest());
    EXPECT_FALSE(logic->isGuiding) << "there is no second step";
    // The number moves on to 2 although the script has one step, so a number above the script's
    // length means finished, not shown.
    EXPECT_EQ(G().Step(), 2);
    // After the last step the guide hears no more: later moves show nothing.
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 2);
    EXPECT_FALSE(logic->isGuiding);
    EXPECT_FALSE(MaskShown());
}

// The glove works on two cells, so the hole must span [2,5] and [3,5] and stop there: the next
// cell up and the one to the side stay covered.
TEST_F(GuideTest, TheGlovesHandMovesUpOverThePairOfCells) {
    GameLogic* logic = PlayNewest(28);
    ASSERT_EQ(G().Step(), 1);
    fh::GameSceneUIManager::Instance()->itemToggleArray[2]->SetIsOn(true);
    ASSERT_EQ(logic->dropType(), fh::DropType::Glove);
    EXPECT_TRUE(InHole(CanvasOf({2, 5})));
    EXPECT_TRUE(InHole(CanvasOf({3, 5})));
    EXPECT_FALSE(InHole(CanvasOf({4, 5})));
    EXPECT_FALSE(InHole(CanvasOf({2, 4})));
    EXPECT_NEAR(G().twoCell->localEulerAngles().z, 180.0f, 0.01f);
    const float start = G().hand->position().y;
    // In whole numbers 64 * 13 / 10 is 83, so this runs 87 frames, about 1.36 seconds, enough for
    // the hand to be well on its way.
    Step(64 * 13 / 10 + 4);  // the press and the move
    const float moved = G().hand->position().y;
    // Canvas y grows upwards, so a larger value means the hand moved up.
    EXPECT_GT(moved, start + 40) << "the hand goes from [2,5] up to [3,5]";
}

TEST_F(GuideTest, TheRocketPictureTurnsForItsStep) {
    PlayNewest(3);
    ASSERT_EQ(G().Step(), 1);
    EXPECT_NEAR(G().vhbomb->localEulerAngles().z, 90.0f, 0.01f);
    // The picture is turned by 90 degrees for step 1 and by 0 for step 3, so two steps have to be
    // played out before the second angle can be read.
    for (int step = 1; step <= 2; ++step) {
        FollowStep(3);
        ASSERT_TRUE(WaitForRest());
    }
    ASSERT_EQ(G().Step(), 3);
    EXPECT_NEAR(G().vhbomb->localEulerAngles().z, 0.0f, 0.01f);
    EXPECT_TRUE(G().vhbomb->activeSelf());
}

// An obstacle level shows a panel instead of a move: there is no hand and the mask has no holes,
// so the board takes no press until the panel's close button is used.
TEST_F(GuideTest, AnObstacleLevelBlocksEverythingUntilItsPanelIsClosed) {
    GameLogic* logic = PlayNewest(6);
    ASSERT_EQ(G().Step(), 1);
    EXPECT_TRUE(G().skillTip->activeSelf());
    EXPECT_FALSE(G().hand->activeSelf());
    ASSERT_EQ(G().SkillRoot->ChildCount(), 1u);
    EXPECT_NEAR(G().SkillRoot->Child(0)->localScale().x, fh::Guide::kTipScale, 1e-3);
    EXPECT_EQ(G().skillTipText->KeyString, "guide_6_1");
    EXPECT_TRUE(G().collider->holes().empty());
    Press(CanvasOf({4, 4}));
    EXPECT_EQ(logic->currentBoard->currentTouchElem, nullptr);
    G().closeControl->Get<host::Button>()->Press();
    EXPECT_FALSE(G().skillTip->activeSelf());
    EXPECT_FALSE(MaskShown());
    // The picture under SkillRoot is gone a little after the panel closes, so the child count is
    // read two frames later.
    Step(2);
    EXPECT_EQ(G().SkillRoot->ChildCount(), 0u);
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 2);
    EXPECT_FALSE(logic->isGuiding);
}

TEST_F(GuideTest, AScriptCellTheBoardLacksStopsTheGuideWithALogLine) {
    // The override has to be on disk before PlayNewest loads the level.
    Override(1, "small.json");  // three by three: no [5,2]
    testing::internal::CaptureStderr();
    GameLogic* logic = PlayNewest(1);
    // The capture ends before the assertions, so their own output is not swallowed. The log line
    // must name the level, the step and the missing cell.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(logic, nullptr);
    EXPECT_FALSE(logic->isGuiding);
    EXPECT_FALSE(MaskShown());
    EXPECT_NE(err.find("Level_1"), std::string::npos) << err;
    EXPECT_NE(err.find("step 1"), std::string::npos) << err;
    EXPECT_NE(err.find("[5,2]"), std::string::npos) << err;
    // On a resting board with no step up this message would normally bring the next step; the
    // number staying at 1 shows the guide is off for good in this attempt.
    Send(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(G().Step(), 1) << "the guide stopped for this attempt";
}

TEST_F(GuideTest, AnAutoPlayRunHasNoGuide) {
    fh::GameConfig::isActiveGuide = false;
    GameLogic* logic = PlayNewest(1);
    // The switch is shared by all tests, so it goes back on before anything is checked.
    fh::GameConfig::isActiveGuide = true;
    EXPECT_FALSE(logic->isGuiding);
    EXPECT_EQ(G().Step(), 0);
    EXPECT_FALSE(MaskShown());
}

// ---- The mask's path and region, on the guide of a running level.

TEST_F(GuideTest, TheMaskPathRunsFromTheHolesToTheOuterRing) {
    PlayNewest(2);
    fh::Guide& g = G();
    // The ring follows the canvas edge from the lower-left corner, up, across, down and back, with
    // the first point repeated to close it. Without holes the path is this ring and nothing more.
    const std::vector<host::Vec2> ring{{0, 0}, {0, g.height}, {g.width, g.height}, {g.width, 0}, {0, 0}};
    g.ShowGuidMask(std::vector<GuideCell>{});
    EXPECT_EQ(g.collider->path(), ring);
    EXPECT_TRUE(g.collider->Covers({1, 1}));
    EXPECT_TRUE(g.collider->Covers({719, 1279}));

    g.ShowGuidMask(std::vector<GuideCell>{{5, 1}, {2, 4}});
    // Two closed squares and two closed rings of five points each make 20. The first square takes
    // indexes 0 to 4, so its ring is found at 5 to 9.
    ASSERT_EQ(g.collider->path().size(), 20u);
    EXPECT_EQ(std::vector<host::Vec2>(g.collider->path().begin() + 5, g.collider->path().begin() + 10), ring);
    for (GuideCell c : {GuideCell{5, 1}, GuideCell{2, 4}}) EXPECT_FALSE(g.collider->Covers(CanvasOf(c)));
    // [5,2] is right beside the hole at [5,1] and must stay blocked, so the hole may not spill
    // over its cell.
    EXPECT_TRUE(g.collider->Covers(CanvasOf({5, 2})));

    // A square runs lower-left, upper-left, upper-right, lower-right and back.
    const std::vector<host::Vec2>& sq = g.collider->holes().front();
    ASSERT_EQ(sq.size(), 5u);
    EXPECT_LT(sq[0].y, sq[1].y);
    EXPECT_LT(sq[1].x, sq[2].x);
    EXPECT_GT(sq[2].y, sq[3].y);
    EXPECT_EQ(sq[4], sq[0]);

    // The plus: the centre and its four neighbours, not the corners between them.
    fh::Board& b = *GameLogic::Instance()->currentBoard;
    g.ShowGuidMask(g.CrossOutline(b.ToWorld(fh::ProcessTool::GetPosition(b, 2, 4))));
    // A plus has 12 corners, and the repeated first point makes 13.
    EXPECT_EQ(g.collider->holes().front().size(), 13u);
    for (GuideCell c : {GuideCell{2, 4}, GuideCell{1, 4}, GuideCell{3, 4}, GuideCell{2, 3}, GuideCell{2, 5}})
        EXPECT_FALSE(g.collider->Covers(CanvasOf(c)));
    // Two diagonal neighbours and two cells a distance of two away: the arms must neither fill the
    // corners nor reach too far.
    for (GuideCell c : {GuideCell{1, 3}, GuideCell{3, 5}, GuideCell{4, 4}, GuideCell{2, 6}})
        EXPECT_TRUE(g.collider->Covers(CanvasOf(c)));
}

}  // namespace
