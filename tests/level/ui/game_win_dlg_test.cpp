// The win dialog in a level scene: the coins it counts, the marker and its multiplier, a video's
// credit, the flying coins and the life timer.
#include <fstream>
#include <string>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "level/LevelScope.h"
#include "core/config/GeneralConfig.h"
#include "core/config/PlayGameData.h"
#include "core/lang/LanguageConfig.h"
#include "host/components.h"
#include "host/ui_controls.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/ui/GameWinDlg.h"
#include "meta/lives/LifeManager.h"

namespace {

using fh::DialogType;
using fh::GameWinDlg;

// The fixture plays level 1 and opens the win dialog directly through ShowDialog, with the start
// coins, the counted bonus and the record set by hand. That way each test fixes what the
// settlement paid before the dialog does its own sums.
class GameWinDlgTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        if (!fh::LanguageConfig::Loaded()) fh::LanguageConfig::Load();
        dialogs->CreateDialog(DialogType::GameWinDlg);
        std::ofstream(dir / "Level" / "level_1.txt") << ReadFixture("small.json");
        User().level = 1;
        logic = Play(1);
        ASSERT_NE(logic, nullptr);
        // Fixes how many coins one flying coin stands for. 25 coins then fly as 10, 10 and 5,
        // whatever the shipped tuning says.
        tuning().OneCoinNum = 10;
    }
    void TearDown() override {
        // The tuning belongs to a singleton that outlives the test, so a changed value would reach
        // the tests that follow.
        tuning() = saved;
        LevelSceneTest::TearDown();
    }
    static fh::DemoConfig& tuning() { return fh::PlayGameData::Instance().gameConfig; }
    fh::UserData& User() { return fh::UserDataManager::Instance().GetService(); }
    GameWinDlg& Win() { return *GameWinDlg::Instance(); }
    bool Open() const {
        const fh::BaseDialog* d = dialogs->Get(DialogType::GameWinDlg);
        return d && d->isOpenning;
    }
    // A won level that earned `earned` coins on top of 1000, the bank at 50; the dialog opens.
    void Won(int earned) {
        // The record below already holds start plus bonus, so the dialog has nothing left to
        // credit. Won(25) gives 1000 at the start, 25 counted and 1025 in the record.
        logic->initCoinsNum = 1000;
        logic->initBankNum = 50;
        fh::GameSceneUIManager::Instance()->collectGoldNum = earned;
        User().coin = 1000 + earned;
        dialogs->ShowDialog(DialogType::GameWinDlg);
        ASSERT_TRUE(Open());
    }
    // Steps until collecting is allowed (a second after opening).
    void UntilCollectable() { ASSERT_TRUE(engine().StepUntil([this] { return Win().isCanCollect; }, 64 * 2)); }
    // Steps until the dialog has closed, noting every value the coin counter shows on the way.
    std::vector<int> CounterUntilClosed() {
        std::vector<int> seen;
        // Gives up after six seconds, so a dialog that never closes fails the caller's check
        // instead of hanging the test.
        for (int f = 0; f < 64 * 6 && Open(); ++f) {
            Step(1);
            // Only changes are noted, so a value that stands for many frames appears once.
            if (seen.empty() || seen.back() != Win().coinCounter) seen.push_back(Win().coinCounter);
        }
        return seen;
    }
    // Adding 0.5 rounds to the nearest frame; a plain cast would cut a product such as 31.99 down
    // to 31.
    static int Frames(float s) { return static_cast<int>(s * 64.0f + 0.5f); }

    fh::GameLogic* logic = nullptr;
    // Copied while the fixture is constructed, before SetUp changes OneCoinNum, so TearDown puts
    // back the untouched values.
    fh::DemoConfig saved = tuning();
};

TEST_F(GameWinDlgTest, TheMarkersMultiplierByWhereItStands) {
    struct Case {
        float v;
        int multiple;
    };
    // The bands mirror each other around 0.5: 4 in the middle, 3 out to 0.25 and 0.75 inclusive, 2
    // beyond. The middle band reaches slightly further than 0.05 to each side, since 0.4499 still
    // gives 4 and 0.4497 gives 3.
    for (const Case c : {Case{0.5f, 4}, Case{0.25f, 3}, Case{0.2f, 2}, Case{0.0f, 2}, Case{1.0f, 2}, Case{0.76f, 2},
                         Case{0.75f, 3}, Case{0.44f, 3}, Case{0.4497f, 3}, Case{0.4499f, 4}, Case{0.5502f, 4}, Case{0.5503f, 3}})
        EXPECT_EQ(GameWinDlg::Multiple(c.v), c.multiple) << c.v;
}

