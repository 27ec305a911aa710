#pragma once
// Makes a piece of a given code in the right layer of a board.
#include <cstdint>

namespace fh {

class Board;
class Element;

class ElementGenerator final {
public:
    ElementGenerator() = delete;
    // The new piece, kept by the board and placed at its cell; null for code 99 and for a code of
    // no layer (nothing is made).
    static Element* Create(Board& board, std::int32_t code, int row, int col, bool isAnim, bool isUpdateTargetInfo);
};

}  // namespace fh
