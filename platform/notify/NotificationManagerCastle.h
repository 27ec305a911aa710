#pragma once
namespace fh {
// The local reminder schedule; the platform work computes it. Registering does nothing here yet.
class NotificationManagerCastle final {
public:
    NotificationManagerCastle() = delete;
    static void RegisterForNotification() {}
    static void UnregisterAllNotifications() { ++unregisterCalls; }
    static void RegisterNotifications() { ++registerCalls; }
    static inline int registerCalls = 0;
    static inline int unregisterCalls = 0;
};
}  // namespace fh
