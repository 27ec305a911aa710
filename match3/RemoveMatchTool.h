#pragma once
// The match rules at one piece: the match itself, which marks pieces and queues their removal, and
// the dry run, what a piece would produce if matched, read from the board without changing it.
// Board building, the reshuffle, the hints and the match's own re-targeting rely on the dry run.
#include <vector>

#include "match3/RemoveCheckInfo.h"

namespace fh {

class Board;
class Element;

class RemoveMatchTool final {
public:
    RemoveMatchTool() = delete;

    // The match at `piece`: marks and queues what it removes and answers the special class it makes
    // (None when nothing happens now, Jewel for a collected jewel). It moves to a piece of the match
    // where a better special can be made, and while a matched piece is still moving it holds the
    // pieces and tries again once they rest. RemoveMatch forwards to Match; fakeMove is not read.
    static ElementType RemoveMatch(Board& board, Element& piece, bool fakeMove);
    static ElementType Match(Board& board, Element& piece, bool fakeMove);

    // Classifies what a match at `piece` would make and take. isAllArea widens the window from the
    // current area to the whole grid.
    static RemoveCheckInfo RemoveMatchCheck(Board& board, Element& piece, bool isAllArea);

    // The same-colour run through `piece` along its column, the piece included; empty when the piece
    // cannot start a run. At most four cells each way. Up to three pieces read from the top row
    // down; longer runs list the pieces above nearest first, the piece, then those below.
    static std::vector<Element*> CalVertical(const Board& board, Element& piece, bool isAllArea);
    // The same along its row: left pieces nearest first, the piece, then right pieces nearest first.
    static std::vector<Element*> CalHorizontal(const Board& board, Element& piece, bool isAllArea);
    // The three other pieces of the first 2x2 square of the piece's colour around it (vertical
    // neighbour, horizontal neighbour, diagonal), or empty.
    static std::vector<Element*> FindFlyBomb(const Board& board, Element& piece, bool isAllArea);

    // The board's ready-match test: whether the dry run over the whole grid finds anything.
    static bool HasMatch(Board& board, Element& piece);
};

}  // namespace fh
