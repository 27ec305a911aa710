// The castle bar's counters, life timer, level entry, back key and booster unlocks on arrival.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "castle/CastleBarFixture.h"
#include "core/config/GeneralConfig.h"
#include "core/content/HotFixScript.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageConfig.h"
#include "core/time/TimeHelper.h"

namespace {

std::string Full() { return fh::LanguageConfig::GetString("UI_Full"); }

struct TimeCase {
    std::int64_t remaining;
    const char* shown;  // null: the "Full" text
};

TEST(CastleBarTime, TheRemainingTimeIsShownAsHoursAndMinutesFromAnHourElseMinutesAndSeconds) {
    const TimeCase cases[] = {{90000, "25:00"}, {3725, "01:02"}, {3600, "01:00"}, {3599, "59:59"}, {125, "02:05"},
                              {60, "01:00"},    {59, "00:59"},    {1, "00:01"},    {0, nullptr},    {-1, nullptr},
                              {-90000, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(fh::CastleSceneUIManager::FormatRemainingTime(c.remaining), c.shown ? c.shown : Full()) << c.remaining;
}

TEST(CastleBarTime, ATimeBeyondTheThirtyTwoBitRangeIsClampedNotWrapped) {
    // 2^31 - 1 seconds: 596523 hours and 14 minutes.
    EXPECT_EQ(fh::CastleSceneUIManager::FormatRemainingTime(std::numeric_limits<std::int64_t>::max()), "596523:14");
    EXPECT_EQ(fh::CastleSceneUIManager::FormatRemainingTime(std::int64_t{1} << 40), "596523:14");
    EXPECT_EQ(fh::CastleSceneUIManager::FormatRemainingTime(std::numeric_limits<std::int64_t>::min()), Full());
}

class CastleBarCountersTest : public CastleBarTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        d.coin = 1234;
        d.scrollNum = 7;
        d.life = 5;
        d.level = 1;
    }
    void PrepareRun() override { engine().clock().SetNowUtc(1.7e9); }
    fh::UserData& data() { return fh::UserDataManager::Instance().GetService(); }
    std::string LifeTime() { return Text("LifeBtn/Time"); }
};

TEST_F(CastleBarCountersTest, ArrivingShowsTheCountersAndFullLivesWithTheButtonsTakingClicks) {
    EXPECT_EQ(Text("GoldBtn/Num"), "1234");
    EXPECT_EQ(Text("ScrollBtn/Num"), "7");
    EXPECT_EQ(Text("LifeBtn/Icon/Num"), "5");
    EXPECT_EQ(Text("RightGrid/EnterGameBtn/Level"), "1");
    EXPECT_EQ(LifeTime(), Full());
    EXPECT_FALSE(bar().isNoMap);
    // No bank period runs: the bank button is hidden; the sale button never shows; without purchases
    // offered the offer buttons stay hidden.
    EXPECT_FALSE(Of(bar().BankBtn).activeSelf());
    EXPECT_FALSE(Of(bar().SaleBtn).activeSelf());
    EXPECT_FALSE(Of(bar().limitOfferBtn).activeSelf());
    EXPECT_FALSE(Of(bar().dailyOfferBtn).activeSelf());
    // Nothing opened on arrival, so the input block is down.
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
    EXPECT_FALSE(fh::GlobalVariables::IsMaskDialog);
    EXPECT_FALSE(bar().Mask->activeSelf());
    EXPECT_TRUE(bar().enterGameBtn->interactable);
    EXPECT_TRUE(bar().lifeBtn->interactable);
}

TEST_F(CastleBarCountersTest, TheLifeTimerCountsToTheNextLifeAndKeepsItsTextWithoutAClock) {
    const std::int64_t now = fh::TimeHelper::LocalSeconds();
    data().life = 3;
    data().lifeConsumeTime = now - fh::GeneralConfig::LifeRecoverTime + 125;
    Step();
    EXPECT_EQ(LifeTime(), "02:05");
    engine().clock().AdvanceNow(65);
    Step();
    EXPECT_EQ(LifeTime(), "01:00");
    // A stopped recovery clock leaves what was shown.
    data().lifeConsumeTime = -1;
    Step();
    EXPECT_EQ(LifeTime(), "01:00");
    // Full lives read "Full" whatever the clock holds.
    data().life = 5;
    data().lifeConsumeTime = now;
    Step();
    EXPECT_EQ(LifeTime(), Full());
}

TEST_F(CastleBarCountersTest, UnlimitedLivesEmptyTheLivesCounterAndCountDownTheirTime) {
    data().unlimitedLife = true;
    data().unlimitedLifeStartTM = fh::TimeHelper::LocalSeconds();
    data().unlimitedLifeTM = 90000;
    Step();
    EXPECT_EQ(LifeTime(), "25:00");
    EXPECT_EQ(Text("LifeBtn/Icon/Num"), "");
    EXPECT_TRUE(Part("LifeBtn/Icon/Unlimited").activeSelf());
    // A damaged save cannot overflow the sum.
    data().unlimitedLifeStartTM = std::numeric_limits<std::int64_t>::max();
    Step();
    EXPECT_EQ(LifeTime(), "596523:14");
    data().unlimitedLife = false;
    Step();
    EXPECT_FALSE(Part("LifeBtn/Icon/Unlimited").activeSelf());
    bar().UpdateLifeNumberText();
    EXPECT_EQ(Text("LifeBtn/Icon/Num"), "5");
}

struct EntryCase {
    const char* name;
    int life;
    bool unlimited;
    fh::DialogType opens;
    bool levelChosen;  // curLevel becomes the level reached, saved
};

TEST_F(CastleBarCountersTest, PlayOpensThePreLevelDialogWithALifeForTheLevelReachedElseTheLivesDialog) {
    const EntryCase cases[] = {{"a life", 3, false, fh::DialogType::EnterGameDlg, true},
                               {"no life", 0, false, fh::DialogType::GetLifeDlg, false},
                               {"no life but unlimited time", 0, true, fh::DialogType::EnterGameDlg, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data().life = c.life;
        data().unlimitedLife = c.unlimited;
        // An hour of it left, so the lives keeper does not end it first.
        data().unlimitedLifeStartTM = c.unlimited ? fh::TimeHelper::LocalSeconds() : -1;
        data().unlimitedLifeTM = c.unlimited ? 3600 : -1;
        data().level = 2;  // a level won since the castle started
        data().curLevel = 1;
        fh::UserDataManager::Instance().Save();
        ASSERT_TRUE(Click("RightGrid/EnterGameBtn"));
        EXPECT_TRUE(Open(c.opens));
        EXPECT_EQ(data().curLevel, c.levelChosen ? 2 : 1);
        fh::UserDataManager::ResetForTests();
        EXPECT_EQ(data().curLevel, c.levelChosen ? 2 : 1);  // as saved
        dialogs().CloseAllDialogs();
        Step(Frames(0.6));
    }
}

TEST_F(CastleBarCountersTest, TheLevelMenuChoosesTheLevelGiven) {
    data().life = 1;
    bar().OpenPlayMenu(3);
    EXPECT_TRUE(Open(fh::DialogType::EnterGameDlg));
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(data().curLevel, 3);
}

TEST_F(CastleBarCountersTest, TheBackKeyAsksNothingUnderTheInputBlockOrADialog) {
    // The exit dialog answers "leave" at once; only an ask that got through quits.
    bar().MaskCastleUI();
    engine().input().PressKey(host::Key::Escape);
    Step(3);
    EXPECT_FALSE(engine().quitRequested());
    bar().CancelMaskCastleUI();
    dialogs().ShowDialog(fh::DialogType::SettingDlg);
    engine().input().PressKey(host::Key::Escape);
    Step(3);
    EXPECT_FALSE(engine().quitRequested());
}

class CastleBarExitTest : public CastleBarCountersTest {
protected:
    void PrepareRun() override {
        std::ofstream(dir / "sdk.json") << R"({"exit": {"policy": "confirm"}})";
    }
};

TEST_F(CastleBarExitTest, TheBackKeyOnTheBareCastleAsksTheExitDialogAndLeavesOnConfirm) {
    bar().MaskCastleUI();
    engine().input().PressKey(host::Key::Escape);
    ASSERT_FALSE(engine().StepUntil([&] { return engine().quitRequested(); }, 10));
    bar().CancelMaskCastleUI();
    engine().input().PressKey(host::Key::Escape);
    EXPECT_TRUE(engine().StepUntil([&] { return engine().quitRequested(); }, 30));
}

class CastleBarNoLevelFileTest : public CastleBarCountersTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        CastleBarCountersTest::PrepareRecord(d);
        // Every booster's gift was had: nothing opens on arrival.
        d.UnlockAreaBomb = d.UnlockColorBomb = d.UnlockDoubleBee = d.UnlockSpoon = d.UnlockHammar = d.UnlockGlove = true;
        d.level = 999;  // the level Play would offer has no file
    }
    void PrepareRun() override { fh::TestConfig::startLevel = 999; }
};

