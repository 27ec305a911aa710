#pragma once
// The special pieces' effects and the pairings of two specials swapped together. Every effect only
// chooses cells and times: it queues removal lists and render messages and never removes a piece
// itself. InstallSpecialRules puts them into DealElementTool's entry points. The colour bomb's
// lightning, whose arrivals turn pieces into specials, is the render queue's (ColorBombLightning).
#include <vector>

namespace fh {

class Board;
class Cell;
class Element;

class SpecialRules final {
public:
    SpecialRules() = delete;

    // Row rocket: the row within the area window, from the centre outward, one cell every 0.02 s
    // after 0.24 s. A shell takes the hit and closes its side; a beam that crosses grass spreads it.
    // removeFromType is passed on to the list (VH3Bomb for the rocket and area bomb pairing).
    static void RemoveRow(Board& board, int row, int col, bool grassFlag, int removeFromType);
    // Column rocket: the same down and up the column.
    static void RemoveCol(Board& board, int row, int col, bool grassFlag, int removeFromType);
    // Area bomb: the square of side 2 * (size / 2) + 1 around the cell, clipped to the window. Above
    // size 5 (two area bombs) it goes off a moment later, if its piece is still there.
    static void RemoveArea(Board& board, int row, int col, int size, bool grassFlag);
    // Two colour bombs: after 1 s the cell, then twelve rings around it, one every 0.07 s.
    static void RemoveAll(Board& board, int row, int col, bool grassFlag);
    // Two bees: the cell and its four neighbours.
    static void FlyRemove(Board& board, int row, int col, bool grassFlag);
    // A group of `num` bees from the cell, each carrying `type` (-1 for none) to its target.
    static void FlyRemoveOneTarger(Board& board, int row, int col, int num, int type, bool grassFlag);
    // The bees' targets: the worthiest cells of the window not targeted yet, marked as targeted.
    // May hold fewer than `num` cells.
    static std::vector<Cell*> GetFlyRemoveTarget(Board& board, int row, int col, int num, bool grassFlag);
    // Colour bomb: every free piece of `color` in the window goes, or (type not -1) first becomes
    // the special `type` (RandomVorHBomb: a row or column rocket at random) and then goes off.
    static void RemoveColor(Board& board, int color, Cell* colorSelf, bool grassFlag, int type);
    // Two specials swapped together; elem1 is the moved one.
    static void CombineExplode(Board& board, Element* elem1, Element* elem2, bool grassFlag);

    static constexpr int AllRings = 12;
    static constexpr float RingInterval = 0.07f;
};

}  // namespace fh
