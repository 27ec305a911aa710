#pragma once
// The local reminders set up when the player leaves the game: come back and play, collect rewards,
// your lives are back. Each one is handed to NotificationHelper; coming back cancels them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fh {

class NotificationManagerCastle final {
public:
    NotificationManagerCastle() = delete;

    static constexpr const char* Title = "Fernhallow";
    static constexpr const char* HintWord = "word";
    static const std::array<std::string, 3> PlayTexts;
    static const std::array<std::string, 3> RewardTexts;
    static const std::array<std::string, 3> DailyBonusTexts;
    static const std::array<std::string, 3> HintTexts;  // "{0}" stands for the word

    // Every id handed over in this run, in order. Cancelling walks it and leaves it as it is.
    static inline std::vector<std::int32_t> notificationIds;

    // The play reminder for day 2, the reward reminders for days 4, 6, 8, 11, 14 and 24, the life reminders.
    static void RegisterNotifications();
    static void UnregisterAllNotifications();
    static void RegisterForNotification() {}
    static void ClearNotifications();
    static void PrintNotification();
    static void NotificationMessage(const std::string& title, const std::string& message, const std::string& date);

    // Unused by the game: the daily bonus and hint reminders at 18:30 of the day `day` days ahead.
    // The hint one is left out after 17:59 local time.
    static void RegisterDailyBonusNotifications(int day);
    static void RegisterHintNotifications(int day);
    // The first of 12, 9, 7 and 5 that leaveDay reaches within one day, else 0.
    static int GetNotificationRewardDay(int leaveDay);

    static void ResetForTests() { notificationIds.clear(); }

private:
    // A reminder at hh:mm local time on the date `days` days from now.
    static void RegisterDayNotification(std::int32_t id, int days, int hour, int minute,
                                        const std::array<std::string, 3>& texts);
    static void RegisterLifeRecoverNotifications();
    static void Send(std::int32_t id, std::int64_t delayTicks, const std::string& message);
};

}  // namespace fh
