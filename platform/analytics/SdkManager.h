#pragma once
namespace fh {
// The analytics service's start and its day-pass events; the platform work grows them.
class SdkManager final {
public:
    SdkManager() = delete;
    static void InitSDK();
    static void SendDayPassEvents() {}
};
}  // namespace fh
