#pragma once
// The praise grades of a step: how much it removed or how many matches it chained.
#include <cstdint>

namespace fh {

enum class PingYuType : std::int32_t { None = 50, Awesome = 51, Amazing = 52, Terrific = 53, Magnificent = 54 };

}  // namespace fh
