#pragma once
// The device's local notification facility. A desktop has none: every operation does nothing but
// tell the observer, when one is set, what it was handed (tools and tests look at the schedule).
#include <cstdint>
#include <functional>
#include <string>

#include "host/math.h"
#include "platform/server/TimeSpan.h"

namespace fh {

// One hand-over to SendNotification or SendRepeatingNotification.
struct LocalNotification {
    std::int32_t id = 0;
    Utils::TimeSpan delay{0};
    Utils::TimeSpan timeout{0};  // repeating ones only
    bool repeating = false;
    std::string title;
    std::string message;
    host::Color bgColor;
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string bigIcon;
};

class NotificationHelper final {
public:
    int SendNotification(std::int32_t id, Utils::TimeSpan delay, const std::string& title, const std::string& message,
                         host::Color bgColor, bool sound = true, bool vibrate = true, bool lights = true,
                         const std::string& bigIcon = "");
    int SendNotification(std::int32_t id, std::int64_t delayMs, const std::string& title, const std::string& message,
                         host::Color bgColor, bool sound = true, bool vibrate = true, bool lights = true,
                         const std::string& bigIcon = "");
    int SendRepeatingNotification(std::int32_t id, Utils::TimeSpan delay, Utils::TimeSpan timeout,
                                  const std::string& title, const std::string& message, host::Color bgColor,
                                  bool sound = true, bool vibrate = true, bool lights = true,
                                  const std::string& bigIcon = "");
    int SendRepeatingNotification(std::int32_t id, std::int64_t delayMs, std::int64_t timeoutMs,
                                  const std::string& title, const std::string& message, host::Color bgColor,
                                  bool sound = true, bool vibrate = true, bool lights = true,
                                  const std::string& bigIcon = "");
    void CancelNotification(std::int32_t id);
    void ClearNotifications();

    // Sees every hand-over; any member may be empty.
    struct Observer {
        std::function<void(const LocalNotification&)> sent;
        std::function<void(std::int32_t id)> cancelled;
        std::function<void()> cleared;
    };
    static void SetObserver(Observer observer);
    static void ClearObserver() { SetObserver({}); }

private:
    static Observer& observer();
};

}  // namespace fh
