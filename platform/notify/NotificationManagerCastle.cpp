/*
 * Works out when each local reminder is due and hands it over as a delay from now. Day reminders
 * go through RegisterDayNotification, which aims at a clock time on a later date, while life
 * reminders derive their moment from the save's life fields. Both end in Send, which records the
 * id in notificationIds before the hand-over, and UnregisterAllNotifications walks that list to
 * cancel. Times are local throughout, in ticks of 100 ns or in seconds, so the two must not be
 * mixed.
 */
#include "platform/notify/NotificationManagerCastle.h"

#include <cstdlib>

#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/lang/LanguageConfig.h"
#include "core/time/TimeHelper.h"
#include "host/engine.h"
#include "platform/notify/NotificationHelper.h"

namespace fh {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86400;
// A life reminder comes a quarter of an hour after the life is back.
constexpr std::int64_t kLifeReminderLagSeconds = 900;

// Draws the index into a three-entry text table, so the range here and the array sizes must change
// together. The static generator serves calls made while no engine is running.
int PickText() {
    static host::Rng fallback;
    host::Rng& rng = host::Engine::Running() ? host::Engine::Get().rng() : fallback;
    return rng.Range(0, 3);
}

// The search resumes behind the inserted value, so a value that itself contains the token is not
// expanded again and cannot keep the loop running.
std::string Fill(std::string text, const std::string& value) {
    const std::string token = "{0}";
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

}  // namespace

const std::array<std::string, 3> NotificationManagerCastle::PlayTexts = {
    "Fernhallow needs you, my dear friend!",
    "Keep your mind sharp with Fernhallow!",
    "Come and visit Fernhallow! We miss you so much!",
};
const std::array<std::string, 3> NotificationManagerCastle::RewardTexts = {
    "Gift only for you! Now get it and play Fernhallow!",
    "Free rewards is waiting you in Fernhallow!",
    "Big and sweet rewards awaits you! Collect coins right now!",
};
const std::array<std::string, 3> NotificationManagerCastle::DailyBonusTexts = {
    "Time to claim your daily reward! Come back!",
    "Open Fernhallow to claim your daily reward and have a nice day!",
    "Your daily bonus is ready! Come and collect it!",
};
const std::array<std::string, 3> NotificationManagerCastle::HintTexts = {
    "Try {0} and keep going in Fernhallow!",
    "{0} may be the word your are looking for!",
    "Need a clue? Try the word {0}",
};

// Ids are appended without a check for duplicates: registering the same reminder twice lists its
// id twice, and cancelling then passes it on twice.
void NotificationManagerCastle::Send(std::int32_t id, std::int64_t delayTicks, const std::string& message) {
    notificationIds.push_back(id);
    NotificationHelper().SendNotification(id, Utils::TimeSpan(delayTicks), Title, message, host::Color{0, 0, 0, 1});
}

void NotificationManagerCastle::RegisterDayNotification(std::int32_t id, int days, int hour, int minute,
                                                        const std::array<std::string, 3>& texts) {
    // Adding whole days and cutting the remainder gives midnight of the target date. At 20:00 with
    // days 2 and 07:30, ahead is 20:00 two days on, date is that day's 00:00, and the delay is 48
    // - 20 + 7.5 = 35.5 hours. With days of 1 or more the result lies in the future, because the
    // next midnight already does.
    const std::int64_t now = TimeHelper::LocalTicks();
    const std::int64_t ahead = now + days * kTicksPerDay;
    const std::int64_t date = ahead - ahead % kTicksPerDay;  // ticks count from 0001-01-01, never negative
    const std::int64_t at = date + (hour * 3600LL + minute * 60LL) * kTicksPerSecond;
    Send(id, at - now, texts[static_cast<std::size_t>(PickText())]);
}

void NotificationManagerCastle::RegisterNotifications() {
    DebugUtils::Log(DebugType::Other, "RegisterNotifications");
    RegisterDayNotification(GeneralConfig::RemindPlayNotificationID + 2, 2, 7, 30, PlayTexts);
    // The day is added to the base id so that each reminder has an id of its own and can be
    // cancelled separately.
    for (int day : {4, 6, 8, 11, 14, 24})
        RegisterDayNotification(GeneralConfig::RemindRewardNotificationID + day, day, 18, 30, RewardTexts);
    RegisterLifeRecoverNotifications();
}

void NotificationManagerCastle::RegisterLifeRecoverNotifications() {
    const UserData& record = UserDataManager::Instance().GetService();
    const int total = GeneralConfig::LifeTotal;
    // No life reminder is due when the player has them switched off, no recovery time is recorded
    // (-1), lives are unlimited or the count is already full.
    if (!record.notificationEnabled || record.lifeConsumeTime == -1 || record.unlimitedLife || record.life == total)
        return;
    DebugUtils::Log(DebugType::Other, "RegisterLifeRecoverNotifications");
    const std::int64_t now = TimeHelper::LocalSeconds();

    const std::int64_t oneAt = record.lifeConsumeTime + kLifeReminderLagSeconds;
    const std::int64_t oneDelay = std::llabs(oneAt - now);
    // The log shows just the minutes within the hour: a delay of 4500 s appears as 15.
    DebugUtils::Log(DebugType::Other, "RegisterLifeRecoverNotifications one life " + std::to_string(oneDelay / 60 % 60));
    Send(GeneralConfig::RemindOneLifeRecoverNotificationID, oneDelay * kTicksPerSecond,
         LanguageConfig::GetString("Notification_OneLife"));

    // With a single life missing, the first reminder already marks the full count, so a second one
    // would repeat it.
    if (record.life >= total - 1) return;
    // The first life needs no extra period, hence the - 1. With a total of 5 and 2 lives left, the
    // last life comes 5 - 2 - 1 = 2 recovery periods after the first.
    const std::int64_t fullAt = record.lifeConsumeTime +
                                static_cast<std::int64_t>(GeneralConfig::LifeRecoverTime) * (total - record.life - 1) +
                                kLifeReminderLagSeconds;
    const std::int64_t fullDelay = std::llabs(fullAt - now);
    DebugUtils::Log(DebugType::Other, "RegisterLifeRecoverNotifications full life" + std::to_string(fullDelay / 60 % 60));
    Send(GeneralConfig::RemindLifeRecoverNotificationID, fullDelay * kTicksPerSecond,
         LanguageConfig::GetString("Notification_LivesRefill"));
}

void NotificationManagerCastle::UnregisterAllNotifications() {
    DebugUtils::Log(DebugType::Other, "UnregisterAllNotifications");
    NotificationHelper helper;
    // A copy: an observer may register again while we walk.
    const std::vector<std::int32_t> ids = notificationIds;
    for (std::int32_t id : ids) helper.CancelNotification(id);
}

// Writes a log line and leaves notificationIds and the helper alone; cancelling is done by
// UnregisterAllNotifications.
void NotificationManagerCastle::ClearNotifications() { DebugUtils::Log(DebugType::Other, "ClearNotifications"); }

void NotificationManagerCastle::PrintNotification() { DebugUtils::Log(DebugType::Other, "PrintNotification"); }

void NotificationManagerCastle::NotificationMessage(const std::string&, const std::string&, const std::string&) {
    DebugUtils::Log(DebugType::Other, "Call NotificationMessage");
}

void NotificationManagerCastle::RegisterDailyBonusNotifications(int day) {
    RegisterDayNotification(GeneralConfig::RemindDailyBonusNotificationID + day, day, 18, 30, DailyBonusTexts);
}

void NotificationManagerCastle::RegisterHintNotifications(int day) {
    const std::int64_t secondOfDay = TimeHelper::LocalSeconds() % 86400;
    // Whole hours are compared: 17:59:59 is second 64799 and gives 17, which passes, while
    // 18:00:00 gives 18 and returns.
    if (secondOfDay / 3600 > 17) return;
    std::array<std::string, 3> texts;
    // The filled texts go into a local array because the shared table is constant and keeps its
    // placeholders.
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = Fill(HintTexts[i], HintWord);
    RegisterDayNotification(GeneralConfig::RemindHintNotificationID + day, day, 18, 30, texts);
}

int NotificationManagerCastle::GetNotificationRewardDay(int leaveDay) {
    // The descending order matters, since the first match wins: 8 gives 9 because 8 >= 9 - 1, 11
    // gives 12, 4 gives 5 and 3 gives 0. In ascending order 11 would already stop at 5.
    for (int day : {12, 9, 7, 5})
        if (leaveDay >= day - 1) return day;
    return 0;
}

}  // namespace fh
