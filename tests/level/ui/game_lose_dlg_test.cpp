// The dialog of a level lost on moves, in a level scene: what it shows, buying moves, and giving up.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "AnalyticsLog.h"
#include "level/LevelSceneFixture.h"
#include "level/LevelScope.h"
#include "core/config/GeneralConfig.h"
#include "core/events/GlobalVariables.h"
#include "host/ui_controls.h"
#include "level/ui/EnterGameDlg.h"
#include "level/ui/GameLoseDlg.h"
#include "level/ui/GameSceneUIManager.h"
#include "meta/lives/LifeManager.h"

namespace {

using fh::DialogType;
using fh::GameLoseDlg;

// The fixture plays level 1 with the lose dialog, and the dialogs it can lead to, created
// beforehand. Tests bring on a loss through Lost(), press buttons by calling the dialog's
// handlers, and read the result from the user record, the open dialogs and the analytics log.
class GameLoseDlgTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        for (DialogType t : {DialogType::GameLoseDlg, DialogType::EnterGameDlg, DialogType::FreeCoinsDlg, DialogType::ShopDlg,
                             DialogType::LostNetworkDlg})
            dialogs->CreateDialog(t);
        // The level file has to be on disk before Play(1) enters the level.
        std::ofstream(dir / "Level" / "level_1.txt") << ReadFixture("small.json");
        User().level = 1;
        logic = Play(1);
        ASSERT_NE(logic, nullptr);
    }
    fh::UserData& User() { return fh::UserDataManager::Instance().GetService(); }
    GameLoseDlg& Lose() { return *GameLoseDlg::Instance(); }
    bool Open(DialogType t) const {
        const fh::BaseDialog* d = dialogs->Get(t);
        return d && d->isOpenning && d->object().activeInHierarchy();
    }
    // The moves run out; steps until the lose path has opened the dialog and, unless `atOnce`, its
    // opening has played.
    void Lost(bool atOnce = false) {
        // Setting the moves made equal to the allowance leaves MovesLeft() at 0. The dialog is
        // then opened by the game's own lose path within 320 frames, five seconds at 64 frames a
        // second, and not by a ShowDialog call here.
        logic->setTotleMoveCount(logic->levelData.move);
        ASSERT_TRUE(engine().StepUntil([this] { return Open(DialogType::GameLoseDlg); }, 64 * 5));
        // Half a second. A press during the opening is ignored, so a test that presses a button
        // right after a loss needs this wait.
        if (!atOnce) Step(32);
    }
    int MovesLeft() const { return logic->levelData.move - logic->TotleMoveCount(); }
    // Compares whole names, so counting "NoGoldLevel" does not also pick up
    // "NoGoldLevelCalculate", which begins with it.
    int Count(const std::string& event) const {
        const std::vector<std::string> names = AnalyticsEventNames(dir);
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }
    fh::GameLogic* logic = nullptr;
};

TEST_F(GameLoseDlgTest, ShowsTheMissingTargetsAndTheCoinsWhosePanelPopsInLate) {
    User().coin = 1234;
    // Does not wait for the opening to play, because the frames stepped below are measured from
    // the moment the dialog opens.
    Lost(true);
    ASSERT_NE(GameLoseDlg::Instance(), nullptr);
    EXPECT_TRUE(Open(DialogType::GameLoseDlg));
    ASSERT_NE(Lose().totalGold, nullptr);
    EXPECT_EQ(Lose().totalGold->text, "1234");
    EXPECT_FALSE(Lose().target.empty());
    for (host::Object* icon : Lose().target) EXPECT_EQ(icon->parent(), Lose().Grid);
    EXPECT_FALSE(Lose().retry->activeSelf());
    EXPECT_TRUE(Lose().WatchVideo->activeSelf());
    // Flat until 0.4 s have passed, whole 0.3 s later.
    EXPECT_FLOAT_EQ(Lose().CoinPanel()->localScale().x, 0.0f);
    // 24 frames are 0.375 s, still short of the 0.4 s delay. The next 24 make 0.75 s, past the 0.7
    // s at which the panel is whole.
    Step(24);
    EXPECT_FLOAT_EQ(Lose().CoinPanel()->localScale().x, 0.0f);
    Step(24);
    EXPECT_FLOAT_EQ(Lose().CoinPanel()->localScale().x, 1.0f);
    const std::size_t icons = Lose().target.size();
    std::vector<host::Object*> children;
    for (const auto& c : Lose().Grid->children())
        if (!c->DestroyPending()) children.push_back(c.get());
    EXPECT_EQ(children.size(), icons);
    dialogs->CloseAllDialogs();
    // With one more move allowed, the second Lost() sets a count one higher than the first did,
    // instead of setting the same value again.
    logic->levelData.move += 1;
    Lost();
    Step(1);
    children.clear();
    for (const auto& c : Lose().Grid->children())
        if (!c->DestroyPending()) children.push_back(c.get());
    EXPECT_EQ(children.size(), icons) << "the icons of the last opening were replaced";
}

