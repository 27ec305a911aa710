/*
 * Converts readings of one host clock into the forms the game stores: seconds, ticks and a date.
 * Each reading asks ClockRef anew, while SecondsLeft is pure arithmetic on values passed in.
 */
#include "core/time/TimeHelper.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/engine.h"

namespace fh {

static host::Clock& ClockRef() {
    // Outside a running engine (tools, early start-up) a plain clock reads the wall clock.
    static host::Clock fallback;
    // Chosen per call, so readings move to the engine's clock as soon as it runs.
    return host::Engine::Running() ? host::Engine::Get().clock() : fallback;
}

std::int64_t TimeHelper::LocalSeconds() {
    return static_cast<std::int64_t>(std::floor(ClockRef().NowLocalSeconds())) + kEpochOffsetSeconds;
}

std::int64_t TimeHelper::LocalTicks() {
    double local = ClockRef().NowLocalSeconds();
    // The offset is added as an integer after the floor, so its size costs the double no
    // precision.
    return static_cast<std::int64_t>(std::floor(local * 1e7)) + kEpochOffsetSeconds * 10000000LL;
}

std::int64_t TimeHelper::UtcSecondsSince1970() {
    return static_cast<std::int64_t>(std::floor(ClockRef().NowUtcSeconds()));
}

std::string TimeHelper::LocalDateString() { return ClockRef().LocalDateString(); }

TimeHelper::Date TimeHelper::LocalDate() {
    std::string s = LocalDateString();
    Date d{0, 0, 0};
    // "yyyy:MM:dd", split at ':'
    std::size_t a = s.find(':'), b = s.find(':', a + 1);
    // Fewer than two colons gives 0/0/0 instead of a partial date.
    if (a == std::string::npos || b == std::string::npos) return d;
    // For "2024:03:09", a is 4 and b is 7, giving 2024, 3 and 9. atoi reads decimal despite
    // leading zeros and yields 0 for text without digits.
    d.year = std::atoi(s.substr(0, a).c_str());
    d.month = std::atoi(s.substr(a + 1, b - a - 1).c_str());
    d.day = std::atoi(s.substr(b + 1).c_str());
    return d;
}

std::int64_t TimeHelper::SecondsLeft(std::int64_t start, std::int64_t length, std::int64_t now) {
    std::int64_t out = 0;
    const auto top = std::numeric_limits<std::int64_t>::max(), bottom = std::numeric_limits<std::int64_t>::min();
    // A sum overflows only when both terms share a sign, so the sign of length picks the bound.
    if (__builtin_add_overflow(start, length, &out)) out = length > 0 ? top : bottom;
    // Start 100, length 50 and now 120 leave 30; now 200 gives -50, so a period that is over comes
    // out negative.
    if (__builtin_sub_overflow(out, now, &out)) out = now < 0 ? top : bottom;
    return out;
}

}  // namespace fh
