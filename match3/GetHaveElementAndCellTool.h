#pragma once
// How every rule reads the board: neighbours along a cell's flow and on the grid, the area window,
// lists of free pieces and specials, blast rings, the refill choice and the colour a colour bomb
// takes. Nothing here changes the board.
#include <map>
#include <vector>

#include "match3/Direction.h"

namespace fh {

class Board;
class Cell;
class Element;
struct Creater;
struct SpriteAsset;

// Two free colour pieces side by side.
struct TwoCellNear {
    Cell* one = nullptr;
    Cell* two = nullptr;
};

class GetHaveElementAndCellTool final {
public:
    GetHaveElementAndCellTool() = delete;

    // Neighbours relative to the cell's flow (its path direction read as "down"). The cell itself
    // when the neighbour is off the grid or the direction is not one of the four.
    static Cell* GetLeftCell(const Board& board, const Cell& cell);
    static Cell* GetRightCell(const Board& board, const Cell& cell);
    static Cell* GetUpLeftCell(const Board& board, const Cell& cell);
    static Cell* GetUpRightCell(const Board& board, const Cell& cell);
    static Cell* GetDownLeftCell(const Board& board, const Cell& cell);
    static Cell* GetDownRightCell(const Board& board, const Cell& cell);
    // Whether that neighbour lies on the grid (bounds only); true for a direction not of the four.
    static bool HaveLeftCell(const Board& board, const Cell& cell);
    static bool HaveRightCell(const Board& board, const Cell& cell);
    static bool HaveUpLeftCell(const Board& board, const Cell& cell);
    static bool HaveUpRightCell(const Board& board, const Cell& cell);
    static bool HaveDownLeftCell(const Board& board, const Cell& cell);
    static bool HaveDownRightCell(const Board& board, const Cell& cell);

    // Path links.
    static bool HavePreviousCell(const Cell& cell);
    static Cell* GetPreviousCell(const Cell& cell);
    static Cell* GetNextCell(const Cell& cell);
    // False for a tail or an empty cell, and for a cell without a next one (logged).
    static bool HaveNextCell(const Cell& cell);

    // Grid neighbours. GetElement: the middle piece of the neighbour inside the area window (four
    // directions only). GetCell: the neighbour inside the window (eight). GetCellInMaxMap: on the grid.
    static Element* GetElement(const Board& board, Direction d, int row, int col);
    static Cell* GetCell(const Board& board, Direction d, int row, int col);
    static Cell* GetCellInMaxMap(const Board& board, Direction d, int row, int col);
    static Cell* GetCellLeftByNoDir(const Board& board, int row, int col);
    static Cell* GetCellRightByNoDir(const Board& board, int row, int col);
    static Cell* GetCellUpByNoDir(const Board& board, int row, int col);
    static Cell* GetCellDownByNoDir(const Board& board, int row, int col);
    // The orthogonal neighbours inside the window, shuffled.
    static std::vector<Cell*> GetCellAround4(const Board& board, int row, int col);
    static bool CellsIsNeighbor(const Cell& a, const Cell& b);
    static bool ElementsIsNeighbor(const Element& a, const Element& b);
    // From the first piece to the second: Left/Right in a row, Down/Up in a column, else Mix.
    static Direction GetDirToElements(const Element& from, const Element& to);

    // Area tests.
    static bool CheckCellInCrrentArea(const Board& board, const Element& piece);
    static bool CheckCellInNextArea(const Board& board, const Element& piece);
    static bool CheckCellInCustomArea(const Board& board, const Element& piece, int area);

    // The window's free, unblocked colour pieces, row by row from the window's bottom.
    static std::vector<Cell*> GetNormalCellList(const Board& board);
    // Every pair (in list order) of free colour pieces side by side; `normal` gets the list above.
    static std::vector<TwoCellNear> GetTwoNormalCellNear(const Board& board, std::vector<Cell*>& normal);
    // Unblocked specials from row 0 and column 0 to the window's top and right.
    static std::vector<Cell*> GetBombCellList(const Board& board);
    // Ring k (1..circleNum) -> the window's cells at distance k: top side, right side, bottom, left.
    static std::map<int, std::vector<Cell*>> GetBombRemoveList(const Board& board, int row, int col, int circleNum);
    static bool HaveSpaceToMove(const Board& board, const Cell& cell);
    // True when a blocked cell stands between this cell and its path's head before any live piece.
    static bool getHaveObjInThisCol(const Board& board, const Cell& cell);
    // The spawner at the cell, or null (also once the level's goal is met).
    static const Creater* isCanRandom(const Board& board, const Cell* cell);
    // What a spawning cell makes (a colour when `cell` is null or has no spawner).
    static int RandomCreateElement(const Board& board, const Cell* cell);
    // The colours that may appear, by the level's weights.
    static std::vector<int> RandomCreateElementList(const Board& board);
    // The colour a colour bomb takes: the commonest colour of the window (1 when there is none).
    static int GetRandomColorInBoard(const Board& board);

    // The level interface's picture of a target id (target slot + 1), or null for another id or a
    // picture the tables lack.
    static const SpriteAsset* GetPicture(int targetId);
    // The win-streak picture of streak level 1..4, or null.
    static const SpriteAsset* GetComboPicture(int level);
};

}  // namespace fh