TEST_F(GameWinDlgTest, ItCountsTheBonusCoinsAndTheBanksShareWhenTheSettlementPaidLess) {
    logic->initCoinsNum = 1000;
    logic->initBankNum = 50;
    fh::GameSceneUIManager::Instance()->collectGoldNum = 40;
    // The settlement paid only 30 of the 40 counted. The dialog adds the missing 10, reaching
    // 1040, and the bank takes its share of all 40.
    User().coin = 1030;
    dialogs->ShowDialog(DialogType::GameWinDlg);
    EXPECT_EQ(Win().getCoinNum, 40);
    EXPECT_EQ(User().coin, 1040);
    EXPECT_EQ(fh::UserDataManager::Instance().GetBankNum(), 50 + 40 * tuning().BankSaleMultiple);
    EXPECT_EQ(Win().coinNumText->text, "40");
    EXPECT_EQ(Win().coinNumTipText->text, "1000");
    EXPECT_TRUE(Win().coinStartPos->activeSelf());
}

TEST_F(GameWinDlgTest, CoinsAlreadyPaidAboveTheBonusAreWhatItShowsAndNothingMoreIsCredited) {
    logic->initCoinsNum = 1000;
    fh::GameSceneUIManager::Instance()->collectGoldNum = 20;
    // 1060 less the 1000 at the start is 60, more than the bonus of 20. The larger amount is shown
    // and the record stays as it is.
    User().coin = 1060;
    dialogs->ShowDialog(DialogType::GameWinDlg);
    EXPECT_EQ(Win().getCoinNum, 60);
    EXPECT_EQ(User().coin, 1060);
}

TEST_F(GameWinDlgTest, TwentyFiveCoinsInStepsOfTenFlyAsTenTenAndFive) {
    Won(25);
    EXPECT_FALSE(Win().isCanCollect);
    UntilCollectable();
    Win().StartCollect();
    EXPECT_FALSE(Win().isSliderEnable) << "no video once the coins fly";
    const std::vector<int> seen = CounterUntilClosed();
    // The counter stands at the start value until the first coin arrives, then rises by 10, 10 and
    // the remaining 5.
    EXPECT_EQ(seen, (std::vector<int>{1000, 1010, 1020, 1025}));
    EXPECT_EQ(Win().flownCoins, 3);
    EXPECT_FALSE(Open());
    EXPECT_EQ(User().coin, 1025);
}

TEST_F(GameWinDlgTest, ACounterTextThatIsNoNumberDoesNotStopTheCount) {
    Won(25);
    UntilCollectable();
    // A text with a separator does not parse as the number meant. The count has to run on
    // coinCounter and write the text, not read it back.
    Win().coinNumTipText->text = "1,000";
    Win().StartCollect();
    const std::vector<int> seen = CounterUntilClosed();
    EXPECT_FALSE(Open()) << "the collection ran to its end and the dialog closed";
    EXPECT_EQ(seen.back(), 1025);
    EXPECT_EQ(Win().coinNumTipText->text, "1025");
}

TEST_F(GameWinDlgTest, WithNothingEarnedNoCoinFliesAndItClosesAfterOneFlightAndATenth) {
    Won(0);
    EXPECT_FALSE(Win().coinStartPos->activeSelf());
    UntilCollectable();
    Win().StartCollect();
    // With no coins the dialog still waits the time of one flight and 0.1 s more. It is checked
    // two frames before that moment and two frames after, which allows for rounding.
    const int close = Frames(tuning().WinCoinFlyTime + 0.1f);
    Step(close - 2);
    EXPECT_TRUE(Open());
    Step(4);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Win().flownCoins, 0);
}

