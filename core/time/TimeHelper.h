#pragma once
// Time as the save record keeps it, all read from the one game clock.
#include <cstdint>
#include <string>

namespace fh {

class TimeHelper final {
public:
    TimeHelper() = delete;
    // Seconds between 0001-01-01 and 1970-01-01.
    static constexpr std::int64_t kEpochOffsetSeconds = 62135596800LL;
    // Whole seconds since 0001-01-01 00:00 of the local clock (local 100-ns ticks / 10,000,000).
    static std::int64_t LocalSeconds();
    // Local 100-ns ticks since 0001-01-01.
    static std::int64_t LocalTicks();
    // Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t UtcSecondsSince1970();
    // Today's local date as "yyyy:MM:dd".
    static std::string LocalDateString();
    struct Date {
        int year, month, day;
    };
    // Today's local date, read back from "yyyy:MM:dd" as the record's day checks do.
    static Date LocalDate();
    // Seconds left of a period that began at `start` and lasts `length`, at `now`: start + length -
    // now, held at the 64-bit bounds instead of wrapping, since a damaged save may hold any times.
    static std::int64_t SecondsLeft(std::int64_t start, std::int64_t length, std::int64_t now);
};

}  // namespace fh
