// The pre-level dialog: the level and its targets, the booster slots with their locks, stock and
// buy badges, choosing boosters, the video prize, Play with its lives and boosters, the retry modes
// and closing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PreLevelFixture.h"
#include "core/config/GeneralConfig.h"
#include "core/config/TestConfig.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "core/time/TimeHelper.h"
#include "level/controller/LevelFile.h"
#include "match3/DropType.h"
#include "match3/ProcessTool.h"

namespace {

using fh::DialogType;
using fh::GameConfig;

// Adds short ways to set the player's level and stock and to read the targets on show. The tests
// then go through the same path as a player: open, choose, play or close.
class EnterGameDlgTest : public PreLevelTest {
protected:
    // The player is at `level` and enters it.
    void At(int level) {
        // level is the progress and curLevel the level being entered. They are equal here, but a
        // test of the video prize sets them apart.
        data().level = level;
        data().curLevel = level;
    }
    void Stock(int area, int colour, int bee) {
        data().bombNumber = area;
        data().rainBowBallNumber = colour;
        data().doubleBeesNumber = bee;
    }
    // Collects the counts of the visible target items only, so a hidden item shortens the list
    // instead of leaving an empty text in it.
    std::vector<std::string> Targets() {
        std::vector<std::string> shown;
        for (int t = 1; t <= 2; ++t) {
            const std::string item = "Targets/Target" + std::to_string(t);
            if (Shown(item)) shown.push_back(PreText(item + "/Count"));
        }
        return shown;
    }
};

// ---- The preview.

TEST_F(EnterGameDlgTest, TheTitleNamesTheLevelEnteredAndTheTargetsAreTheFirstTwoOfTheLevelFile) {
    struct Case {
        const char* name;
        std::vector<int> targetList;
        std::vector<std::string> shown;
    };
    // The position in the list is the kind of target and the value its count, so zeros are
    // skipped. In the last case 6, 5, 12 and 3 remain, and only 6 and 5 are shown.
    const Case cases[] = {{"one target", {0, 0, 7}, {"7"}},
                          {"two", {4, 0, 0, 9}, {"4", "9"}},
                          {"three or more: the first two in slot order", {0, 6, 5, 0, 12, 3}, {"6", "5"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level file is replaced before the dialog opens, since the opening is what reads it.
        Override(6, PreviewLevel(c.targetList, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
        At(6);
        OpenPreLevel();
        EXPECT_EQ(PreText("Title"), "Level 6");
        EXPECT_EQ(Targets(), c.shown);
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(EnterGameDlgTest, GrassAndCloudTargetsPreviewTheCellsOfEveryBoardNotTheFileCount) {
    // Both lists ask for just one piece in the file, so a preview that showed the file's count
    // would say 1 and fail.
    std::vector<int> grass(13, 0), clouds(13, 0);
    grass[8] = 1;
    clouds[11] = 1;
    // Grass: cells not negative and without a grass bottom; 10600 has grass under another layer.
    // Clouds: codes ending in 41, 42 or 43 (142 is a cloud on a bottom layer), on any board.
    const std::vector<std::vector<int>> maps = {{0, 5, -1, 600, 10600, 41, 142, 0, 43}, {-1, 0, 0, 1600, 44, 42, 0, -1, 0}};
    struct Case {
        const char* name;
        std::vector<int> targets;
        const char* shown;
    };
    // Grass: each board has nine cells and loses three, the first -1, 600 and 10600, the second
    // two of -1 and 1600, so 6 + 6 = 12. Clouds: 41, 142 and 43 on the first board and 42 on the
    // second make 4, as 44 is no cloud.
    const Case cases[] = {{"grass", grass, "12"}, {"clouds", clouds, "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Override(7, PreviewLevel(c.targets, 3, 3, maps));
        At(7);
        OpenPreLevel();
        EXPECT_EQ(Targets(), std::vector<std::string>{c.shown});
        // The counters are back at zero once the preview is filled, so the next opening does not
        // add to an old sum.
        EXPECT_EQ(pre().GrassNum, 0);
        EXPECT_EQ(pre().CloudNum, 0);
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(EnterGameDlgTest, ThePreviewLeavesTheColourWeightsOfTheAttemptsToComeAlone) {
    OpenPreLevel();
    EXPECT_EQ(Targets(), std::vector<std::string>{"7"});
    // The list must still be unset after the preview has read the level, since a value left here
    // would carry over into play.
    EXPECT_FALSE(fh::GlobalVariables::probabilityList.has_value());
}

TEST_F(EnterGameDlgTest, ARefusedOverrideIsPreviewedAsTheBuiltInLevelAndAnUnreadableLevelPreviewsNoTarget) {
    // A "map" too short for its board: the level as it will be played is the built-in one.
    Override(1, PreviewLevel({0, 0, 7}, 3, 3, {{0, 0}}));
    fh::LevelData builtIn;
    // Loads the built-in level with the overrides left out, to have something to compare the
    // dialog with.
    ASSERT_TRUE(fh::LevelFile::Load(1, builtIn, false));
    const std::vector<int> ids = fh::ProcessTool::TargetIds(builtIn.targetList);
    OpenPreLevel();
    // The id list has one entry more than there are targets to preview, hence the minus one, and
    // the dialog has room for two. Three ids or more give two targets, two ids give one.
    EXPECT_EQ(static_cast<int>(Targets().size()), std::min<int>(2, static_cast<int>(ids.size()) - 1));
    EXPECT_EQ(pre().levelData.targetList, builtIn.targetList);
    dialogs->CloseAllDialogs();
    Step(Frames(0.3));

    // No file at all, or one without its members: nothing to preview, nothing crashes.
    At(900);
    OpenPreLevel();
    EXPECT_TRUE(Targets().empty());
    dialogs->CloseAllDialogs();
    Step(Frames(0.3));
    At(901);
    // This parses as JSON but lacks the board and the other members, which is a different failure
    // from a file that does not exist.
    Override(901, R"({"targetList": [1]})");
    OpenPreLevel();
    EXPECT_TRUE(Targets().empty());
    // An empty preview must not keep the dialog from opening.
    EXPECT_TRUE(Open(DialogType::EnterGameDlg));
}

// ---- The slots.

TEST_F(EnterGameDlgTest, SlotsLockBelowTheirLevelsAndShowTheirStockOrABuyBadge) {
    struct Case {
        int level;
        bool locked[3];
    };
    // The first three cases each sit below an unlock level: 13 is the last level with the first
    // slot locked and 33 the last with the third one locked.
    const Case cases[] = {{13, {true, true, true}}, {24, {false, true, true}}, {33, {false, false, true}}, {40, {false, false, false}}};
    // The empty stock in the middle is what brings up a buy badge, between two slots that must not
    // have one.
    Stock(2, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Override(c.level, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
        At(c.level);
        OpenPreLevel();
        const int stock[3] = {2, 0, 1};
        for (int i = 0; i < 3; ++i) {
            // The lock and the number exclude each other, so a locked slot says nothing about its
            // stock.
            EXPECT_EQ(Shown(Slot(i) + "/Lock"), c.locked[i]) << i;
            EXPECT_EQ(Shown(Slot(i) + "/Number"), !c.locked[i]) << i;
            if (c.locked[i]) continue;
            EXPECT_EQ(PreText(Slot(i) + "/Number/Text"), std::to_string(stock[i]));
            EXPECT_EQ(Shown(Slot(i) + "/Buy"), stock[i] <= 0) << i;
        }
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(EnterGameDlgTest, InADeveloperRunTheLocksFollowTheStartLevel) {
    fh::TestConfig::active = true;
    // The level entered is 1, which would lock all three slots. A start level of 30 opens the
    // first two and stays below the 34 of the third.
    fh::TestConfig::startLevel = 30;
    OpenPreLevel();  // level 1 entered
    EXPECT_FALSE(Shown(Slot(0) + "/Lock"));
    EXPECT_FALSE(Shown(Slot(1) + "/Lock"));
    EXPECT_TRUE(Shown(Slot(2) + "/Lock"));
}

// Plays each unlock level with its own booster chosen. The booster has to reach the level through
// GameConfig without being taken from the stock.
TEST_F(EnterGameDlgTest, OnEachUnlockLevelItsBoosterIsFreeAndPlayingWithItLeavesTheStock) {
    for (int slot = 0; slot < 3; ++slot) {
        const int level = fh::EnterGameDlg::kFreeLevel[static_cast<std::size_t>(slot)];
        SCOPED_TRACE(level);
        Override(level, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
        At(level);
        // Two of each, so that a booster wrongly taken would show as 1 and not be hidden by an
        // empty stock.
        Stock(2, 2, 2);
        data().life = 3;
        OpenPreLevel();
        EXPECT_TRUE(Shown(Slot(slot) + "/Free"));
        EXPECT_FALSE(Shown(Slot(slot) + "/Number"));
        // Slots unlocked on earlier levels are no longer free. Only these are checked.
        for (int other = 0; other < slot; ++other) EXPECT_FALSE(Shown(Slot(other) + "/Free"));
        pre().ItemBtnClick(slot);
        pre().StartBtnClick();
        EXPECT_EQ(data().bombNumber, 2);
        EXPECT_EQ(data().rainBowBallNumber, 2);
        EXPECT_EQ(data().doubleBeesNumber, 2);
        // The booster is free, but the attempt still costs a life, 3 less 1.
        EXPECT_EQ(data().life, 2);
        // What the level gets.
        EXPECT_EQ(GameConfig::CreateOneAreaBoom, slot == 0);
        // Only the flag of the chosen slot may be set. This also catches a flag left over from the
        // round before.
        EXPECT_EQ(GameConfig::CreateOneColorBoom, slot == 1);
        EXPECT_EQ(GameConfig::BeeLevel, slot == 2 ? 2 : 1);
        // The curtain closes; the test stays here.
        fh::SceneTransManager::Instance()->isReadySwitch = false;
        // The dialog goes too, so the next unlock level is read by a new opening.
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(EnterGameDlgTest, ABoosterNotHeldOpensItsPurchaseWithThisDialogWaitingBelow) {
    At(40);
    Override(40, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    // The first and third boosters are missing and the second is held, so both purchases below
    // come from an empty stock.
    Stock(0, 3, 0);
    OpenPreLevel();
    EXPECT_TRUE(Shown(Slot(0) + "/Buy"));
    ASSERT_TRUE(Tap(Slot(0)));
    EXPECT_TRUE(Open(DialogType::BuyInGameDlg));
    // The purchase must be for the slot that was tapped, not just any booster.
    EXPECT_EQ(buy().buyIndex, fh::DropType::AreaBomb);
    EXPECT_FALSE(pre().object().activeSelf());
    ASSERT_FALSE(dialogs->ReturnDialogStack.empty());
    EXPECT_EQ(dialogs->ReturnDialogStack.front()->type, DialogType::EnterGameDlg);
    // Asking for a purchase does not choose the booster: the slot stays at -1 and the level gets
    // nothing.
    EXPECT_EQ(pre().selectIndex[0], -1);
    EXPECT_FALSE(GameConfig::CreateOneAreaBoom);
    // The badge of the double bee does the same for its booster.
    Step(Frames(0.3));
    dialogs->CloseDialog(DialogType::BuyInGameDlg);
    // Closing the purchase brings the waiting dialog back, and it needs time to open before its
    // badge can be tapped.
    Step(Frames(0.5));
    ASSERT_TRUE(Open(DialogType::EnterGameDlg));
    ASSERT_TRUE(Tap(Slot(2) + "/Buy"));
    EXPECT_EQ(buy().buyIndex, fh::DropType::DoubleBee);
}

TEST_F(EnterGameDlgTest, ChoosingMarksTheSlotAndAChoiceClosedAwayIsGoneWhenTheDialogOpensAgain) {
    At(40);
    Override(40, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    Stock(1, 1, 1);
    OpenPreLevel();
    // Each slot has one booster in stock, so each tap chooses and none of them leads to a
    // purchase.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap(Slot(i)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(Slot(i) + "/Select"));
        EXPECT_TRUE(Shown(Slot(i) + "/SelectBG"));
        EXPECT_TRUE(Shown(Slot(i) + "/Effect"));
    }
    // The choice reaches GameConfig on the tap and not only when Play is pressed. A choice that is
    // dropped must therefore be cleared there too.
    EXPECT_TRUE(GameConfig::CreateOneAreaBoom);
    EXPECT_TRUE(GameConfig::CreateOneColorBoom);
    EXPECT_EQ(GameConfig::BeeLevel, 2);
    // Un-choosing a held booster only takes the mark off.
    ASSERT_TRUE(Tap(Slot(1)));
    // The second tap works as a switch: the mark and the flag go together.
    EXPECT_FALSE(Shown(Slot(1) + "/Select"));
    EXPECT_FALSE(GameConfig::CreateOneColorBoom);
    EXPECT_FALSE(Open(DialogType::BuyInGameDlg));

    ASSERT_TRUE(Tap("CloseButton"));
    Step(Frames(0.5));
    EXPECT_FALSE(Open(DialogType::EnterGameDlg));
    OpenPreLevel();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(Slot(i) + "/Select")) << i;
    // Two choices were still on when the dialog was closed. Playing now must take nothing from the
    // stock and leave the flags off, or the old choices would have lived on unseen.
    pre().StartBtnClick();
    EXPECT_EQ(data().bombNumber, 1);
    EXPECT_EQ(data().rainBowBallNumber, 1);
    EXPECT_EQ(data().doubleBeesNumber, 1);
    EXPECT_FALSE(GameConfig::CreateOneAreaBoom);
    EXPECT_FALSE(GameConfig::CreateOneColorBoom);
    EXPECT_EQ(GameConfig::BeeLevel, 1);
}

// Boosters leave the stock on Play and not when they are chosen. The second one is not chosen and
// stays at 2, next to the other two that fall to 1.
TEST_F(EnterGameDlgTest, ChosenBoostersAreTakenFromStockOnPlay) {
    At(40);
    Override(40, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    Stock(2, 2, 2);
    OpenPreLevel();
    pre().FirstBtnClick();
    pre().ThirdBtnClick();
    pre().StartBtnClick();
    EXPECT_EQ(data().bombNumber, 1);
    EXPECT_EQ(data().rainBowBallNumber, 2);
    EXPECT_EQ(data().doubleBeesNumber, 1);
    // Reloads the data, so the 1 that follows is the stored stock.
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(data().bombNumber, 1);  // saved
    EXPECT_TRUE(fh::SceneTransManager::SwitchPending());
}

// ---- The video prize.

TEST_F(EnterGameDlgTest, TheVideoIsOfferedOnceABoosterIsUnlockedAndItsPrizeFollowsTheProgress) {
    // One level below the first unlock there is no booster to give away, so the button stays
    // hidden.
    At(13);
    Override(13, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    OpenPreLevel();
    EXPECT_FALSE(Shown("VideoBtn"));
    dialogs->CloseAllDialogs();
    Step(Frames(0.3));

    // Level 10 entered again at progress 30: the slots lock by the level entered, the prize is any
    // booster the progress has unlocked.
    data().level = 30;
    // Level 10 is below the unlock levels, so the slots are all locked although the progress of 30
    // has opened two boosters.
    data().curLevel = 10;
    Override(10, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    std::set<int> prizes;
    // The prize is picked anew on each opening. Should both be equally likely, 24 openings miss
    // one of them about once in eight million runs.
    for (int k = 0; k < 24; ++k) {
        OpenPreLevel();
        EXPECT_TRUE(Shown("VideoBtn"));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shown(Slot(i) + "/Lock"));
        prizes.insert(pre().watchVideoEarn);
        // The prize counts from 0 and DropType from 1 for these boosters, so prize 0 has the
        // picture of the area bomb.
        EXPECT_EQ(PrePart("VideoBtn/Prize").Get<host::UiImage>()->picture,
                  fh::BoosterPicturePath(static_cast<fh::DropType>(pre().watchVideoEarn + 1)));
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
    // The third booster, prize 2, opens at level 34 and must not turn up at progress 30.
    EXPECT_EQ(prizes, (std::set<int>{0, 1}));
}

TEST_F(EnterGameDlgTest, AVideoDoubleBeePlaysTheLevelWithDoubleBeesAndLeavesTheStock) {
    At(40);
    Override(40, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    Stock(0, 0, 4);
    OpenPreLevel();
    // Set by hand, because the opening has picked a prize of its own that may be another one.
    pre().watchVideoEarn = 2;
    pre().OnVideoBoosterRewarded();
    EXPECT_EQ(GameConfig::BeeLevel, 2);
    EXPECT_FALSE(GameConfig::CreateTwoAreaBoom);
    EXPECT_FALSE(GameConfig::CreateTwoColorBoom);
    // The bee comes from the video, so the four in stock are left alone.
    EXPECT_EQ(data().doubleBeesNumber, 4);
    // One life has gone although Play was not pressed: the reward starts the level itself.
    EXPECT_EQ(data().life, 4);  // and it plays
    EXPECT_TRUE(fh::SceneTransManager::SwitchPending());
}

// The chosen bomb and the video bomb use separate flags, so both reach the level. Only the chosen
// one is paid from the stock, 2 less 1.
TEST_F(EnterGameDlgTest, AVideoBombComesOnTopOfTheChosenOne) {
    At(40);
    Override(40, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    Stock(2, 0, 0);
    OpenPreLevel();
    pre().FirstBtnClick();
    pre().watchVideoEarn = 0;
    pre().OnVideoBoosterRewarded();
    EXPECT_TRUE(GameConfig::CreateOneAreaBoom);
    EXPECT_TRUE(GameConfig::CreateTwoAreaBoom);
    EXPECT_EQ(GameConfig::BeeLevel, 1);
    EXPECT_EQ(data().bombNumber, 1);
}

// ---- Play and the lives.

TEST_F(EnterGameDlgTest, PlaySpendsALifeStartingTheClockAtFullLivesAndNothingWithUnlimitedTime) {
    // A moment in the past, so a clock that was wrongly restarted can be told from one that was
    // left alone.
    const std::int64_t earlier = fh::TimeHelper::LocalSeconds() - 100;
    struct Case {
        const char* name;
        int life;
        bool unlimited;
        int left;
        std::int64_t clock;  // lifeConsumeTime afterwards; 0: now
    };
    const Case cases[] = {{"five lives", 5, false, 4, 0}, {"three lives", 3, false, 2, earlier}, {"unlimited", 2, true, 2, earlier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().life = c.life;
        // At full lives no refill is running, which is stored as -1. Spending the fifth life has
        // to start the clock, while later ones must not reset it, or the waiting time would be
        // lost.
        data().lifeConsumeTime = c.life >= 5 ? -1 : earlier;
        data().unlimitedLife = c.unlimited;
        // The unlimited hour starts now, so it is still running when Play is pressed. The life
        // count and the clock then stay as they are.
        data().unlimitedLifeStartTM = c.unlimited ? fh::TimeHelper::LocalSeconds() : -1;
        data().unlimitedLifeTM = c.unlimited ? 3600 : -1;
        OpenPreLevel();
        pre().StartBtnClick();
        EXPECT_EQ(data().life, c.left);
        EXPECT_EQ(data().lifeConsumeTime, c.clock ? c.clock : fh::TimeHelper::LocalSeconds());
        fh::UserDataManager::ResetForTests();
        EXPECT_EQ(data().life, c.left);  // saved before the level
        EXPECT_TRUE(fh::SceneTransManager::SwitchPending());
        // Takes back the pending switch, so the next case can only see one it has caused itself.
        fh::SceneTransManager::Instance()->isReadySwitch = false;
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(EnterGameDlgTest, WithoutALifeThePreLevelDialogGivesWayToTheLivesDialogAndComesBackWhenItCloses) {
    // With no life left Play must not start the level.
    data().life = 0;
    data().lifeConsumeTime = fh::TimeHelper::LocalSeconds();
    Stock(1, 0, 0);
    OpenPreLevel();
    ASSERT_TRUE(Tap("StartBtn"));
    EXPECT_TRUE(Open(DialogType::GetLifeDlg));
    EXPECT_FALSE(Open(DialogType::EnterGameDlg));
    // The refused Play has cost nothing: no life below zero, no bomb taken and no switch begun.
    EXPECT_EQ(data().life, 0);
    EXPECT_EQ(data().bombNumber, 1);
    EXPECT_FALSE(fh::SceneTransManager::SwitchPending());
    Step(Frames(0.3));
    ASSERT_TRUE(host::Click(Part(lives().object(), "Panel/CloseButton")));
    Step(Frames(0.3));
    EXPECT_FALSE(Open(DialogType::GetLifeDlg));
    EXPECT_TRUE(Open(DialogType::EnterGameDlg));
    EXPECT_EQ(PreText("Title"), "Level 1");
    // The dialog comes back in its ordinary mode 0 and not as a retry.
    EXPECT_EQ(pre().showType, 0);
    // The lives dialog opened later from elsewhere does not lead here.
    dialogs->CloseAllDialogs();
    Step(Frames(0.3));
    // The way back is good for one use. If it were kept, closing this lives dialog would open the
    // pre-level dialog with nobody asking for it.
    dialogs->ShowDialog(DialogType::GetLifeDlg);
    Step(Frames(0.3));
    lives().Close(true);
    Step(Frames(0.3));
    EXPECT_FALSE(Open(DialogType::EnterGameDlg));
}

TEST_F(EnterGameDlgTest, TheStartButtonWaitsForTheOpeningAndTheLockTipsShowForThreeSeconds) {
    dialogs->ShowDialog(DialogType::EnterGameDlg);
    // Looked at before any frame has passed, when the opening has only begun. The button must not
    // take a press yet.
    auto* start = PrePart("StartBtn").Get<host::Button>();
    EXPECT_FALSE(start->interactable);
    Step(Frames(0.3));
    EXPECT_TRUE(start->interactable);

    // No level is set, so level 1 is entered and the locks are there to be tapped.
    ASSERT_TRUE(Tap(Slot(0) + "/Lock"));
    EXPECT_TRUE(Shown(Slot(0) + "/Lock/Tip"));
    EXPECT_EQ(PreText(Slot(0) + "/Lock/Tip/Text"), "Unlocks at level 14");
    Step(Frames(0.2));
    // A tip on another slot sends the first one away long before its own three seconds are over.
    ASSERT_TRUE(Tap(Slot(2) + "/Lock"));
    EXPECT_EQ(PreText(Slot(2) + "/Lock/Tip/Text"), "Unlocks at level 34");
    Step(Frames(0.2));
    EXPECT_FALSE(Shown(Slot(0) + "/Lock/Tip"));  // shrunk away
    EXPECT_TRUE(Shown(Slot(2) + "/Lock/Tip"));
    // The second tip has been up for 0.2 + 2.5 = 2.7 seconds here and must still show. A further
    // 0.4 make 3.1, and it is gone.
    Step(Frames(2.5));
    EXPECT_TRUE(Shown(Slot(2) + "/Lock/Tip"));
    Step(Frames(0.4));
    EXPECT_FALSE(Shown(Slot(2) + "/Lock/Tip"));
}

// ---- The retry modes.

TEST_F(EnterGameDlgTest, ARetryPausesTheLevelOffersAFreeLifeAndLowersTheStreak) {
    // The streak drops from 3 to 2 as the retry opens, whether or not the player then tries again.
    fh::GlobalVariables::SetComboNum(3);
    OpenPreLevel(1);
    EXPECT_TRUE(pre().retry);
    EXPECT_EQ(pre().showType, 1);
    EXPECT_EQ(fh::GlobalVariables::ComboNum(), 2);
    // The level behind the dialog stands still while the player decides.
    EXPECT_FALSE(fh::UpdateManager::Instance()->isCanUpdateInGameScene());
    EXPECT_TRUE(Shown("FreeLiftBtn"));
    EXPECT_EQ(PreText("StartBtn/Text"), "Try again");
    EXPECT_EQ(PreText("Title"), "Level 1");
    dialogs->CloseAllDialogs();
    Step(Frames(0.3));
    // The same dialog object serves both modes, so an ordinary opening has to undo the button and
    // the text of the retry.
    OpenPreLevel();
    EXPECT_FALSE(Shown("FreeLiftBtn"));
    EXPECT_EQ(PreText("StartBtn/Text"), "Play");
}

TEST_F(EnterGameDlgTest, AFreeLifeByVideoNeverGoesAboveFive) {
    // From 4 the video fills up to 5. From 5 it must add nothing, as a sixth life would break the
    // limit.
    for (int before : {4, 5}) {
        SCOPED_TRACE(before);
        data().life = before;
        data().lifeConsumeTime = before < 5 ? fh::TimeHelper::LocalSeconds() - 10 : -1;
        // Taken before the reward to show that the reward leaves the clock alone in both cases, be
        // it a running one or -1.
        const std::int64_t clock = data().lifeConsumeTime;
        OpenPreLevel(2);
        pre().OnVideoLifeRewarded();
        EXPECT_EQ(data().life, 5);
        EXPECT_EQ(data().lifeConsumeTime, clock);
        // The button goes away with the next frame and not inside the reward handler.
        Step();
        EXPECT_FALSE(Shown("FreeLiftBtn"));
        fh::UserDataManager::ResetForTests();
        EXPECT_EQ(data().life, 5);
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(EnterGameDlgTest, ClosingARetryLeadsToTheCastleAndClosingFromTheCastleJustCloses) {
    // Opened without a mode, the dialog belongs to the castle and has no level to leave, so
    // closing it starts no switch.
    OpenPreLevel();
    ASSERT_TRUE(Tap("CloseButton"));
    Step(Frames(0.5));
    EXPECT_FALSE(Open(DialogType::EnterGameDlg));
    EXPECT_FALSE(fh::SceneTransManager::SwitchPending());

    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        std::vector<bool> canPlay;
        // The handler writes into a list that lives only for this round of the loop, so it has to
        // be unregistered before the round ends.
        const fh::MessageHandler handler = fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::PlayerCanPlay,
            fh::MessageHandler(this, "canPlay", [&canPlay](std::uint32_t, const std::any& a) { canPlay.push_back(std::any_cast<bool>(a)); }));
        OpenPreLevel(mode);
        // Forgets whatever the opening has sent, so the check below sees the messages of the
        // closing alone.
        canPlay.clear();
        const int life = data().life;
        pre().PressEsc(0, {});
        EXPECT_TRUE(fh::SceneTransManager::SwitchPending());
        // Mode and pause are both reset on the way out. Otherwise the next opening would start as
        // a retry and the game scene would stay frozen.
        EXPECT_EQ(pre().showType, 0);
        EXPECT_TRUE(fh::UpdateManager::Instance()->isCanUpdateInGameScene());
        // Exactly one message, and it says that the player cannot play, since the level is being
        // left.
        EXPECT_EQ(canPlay, std::vector<bool>{false});
        EXPECT_EQ(data().life, life);
        fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::PlayerCanPlay, handler);
        // Clears the switch so that the second mode has to start its own.
        fh::SceneTransManager::Instance()->isReadySwitch = false;
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

}  // namespace