class CastleBarDeveloperProgressTest : public CastleBarCountersTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        CastleBarCountersTest::PrepareRecord(d);
        d.UnlockAreaBomb = d.UnlockColorBomb = d.UnlockDoubleBee = d.UnlockSpoon = d.UnlockHammar = d.UnlockGlove = true;
    }
    // A developer run plays as a progress that has no level file.
    void PrepareRun() override { fh::TestConfig::startLevel = 999; }
};

TEST_F(CastleBarDeveloperProgressTest, PlayLooksForTheFileOfTheLevelItOffersNotTheProgressOfADeveloperRun) {
    EXPECT_FALSE(bar().isNoMap);
    ASSERT_TRUE(Click("RightGrid/EnterGameBtn"));
    EXPECT_TRUE(Open(fh::DialogType::EnterGameDlg));
    EXPECT_EQ(data().curLevel, 1);
}

TEST_F(CastleBarNoLevelFileTest, WithoutALevelFilePlayOnlyShowsTheNoticeAgain) {
    EXPECT_TRUE(bar().isNoMap);
    host::Object& notice = Part("RightGrid/ComingTip");
    EXPECT_FALSE(notice.activeSelf());
    data().curLevel = 5;
    ASSERT_TRUE(Click("RightGrid/EnterGameBtn"));
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_FALSE(dialogs().IsDialogShowing());
    EXPECT_EQ(data().curLevel, 5);
    EXPECT_EQ(notice.Find("Text")->Get<host::UiText>()->text, "More levels are coming soon!");
    // An override in the data folder is a level file too; it is looked for at the next arrival.
    std::filesystem::create_directories(dir / "Level");
    std::filesystem::copy_file(std::filesystem::path(FH_RESOURCES_DIR) / "Levels/Level_1.json",
                               fh::HotFixScript::LevelDataPath(999));
    EXPECT_TRUE(bar().isNoMap);
    bar().ShowUI();
    EXPECT_FALSE(bar().isNoMap);
    ASSERT_TRUE(Click("RightGrid/EnterGameBtn"));
    EXPECT_TRUE(Open(fh::DialogType::EnterGameDlg));
}

