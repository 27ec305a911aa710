#pragma once
// A span of time in 100-ns ticks, with the day, hour, minute and second parts the countdowns show.
#include <chrono>
#include <cmath>
#include <cstdint>

namespace fh::Utils {

using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

constexpr std::int64_t kTicksPerSecond = 10000000;

// Seconds (with fractions) to a span, to the nearest tick.
inline TimeSpan SpanFromSeconds(double seconds) {
    return TimeSpan(static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond))));
}
inline double TotalSeconds(TimeSpan span) { return static_cast<double>(span.count()) / kTicksPerSecond; }

// The parts truncate toward zero, so a negative span has negative parts.
inline int SpanDays(TimeSpan s) { return static_cast<int>(s.count() / (kTicksPerSecond * 86400)); }
inline int SpanHours(TimeSpan s) { return static_cast<int>(s.count() / (kTicksPerSecond * 3600) % 24); }
inline int SpanMinutes(TimeSpan s) { return static_cast<int>(s.count() / (kTicksPerSecond * 60) % 60); }
inline int SpanSeconds(TimeSpan s) { return static_cast<int>(s.count() / kTicksPerSecond % 60); }

}  // namespace fh::Utils
