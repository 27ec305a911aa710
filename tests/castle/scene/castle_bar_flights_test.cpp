// The castle bar's bank coin flight after a won level, the chapter-reward flight and the pulses.
#include <gtest/gtest.h>

#include <string>

#include "castle/CastleBarFixture.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageConfig.h"
#include "meta/BankDlg.h"
#include "progression/StageRewardDlg.h"
#include "progression/TaskPanelManager.h"

namespace {

// Checks how the castle bar shows money gained since the player last saw the castle, and how its
// reward flight and icon pulses move. The bank tests set the number last shown and the number
// saved, call ShowUI, then step the engine clock while watching the counter, the coin object and
// the bank dialog. BankCollectDelay tells whether a flight was scheduled, and IsMaskCastleUI
// whether input is still blocked. The later tests call the pulses and the chapter-reward flight
// directly and compare scale and position at chosen times.
class CastleBankFlightTest : public CastleBarTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        d.isBanking = true;
        d.BankNum = 3000;
    }
    std::string Counter() { return bar().BankNum->text; }
    host::Object* Coin() { return bar().object().Find("BankCoin"); }
    // The player comes back to the castle with `saved` in the bank, having last seen `shown`.
    void ComeBack(int shown, int saved) {
        // Both numbers must be in place before ShowUI, which takes their difference as the gain
        // and then moves CurrentBankNum up to the saved value.
        fh::BankDlg::CurrentBankNum = shown;
        fh::UserDataManager::Instance().GetService().BankNum = saved;
        bar().ShowUI();
    }
};

TEST_F(CastleBankFlightTest, TheFirstArrivalAfterLaunchOnlyFillsInTheCounter) {
    EXPECT_EQ(Counter(), "3000");
    EXPECT_FALSE(fh::BankDlg::isInit);
    // Zero means no flight was scheduled; an arrival with a gain sets about 2.02 s here.
    EXPECT_FLOAT_EQ(bar().BankCollectDelay, 0.0f);
    EXPECT_TRUE(Of(bar().BankBtn).activeSelf());  // a bank period runs
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
    Step(Frames(2));
    EXPECT_EQ(Coin(), nullptr);
}

TEST_F(CastleBankFlightTest, OneCoinCarriesTheGainAndTheBankOpensOnceSevenThousandIsCrossed) {
    ComeBack(5000, 7400);
    EXPECT_EQ(Counter(), "5000");
    EXPECT_NEAR(bar().BankCollectDelay, 2.02f, 1e-4f);
    // 5000 lies below 7000 and 7400 above it, so this gain crosses the threshold.
    EXPECT_TRUE(bar().isMoreThan7k);
    EXPECT_EQ(fh::BankDlg::CurrentBankNum, 7400);
    EXPECT_TRUE(fh::GlobalVariables::IsMaskCastleUI);  // until the flight is over
    // The coin leaves about 1.3 s in, from Play towards the bank.
    Step(Frames(1.28));
    EXPECT_EQ(Coin(), nullptr);
    // The launch must fall between 1.28 s and about 1.38 s after the arrival.
    ASSERT_TRUE(engine().StepUntil([&] { return Coin() != nullptr; }, Frames(0.1)));
    const float launched = static_cast<float>(engine().clock().time);
    EXPECT_EQ(Counter(), "5000");
    ASSERT_TRUE(engine().StepUntil([&] { return Counter() != "5000"; }, Frames(0.4)));
    // The coin flies for a quarter of a second, and the counter keeps the old number until it
    // lands. Two frames of 1/64 s are allowed for rounding to whole frames.
    EXPECT_NEAR(static_cast<float>(engine().clock().time) - launched, 0.25f, 2.0f / 64);
    EXPECT_EQ(Counter(), "7400");
    // The tip shows the gain, 7400 - 5000 = 2400, not the new total.
    EXPECT_EQ(bar().BankTipText->text, "2400");
    EXPECT_TRUE(bar().BankTip->activeSelf());
    Step();
    EXPECT_EQ(Coin(), nullptr);
    // The follow-up at 2.02 s opens the bank 0.1 s later, which lifts the input block.
    EXPECT_FALSE(Open(fh::DialogType::BankDlg));
    ASSERT_TRUE(engine().StepUntil([&] { return Open(fh::DialogType::BankDlg); }, Frames(0.9)));
    // Measured from the launch: 1.3 s rounds up to frame 84, or 84/64 = 1.3125 s, so the dialog is
    // due 2.02 - 1.3125 + 0.1 = 0.8075 s later.
    EXPECT_NEAR(static_cast<float>(engine().clock().time) - launched, 2.02f - 1.3125f + 0.1f, 3.0f / 64);
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
    EXPECT_FLOAT_EQ(bar().BankCollectDelay, 0.0f);
}

struct GainCase {
    int shown, saved;
    const char* counter;  // null: the "Full" text
    bool bankOpens;
};

