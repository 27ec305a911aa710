#pragma once
// Booster kinds. The numbers are stored in save files and double as goods ids of rewards and purchases.
#include <cstdint>

namespace fh {

enum class DropType : std::int32_t {
    None = 0,
    AreaBomb = 1,
    ColorBomb = 2,
    DoubleBee = 3,
    Spoon = 4,
    Hammer = 5,
    Glove = 6,
    AreaBombAndDoubleBee = 7,
    UnlimitLife = 8,
};

}  // namespace fh
