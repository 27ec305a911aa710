#pragma once
// The one game clock. Nothing reads the platform clock but the back-end (frame time) and
// this class (wall-clock "now"); tests set both.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

class Clock final {
public:
    // Frame time, scaled by timeScale (seconds).
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    // Sums since start (seconds); scaled and real.
    double time = 0;
    double realTime = 0;
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    float fixedDeltaTime = 0.02f;
    int targetFrameRate = 60;
    // Longest frame time handed to the game; a stall (debugger, window drag) is not a jump.
    float maximumDeltaTime = 1.0f / 3.0f;

    // Wall clock: seconds since 1970-01-01 UTC, with fractions.
    double NowUtcSeconds() const;
    // Local offset from UTC in seconds at the given instant.
    int LocalOffsetSeconds(double utcSeconds) const;
    // Local wall time: UTC seconds plus the local offset.
    double NowLocalSeconds() const { double u = NowUtcSeconds(); return u + LocalOffsetSeconds(u); }
    // The local calendar date as "yyyy:MM:dd".
    std::string LocalDateString() const;

    // Test controls: a fixed "now" and a fixed zone offset.
    void SetNowUtc(std::optional<double> utcSeconds) { fixedNow_ = utcSeconds; }
    void AdvanceNow(double seconds) { if (fixedNow_) *fixedNow_ += seconds; }
    void SetLocalOffset(std::optional<int> seconds) { fixedOffset_ = seconds; }

    // Civil date helpers on days since 1970-01-01.
    struct Civil { int year, month, day, hour, minute, second, millisecond; };
    static Civil ToCivil(double seconds);       // seconds since 1970 (already shifted to local if wanted)
    static double FromCivil(const Civil& c);

private:
    std::optional<double> fixedNow_;
    std::optional<int> fixedOffset_;
};

}  // namespace host
