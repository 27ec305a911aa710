/*
 * Passes local notification requests to one process-wide observer and schedules nothing itself.
 * The millisecond overloads convert their times and forward to the TimeSpan ones, which pack the
 * arguments into a LocalNotification for the observer's matching callback. Without a callback a
 * request has no effect, and the send calls still return the id they were given.
 */
#include "platform/notify/NotificationHelper.h"

#include <chrono>
#include <utility>

namespace fh {

// The function-local static is built on first use, so it also works when called during static
// initialisation. All NotificationHelper objects share it.
NotificationHelper::Observer& NotificationHelper::observer() {
    static Observer o;
    return o;
}

void NotificationHelper::SetObserver(Observer o) { observer() = std::move(o); }

int NotificationHelper::SendNotification(std::int32_t id, Utils::TimeSpan delay, const std::string& title,
                                         const std::string& message, host::Color bgColor, bool sound, bool vibrate,
                                         bool lights, const std::string& bigIcon) {
    // The zero timeout and the false flag mark a one-off notification for the observer.
    if (auto& sent = observer().sent)
        sent(LocalNotification{id, delay, Utils::TimeSpan{0}, false, title, message, bgColor, sound, vibrate, lights, bigIcon});
    return id;
}

int NotificationHelper::SendNotification(std::int32_t id, std::int64_t delayMs, const std::string& title,
                                         const std::string& message, host::Color bgColor, bool sound, bool vibrate,
                                         bool lights, const std::string& bigIcon) {
    // A chrono duration does not convert to an integer, so this picks the TimeSpan overload
    // instead of calling itself. 1500 ms arrives there as one and a half seconds.
    return SendNotification(id, std::chrono::milliseconds(delayMs), title, message, bgColor, sound, vibrate, lights,
                            bigIcon);
}

int NotificationHelper::SendRepeatingNotification(std::int32_t id, Utils::TimeSpan delay, Utils::TimeSpan timeout,
                                                  const std::string& title, const std::string& message,
                                                  host::Color bgColor, bool sound, bool vibrate, bool lights,
                                                  const std::string& bigIcon) {
    if (auto& sent = observer().sent)
        sent(LocalNotification{id, delay, timeout, true, title, message, bgColor, sound, vibrate, lights, bigIcon});
    return id;
}

int NotificationHelper::SendRepeatingNotification(std::int32_t id, std::int64_t delayMs, std::int64_t timeoutMs,
                                                  const std::string& title, const std::string& message,
                                                  host::Color bgColor, bool sound, bool vibrate, bool lights,
                                                  const std::string& bigIcon) {
    return SendRepeatingNotification(id, std::chrono::milliseconds(delayMs), std::chrono::milliseconds(timeoutMs),
                                     title, message, bgColor, sound, vibrate, lights, bigIcon);
}

void NotificationHelper::CancelNotification(std::int32_t id) {
    // The id is passed on unchecked, even if it was not sent before.
    if (auto& cancelled = observer().cancelled) cancelled(id);
}

void NotificationHelper::ClearNotifications() {
    if (auto& cleared = observer().cleared) cleared();
}

}  // namespace fh
