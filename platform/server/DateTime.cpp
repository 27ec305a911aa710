/*
 * Converts a tick count, whose zero is midnight of 0001-01-01, to and from civil fields, Unix
 * seconds and text. The host clock does the calendar work, so civil fields pass through whole Unix
 * seconds both ways, while the fraction is split off or added in integer ticks. Parsed text
 * without a zone keeps its fields as written; text with one is shifted to the game clock's local
 * time.
 */
#include "platform/server/DateTime.h"

#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "core/time/TimeHelper.h"
#include "host/engine.h"

namespace fh::Utils {

namespace {

constexpr std::int64_t kTicksPerDay = 86400LL * kTicksPerSecond;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `digits` decimal digits at `at`.
bool Digits(std::string_view s, std::size_t& at, std::size_t digits, int& out) {
    // A failed read leaves both the position and the output as they were.
    if (at + digits > s.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        char c = s[at + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    at += digits;
    out = v;
    return true;
}

bool Expect(std::string_view s, std::size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

// The fallback clock lets zoned text be parsed while no engine is running.
host::Clock& ClockRef() {
    static host::Clock fallback;
    return host::Engine::Running() ? host::Engine::Get().clock() : fallback;
}

}  // namespace

DateTime DateTime::FromUnixSeconds(double seconds) { return {kUnixEpochTicks + SpanFromSeconds(seconds).count()}; }

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    return FromUnixSeconds(host::Clock::FromCivil({year, month, day, hour, minute, second, 0}));
}

DateTime DateTime::LocalNow() { return {TimeHelper::LocalTicks()}; }

double DateTime::UnixSeconds() const { return static_cast<double>(Ticks - kUnixEpochTicks) / kTicksPerSecond; }

host::Clock::Civil DateTime::Civil() const {
    // Whole seconds first, so the double keeps the date exact; the milliseconds come from the ticks.
    const std::int64_t rel = Ticks - kUnixEpochTicks;
    std::int64_t whole = rel / kTicksPerSecond;
    std::int64_t frac = rel % kTicksPerSecond;
    // Division truncates toward zero, so times before 1970 are moved to the second below: one tick
    // before the epoch gives whole -1 and a fraction just under a second, which is 23:59:59.999 on
    // 1969-12-31.
    if (frac < 0) frac += kTicksPerSecond, --whole;
    host::Clock::Civil c = host::Clock::ToCivil(static_cast<double>(whole));
    c.millisecond = static_cast<int>(frac / 10000);
    return c;
}

// Sunday is 0: tick 0 gives 1 for Monday, and six days later (6 + 1) % 7 gives 0.
int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((Ticks / kTicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const { return {Ticks - Ticks % kTicksPerDay}; }

std::string DateTime::ToString() const {
    const auto c = Civil();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::size_t at = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    std::int64_t fracTicks = 0;
    if (!Digits(s, at, 4, y)) return std::nullopt;
    // Either separator will do, but the second must match the first: "2024-01/02" is refused.
    const char sep = at < s.size() ? s[at] : '\0';
    if (sep != '-' && sep != '/') return std::nullopt;
    ++at;
    if (!Digits(s, at, 2, mo) || !Expect(s, at, sep) || !Digits(s, at, 2, d)) return std::nullopt;
    // The month is checked before DaysInMonth is called, which keeps its table index in range.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
    if (at < s.size() && (s[at] == 'T' || s[at] == ' ')) {
        ++at;
        if (!Digits(s, at, 2, h) || !Expect(s, at, ':') || !Digits(s, at, 2, mi)) return std::nullopt;
        if (at < s.size() && s[at] == ':') {
            ++at;
            if (!Digits(s, at, 2, sec)) return std::nullopt;
            if (at < s.size() && s[at] == '.') {
                ++at;
                std::size_t n = 0;
                std::int64_t scale = kTicksPerSecond;
                while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
                    // Each digit is worth a tenth of the one before, so ".25" adds 2,000,000 and
                    // 500,000 ticks. Digits after the seventh are below one tick; they are
                    // consumed but dropped.
                    if (n < 7) fracTicks += (s[at] - '0') * (scale /= 10);
                    ++at, ++n;
                }
                if (n == 0) return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    }
    DateTime t = FromCivil(y, mo, d, h, mi, sec);
    // Added as an integer after the conversion, so the fraction never passes through a double.
    t.Ticks += fracTicks;
    if (at == s.size()) return t;
    // A zone: turn the instant into the game clock's local time.
    int offset = 0;
    if (s[at] == 'Z' && at + 1 == s.size()) {
        offset = 0;
    } else if (s[at] == '+' || s[at] == '-') {
        const int sign = s[at] == '-' ? -1 : 1;
        ++at;
        int oh = 0, om = 0;
        if (!Digits(s, at, 2, oh) || !Expect(s, at, ':') || !Digits(s, at, 2, om) || at != s.size()) return std::nullopt;
        if (oh > 14 || om > 59) return std::nullopt;
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // The local offset is looked up for the UTC instant, not for the written time.
    // "03:04:05+02:00" has offset 7200 and is 01:04:05 UTC; with a local offset of 28800 the
    // result is 09:04:05.
    const double utc = t.UnixSeconds() - offset;
    return t.AddSeconds(-offset + ClockRef().LocalOffsetSeconds(utc));
}

}  // namespace fh::Utils