class CastleBarBoosterTest : public CastleBarCountersTest {
protected:
    // Level 14 reaches both the area bomb (14) and the spoon (9).
    void PrepareRun() override { fh::TestConfig::startLevel = 14; }
};

TEST_F(CastleBarBoosterTest, TwoBoostersDueTogetherShowOneUnlockGiftAtEachArrivalTheLowerKindFirst) {
    EXPECT_TRUE(data().UnlockAreaBomb);
    EXPECT_FALSE(data().UnlockSpoon);
    // The gift opens a second later, and lifts the input block as it shows.
    EXPECT_TRUE(fh::GlobalVariables::IsMaskCastleUI || Open(fh::DialogType::GetRewardDlg));
    ASSERT_TRUE(engine().StepUntil([&] { return Open(fh::DialogType::GetRewardDlg); }, Frames(1.2)));
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);
    dialogs().CloseAllDialogs();
    Step(Frames(0.6));
    bar().ShowUI();
    EXPECT_TRUE(data().UnlockSpoon);
    EXPECT_FALSE(data().UnlockColorBomb);  // 25: not yet
    EXPECT_TRUE(fh::GlobalVariables::IsMaskCastleUI);
    ASSERT_TRUE(engine().StepUntil([&] { return Open(fh::DialogType::GetRewardDlg); }, Frames(1.2)));
    dialogs().CloseAllDialogs();
    Step(Frames(0.6));
    bar().ShowUI();
    EXPECT_FALSE(fh::GlobalVariables::IsMaskCastleUI);  // nothing more is due
}

}  // namespace
