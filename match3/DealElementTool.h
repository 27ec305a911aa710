#pragma once
// Entry points of the specials' effects and of the refill that pieces call. The rules that carry
// them out install themselves here; until one is installed its call does nothing.
#include <functional>

namespace fh {

class Board;
class Cell;

struct DealElementTool {
    // (board, row, col, grassFlag, colour)
    static inline std::function<void(Board&, int, int, bool, int)> RemoveRow;
    static inline std::function<void(Board&, int, int, bool, int)> RemoveCol;
    // (board, row, col, side, grassFlag)
    static inline std::function<void(Board&, int, int, int, bool)> RemoveArea;
    // (board, colour, the bomb's cell, grassFlag, type to convert into)
    static inline std::function<void(Board&, int, Cell*, bool, int)> RemoveColor;
    // (board, row, col, bees, type carried, grassFlag)
    static inline std::function<void(Board&, int, int, int, int, bool)> FlyRemoveOneTarger;
};

struct DropAndMoveTool {
    // A piece became a special in this cell and may have to fall.
    static inline std::function<void(Board&, Cell&)> CheckDrop;
};

}  // namespace fh