TEST_F(CastleBankFlightTest, TheBankOpensOnlyWhenSevenOrTwelveThousandIsCrossed) {
    // Starting at exactly 7000 is no crossing, while arriving at exactly 7000 or 12000 is one. At
    // 12000 the counter changes from a number to the "Full" text.
    const GainCase cases[] = {{7000, 8000, "8000", false}, {11500, 12000, nullptr, true}, {6999, 7000, "7000", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ComeBack(c.shown, c.saved);
        // Long enough for the whole sequence, 2.02 s plus the 0.1 s before the bank opens.
        Step(Frames(2.3));
        EXPECT_EQ(Counter(), c.counter ? c.counter : fh::LanguageConfig::GetString("UI_Full"));
        EXPECT_EQ(Open(fh::DialogType::BankDlg), c.bankOpens);
        EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
        dialogs().CloseAllDialogs();
        // Lets the bar finish returning after the dialog closes, so the next case starts from a
        // resting castle.
        Step(Frames(0.6));
    }
}

TEST_F(CastleBankFlightTest, WithoutAGainNothingFliesAndTheBlockLiftsAtOnce) {
    ComeBack(4000, 4000);
    EXPECT_FLOAT_EQ(bar().BankCollectDelay, 0.0f);
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
    Step(Frames(2));
    EXPECT_EQ(Coin(), nullptr);
    EXPECT_EQ(Counter(), "4000");
}

TEST_F(CastleBankFlightTest, WithoutABankPeriodTheBankButtonHides) {
    // Changed after the first arrival, so it takes effect when ComeBack calls ShowUI. The gain of
    // 2400 must then be ignored.
    fh::UserDataManager::Instance().GetService().isBanking = false;
    ComeBack(5000, 7400);
    EXPECT_FALSE(Of(bar().BankBtn).activeSelf());
    EXPECT_FLOAT_EQ(bar().BankCollectDelay, 0.0f);
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
    Step(Frames(2));
    EXPECT_EQ(Coin(), nullptr);
}

class CastleBarPulseTest : public CastleBarTest {};

TEST_F(CastleBarPulseTest, AnIconPulsesToOnePointTwoAndBackAndTheGoldPulseRefreshesTheCountersFirst) {
    host::Object& gold = *bar().object().Find("GoldBtn/Icon");
    // Only the record changes here; the text can read 4321 only if the pulse itself refreshes the
    // counter.
    fh::UserDataManager::Instance().GetService().coin = 4321;
    bar().GoldImageScale();
    EXPECT_EQ(bar().coinNumText->text, "4321");
    Step(Frames(0.2));
    // The peak comes about 0.2 s in, and the tolerance covers a frame that falls just beside it.
    // By 0.45 s the scale must be exactly 1 again, so repeated pulses cannot leave an icon
    // enlarged.
    EXPECT_NEAR(gold.localScale().x, 1.2f, 0.02f);
    Step(Frames(0.25));
    EXPECT_FLOAT_EQ(gold.localScale().x, 1.0f);
    // The pulses start in the same frame and must run side by side. The lives pulse scales the
    // icon inside its button, while the play pulse scales the button itself.
    for (auto pulse : {&fh::CastleSceneUIManager::LifeImageScale, &fh::CastleSceneUIManager::EnterGameBtnScale,
                       &fh::CastleSceneUIManager::BankImageScale}) {
        (bar().*pulse)();
    }
    Step(Frames(0.2));
    EXPECT_NEAR(bar().object().Find("LifeBtn/Icon")->localScale().x, 1.2f, 0.02f);
    EXPECT_NEAR(Of(bar().enterGameBtn).localScale().x, 1.2f, 0.02f);
    Step(Frames(0.25));
    EXPECT_FLOAT_EQ(Of(bar().enterGameBtn).localScale().x, 1.0f);
}

TEST_F(CastleBarPulseTest, TheChapterRewardFliesFromTheTaskPanelToTheRewardBoxGrowing) {
    ASSERT_NE(fh::TaskPanelManager::Instance(), nullptr);
    ASSERT_NE(fh::StageRewardDlg::Instance(), nullptr);
    host::Object& reward = bar().stageRewardImage->object();
    // Both ends are copied before the launch, because StageRewardFly moves the image and opens the
    // dialog that holds the box.
    const host::Vec3 from = fh::TaskPanelManager::Instance()->rewardBtn->position();
    const host::Vec3 box = fh::StageRewardDlg::Instance()->boxImage->object().position();
    bar().StageRewardFly();
    EXPECT_TRUE(reward.activeSelf());
    EXPECT_TRUE(Near(reward.position(), from));
    EXPECT_TRUE(Open(fh::DialogType::StageRewardDlg));
    Step(Frames(1.55));
    // It lands beside the box, 0.43 and 0.04 interface units off.
    const float unit = fh::CastleSceneUIManager::kUnitPixels;
    EXPECT_NEAR(reward.position().x, box.x - 0.43f * unit, 0.5f);
    EXPECT_NEAR(reward.position().y, box.y + 0.04f * unit, 0.5f);
    EXPECT_FLOAT_EQ(reward.localScale().x, 3.6f);
    // Opening the reward dialog also sends the bar's buttons out while the image flies.
    EXPECT_TRUE(Out(Of(bar().lifeBtn)));
    // Hiding also undoes the growth to 3.6, so the next flight starts at normal size.
    bar().HideStageRewardImage();
    EXPECT_FALSE(reward.activeSelf());
    EXPECT_FLOAT_EQ(reward.localScale().x, 1.0f);
}

}  // namespace
