#pragma once
// The blast a hit came from, passed with a removal to the neighbour hits so that one blast hits an
// obstacle only once.
#include "host/math.h"
#include "match3/ElementType.h"

namespace fh {

struct BombInfo {
    ElementType type = ElementType::None;  // HorizontalBomb a row blast, VerticalBomb a column blast, else an area
    host::Vec2 posLeftUP;      // x a row, y a column: the top-left corner of the blast (rows counted upward)
    host::Vec2 posRightDown;   // the bottom-right corner
    int bombColOrRow = 0;      // the blasted row (row blast) or column (column blast)
    BombInfo() = default;
    BombInfo(ElementType t, host::Vec2 leftUp, host::Vec2 rightDown) : type(t), posLeftUP(leftUp), posRightDown(rightDown) {}
    BombInfo(ElementType t, int line) : type(t), bombColOrRow(line) {}
};

}  // namespace fh
