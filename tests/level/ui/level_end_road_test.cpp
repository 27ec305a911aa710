// From a finished level back to the castle, as the game runs it: start-up enters the level, it plays
// itself to its end, and closing the win or lose dialog leads to the castle behind the curtain.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "CoreFixture.h"
#include "core/app/InitGame.h"
#include "core/config/GameConfig.h"
#include "core/content/DataFolderScope.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "level/LevelScope.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/config/PlayGameData.h"
#include "level/controller/GameLogic.h"
#include "host/ui_controls.h"
#include "match3/Board.h"
#include "level/ui/EnterGameDlg.h"
#include "level/ui/GameLoseDlg.h"
#include "level/ui/GameWinDlg.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

namespace {

using fh::DialogType;

// Runs the game through its own start-up scene instead of building a level by hand. PlayToTheEnd()
// writes the level file, sets the test switches and waits for the end dialog; the tests then press
// its buttons, wait for BackInTheCastle() and compare the record read back from disk.
class LevelEndRoadTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The first scene brings its own frame loop.
        engine().Destroy(*loopObject);
        // One frame for the destruction to take effect before a scene with its own loop is loaded.
        Step();
        data = std::make_unique<DataFolderScope>();
        // Drops the record in memory after the data folder has been replaced, so the next use
        // starts from the new folder.
        fh::UserDataManager::ResetForTests();
        // A static flag, so it would otherwise carry over from an earlier test in the same
        // process.
        fh::InitGame::startupFailed = false;
        fh::SdkProxy::Reset();
    }
    void TearDown() override {
        CoreTest::TearDown();
        // PlayToTheEnd() switches the guide off in a global setting, so it is switched on again
        // for later tests.
        fh::GameConfig::isActiveGuide = true;
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::UserDataManager::ResetForTests();
        // The data folder goes last, so that it is still in place while the scene, the SDK and the
        // record are taken down.
        data.reset();
    }
    // Starts the game on level 1 written as `fixture`, playing itself; answers when the dialog of
    // its end has opened.
    bool PlayToTheEnd(const std::string& fixture, DialogType end) {
        // Written before the first scene loads, because start-up goes straight on into the level.
        data->Write("Level/level_1.txt", ReadFixture(fixture));
        fh::TestConfig::active = true;
        fh::TestConfig::devStartLevel = 1;
        fh::TestConfig::isAutoMatch = true;
        fh::GameConfig::isActiveGuide = false;  // as in an --autoplay run
        if (!engine().LoadScene("_Scenes/LogoScene")) return false;
        return engine().StepUntil(
            [end] {
                const fh::DialogManagerTemp* d = fh::DialogManagerTemp::Instance();
                const fh::BaseDialog* dlg = d ? d->Get(end) : nullptr;
                // Being open is not enough: the callers go on to press buttons, so the dialog must
                // also have reached the point where it may be closed.
                return dlg && dlg->isOpenning && dlg->isCanClose;
            },
            64 * 120);
    }
    bool BackInTheCastle() {
        return engine().StepUntil([this] { return engine().activeScene().name() == "CastleScene"; }, 64 * 10);
    }
    // Forgets the record in memory and reads it again, so what comes back is what was really
    // saved. The result is a copy, and later changes to the live record do not show in it.
    static fh::UserData Saved() {
        fh::UserDataManager::ResetForTests();
        return fh::UserDataManager::Instance().GetService();
    }
    std::unique_ptr<DataFolderScope> data;
};

TEST_F(LevelEndRoadTest, AWonLevelPaysAndItsWinDialogLeadsBackToTheCastle) {
    ASSERT_TRUE(PlayToTheEnd("quick_win.json", DialogType::GameWinDlg));
    fh::GameWinDlg* win = fh::GameWinDlg::Instance();
    ASSERT_NE(win, nullptr);
    // StartCollect() is called only once collecting is allowed, about a second after the opening.
    ASSERT_TRUE(engine().StepUntil([win] { return win->isCanCollect; }, 64 * 2));
    // Read before collecting. The level has already paid its coins by now, and the flying coins
    // are only for show, so the saved amount must equal this one.
    const int coins = fh::UserDataManager::Instance().GetService().coin;
    win->StartCollect();
    ASSERT_TRUE(BackInTheCastle());
    // A second in the castle, so that a dialog left over or opened on arrival would be seen by the
    // next check.
    Step(64);
    EXPECT_FALSE(fh::DialogManagerTemp::Instance()->IsDialogShowing());
    const fh::UserData saved = Saved();
    EXPECT_EQ(saved.level, 2);
    EXPECT_EQ(saved.coin, coins);
    EXPECT_GT(saved.coin, 0);
}

