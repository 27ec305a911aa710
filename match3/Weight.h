#pragma once
// Values of the piece weight table that ranks hint moves and bee targets. Several names share a value.
#include <cstdint>

namespace fh {

enum class Weight : std::int32_t {
    None = -151,
    Normal = 1,
    FlyBomb = 0,
    VBomb = 0,
    HBomb = 0,
    AreaBomb = 0,
    ColorBomb = 0,
    box1 = 7,
    box2 = 8,
    box3 = 9,
    box4 = 10,
    box5 = 11,
    button1 = 12,
    button2 = 13,
    button3 = 14,
    button4 = 15,
    Obstacle1 = 13,
    Obstacle2 = 14,
    Obstacle3 = 15,
    Obstacle4 = 16,
    Obstacle5 = 17,
    Shell = 18,
    NullTreasure0 = 19,
    NullTreasure1 = 20,
    Treasure1 = 21,
    Treasure0 = 22,
    Grass = 23,
    Cloud_0 = 24,
    Cloud_1 = 25,
    Cloud_2 = 26,
    Target = 150,  // bonus while the piece still counts for an unfinished target
};

}  // namespace fh
