#pragma once
// Grid directions, row 0 at the bottom: Up is row + 1, Left is column - 1. Flow paths use the first four.
#include <cstdint>

namespace fh {

enum class Direction : std::int32_t {
    Left = 0,
    Right = 1,
    Up = 2,
    Down = 3,
    LeftDown = 4,
    LeftUp = 5,
    RightDown = 6,
    RightUp = 7,
    Mix = 8,  // none of the eight: the two cells are not neighbours
};

struct GridStep {
    int dRow;
    int dCol;
};

// Row and column offsets of a direction; Mix has none.
constexpr GridStep StepOf(Direction d) {
    switch (d) {
        case Direction::Left: return {0, -1};
        case Direction::Right: return {0, 1};
        case Direction::Up: return {1, 0};
        case Direction::Down: return {-1, 0};
        case Direction::LeftDown: return {-1, -1};
        case Direction::LeftUp: return {1, -1};
        case Direction::RightDown: return {-1, 1};
        case Direction::RightUp: return {1, 1};
        case Direction::Mix: break;
    }
    return {0, 0};
}

}  // namespace fh