TEST_F(LevelEndRoadTest, GivingUpALostLevelTwiceLeadsToTheRetryDialogWhoseCloseReturnsToTheCastle) {
    ASSERT_TRUE(PlayToTheEnd("one_move.json", DialogType::GameLoseDlg));
    fh::GameLoseDlg* lose = fh::GameLoseDlg::Instance();
    ASSERT_NE(lose, nullptr);
    // The first press only brings up the retry object; the level is given up with the second.
    lose->BtnCloseClicked();
    Step(16);
    EXPECT_TRUE(lose->retry->activeSelf());
    lose->BtnCloseClicked();
    fh::EnterGameDlg* retry = fh::EnterGameDlg::Instance();
    ASSERT_NE(retry, nullptr);
    // The retry dialog has to finish opening before it can be closed.
    ASSERT_TRUE(engine().StepUntil([retry] { return retry->isOpenning && retry->isCanClose; }, 64 * 2));
    EXPECT_TRUE(retry->retry);
    retry->Close(true);
    ASSERT_TRUE(BackInTheCastle());
    // A lost level does not move the progress on, in contrast to the won one above, which saves
    // level 2.
    EXPECT_EQ(Saved().level, 1);
}

}  // namespace

namespace {

// The whole road from the castle, as a player takes it.
class MainRoadTest : public LevelEndRoadTest {
protected:
    // Starts the game in the castle with level 1 written as `fixture`, playing itself, and presses
    // Play and then the pre-level dialog's start.
    void FromTheCastleIntoTheLevel(const std::string& fixture) {
        data->Write("Level/level_1.txt", ReadFixture(fixture));
        fh::TestConfig::active = true;
        // Stops start-up in the castle, where PlayToTheEnd() uses devStartLevel to go straight
        // into a level.
        fh::TestConfig::devEnterCastle = true;
        fh::TestConfig::isAutoMatch = true;
        ASSERT_TRUE(engine().LoadScene("_Scenes/LogoScene"));
        ASSERT_TRUE(engine().StepUntil([] { return fh::CastleSceneUIManager::Instance() != nullptr; }, 64 * 30));
        // Three seconds for the castle to settle before Play is pressed.
        Step(64 * 3);
        fh::UserData& user = fh::UserDataManager::Instance().GetService();
        // A copy taken before Play is pressed, because Play spends a life. The tests compare the
        // saved record with this state.
        before = user;
        fh::CastleSceneUIManager::Instance()->TransBtnClick();
        fh::EnterGameDlg* pre = fh::EnterGameDlg::Instance();
        ASSERT_NE(pre, nullptr);
        ASSERT_TRUE(engine().StepUntil([pre] { return pre->isOpenning && pre->isCanClose; }, 64 * 3));
        Step(64);
        pre->StartBtnClick();
        // The level scene counts as reached once its GameLogic exists.
        ASSERT_TRUE(engine().StepUntil([] { return fh::GameLogic::Instance() != nullptr; }, 64 * 10));
    }
    static bool Showing(DialogType t) {
        const fh::DialogManagerTemp* d = fh::DialogManagerTemp::Instance();
        const fh::BaseDialog* dlg = d ? d->Get(t) : nullptr;
        return dlg && dlg->isOpenning;
    }
    // Steps to the win dialog, noting whether the banner came and was gone before the bonus set off
    // the board's first special.
    void ToTheWinDialog() {
        // These live outside the per-frame check so that they carry over from frame to frame: the
        // banner is only up for a while, and a look at the end would miss it.
        bool bannerSeen = false, bannerGone = false, goneBeforeSpecials = false;
        const bool reached = engine().StepUntil(
            [&] {
                const fh::GameLogic* logic = fh::GameLogic::Instance();
                const bool specials = logic && logic->currentBoard && logic->currentBoard->Logic().BombAutoBomb();
                if (Showing(DialogType::CongratulationDlg)) bannerSeen = true;
                else if (bannerSeen && !bannerGone) {
                    // Runs once, on the first frame without the banner after it was seen. Whether
                    // the specials had already begun is fixed at that frame; later frames cannot
                    // change it.
                    bannerGone = true;
                    goneBeforeSpecials = !specials;
                }
                const fh::GameWinDlg* win = fh::GameWinDlg::Instance();
                // Waits for isCanCollect as well, so the caller may call StartCollect() at once.
                return win && win->isOpenning && win->isCanCollect;
            },
            64 * 180);
        ASSERT_TRUE(reached);
        EXPECT_TRUE(bannerSeen);
        EXPECT_TRUE(goneBeforeSpecials) << "the banner was still up when the bonus began";
    }
    // Collects, and waits for the castle.
    void CollectAndGoHome() {
        fh::GameWinDlg* win = fh::GameWinDlg::Instance();
        // Kept before collecting, since the dialog belongs to the level scene and is not to be
        // used once the castle has loaded.
        earned = win->getCoinNum;
        win->StartCollect();
        ASSERT_TRUE(BackInTheCastle());
        Step(64);
    }
    // The record as it was in the castle, before the life was spent. The expected results are all
    // worked out from it and from `earned`.
    fh::UserData before;
    int earned = 0;
};

TEST_F(MainRoadTest, CastlePreLevelAWonLevelBannerBonusWinDialogAndBackWithEverythingSaved) {
    FromTheCastleIntoTheLevel("quick_win.json");
    ToTheWinDialog();
    EXPECT_GT(fh::GameWinDlg::Instance()->getCoinNum, 0);
    CollectAndGoHome();
    ASSERT_NE(fh::CastleSceneUIManager::Instance(), nullptr);
    const fh::DemoConfig& tuning = fh::PlayGameData::Instance().gameConfig;
    const fh::UserData saved = Saved();
    EXPECT_EQ(saved.level, before.level + 1);
    // The dialog's own figure must match what reached the disk: coins before the level plus the
    // coins shown as earned.
    EXPECT_EQ(saved.coin, before.coin + earned);
    EXPECT_EQ(saved.scrollNum, before.scrollNum + tuning.normalBookNum);
    EXPECT_EQ(saved.life, before.life) << "the life spent at Play comes back with the win";
}

TEST_F(MainRoadTest, ALossFiveMoreMovesForCoinsAndThenAWin) {
    FromTheCastleIntoTheLevel("lose_then_win.json");
    ASSERT_TRUE(engine().StepUntil([] { return Showing(DialogType::GameLoseDlg) && fh::GameLoseDlg::Instance()->isCanClose; }, 64 * 60));
    // Overwrites whatever the record held, so the sum at the end is known: 1000 - 900 for the
    // moves leaves 100, and the win adds `earned`.
    fh::UserDataManager::Instance().GetService().coin = 1000;
    fh::GameLoseDlg::Instance()->BtnConfirmClicked();
    Step(2);
    EXPECT_FALSE(Showing(DialogType::GameLoseDlg));
    const fh::GameLogic* logic = fh::GameLogic::Instance();
    // The loss left none, so all 5 are the ones bought. The level then plays itself on from there
    // to a win.
    EXPECT_EQ(logic->levelData.move - logic->TotleMoveCount(), 5);
    ToTheWinDialog();
    CollectAndGoHome();
    const fh::UserData saved = Saved();
    EXPECT_EQ(saved.level, before.level + 1);
    EXPECT_EQ(saved.coin, 100 + earned);
}

}  // namespace

