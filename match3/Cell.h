#pragma once
// One square of a board: up to four pieces, one per layer, and the links that tell pieces where to flow.
// Pieces do not fall "down": a cell on a flow path knows where its piece goes next and where its new
// piece comes from. Conveyors and cat paths are two further closed chains over the same cells.
#include "match3/Direction.h"
#include "match3/Element.h"

namespace host {
class Object;
}

namespace fh {

class Board;

class Cell final {
public:
    Cell(Board* owner, int row_, int col_) : row(row_), col(col_), board(owner) {}
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    int row = 0;
    int col = 0;

    // Flow path.
    Direction pathDirection() const { return _pathDirection; }
    void setPathDirection(Direction d);
    Direction previousDirection = Direction::Down;
    Cell* NextCell = nullptr;
    Cell* PreCell = nullptr;
    // Rotation about z of the flow arrow, kept for the view.
    float dirTipRotation = 0.0f;
    // The hint's arrows around the cell, copies taken from the effect pools, or none. The hint's
    // running sequence is kept beside them, by cell, in HintSequences.
    host::Ref<host::Object> UpTipShow, DownTipShow, LeftTipShow, RightTipShow;

    Board* board = nullptr;

    // Layers. Only the middle piece ever moves between cells.
    Element* element() const { return _element; }
    // Clearing the piece of an active cell asks the board for a refill of this cell.
    void setElement(Element* e);
    Element* bottomElement = nullptr;
    Element* lastElement = nullptr;
    Element* topElement = nullptr;

    bool empty = false;      // no playable cell at this position
    bool isInVase = false;   // a vase covers this cell
    bool isPort = false;     // an empty cell the border treats as board
    bool isBlocked = false;  // set by content only; the board never sets it
    // Stands for the cell's scene object being active; an inactive cell schedules no refill.
    bool active = true;
    int totalWeight = 0;
    bool isReadyToRemove = false;
    bool DestroyBlock = false;
    bool isHead = false;
    bool isTail = false;
    bool isHavaGrass = false;
    bool isBeeFlyToThis = false;
    bool isPortalEnter = false;
    bool isPortalExit = false;
    bool haveLeftGrass = false, haveRightGrass = false, haveUpGrass = false, haveDownGrass = false;

    // Conveyor links, closed: the tail's next is the head.
    bool isTransHead = false, isTransTail = false;
    Cell* TransNextCell = nullptr;
    Cell* TransPreCell = nullptr;
    Direction transPathDirection = Direction::Down;
    Direction transPrePathDirection = Direction::Down;

    // Cat path links, closed the same way: the fish at the head, the cat at the tail.
    bool isCatHead = false, isCatTail = false;
    Cell* CatNextCell = nullptr;
    Cell* CatPreCell = nullptr;
    Direction catPathDirection = Direction::Down;
    Direction catPrePathDirection = Direction::Down;

    // Tests by kind (`type`) of the middle piece; a removed piece still counts.
    bool isButton() const { return TypeIn(71, 74); }
    bool isBox() const { return TypeIn(31, 35); }
    bool isCat() const { return TypeIn(24, 24); }
    bool isFish() const { return TypeIn(25, 25); }
    bool isTreasure() const;

    // Tests by look (`color`) of the middle piece.
    bool HaveButton() const { return ColorIn(71, 74); }
    bool HaveBox() const { return ColorIn(31, 35); }
    bool HaveTreasure() const;
    bool HaveJewel() const { return ColorIn(22, 22); }
    bool HaveButterfly() const { return ColorIn(23, 23); }
    bool HaveWhitCloud() const { return ColorIn(41, 41) && !_element->removed; }
    bool HaveBlackCloud() const { return ColorIn(42, 43) && !_element->removed; }
    bool HaveShell() const { return ColorIn(21, 21) && !_element->removed; }
    bool HaveHoney() const;
    bool HaveBramble() const;
    bool HaveIce() const;
    bool HaveVase() const;
    bool HaveGrass() const { return isHavaGrass; }

    // Any top piece blocks, worn or not; so do buttons, boxes, cats, fish, live clouds and butterflies.
    bool Blocked() const;
    // 0 for an empty cell or one without a piece.
    int GetColor() const { return empty || !_element ? 0 : _element->color; }
    Direction GetDirection() const { return _pathDirection; }
    Direction GetPreviousDirection() const { return previousDirection; }
    // A bramble or honey counts as gone once its look fell below its weakest stage.
    bool isTopElementClear() const;
    // How attractive this cell is as a bee target; stored in totalWeight.
    int CalWeight(bool grassFlag);
    int CompareTo(const Cell& other) const { return totalWeight > other.totalWeight ? 1 : 0; }

private:
    bool TypeIn(int lo, int hi) const { return _element && _element->typeCode() >= lo && _element->typeCode() <= hi; }
    bool ColorIn(int lo, int hi) const { return _element && _element->color >= lo && _element->color <= hi; }

    Direction _pathDirection = Direction::Down;
    Element* _element = nullptr;
};

// Direction of `to` seen from `from` along a path: rows first, then columns, Down when neither differs.
Direction PathDirectionTo(const Cell& from, const Cell& to);
// Whether two cells share a side.
bool AreOrthogonalNeighbours(const Cell& a, const Cell& b);

}  // namespace fh
