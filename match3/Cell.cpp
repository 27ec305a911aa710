/*
 * Answers the questions that move and targeting rules ask about one square by testing number
 * ranges on its layered pieces. Kind tests read a piece's type code and look tests read its
 * colour, so the two can disagree for one piece. Emptying the middle layer also reports back to
 * the board.
 */
#include "match3/Cell.h"

#include <cstdlib>
#include <string>

#include "core/debug/DebugUtils.h"
#include "match3/Board.h"

namespace fh {

namespace {

std::string TopTypeName(ElementType t) {
    switch (t) {
        case ElementType::Row: return "Row";
        case ElementType::Col: return "Col";
        case ElementType::None: return "None";
        default: return std::to_string(static_cast<int>(t));
    }
}

}  // namespace

void Cell::setPathDirection(Direction d) {
    _pathDirection = d;
    // Down is the zero rotation; a diagonal or Mix is stored but leaves the earlier rotation
    // standing.
    switch (d) {
        case Direction::Left: dirTipRotation = -90.0f; break;
        case Direction::Right: dirTipRotation = 90.0f; break;
        case Direction::Up: dirTipRotation = 180.0f; break;
        case Direction::Down: dirTipRotation = 0.0f; break;
        default: break;
    }
}

void Cell::setElement(Element* e) {
    // The request goes out before the pointer changes, so during the call the cell still holds its
    // old piece.
    if (!e && active && board) board->RequestRefill(*this);
    _element = e;
}

bool Cell::isTreasure() const {
    if (!_element) return false;
    const int t = _element->typeCode();
    return t == 51 || t == 52 || t == 61 || t == 62;
}

bool Cell::HaveTreasure() const {
    if (!_element) return false;
    const int c = _element->color;
    return c == 51 || c == 52 || c == 61 || c == 62;
}

bool Cell::HaveHoney() const { return topElement && topElement->color >= 20000 && topElement->color <= 24000; }
bool Cell::HaveBramble() const { return topElement && topElement->color >= 10000 && topElement->color <= 13000; }
bool Cell::HaveIce() const { return bottomElement && bottomElement->color >= 100 && bottomElement->color <= 300; }
bool Cell::HaveVase() const { return lastElement && lastElement->color >= 1000000 && lastElement->color <= 1500000; }

bool Cell::Blocked() const {
    return isBlocked || empty || topElement || isButton() || isBox() || isCat() || isFish() || HaveWhitCloud() ||
           HaveBlackCloud() || HaveButterfly();
}

bool Cell::isTopElementClear() const {
    if (!topElement) return true;
    const int t = topElement->typeCode();
    // The type picks the family and the colour tells the wear: type 10000 with colour 9999 is
    // clear, with colour 10000 it is not.
    if (t >= 10000 && t <= 13000) return topElement->color < 10000;
    if (t >= 20000 && t <= 24000) return topElement->color < 20000;
    DebugUtils::LogError(DebugType::Battle, "Current Element Type is " + TopTypeName(topElement->type()));
    return false;
}

int Cell::CalWeight(bool grassFlag) {
    int w = 0;
    // Clearing this cell lets the jewel above advance.
    if (PreCell && !empty && !HaveJewel() && PreCell->HaveJewel()) w += 150;
    if (HaveJewel() && topElement) w += 300;
    if (grassFlag && _element && !HaveJewel() && !isHavaGrass) w += 150;
    if (isInVase && bottomElement && (!_element || !HaveJewel())) w += 150;
    if (_element) w += _element->getWeight();
    // A false result implies a top piece, so the pointer needs no test here.
    if (!isTopElementClear()) w += topElement->getWeight();
    totalWeight = w;
    return w;
}

Direction PathDirectionTo(const Cell& from, const Cell& to) {
    if (to.row > from.row) return Direction::Up;
    // Columns are compared before a lower row: from row 2, column 3 to row 1, column 5 gives
    // Right, not Down.
    if (to.col > from.col) return Direction::Right;
    if (to.col < from.col) return Direction::Left;
    return Direction::Down;
}

bool AreOrthogonalNeighbours(const Cell& a, const Cell& b) {
    // A diagonal sums to 2 and the same cell to 0; a path move between cells failing this test
    // runs as a portal jump.
    return std::abs(a.row - b.row) + std::abs(a.col - b.col) == 1;
}

}  // namespace fh