namespace {

TEST_F(MainRoadTest, TheWinVideoIsOfferedUpToTheDailyLimitAndPaysTheMarkersMultiple) {
    // Videos that load and reward at once.
    data->Write("sdk.json", R"({"ads": {"rewardVideo": {"policy": "succeed", "loadDelayMs": 0, "delayMs": 0}}})");
    // The win moves the progress on to level 2, so the second round needs a level file of its own.
    data->Write("Level/level_2.txt", ReadFixture("quick_win.json"));
    const int limit = fh::PlayGameData::Instance().gameConfig.MaxTimeToWinWatchVideo;
    FromTheCastleIntoTheLevel("quick_win.json");
    // Exactly at the limit a video is still offered. Watching it makes the count limit + 1, and
    // only then does the offer end, as the second round shows.
    fh::UserDataManager::Instance().GetService().watchVideoTimeTodayInGameWin = limit;
    ToTheWinDialog();
    fh::GameWinDlg* win = fh::GameWinDlg::Instance();
    ASSERT_TRUE(engine().StepUntil([win] { return win->WatchVideo->activeSelf(); }, 64 * 3)) << "offered at the limit";
    // The start coins and the multiple are read before the click: the marker moves with each
    // frame, and the reward goes by where it stands at the press.
    const int init = fh::GameLogic::Instance()->initCoinsNum;
    const int multiple = fh::GameWinDlg::Multiple(win->WatchVideoSlider->value());
    win->OnWatchVideoClick();
    // A coin already flown shows that the reward has come in and the collection has started by
    // itself, so the credit can be checked below.
    ASSERT_TRUE(engine().StepUntil([] { return fh::UserDataManager::Instance().GetService().watchVideoTimeTodayInGameWin > 0 &&
                                              fh::GameWinDlg::Instance()->flownCoins > 0; },
                                   64 * 5));
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().watchVideoTimeTodayInGameWin, limit + 1);
    // The total is the start value plus the multiple of the earning, not the earning plus a
    // multiple. With 1000 at the start, 25 earned and a marker at 3 it would be 1075.
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().coin, init + multiple * win->getCoinNum);
    ASSERT_TRUE(BackInTheCastle());
    Step(64 * 3);

    // The next win offers none.
    fh::CastleSceneUIManager::Instance()->TransBtnClick();
    fh::EnterGameDlg* pre = fh::EnterGameDlg::Instance();
    ASSERT_TRUE(engine().StepUntil([pre] { return pre->isOpenning && pre->isCanClose; }, 64 * 3));
    Step(64);
    pre->StartBtnClick();
    ASSERT_TRUE(engine().StepUntil([] { return fh::GameLogic::Instance() != nullptr; }, 64 * 10));
    ToTheWinDialog();
    // Another second, so that an offer coming up a little late would still be caught.
    Step(64);
    EXPECT_FALSE(fh::GameWinDlg::Instance()->WatchVideo->activeSelf());
}

}  // namespace

