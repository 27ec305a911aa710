#pragma once
namespace fh {
// The channel SDK controller; the platform work grows it. With no SDK client every
// app-information flag answers false.
class SdkProxyController final {
public:
    SdkProxyController() = delete;
    static bool IsIAP() { return false; }
    static bool IsCADPA() { return false; }
};
}  // namespace fh
