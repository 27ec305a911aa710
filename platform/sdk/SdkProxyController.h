#pragma once
#include <functional>

namespace fh {
// The channel SDK controller; the platform work grows it. With no SDK client every app-information
// flag answers false and the exit dialog is not shown (the request is remembered).
class SdkProxyController final {
public:
    SdkProxyController() = delete;
    static bool IsIAP() { return false; }
    static bool IsCADPA() { return false; }
    static void Exit(std::function<void()> onConfirm, std::function<void()> onCancel) {
        ++exitRequests;
        exitConfirm = std::move(onConfirm);
        exitCancel = std::move(onCancel);
    }
    static inline int exitRequests = 0;
    static inline std::function<void()> exitConfirm;
    static inline std::function<void()> exitCancel;
};
}  // namespace fh
