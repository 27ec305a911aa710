/*
 * Reads the current time and converts between seconds since 1970 and calendar fields. A fixed time
 * or offset, when set, replaces the system's, so results can be repeated. The calendar conversions
 * know no time zone: local fields come from seconds that already include the offset.
 */
#include "host/clock.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace host {

double Clock::NowUtcSeconds() const {
    if (fixedNow_) return *fixedNow_;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

int Clock::LocalOffsetSeconds(double utcSeconds) const {
    if (fixedOffset_) return *fixedOffset_;
    std::time_t t = static_cast<std::time_t>(std::floor(utcSeconds));
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff);
}

std::string Clock::LocalDateString() const {
    Civil c = ToCivil(NowLocalSeconds());
    return fmt::format("{:04}:{:02}:{:02}", c.year, c.month, c.day);
}

// Days-from-civil and back (proleptic Gregorian), after the well-known public-domain algorithm.
static long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years run from March here, so the leap day comes last and January and February belong to the
    // year before. For 1970-01-01, y becomes 1969, doy is 306 and the result is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

Clock::Civil Clock::ToCivil(double seconds) {
    double whole = std::floor(seconds);
    long long s = static_cast<long long>(whole);
    // The small addend keeps a fraction that comes out as 122.9999999 from dropping to 122 ms.
    int ms = static_cast<int>(std::floor((seconds - whole) * 1000.0 + 1e-6));
    if (ms > 999) ms = 999;
    // Rounds down before 1970 too: s = -1 gives day -1 and rem 86399, which is 23:59:59 on
    // 1969-12-31.
    long long days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    long long rem = s - days * 86400;
    long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), static_cast<int>(rem / 3600),
            static_cast<int>((rem % 3600) / 60), static_cast<int>(rem % 60), ms};
}

double Clock::FromCivil(const Civil& c) {
    long long days = DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
    // The time fields are simply summed, so hour 24 gives midnight of the next day.
    return static_cast<double>(days * 86400 + c.hour * 3600 + c.minute * 60 + c.second) + c.millisecond / 1000.0;
}

}  // namespace host
