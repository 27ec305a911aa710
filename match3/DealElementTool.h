#pragma once
// What happens to pieces: the swap, the removal of one cell's hit, and the specials' effects. The
// specials' effects and pairings are installed by the rules that carry them out; until one is
// installed its call does nothing.
#include <functional>
#include <memory>

#include "match3/ElementType.h"

namespace fh {

class Board;
class Cell;
class Element;
struct BombInfo;

struct DealElementTool {
    // ---- The swap.
    // Exchanges two neighbouring pieces; false (nothing changed) when it is refused.
    static bool SwitchElement(Board& board, Element* elem1, Element* elem2, bool checkMatch, bool isUseGlove);
    // The outcome, once both pieces have arrived.
    static void DealSwitchElementEvent(Board& board, Element* elem1, Element* elem2, bool checkMatch);

    // ---- One hit on one cell: the top layer, the middle obstacles, a special, or the piece itself.
    static void RemoveElement(Board& board, Cell* cell, bool force, bool showAnim, bool grassFlag, float delay,
                              const std::shared_ptr<BombInfo>& bombInfo, ElementType ChangeToBomb, ElementType RemoveFrom,
                              bool isCollect);

    // ---- The specials' effects and pairings.
    // (board, row, col, grassFlag, colour)
    static inline std::function<void(Board&, int, int, bool, int)> RemoveRow;
    static inline std::function<void(Board&, int, int, bool, int)> RemoveCol;
    // (board, row, col, side, grassFlag)
    static inline std::function<void(Board&, int, int, int, bool)> RemoveArea;
    // (board, colour, the bomb's cell, grassFlag, type to convert into)
    static inline std::function<void(Board&, int, Cell*, bool, int)> RemoveColor;
    // (board, row, col, bees, type carried, grassFlag)
    static inline std::function<void(Board&, int, int, int, int, bool)> FlyRemoveOneTarger;
    // Two specials swapped together: (board, elem1, elem2, grassFlag)
    static inline std::function<void(Board&, Element*, Element*, bool)> CombineExplode;
};

}  // namespace fh
