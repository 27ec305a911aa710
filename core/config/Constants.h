#pragma once
// Clock-tick constants: the save record and the reminder schedule count time in 100-ns ticks.
#include <cstdint>

namespace fh {

struct Constants final {
    Constants() = delete;
    static constexpr std::int64_t TicksToSeconds = 10000000;
};

// Kept beside Constants for the scene component that carries it; nothing reads it.
struct SystemConfig final {
    SystemConfig() = delete;
    static constexpr std::int64_t TickToSecnd = 10000000;
};

}  // namespace fh
