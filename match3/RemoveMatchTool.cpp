#include "match3/RemoveMatchTool.h"

#include <algorithm>
#include <utility>

#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"

namespace fh {

RemoveCheckInfo::RemoveCheckInfo(ElementType type_, std::vector<Element*> list_, Board* board_, Element* owner_)
    : type(type_), list(std::move(list_)), board(board_), owner(owner_) {
    DelReapet(list);
    for (const Element* e : list)
        if (e) totalWeight += e->getWeight();
}

namespace {

// Rows and columns a rule may look at, inclusive, never beyond the grid.
struct Window {
    int rowStart, rowEnd, colStart, colEnd;
    bool Contains(int row, int col) const { return row >= rowStart && row <= rowEnd && col >= colStart && col <= colEnd; }
};

Window WindowOf(const Board& b, bool isAllArea) {
    if (isAllArea) return {0, b.MaxRow - 1, 0, b.MaxCol - 1};
    return {std::max(b.levelRowStart, 0), std::min(b.levelRowEnd, b.MaxRow - 1), std::max(b.levelColStart, 0),
            std::min(b.levelColEnd, b.MaxCol - 1)};
}

// A piece already handed to removal takes part in no other run or square.
bool Free(const Element& e) { return !e.removed; }

bool CanStartRun(const Element& origin) {
    return origin.color >= ElementFlags::StandardElementStart && origin.color <= ElementFlags::StandardElementEnd;
}

// The middle piece a run may step onto, or none. Honey seals its cell; a bramble does not.
Element* RunStep(const Board& b, const Window& w, const Element& origin, int row, int col) {
    if (!w.Contains(row, col)) return nullptr;
    const Cell* cell = b.GetCell(row, col);
    if (!cell || cell->HaveHoney()) return nullptr;
    Element* e = cell->element();
    if (!e || e->color == -1 || e->color != origin.color || !Free(*e)) return nullptr;
    return e;
}

// Walks up to four cells from the origin in one direction, nearest first.
void Walk(const Board& b, const Window& w, const Element& origin, int dRow, int dCol, std::vector<Element*>& out) {
    for (int k = 1; k <= 4; ++k) {
        Element* e = RunStep(b, w, origin, origin.row() + dRow * k, origin.col() + dCol * k);
        if (!e) return;
        out.push_back(e);
    }
}

// A square corner: a free piece of the origin's colour on a cell that is open, or only under a bramble.
Element* SquarePiece(const Board& b, const Window& w, const Element& origin, int dRow, int dCol) {
    const int row = origin.row() + dRow;
    const int col = origin.col() + dCol;
    if (!w.Contains(row, col)) return nullptr;
    const Cell* cell = b.GetCell(row, col);
    if (!cell) return nullptr;
    Element* e = cell->element();
    if (!e || e->color != origin.color || !Free(*e)) return nullptr;
    if (cell->Blocked() && !cell->HaveBramble()) return nullptr;
    return e;
}

std::vector<Element*> Joined(std::vector<Element*> a, const std::vector<Element*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

std::vector<Element*> RemoveMatchTool::CalVertical(const Board& board, Element& piece, bool isAllArea) {
    std::vector<Element*> run;
    if (!CanStartRun(piece) || !Free(piece)) return run;
    const Window w = WindowOf(board, isAllArea);
    Walk(board, w, piece, 1, 0, run);
    run.push_back(&piece);
    Walk(board, w, piece, -1, 0, run);
    // Short runs read from the top row down; longer ones keep the walking order.
    if (run.size() <= 3) std::sort(run.begin(), run.end(), [](const Element* a, const Element* b) { return a->row() > b->row(); });
    return run;
}

std::vector<Element*> RemoveMatchTool::CalHorizontal(const Board& board, Element& piece, bool isAllArea) {
    std::vector<Element*> run;
    if (!CanStartRun(piece)) return run;
    const Window w = WindowOf(board, isAllArea);
    Walk(board, w, piece, 0, -1, run);
    run.push_back(&piece);
    Walk(board, w, piece, 0, 1, run);
    return run;
}

std::vector<Element*> RemoveMatchTool::FindFlyBomb(const Board& board, Element& piece, bool isAllArea) {
    const Window w = WindowOf(board, isAllArea);
    // Up-left, up-right, down-left, down-right; each as vertical, horizontal, diagonal neighbour.
    static constexpr std::pair<int, int> kCorners[] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    for (const auto& [dRow, dCol] : kCorners) {
        Element* v = SquarePiece(board, w, piece, dRow, 0);
        Element* h = SquarePiece(board, w, piece, 0, dCol);
        Element* d = SquarePiece(board, w, piece, dRow, dCol);
        if (v && h && d) return {v, h, d};
    }
    return {};
}

RemoveCheckInfo RemoveMatchTool::RemoveMatchCheck(Board& board, Element& piece, bool isAllArea) {
    const std::vector<Element*> vertical = CalVertical(board, piece, isAllArea);
    const std::vector<Element*> horizontal = CalHorizontal(board, piece, isAllArea);
    std::vector<Element*> square = FindFlyBomb(board, piece, isAllArea);
    square.push_back(&piece);
    const std::size_t V = vertical.size();
    const std::size_t H = horizontal.size();
    const std::size_t F = square.size();

    if (H <= 2 && V <= 2 && F == 1) return RemoveCheckInfo(ElementType::None, &board, &piece);
    if (H >= 5 || V >= 5) return RemoveCheckInfo(ElementType::ColorBomb, V >= 5 ? vertical : horizontal, &board, &piece);
    if ((V >= 3 && H == 3) || (H >= 3 && V == 3))
        return RemoveCheckInfo(ElementType::AreaBomb, Joined(horizontal, vertical), &board, &piece);
    if (H == 4) return RemoveCheckInfo(ElementType::VerticalBomb, horizontal, &board, &piece);
    if (V == 4) return RemoveCheckInfo(ElementType::HorizontalBomb, vertical, &board, &piece);
    if (F > 1) return RemoveCheckInfo(ElementType::FlyBomb, Joined(Joined(square, vertical), horizontal), &board, &piece);
    if (V == 3 || H == 3) return RemoveCheckInfo(ElementType::Standard_0, V == 3 ? vertical : horizontal, &board, &piece);
    return RemoveCheckInfo(ElementType::None, &board, &piece);
}

bool RemoveMatchTool::HasMatch(Board& board, Element& piece) {
    return RemoveMatchCheck(board, piece, true).type != ElementType::None;
}

// Placeholders until the match lands.
ElementType RemoveMatchTool::RemoveMatch(Board& board, Element& piece, bool) { return Match(board, piece, false); }
ElementType RemoveMatchTool::Match(Board&, Element&, bool) { return ElementType::None; }

}  // namespace fh