TEST_F(GameLoseDlgTest, FiveMovesForExactly900CoinsAndTheLowCoinsReportOncePerRecord) {
    // The second round runs on the same record and the same log, so it shows what happens once the
    // low-coins report has already been sent.
    for (int round = 0; round < 2; ++round) {
        // Exactly the price, so the purchase leaves 0. The case of 899, one coin short, has its
        // own test below.
        User().coin = 900;
        Lost();
        Lose().BtnConfirmClicked();
        Step(32);
        EXPECT_FALSE(Open(DialogType::GameLoseDlg)) << round;
        EXPECT_EQ(User().coin, 0);
        // Counted since the last level report, which each loss sends.
        EXPECT_EQ(User().boosterPurchaseData[GameLoseDlg::kMovesPurchaseSlot], 1);
        EXPECT_TRUE(fh::GlobalVariables::UseAddStep);
        // The loss left 0 moves, so the 5 now left are the ones bought.
        EXPECT_EQ(MovesLeft(), 5);
        EXPECT_EQ(fh::GameSceneUIManager::Instance()->moveText->GetInChildren<host::UiText>(true)->text, "5");
        EXPECT_TRUE(User().NoGoldLevelSend);
        // The log is not cleared between rounds. A report in the second round would make this 2;
        // the flag checked above, NoGoldLevelSend, stays set in the record and holds it at 1.
        EXPECT_EQ(Count("NoGoldLevel"), 1) << round;
        EXPECT_EQ(Count("NoGoldLevelCalculate"), 1) << round;
    }
}

TEST_F(GameLoseDlgTest, APressWhileTheDialogIsStillOpeningBuysNothing) {
    // More than twice the price, so a refusal can only come from the dialog still opening.
    User().coin = 2000;
    Lost(true);
    const int moves = logic->levelData.move;
    Lose().BtnConfirmClicked();
    EXPECT_EQ(User().coin, 2000);
    EXPECT_EQ(logic->levelData.move, moves);
    Step(32);
    EXPECT_TRUE(Open(DialogType::GameLoseDlg));
}

TEST_F(GameLoseDlgTest, WithTooFewCoinsTheShopOpensAndNothingIsTaken) {
    // One coin below the price of 900.
    User().coin = 899;
    Lost();
    const int moves = logic->levelData.move;
    Lose().BtnConfirmClicked();
    Step(32);
    // The test accepts whichever of the three dialogs the lack of coins leads to; what matters is
    // that one opens and the record stays untouched.
    EXPECT_TRUE(Open(DialogType::FreeCoinsDlg) || Open(DialogType::ShopDlg) || Open(DialogType::LostNetworkDlg));
    EXPECT_EQ(User().coin, 899);
    EXPECT_EQ(logic->levelData.move, moves);
    EXPECT_EQ(User().boosterPurchaseData[GameLoseDlg::kMovesPurchaseSlot], 0);
}