namespace {

TEST_F(MainRoadTest, AVideoContinueGivesThreeMovesOnceAndTheNextLossOffersNoVideo) {
    // The video loads and pays at once, so the test does not depend on an advertisement.
    data->Write("sdk.json", R"({"ads": {"rewardVideo": {"policy": "succeed", "loadDelayMs": 0, "delayMs": 0}}})");
    FromTheCastleIntoTheLevel("one_move.json");
    // Used for both losses. It waits until the dialog may be closed, because a press during its
    // opening does nothing.
    auto lost = [] { return Showing(DialogType::GameLoseDlg) && fh::GameLoseDlg::Instance()->isCanClose; };
    ASSERT_TRUE(engine().StepUntil(lost, 64 * 60));
    fh::GameLoseDlg* lose = fh::GameLoseDlg::Instance();
    EXPECT_TRUE(lose->WatchVideo->activeSelf());
    const int coins = fh::UserDataManager::Instance().GetService().coin;
    lose->BtnWatchVideoClick();
    ASSERT_TRUE(engine().StepUntil([] { return !Showing(DialogType::GameLoseDlg); }, 64 * 5));
    const fh::GameLogic* logic = fh::GameLogic::Instance();
    // No moves were left at the loss, so the 3 now left are the video's. Paying coins gives 5
    // instead.
    EXPECT_EQ(logic->levelData.move - logic->TotleMoveCount(), 3);
    EXPECT_EQ(logic->watchVideoContinue, 1);
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().coin, coins) << "a video costs no coins";
    // The level goes on playing itself, uses up the three moves and loses again. The scene has not
    // changed, so `lose` still points to the same dialog.
    ASSERT_TRUE(engine().StepUntil(lost, 64 * 60));
    EXPECT_FALSE(lose->WatchVideo->activeSelf());
}

}  // namespace
