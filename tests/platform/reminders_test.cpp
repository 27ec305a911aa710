/*
 * Checks which reminders NotificationManagerCastle hands to NotificationHelper, with what ids,
 * delays and texts, and when pausing, resuming and quitting trigger or cancel them. The fixture
 * pins the clock to a chosen local time and installs an observer that copies each sent
 * notification and cancelled id into vectors, so the tests compare those lists instead of real
 * system notifications. The manager's id list, the user record and the language tables are shared
 * static state, which is why SetUp and TearDown reset them around each test. Two plain tests at
 * the end need no fixture: the reward day steps and the millisecond forms of the helper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "core/app/ApplicationController.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/lang/LanguageConfig.h"
#include "core/time/TimeHelper.h"
#include "host/platform.h"
#include "platform/notify/NotificationHelper.h"
#include "platform/notify/NotificationManagerCastle.h"

namespace {

namespace fs = std::filesystem;
using fh::GeneralConfig;
using fh::LocalNotification;
using fh::NotificationManagerCastle;

// One tick is 100 ns, the unit that `delay.count()` is compared in below. A delay of 800 s is
// therefore expected as 8,000,000,000, which needs 64 bits.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kHour = 3600 * kTicksPerSecond;
constexpr std::int64_t kMinute = 60 * kTicksPerSecond;

// Local wall time as seconds since 1970 (the clock adds the zone offset to UTC).
double LocalCivil(int y, int mo, int d, int h, int mi, int s = 0) { return host::Clock::FromCivil({y, mo, d, h, mi, s, 0}); }

// Gives each test a frozen local time, an empty data folder, a full-life record and recorders for
// what was sent, cancelled and logged. The recorders hold `this`, so the observer has to go before
// the fixture does.
class RemindersTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The process id and test name keep test processes running side by side out of each
        // other's folder. Removing it first clears what a crashed run with the same name may have
        // left.
        dir = fs::temp_directory_path() /
              ("fh_reminders_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        host::DataFolder::Set(dir.string());
        // Ten minutes before midnight, so a date that slips by a few minutes or by the zone hour
        // would change the expected delays.
        SetLocalNow(LocalCivil(2026, 3, 9, 23, 50), 3600);  // a Monday
        fh::UserDataManager::ResetForTests();
        NotificationManagerCastle::ResetForTests();
        fh::LanguageConfig::ResetForTests();
        // Only the life reminders take their text from the language table; these two short strings
        // let a test tell that the lookup happened. The play and reward texts are lists in the
        // manager itself.
        const nlohmann::json table = {{"data",
                                       {{{"Key", "Notification_OneLife"}, {"EN", "One back"}},
                                        {{"Key", "Notification_LivesRefill"}, {"EN", "All back"}}}}};
        fh::LanguageConfig::LoadTables(&table, "main.json", nullptr, "plot.json");
        fh::LanguageConfig::SetCurrentLanguage(fh::SystemLanguage::English);
        fh::NotificationHelper::SetObserver({
            [this](const LocalNotification& n) { sent.push_back(n); },
            [this](std::int32_t id) { cancelled.push_back(id); },
            {},
        });
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { logs.push_back(line); });
        // A fresh record with full life yields no life reminders, so tests that do not touch the
        // record see just the seven day reminders.
        Record() = fh::UserData();
        Record().life = GeneralConfig::LifeTotal;
    }
    void TearDown() override {
        // The observer's functions write into this fixture's vectors, so it is removed before they
        // are destroyed.
        fh::NotificationHelper::ClearObserver();
        NotificationManagerCastle::ResetForTests();
        fh::LanguageConfig::ResetForTests();
        fh::UserDataManager::ResetForTests();
        CoreTest::TearDown();
        // The folder goes last, so that a file written while the base fixture shuts down is
        // deleted too.
        fs::remove_all(dir);
    }
    // Sets the clock so that local time is `local` in a zone `offset` seconds ahead of UTC.
    void SetLocalNow(double local, int offset) {
        // The engine clock holds UTC, so the offset is subtracted here and added again when local
        // time is read. Local Monday 23:00 with an offset of -3 h is stored as Tuesday 02:00 UTC.
        engine().clock().SetLocalOffset(offset);
        engine().clock().SetNowUtc(local - offset);
    }
    fh::UserData& Record() { return fh::UserDataManager::Instance().GetService(); }
    std::vector<std::int32_t> SentIds() const {
        std::vector<std::int32_t> ids;
        for (auto& n : sent) ids.push_back(n.id);
        return ids;
    }
    // Returns the first notification with this id, or null. The pointer goes into `sent`, so
    // clearing or growing that vector makes it invalid, and tests that register several times must
    // clear `sent` first to see the newest one.
    const LocalNotification* Find(std::int32_t id) const {
        for (auto& n : sent)
            if (n.id == id) return &n;
        return nullptr;
    }
    // Matches part of a line, so the callers need not know what the log puts before or after the
    // text.
    bool Logged(const std::string& text) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    fs::path dir;
    std::vector<LocalNotification> sent;
    std::vector<std::int32_t> cancelled;
    std::vector<std::string> logs;
};

// The order is the order of registration. The last two digits are the days from today: 10002 is
// the play reminder in two days, 40024 the reward reminder in 24 days.
const std::vector<std::int32_t> kDayIds = {10002, 40004, 40006, 40008, 40011, 40014, 40024};

TEST_F(RemindersTest, DayRemindersComeInOrderAtHalfPastSevenAndHalfPastSixOfTheirDates) {
    NotificationManagerCastle::RegisterNotifications();
    // A fatal check, because the `Find` results below are dereferenced without a null test.
    ASSERT_EQ(SentIds(), kDayIds);
    EXPECT_EQ(NotificationManagerCastle::notificationIds, kDayIds);
    // Monday 23:50: the play reminder is Wednesday 07:30, the first reward one Friday 18:30.
    EXPECT_EQ(Find(10002)->delay.count(), 31 * kHour + 40 * kMinute);
    // Four full days lead to Friday 23:50, and 18:30 is 5 h 20 min earlier, which leaves 90 h 40
    // min.
    EXPECT_EQ(Find(40004)->delay.count(), (4 * 24 - 5) * kHour - 20 * kMinute);
    struct Case {
        std::int32_t id;
        int month, day;  // 2026, local
        int hour, minute;
    };
    // The remaining rewards are checked by date difference. For 40006, from the 9th 23:50 to the
    // 15th 18:30 is 5 days, 18 h and 40 min, or 499200 s. The last row crosses into April, so it
    // also covers the month change.
    const double now = LocalCivil(2026, 3, 9, 23, 50);
    for (const Case& c : {Case{40006, 3, 15, 18, 30}, Case{40008, 3, 17, 18, 30}, Case{40011, 3, 20, 18, 30},
                          Case{40014, 3, 23, 18, 30}, Case{40024, 4, 2, 18, 30}}) {
        const double at = LocalCivil(2026, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(Find(c.id)->delay.count(), static_cast<std::int64_t>(at - now) * kTicksPerSecond) << c.id;
    }
    EXPECT_TRUE(Logged("RegisterNotifications"));
}

// The target day is counted from the local date, not from 24-hour steps or the UTC date. One
// second before midnight still aims at Wednesday, 31 h 30 min 1 s away, while midnight at the
// start of the same Monday gives 55 h 30 min.
TEST_F(RemindersTest, TheDateIsTheLocalOneAtTheEdgesOfTheDay) {
    struct Case {
        double local;
        int offset;
        std::int64_t playDelay;  // until the day-after-tomorrow's 07:30
    };
    const Case cases[] = {
        {LocalCivil(2026, 3, 9, 0, 0), 0, 55 * kHour + 30 * kMinute},
        {LocalCivil(2026, 3, 9, 23, 59, 59), 0, 31 * kHour + 30 * kMinute + kTicksPerSecond},
        // UTC is already Tuesday 02:00; local Monday 23:00 counts.
        {LocalCivil(2026, 3, 9, 23, 0), -3 * 3600, 32 * kHour + 30 * kMinute},
        // UTC is still Monday 21:00; local Tuesday 06:00 counts.
        {LocalCivil(2026, 3, 10, 6, 0), 9 * 3600, 49 * kHour + 30 * kMinute},
    };
    for (const Case& c : cases) {
        // Without this, `front()` would still be the play reminder of the first case.
        sent.clear();
        SetLocalNow(c.local, c.offset);
        NotificationManagerCastle::RegisterNotifications();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front().id, 10002);
        EXPECT_EQ(sent.front().delay.count(), c.playDelay) << c.offset;
    }
}

TEST_F(RemindersTest, EveryReminderHasTheTitleBlackBackgroundAndOneOfItsThreeTexts) {
    // Two lives and a life used just now make both life reminders due, so the loop below sees all
    // four kinds of id.
    Record().notificationEnabled = true;
    Record().life = 2;
    Record().lifeConsumeTime = fh::TimeHelper::LocalSeconds();
    // Sets make the comparison independent of the order of the texts. They also serve as the full
    // collection that the seen texts must reach.
    const std::set<std::string> play(NotificationManagerCastle::PlayTexts.begin(), NotificationManagerCastle::PlayTexts.end());
    const std::set<std::string> reward(NotificationManagerCastle::RewardTexts.begin(),
                                       NotificationManagerCastle::RewardTexts.end());
    EXPECT_EQ(play, (std::set<std::string>{"Fernhallow needs you, my dear friend!", "Keep your mind sharp with Fernhallow!",
                                           "Come and visit Fernhallow! We miss you so much!"}));
    EXPECT_EQ(reward, (std::set<std::string>{"Gift only for you! Now get it and play Fernhallow!",
                                             "Free rewards is waiting you in Fernhallow!",
                                             "Big and sweet rewards awaits you! Collect coins right now!"}));
    std::set<std::string> playSeen, rewardSeen;
    // `sent` is deliberately not cleared between the rounds: each one adds one play and six reward
    // reminders, which gives 20 and 120 in total.
    for (int round = 0; round < 20; ++round) NotificationManagerCastle::RegisterNotifications();
    for (const auto& n : sent) {
        EXPECT_EQ(n.title, "Fernhallow");
        EXPECT_EQ(n.bgColor, (host::Color{0, 0, 0, 1}));
        EXPECT_FALSE(n.repeating);
        if (n.id == 10002) playSeen.insert(n.message);
        else if (n.id >= 40000 && n.id < 50000) rewardSeen.insert(n.message);
        else if (n.id == 90000) EXPECT_EQ(n.message, "One back");
        else if (n.id == 90001) EXPECT_EQ(n.message, "All back");
        else ADD_FAILURE() << n.id;
    }
    // Twenty play and 120 reward choices: each text turns up.
    EXPECT_EQ(playSeen, play);
    EXPECT_EQ(rewardSeen, reward);
}

// The first life returns 900 s after `lifeConsumeTime`, and each further one takes 1800 s more.
// With two lives left and 100 s gone, one life is due in 800 s and full life in 1800 * 2 + 900 -
// 100 = 4400 s. With four lives left both moments coincide and only 90000 is sent. Full life,
// unlimited life, disabled notifications or a time of -1 give none.
TEST_F(RemindersTest, LifeRemindersFollowTheRecord) {
    struct Case {
        bool enabled;
        bool unlimited;
        int life;
        std::int64_t consumedAgo;  // seconds before now; the record's -1 when `never`
        bool never;
        std::vector<std::int32_t> lifeIds;
        std::vector<std::int64_t> delaySeconds;
    };
    const Case cases[] = {
        {true, false, 4, 100, false, {90000}, {800}},
        {true, false, 2, 100, false, {90000, 90001}, {800, 1800 * 2 + 900 - 100}},
        {true, false, 0, 100, false, {90000, 90001}, {800, 1800 * 4 + 900 - 100}},
        // Already past: the distance from now still counts.
        {true, false, 4, 2000, false, {90000}, {1100}},
        {true, false, 5, 100, false, {}, {}},
        {true, false, 2, 0, true, {}, {}},
        {true, true, 2, 100, false, {}, {}},
        {false, false, 2, 100, false, {}, {}},
    };
    for (const Case& c : cases) {
        sent.clear();
        Record().notificationEnabled = c.enabled;
        Record().unlimitedLife = c.unlimited;
        Record().life = c.life;
        Record().lifeConsumeTime = c.never ? -1 : fh::TimeHelper::LocalSeconds() - c.consumedAgo;
        NotificationManagerCastle::RegisterNotifications();
        std::vector<std::int32_t> ids = SentIds();
        // Guards the iterator arithmetic below, which would run past the end of a shorter list.
        ASSERT_GE(ids.size(), kDayIds.size());
        EXPECT_EQ(std::vector<std::int32_t>(ids.begin(), ids.begin() + 7), kDayIds) << "day reminders always come";
        // The life reminders follow the seven day reminders, so what remains after cutting those
        // off is the life part alone.
        ids.erase(ids.begin(), ids.begin() + 7);
        EXPECT_EQ(ids, c.lifeIds) << "life " << c.life;
        // Bounded by both lists, so a mismatch reported by the line above does not lead to reading
        // past the shorter one.
        for (std::size_t i = 0; i < ids.size() && i < c.delaySeconds.size(); ++i)
            EXPECT_EQ(Find(ids[i])->delay.count(), c.delaySeconds[i] * kTicksPerSecond) << "life " << c.life;
    }
}

TEST_F(RemindersTest, LifeRemindersLogTheMinutesOfTheirDelays) {
    Record().notificationEnabled = true;
    Record().life = 2;
    // One life in 15 min 20 s, all lives in 75 min 20 s.
    Record().lifeConsumeTime = fh::TimeHelper::LocalSeconds() + 20;
    NotificationManagerCastle::RegisterNotifications();
    EXPECT_TRUE(Logged("RegisterLifeRecoverNotifications one life 15"));
    // The second delay is 1 h 15 min 20 s, and the logged number is 15, the minutes within the
    // hour, not 75.
    EXPECT_TRUE(Logged("RegisterLifeRecoverNotifications full life15"));
}

// The id list grows with each registration and cancelling does not empty it. One registration with
// three lives adds seven day and two life ids, so after the second one the same nine ids stand
// there twice and 18 cancels go out.
TEST_F(RemindersTest, CancellingWalksEveryIdRegisteredThisRunAndKeepsThem) {
    Record().notificationEnabled = true;
    Record().life = 3;
    Record().lifeConsumeTime = fh::TimeHelper::LocalSeconds();
    // Nothing has been registered since the reset, so there is no id to walk.
    NotificationManagerCastle::UnregisterAllNotifications();
    EXPECT_TRUE(cancelled.empty());
    NotificationManagerCastle::RegisterNotifications();
    NotificationManagerCastle::UnregisterAllNotifications();
    EXPECT_EQ(cancelled, SentIds());
    NotificationManagerCastle::RegisterNotifications();
    // Drops the nine cancels of the first round, so the count below belongs to the second walk
    // alone.
    cancelled.clear();
    NotificationManagerCastle::UnregisterAllNotifications();
    EXPECT_EQ(cancelled.size(), 18u);
    EXPECT_EQ(cancelled, NotificationManagerCastle::notificationIds);
    EXPECT_EQ(cancelled, SentIds());
    EXPECT_TRUE(Logged("UnregisterAllNotifications"));
}

// `ResumeFromDesktop` decides both halves: set, a pause registers and a resume cancels; cleared,
// neither does, and the resume sets it for the next absence.
TEST_F(RemindersTest, PauseAndResumeScheduleAndCancelOnlyWhileTheMarkIsSet) {
    fh::GlobalVariables::ResumeFromDesktop = true;
    fh::ApplicationController::ProcessApplicationPause(true);
    EXPECT_EQ(SentIds(), kDayIds);
    EXPECT_TRUE(fs::exists(dir / "GameData.dat")) << "pausing saves";
    fh::ApplicationController::ProcessApplicationPause(false);
    EXPECT_EQ(cancelled, kDayIds);

    // An absence the game caused itself (a video, the social helper) clears the mark first.
    sent.clear();
    // The manager still holds the seven ids from the first pause. An empty `cancelled` after the
    // next resume therefore shows that the mark held the cancelling back, not that there was
    // nothing to cancel.
    cancelled.clear();
    fh::GlobalVariables::ResumeFromDesktop = false;
    fh::ApplicationController::ProcessApplicationPause(true);
    EXPECT_TRUE(sent.empty());
    fh::ApplicationController::ProcessApplicationPause(false);
    EXPECT_TRUE(cancelled.empty());
    EXPECT_TRUE(fh::GlobalVariables::ResumeFromDesktop) << "the resume sets the mark again";
}

TEST_F(RemindersTest, QuittingStoresTheTimeAndSchedules) {
    fh::ApplicationController::ProcessApplicationQuit();
    // Compared tick for tick, which works because the test clock does not move between the quit
    // and this read.
    EXPECT_EQ(Record().LastQuitTime, fh::TimeHelper::LocalTicks());
    EXPECT_EQ(SentIds(), kDayIds);
}

TEST_F(RemindersTest, TheUnusedDailyBonusAndHintRemindersComeAtHalfPastSix) {
    // One second before 18:00, the last moment at which a hint is still registered. The argument
    // is the number of days ahead and is added to the id base: 1 gives 20001, due in 24 h 30 min 1
    // s, and 3 gives 30003, due in 72 h 30 min 1 s.
    SetLocalNow(LocalCivil(2026, 3, 9, 17, 59, 59), 0);
    NotificationManagerCastle::RegisterDailyBonusNotifications(1);
    NotificationManagerCastle::RegisterHintNotifications(3);
    ASSERT_EQ(SentIds(), (std::vector<std::int32_t>{20001, 30003}));
    EXPECT_EQ(sent[0].delay.count(), 24 * kHour + 30 * kMinute + kTicksPerSecond);
    EXPECT_EQ(sent[1].delay.count(), 72 * kHour + 30 * kMinute + kTicksPerSecond);
    const auto& bonus = NotificationManagerCastle::DailyBonusTexts;
    // The text is picked from a list, so the test accepts any member of it.
    EXPECT_NE(std::find(bonus.begin(), bonus.end(), sent[0].message), bonus.end());
    const std::set<std::string> hints = {"Try word and keep going in Fernhallow!", "word may be the word your are looking for!",
                                         "Need a clue? Try the word word"};
    EXPECT_EQ(hints.count(sent[1].message), 1u) << sent[1].message;

    // From 18:00 on, no hint.
    sent.clear();
    SetLocalNow(LocalCivil(2026, 3, 9, 18, 0), 0);
    NotificationManagerCastle::RegisterHintNotifications(3);
    EXPECT_TRUE(sent.empty());
}

// The result is the highest of 0, 5, 7, 9 and 12 that is not above the leave day plus one. Day 4
// reaches 5, day 10 reaches only 11 and stays at 9, and from day 11 on the answer is 12. Negative
// days give 0.
TEST(NotificationRewardDay, TheFirstStepTheLeaveDayReachesWithinADay) {
    const std::pair<int, int> cases[] = {{0, 0}, {3, 0}, {4, 5}, {5, 5}, {6, 7}, {7, 7},
                                         {8, 9}, {10, 9}, {11, 12}, {30, 12}, {-5, 0}};
    for (auto [leave, day] : cases) EXPECT_EQ(NotificationManagerCastle::GetNotificationRewardDay(leave), day) << leave;
}

TEST(NotificationHelperForms, MillisecondFormsHandOverTheSameSpans) {
    std::vector<LocalNotification> got;
    fh::NotificationHelper::SetObserver({[&](const LocalNotification& n) { got.push_back(n); }, {}, {}});
    fh::NotificationHelper helper;
    // The explicit 64-bit type selects the form that takes milliseconds. The call returns the id
    // it was given.
    EXPECT_EQ(helper.SendNotification(7, std::int64_t{1500}, "t", "m", host::Color::Black()), 7);
    EXPECT_EQ(helper.SendRepeatingNotification(8, std::int64_t{2000}, std::int64_t{60000}, "t", "m", host::Color::Black()), 8);
    // The observer captures the local `got` by reference, and this test has no fixture to remove
    // it, so it must be cleared before the function ends.
    fh::NotificationHelper::ClearObserver();
    helper.CancelNotification(7);  // no observer: nothing happens
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].delay, std::chrono::milliseconds(1500));
    EXPECT_FALSE(got[0].repeating);
    EXPECT_EQ(got[1].delay, std::chrono::seconds(2));
    EXPECT_EQ(got[1].timeout, std::chrono::minutes(1));
    EXPECT_TRUE(got[1].repeating);
}

}  // namespace
