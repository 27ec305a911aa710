#pragma once
// A calendar date-time as save files store it: 100-ns ticks since 0001-01-01 00:00 and the kind bits.
#include <cstdint>

namespace fh {

struct SaveDateTime {
    static constexpr std::int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999

    enum Kinds : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2, LocalAmbiguousDst = 3 };

    std::int64_t Ticks = 0;
    std::uint8_t Kind = Unspecified;  // two bits

    bool operator==(const SaveDateTime&) const = default;
};

}  // namespace fh