TEST_F(GameLoseDlgTest, TheFirstGiveUpOnlyAsksTheSecondOpensThePreLevelDialogForARetry) {
    Lost();
    // Asked once and opened again, it asks again.
    Lose().BtnCloseClicked();
    // Closes the dialog without a second press, so the give-up stays unfinished. Opening it again
    // must set quitNum back to 0 and hide the retry object.
    dialogs->CloseAllDialogs();
    dialogs->ShowDialog(DialogType::GameLoseDlg);
    Step(32);
    EXPECT_EQ(Lose().quitNum, 0);
    EXPECT_FALSE(Lose().retry->activeSelf());
    Lose().BtnCloseClicked();
    Step(16);
    EXPECT_TRUE(Open(DialogType::GameLoseDlg));
    EXPECT_TRUE(Lose().retry->activeSelf());
    EXPECT_FLOAT_EQ(Lose().retry->localScale().x, 1.0f);
    EXPECT_FALSE(Open(DialogType::EnterGameDlg));
    // The second press without a reopening in between is the real give-up: the lose dialog closes
    // and the pre-level dialog opens in its retry form.
    Lose().BtnCloseClicked();
    Step(32);
    EXPECT_FALSE(Open(DialogType::GameLoseDlg));
    ASSERT_TRUE(Open(DialogType::EnterGameDlg));
    EXPECT_TRUE(fh::EnterGameDlg::Instance()->retry);
    EXPECT_EQ(fh::EnterGameDlg::Instance()->showType, 1);
}

TEST_F(GameLoseDlgTest, GivingUpNearlyFullRestartsTheRecoveryClockOtherwiseItKeepsRunning) {
    struct Case {
        int lives;
        bool restarts;
    };
    // One life below the total restarts the clock at the present time; two below leaves the
    // running clock at its old value.
    for (const Case c : {Case{fh::GeneralConfig::LifeTotal - 1, true}, Case{fh::GeneralConfig::LifeTotal - 2, false}}) {
        // After a give-up the attempt is over: the dialog is opened again by hand.
        dialogs->CloseAllDialogs();
        User().life = c.lives;
        // An arbitrary old time, far from Now(), so that a restarted clock can be told from an
        // untouched one.
        User().lifeConsumeTime = 1000;
        dialogs->ShowDialog(DialogType::GameLoseDlg);
        Step(32);
        // The first press only asks and the second gives up. No frame is needed between them.
        Lose().BtnCloseClicked();
        Lose().BtnCloseClicked();
        EXPECT_EQ(User().lifeConsumeTime, c.restarts ? fh::LifeManager::Now() : 1000) << c.lives;
    }
}

TEST_F(GameLoseDlgTest, TheStreakBadgeAndItsInputMaskShowOnlyWhileAStreakRuns) {
    struct Case {
        bool event;
        int streak;
        bool shown;
    };
    // The badge needs both the event and a streak above 0, so either one missing hides it.
    for (const Case c : {Case{false, 2, false}, Case{true, 0, false}, Case{true, 2, true}}) {
        dialogs->CloseAllDialogs();
        fh::UserDataManager::Instance().SetIsComboing(c.event);
        fh::GlobalVariables::SetComboNum(c.streak);
        logic->levelData.move += 1;
        // Must not wait for the opening: the mask lasts only 0.3 s, and the usual 32 frames, 0.5
        // s, would step past it before the check.
        Lost(true);
        EXPECT_EQ(Lose().Combo->activeSelf(), c.shown) << c.event << c.streak;
        EXPECT_EQ(fh::GlobalVariables::IsMaskDialog, c.shown);
        Step(32);
        EXPECT_FALSE(fh::GlobalVariables::IsMaskDialog) << "unmasked after 0.3 s";
    }
}

TEST_F(GameLoseDlgTest, APurchaseElsewhereRefreshesTheCoins) {
    User().coin = 100;
    Lost();
    // Written straight into the record, which does not touch the text. Only the purchase message
    // sent next makes the dialog show the new amount.
    User().coin = 5100;
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::ProcessPurchaseSuccess);
    EXPECT_EQ(Lose().totalGold->text, "5100");
}

}  // namespace