TEST_F(GameWinDlgTest, AThreefoldVideoCreditsThreeTimesTheCoinsSavesThemAndTheFlightStillAddsUpToTheEarning) {
    Won(25);
    UntilCollectable();
    const int watched = User().watchVideoTimeTodayInGameWin;
    // The record already holds the single earning, so the video adds the other two shares: 1025 +
    // 50 = 1075.
    Win().WatchVideoFinish(3);
    EXPECT_EQ(User().coin, 1075);
    EXPECT_EQ(fh::UserDataManager::Instance().GetBankNum(), 50 + 25 * tuning().BankSaleMultiple) << "the bank share is not multiplied";
    EXPECT_EQ(Win().coinNumText->text, "75");
    EXPECT_EQ(User().watchVideoTimeTodayInGameWin, watched + 1);
    // The collection starts by itself a second later.
    Step(Frames(0.5f));
    EXPECT_EQ(Win().flownCoins, 0);
    const std::vector<int> seen = CounterUntilClosed();
    // The flight adds up the plain earning of 25, not the 75 shown, so the counter ends at 1025
    // while the record holds 1075.
    EXPECT_EQ(seen.back(), 1025);
    EXPECT_EQ(Win().flownCoins, 3);
    // On disk already: a record read back has the video's coins.
    fh::UserDataManager::ResetForTests();
    // The cached record was dropped above, so this value has been read from disk.
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().coin, 1075);
}

TEST_F(GameWinDlgTest, TheMarkerStepsAFrameAndTurnsAtTheEnds) {
    Won(10);
    host::Slider& slider = *Win().WatchVideoSlider;
    // Two steps of 0.05 from 0.9 reach the end at 1.0, where the direction turns, and the third
    // comes back to 0.95.
    slider.SetValueWithoutNotify(0.9f);
    Win().isSliderRight = true;
    Step(1);
    EXPECT_NEAR(slider.value(), 0.95f, 1e-4);
    Step(1);
    EXPECT_NEAR(slider.value(), 1.0f, 1e-4);
    EXPECT_FALSE(Win().isSliderRight);
    Step(1);
    EXPECT_NEAR(slider.value(), 0.95f, 1e-4);
    // 0.95 lies in the outer band, so the multiple is 2 and the 10 coins earned are offered as 20.
    EXPECT_EQ(Win().WatchVideoLevel->text, "x2");
    EXPECT_EQ(Win().WatchVideoEarn->text, "+20");
    // Stopped, it stands.
    Win().isSliderEnable = false;
    Step(3);
    EXPECT_NEAR(slider.value(), 0.95f, 1e-4);
}

TEST_F(GameWinDlgTest, TheLifeTimer) {
    struct Case {
        bool unlimited;
        int lives;
        std::int64_t left;  // seconds of the running clock
        const char* text;
    };
    const std::int64_t now = fh::LifeManager::Now();
    const std::int64_t recover = fh::GeneralConfig::LifeRecoverTime;
    Won(10);
    // Unlimited time reads as hours and minutes: 7500 s is "02:05". The recovery clock reads as
    // minutes and seconds: 547 s is "09:07". Full lives show "Full" even with 100 s on the clock,
    // and so does unlimited time that has run out or gone below 0.
    for (const Case c : {Case{true, 5, 0, "Full"}, Case{true, 5, -30, "Full"}, Case{true, 5, 2 * 3600 + 5 * 60, "02:05"},
                         Case{false, 5, 100, "Full"}, Case{false, 3, 9 * 60 + 7, "09:07"}, Case{false, 3, 42, "00:42"}}) {
        User().unlimitedLife = c.unlimited;
        User().life = c.lives;
        User().unlimitedLifeStartTM = now;
        User().unlimitedLifeTM = c.left;
        // Chosen so that exactly `left` seconds of the recovery time remain: with 42 left, the
        // clock started recover - 42 seconds ago.
        User().lifeConsumeTime = now - recover + c.left;
        Step(1);
        EXPECT_EQ(Win().LifeTime->text, c.text) << c.unlimited << " " << c.left;
        // The badge follows the flag alone, even when the unlimited time has run out.
        EXPECT_EQ(Win().UnLimited->activeSelf(), c.unlimited);
        EXPECT_EQ(Win().LiftNum->text, c.unlimited ? "" : std::to_string(c.lives));
    }
    // A stopped clock leaves the text as it was.
    User().lifeConsumeTime = -1;
    Step(1);
    // The text of the last case above, so this check depends on that case staying last.
    EXPECT_EQ(Win().LifeTime->text, "00:42");
}

}  // namespace
