#pragma once
// Falling and refilling, cell by cell: an emptied cell asks where its next piece comes from, and a
// piece that arrives decides whether it moves on. Every move is one tween along the flow paths.
namespace fh {

class Board;
class Cell;

struct DropAndMoveTool {
    // An empty cell asks for a piece.
    static void CheckUpDrop(Board& board, Cell& cell);
    // The piece in the cell moves on if it can; true when it started a move.
    static bool CheckDrop(Board& board, Cell& cell);
    // Spawns a piece into `target` (a head), or moves `source`'s piece (the target's previous cell
    // when null) one step.
    static void DoDropMove(Board& board, Cell& target, bool startMove, Cell* source);
    // Moves the piece of `from` to `to`; along a path, a `to` that is no neighbour is a portal jump.
    // Returns `to`.
    static Cell* MoveOneElement(Board& board, Cell& from, Cell& to, bool alongPath);
};

}  // namespace fh
