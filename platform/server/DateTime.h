#pragma once
// A wall-clock date and time without a zone, in 100-ns ticks since 0001-01-01 00:00:00: the scale
// the save record's times are on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/clock.h"
#include "platform/server/TimeSpan.h"

namespace fh::Utils {

struct DateTime {
    std::int64_t Ticks = 0;

    // 1970-01-01 00:00:00.
    static constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;

    static DateTime FromUnixSeconds(double seconds);
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The local time of the game clock.
    static DateTime LocalNow();

    // Seconds after 1970-01-01 00:00:00 (negative before it).
    double UnixSeconds() const;
    host::Clock::Civil Civil() const;
    // 0 for Sunday up to 6 for Saturday.
    int DayOfWeek() const;
    // The same day at 00:00:00.
    DateTime Date() const;
    DateTime AddDays(int days) const { return {Ticks + days * 86400LL * kTicksPerSecond}; }
    DateTime AddSeconds(double seconds) const { return {Ticks + SpanFromSeconds(seconds).count()}; }

    // "yyyy-MM-ddTHH:mm:ss".
    std::string ToString() const;

    // Reads "yyyy-MM-dd" or "yyyy/MM/dd", optionally followed by 'T' or ' ' and "HH:mm", "HH:mm:ss"
    // or "HH:mm:ss.fffffff", optionally ending in 'Z' or "+hh:mm"/"-hh:mm", which turn it into the
    // game clock's local time. Anything else, or a field out of range, gives nothing.
    static std::optional<DateTime> Parse(std::string_view text);

    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.Ticks - b.Ticks); }
    friend DateTime operator+(DateTime a, TimeSpan s) { return {a.Ticks + s.count()}; }
    friend DateTime operator-(DateTime a, TimeSpan s) { return {a.Ticks - s.count()}; }
    friend auto operator<=>(DateTime a, DateTime b) = default;
};

}  // namespace fh::Utils
