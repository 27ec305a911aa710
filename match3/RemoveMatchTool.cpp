#include "match3/RemoveMatchTool.h"

#include <algorithm>
#include <any>
#include <iterator>
#include <memory>
#include <utility>

#include "core/config/PlayGameData.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "level/render/RenderManager.h"
#include "level/render/RenderMessageEvent.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"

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

// A piece already handed to removal, or held by a match that waits for falling pieces, takes part
// in no other run or square.
bool Free(const Element& e) { return !e.removed && !e.isWaitForMatch; }

bool CanStartRun(const Element& origin) {
    return origin.color >= ElementFlags::StandardElementStart && origin.color <= ElementFlags::StandardElementEnd &&
           !origin.isWaitForMatch;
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

// Walks up to four cells from the origin in one direction, nearest first; the pieces go to `out`
// when given. Answers how many it stepped on.
std::size_t Walk(const Board& b, const Window& w, const Element& origin, int dRow, int dCol,
                 std::vector<Element*>* out = nullptr) {
    std::size_t n = 0;
    for (int k = 1; k <= 4; ++k) {
        Element* e = RunStep(b, w, origin, origin.row() + dRow * k, origin.col() + dCol * k);
        if (!e) break;
        if (out) out->push_back(e);
        ++n;
    }
    return n;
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

// The first square the origin closes: its vertical, horizontal and diagonal neighbours, tried
// up-left, up-right, down-left, down-right. False when there is none.
bool SquareOf(const Board& b, const Window& w, const Element& origin, Element* (&out)[3]) {
    static constexpr std::pair<int, int> kCorners[] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    for (const auto& [dRow, dCol] : kCorners) {
        if (!(out[0] = SquarePiece(b, w, origin, dRow, 0))) continue;
        if (!(out[1] = SquarePiece(b, w, origin, 0, dCol))) continue;
        if ((out[2] = SquarePiece(b, w, origin, dRow, dCol))) return true;
    }
    return false;
}

std::vector<Element*> Joined(std::vector<Element*> a, const std::vector<Element*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// A run holds the origin and at most four pieces on each side: one allocation, whatever its length.
constexpr std::size_t kLongestRun = 9;

std::vector<Element*> RemoveMatchTool::CalVertical(const Board& board, Element& piece, bool isAllArea) {
    std::vector<Element*> run;
    if (!CanStartRun(piece) || !Free(piece)) return run;
    run.reserve(kLongestRun);
    const Window w = WindowOf(board, isAllArea);
    Walk(board, w, piece, 1, 0, &run);
    run.push_back(&piece);
    Walk(board, w, piece, -1, 0, &run);
    // Short runs read from the top row down; longer ones keep the walking order.
    if (run.size() <= 3) std::sort(run.begin(), run.end(), [](const Element* a, const Element* b) { return a->row() > b->row(); });
    return run;
}

std::vector<Element*> RemoveMatchTool::CalHorizontal(const Board& board, Element& piece, bool isAllArea) {
    std::vector<Element*> run;
    if (!CanStartRun(piece)) return run;
    run.reserve(kLongestRun);
    const Window w = WindowOf(board, isAllArea);
    Walk(board, w, piece, 0, -1, &run);
    run.push_back(&piece);
    Walk(board, w, piece, 0, 1, &run);
    return run;
}

std::vector<Element*> RemoveMatchTool::FindFlyBomb(const Board& board, Element& piece, bool isAllArea) {
    Element* corner[3];
    if (!SquareOf(board, WindowOf(board, isAllArea), piece, corner)) return {};
    // Room for the origin, which the match check adds.
    std::vector<Element*> square;
    square.reserve(4);
    square.insert(square.end(), std::begin(corner), std::end(corner));
    return square;
}

RemoveCheckInfo RemoveMatchTool::RemoveMatchCheck(Board& board, Element& piece, bool isAllArea) {
    // Most dry runs match nothing: tell so from the run lengths alone, without building the lists.
    {
        const Window w = WindowOf(board, isAllArea);
        const bool starts = CanStartRun(piece);
        const std::size_t v = starts && Free(piece) ? 1 + Walk(board, w, piece, 1, 0) + Walk(board, w, piece, -1, 0) : 0;
        const std::size_t h = starts ? 1 + Walk(board, w, piece, 0, -1) + Walk(board, w, piece, 0, 1) : 0;
        Element* corner[3];
        if (h <= 2 && v <= 2 && !SquareOf(board, w, piece, corner)) return RemoveCheckInfo(ElementType::None, &board, &piece);
    }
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

// ---- The match itself.

namespace {

constexpr float kRemoveDelay = 0.2f;
constexpr float kSpecialDelay = 0.1f;
// Pieces sliding into a new special draw above the pieces around them.
constexpr int kMergingSortingOrder = 14;
// The merge effect starts this long before the slide ends.
constexpr float kMixLead = 0.2f;

bool OnGrass(const std::vector<Element*>& list) {
    return std::any_of(list.begin(), list.end(), [](const Element* e) {
        const Cell* c = e->cell();
        return c && c->isHavaGrass;
    });
}

std::shared_ptr<ElementRemoveInfo> Entry(Cell* cell, bool showAnim, bool grassFlag, float delay, ElementType changeTo) {
    return std::make_shared<ElementRemoveInfo>(cell, false, showAnim, grassFlag, delay, nullptr, changeTo,
                                               ElementType::None, true);
}

void QueueRemoval(Board& board, RemoveInfoList list) {
    if (auto* um = UpdateManager::Instance())
        um->AddMessageToLogicUpdate({LogicMessageType::RemoveElementList,
                                     RemoveElementListMessage(std::move(list), 0, &board, 0, nullptr, ElementType::None)});
}

// The class a match of these run lengths makes, before re-targeting. Unlike the dry run, a cross of
// four and four makes an area bomb.
ElementType ClassOf(std::size_t V, std::size_t H, bool square) {
    if (V >= 5 || H >= 5) return ElementType::ColorBomb;
    if ((V == 3 || V == 4) && (H == 3 || H == 4)) return ElementType::AreaBomb;
    if (V == 4) return ElementType::HorizontalBomb;
    if (H == 4) return ElementType::VerticalBomb;
    if (V >= 2 && H >= 2 && square) return ElementType::FlyBomb;
    if (V == 3 || H == 3) return ElementType::Standard_0;
    return ElementType::None;
}

// Holds a match whose pieces are still arriving. Each frame it looks at the matched cells: once a
// cell has lost its piece or holds another colour the match is tried afresh at its origin, and once
// every piece rests it is tried again too.
struct WaitForPieces {
    Board* board;
    Element* origin;
    std::int32_t colour;
    std::vector<Element*> pieces;
    std::vector<std::weak_ptr<host::AliveToken>> alive;  // one per piece
    std::vector<Cell*> cells;

    bool Alive(std::size_t i) const { return !alive[i].expired(); }

    void Release() {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (Alive(i)) pieces[i]->isWaitForMatch = false;
    }

    // Releases the pieces and matches again at the origin; the origin may be gone with its board.
    bool Retry() {
        Release();
        const auto at = std::find(pieces.begin(), pieces.end(), origin);
        if (at != pieces.end() && Alive(static_cast<std::size_t>(at - pieces.begin())))
            RemoveMatchTool::RemoveMatch(*board, *origin, false);
        return true;
    }

    bool operator()(float) {
        const auto at = std::find(pieces.begin(), pieces.end(), origin);
        if (at == pieces.end() || !Alive(static_cast<std::size_t>(at - pieces.begin()))) {
            Release();
            return true;
        }
        bool ready = true;
        for (const Cell* cell : cells) {
            const Element* e = cell->element();
            if (!e || e->color != colour) return Retry();
            if (e->moving()) ready = false;
        }
        return ready ? Retry() : false;
    }
};

}  // namespace

ElementType RemoveMatchTool::RemoveMatch(Board& board, Element& piece, bool) { return Match(board, piece, false); }

ElementType RemoveMatchTool::Match(Board& board, Element& piece, bool) {
    if (!piece.IsStandard() && !piece.IsJewel()) return ElementType::None;
    if (piece.isWaitForMatch || piece.moving() || piece.removed) return ElementType::None;
    if (!GetHaveElementAndCellTool::CheckCellInCrrentArea(board, piece)) return ElementType::None;
    Cell* originCell = piece.cell();
    if (!originCell) return ElementType::None;

    // A jewel leaves the board only from the last cell of its path.
    if (piece.IsJewel()) {
        if (!originCell->isTail || !originCell->HaveJewel()) return ElementType::None;
        board.Logic().canDropJewel = false;
        RemoveInfoList list = MakeRemoveInfoList();
        list->push_back(Entry(originCell, false, false, kRemoveDelay, ElementType::None));
        QueueRemoval(board, list);
        return ElementType::Jewel;
    }

    const std::vector<Element*> vertical = CalVertical(board, piece, false);
    const std::vector<Element*> horizontal = CalHorizontal(board, piece, false);
    const std::vector<Element*> square = FindFlyBomb(board, piece, false);
    const std::size_t V = vertical.size();
    const std::size_t H = horizontal.size();

    const bool verticalGrass = OnGrass(vertical);
    const bool horizontalGrass = OnGrass(horizontal);
    const bool anyGrass = verticalGrass || horizontalGrass || OnGrass(square);

    const ElementType found = ClassOf(V, H, !square.empty());

    std::vector<Element*> taking;
    if (found == ElementType::FlyBomb) {
        taking = Joined(Joined(vertical, horizontal), square);
    } else {
        if (V >= 3) taking = vertical;
        if (H >= 3) taking = Joined(std::move(taking), horizontal);
    }
    DelReapet(taking);
    if (found == ElementType::None || taking.size() < 3) return ElementType::None;

    // A better special may be made around a piece of this match: the match moves there. Each move
    // raises the class, so this ends.
    if (found != ElementType::ColorBomb) {
        Element* better = nullptr;
        for (Element* e : taking) {
            const ElementType there = RemoveMatchCheck(board, *e, false).type;
            if (there != ElementType::None && there > found) better = e;
        }
        if (better && better != &piece) return Match(board, *better, false);
    }

    std::vector<Cell*> cells;
    cells.reserve(taking.size());
    for (const Element* e : taking) cells.push_back(e->cell());
    if (std::find(cells.begin(), cells.end(), nullptr) != cells.end()) return ElementType::None;

    // Pieces still falling into the match: hold them all and try again once they rest.
    if (std::any_of(taking.begin(), taking.end(), [](const Element* e) { return e->moving(); })) {
        UpdateManager* um = UpdateManager::Instance();
        if (!um) return ElementType::None;
        WaitForPieces wait{&board, &piece, piece.color, taking, {}, cells};
        for (Element* e : taking) {
            e->isWaitForMatch = true;
            wait.alive.emplace_back(e->aliveToken());
        }
        um->AddUpdateToManager(MakeAction(std::move(wait)));
        return ElementType::None;
    }

    ++board.Logic().matchNum;

    RemoveInfoList list = MakeRemoveInfoList();

    if (found == ElementType::Standard_0) {
        const bool byColumn = V == 3;
        const std::vector<Element*>& run = byColumn ? vertical : horizontal;
        const bool grass = byColumn ? verticalGrass : horizontalGrass;
        for (Element* e : run) {
            e->setMoving(true);
            list->push_back(Entry(e->cell(), true, grass, kRemoveDelay, ElementType::None));
        }
        QueueRemoval(board, list);
        return found;
    }

    if (found == ElementType::FlyBomb) {
        std::vector<Element*> removed = square;
        if (V >= 3) removed = Joined(std::move(removed), vertical);
        if (H >= 3) removed = Joined(std::move(removed), horizontal);
        DelReapet(removed);
        list->push_back(Entry(originCell, false, anyGrass, kRemoveDelay, ElementType::FlyBomb));
        for (Element* e : removed) {
            if (e == &piece || e->moving()) continue;
            e->setMoving(true);
            Cell* cell = e->cell();
            if (!cell->HaveBramble()) e->img.sortingOrder = kMergingSortingOrder;
            list->push_back(Entry(cell, false, anyGrass, kRemoveDelay, ElementType::None));
        }
    } else {
        const bool area = found == ElementType::AreaBomb;
        list->push_back(Entry(originCell, false, verticalGrass || horizontalGrass, kSpecialDelay, found));
        const auto takeRun = [&](const std::vector<Element*>& run, bool grass) {
            for (Element* e : run) {
                if (e == &piece) continue;
                e->img.sortingOrder = kMergingSortingOrder;
                e->setMoving(true);
                list->push_back(Entry(e->cell(), false, grass, kRemoveDelay, ElementType::None));
            }
        };
        if (V >= 3) takeRun(vertical, area ? verticalGrass || horizontalGrass : verticalGrass);
        if (H >= 3) takeRun(horizontal, area ? verticalGrass || horizontalGrass : horizontalGrass);
    }

    // The pieces slide into the new special; one under a bramble stays where it is and is not counted.
    const float mergeTime = PlayGameData::Instance().gameConfig.CreateBombSpeed;
    int count = 1;
    for (const auto& entry : *list) {
        if (entry->ChangeToBomb == ElementType::None) {
            if (entry->cell->Blocked()) continue;
            ++count;
            RenderManager::Send(RenderMessageType::CreateOneMoveToBomb,
                        render::CreateOneMoveToBomb{&board, piece.typeCode(), entry->cell, piece.WorldPosition(), mergeTime});
        } else if (found != ElementType::FlyBomb) {
            if (Element* e = entry->cell->element()) e->isReadyToBomb = true;
        }
    }

    if (auto* um = UpdateManager::Instance()) {
        um->AddMessageToLogicUpdate({LogicMessageType::RemoveElementListToCreateBomb,
                                     RemoveElementListToBombMessage(list, 0, &board, piece.typeCode(), count)});
        std::weak_ptr<host::AliveToken> alive = piece.aliveToken();
        Element* origin = &piece;
        um->AddUpdateToManager(MakeAction([clock = 0.0f, mergeTime, alive, origin](float dt) mutable {
            if (clock <= mergeTime - kMixLead) {
                clock += dt;
                return false;
            }
            if (!alive.expired()) RenderManager::Send(RenderMessageType::MixElement, render::MixElement{origin});
            return true;
        }));
    }
    piece.localScale = {1, 1, 1};
    return found;
}

}  // namespace fh
