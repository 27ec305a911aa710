#include "match3/DropAndMoveTool.h"

#include <memory>
#include <string>

#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/tween.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/GameLogicState.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

using Query = GetHaveElementAndCellTool;

enum class Arrival { Spawn, Plain, Portal };

float FrameTime() { return host::Engine::Running() ? host::Time().deltaTime : 0.0f; }

bool IsFlow(Direction d) {
    return d == Direction::Left || d == Direction::Right || d == Direction::Up || d == Direction::Down;
}

// One cell before `cell` against the flow `d`; the cell itself for a direction that is no flow, so a
// piece never flies in from the container's origin.
host::Vec3 Upstream(const Board& board, const Cell& cell, Direction d) {
    if (!IsFlow(d)) return ProcessTool::GetPosition(board, cell.row, cell.col);
    return ProcessTool::GetPositionByDirection(board, cell.row, cell.col, d);
}

std::string PieceName(const Cell& at) { return "elem_" + std::to_string(at.row) + "_" + std::to_string(at.col); }

// A linear slide of the piece's position at its current speed.
std::shared_ptr<host::ValueTween<host::Vec3>> Slide(Element& piece, host::Vec3 end) {
    Element* p = &piece;
    auto t = host::TweenVec3([p] { return p->localPosition; }, [p](host::Vec3 v) { p->localPosition = v; }, end,
                             piece.moveSpeed);
    t->SpeedBased().Easing(host::Ease::Linear);
    return t;
}

// A piece that cannot leave the grid along its flow gives a short squash where it stands.
void Squash(Element& piece) {
    UpdateManager* um = UpdateManager::Instance();
    if (!um || !host::Engine::Running()) return;
    Element* p = &piece;
    auto scale = [p](host::Vec3 to) {
        auto t = host::TweenVec3([p] { return p->localScale; }, [p](host::Vec3 v) { p->localScale = v; }, to, 0.12f);
        t->Easing(host::Ease::Linear);
        return t;
    };
    auto lift = [p](float to) {
        auto t =
            host::TweenFloat([p] { return p->localPosition.y; }, [p](float v) { p->localPosition.y = v; }, to, 0.12f);
        t->Easing(host::Ease::Linear);
        return t;
    };
    const float y = piece.localPosition.y;
    host::SequencePtr seq = um->GetSequence();
    seq->Append(scale({1.12f, 0.88f, 1.0f})).Join(lift(y - 0.08f)).Append(scale({1.0f, 1.0f, 1.0f})).Join(lift(y));
    seq->AliveWhile([alive = std::weak_ptr<host::AliveToken>(piece.aliveToken())] { return !alive.expired(); });
}

void Hop(Element& piece, host::Vec3 at) {
    Element* p = &piece;
    piece.RunTween(host::TweenJump([p] { return p->localPosition; }, [p](host::Vec3 v) { p->localPosition = v; }, at,
                                   -0.06f, 1, 0.3f));
}

// What CheckDrop did: whether a move started, and the jewel test it ran at the end of a path.
struct DropResult {
    bool moved = false;
    bool jewelTested = false;
    ElementType jewel = ElementType::None;
};

bool FreeBelow(const Board& board, const Cell* c) {
    return c && !c->Blocked() && !c->element() && Query::getHaveObjInThisCol(board, *c);
}

bool Spawn(Board& board, Cell& target);
bool StepFrom(Board& board, Cell& target, Cell* source);

DropResult Drop(Board& board, Cell& cell) {
    DropResult r;
    if (Query::HaveNextCell(cell)) {
        Cell* next = cell.NextCell;
        if (!next->Blocked() && !next->element()) {
            r.moved = StepFrom(board, *next, &cell);
            if (r.moved) return r;
        }
    } else if (Element* piece = cell.element(); piece && piece->IsJewel()) {
        // The jewel leaves the board at the end of its path.
        r.jewelTested = true;
        r.jewel = RemoveMatchTool::RemoveMatch(board, *piece, false);
    }
    for (bool left : {true, false}) {
        const bool have = left ? Query::HaveDownLeftCell(board, cell) : Query::HaveDownRightCell(board, cell);
        Cell* side =
            have ? (left ? Query::GetDownLeftCell(board, cell) : Query::GetDownRightCell(board, cell)) : nullptr;
        if (FreeBelow(board, side)) {
            r.moved = StepFrom(board, *side, &cell);
            if (r.moved) return r;
        }
    }
    return r;
}

// The end of a move for `piece`, which was headed for `at`.
void Land(Board& board, Cell& at, Element& piece, Arrival how) {
    if (at.element() != &piece) {
        if (how == Arrival::Plain && !at.element())
            DebugUtils::LogError(DebugType::Other, " Element is Null, May Change MovingCount!");
        // The piece lost its cell on the way; it must not keep the board counted as moving.
        piece.isMoveToTargetCell = false;
        piece.setMoving(false);
        return;
    }
    if (how == Arrival::Portal) piece.removed = false;
    piece.isMoveToTargetCell = false;
    piece.setMoving(false);

    const DropResult drop = Drop(board, at);
    if (drop.moved) return;
    piece.ResetSpeed();

    GameLogicState& logic = board.Logic();
    if (logic.BombAutoBomb() && piece.IsBomb() && !piece.exploded) {
        piece.Explode(at.isHavaGrass, -1);
        return;
    }
    if (piece.IsStandard()) {
        logic.removeTrue = RemoveMatchTool::RemoveMatch(board, piece, false);
        if (logic.removeTrue != ElementType::None) return;  // a cascade
    } else if (piece.IsJewel()) {
        // Tested once per landing: at the end of its path the drop check has already done it.
        logic.removeTrue = drop.jewelTested ? drop.jewel : RemoveMatchTool::RemoveMatch(board, piece, false);
        if (logic.removeTrue != ElementType::None) return;
        if (Query::CheckCellInNextArea(board, piece))
            MessageDispatcher::Instance().SendMessage(MessageDispatcherType::JewelArrivalNextArea, &board);
    }
    Hop(piece, ProcessTool::GetPosition(board, at.row, at.col));
}

bool Spawn(Board& board, Cell& target) {
    const int code = Query::RandomCreateElement(board, &target);
    Element* piece = ElementGenerator::Create(board, code, target.row, target.col, true, true);
    if (!piece) return false;
    // It enters from one cell before the head, outside the path.
    piece->localPosition = Upstream(board, target, target.pathDirection());
    piece->name = PieceName(target);
    piece->img.sortingOrder = ToInt(ElementLayerType::middleLayer);
    target.setElement(piece);
    piece->board = &board;
    piece->setRow(target.row);
    piece->setCol(target.col);
    piece->setMoving(true);
    piece->isMoveToTargetCell = true;
    piece->SpeedUp(FrameTime());
    piece->KillTweens();
    auto t = Slide(*piece, ProcessTool::GetPosition(board, target.row, target.col));
    t->WhenCompleted([b = &board, at = &target, piece] { Land(*b, *at, *piece, Arrival::Spawn); });
    piece->RunTween(t);
    return true;
}

// One step of the source's piece by its own rules, or a spawn when there is no source. True when
// something started.
bool StepFrom(Board& board, Cell& target, Cell* source) {
    if (!source) source = target.PreCell;
    if (!source) {
        if (target.Blocked() || target.element()) return false;
        return Spawn(board, target);
    }
    Element* piece = source->element();
    if (!piece || piece->removed || piece->exploded || piece->isReadyToBomb || source->Blocked()) return false;

    if (!Query::HaveSpaceToMove(board, *source)) {
        Squash(*piece);
        return true;
    }
    Cell* next = Query::HaveNextCell(*source) ? source->NextCell : nullptr;
    Cell* dl = Query::HaveDownLeftCell(board, *source) ? Query::GetDownLeftCell(board, *source) : nullptr;
    Cell* dr = Query::HaveDownRightCell(board, *source) ? Query::GetDownRightCell(board, *source) : nullptr;
    if (next && !next->Blocked() && !next->element()) {
        DropAndMoveTool::MoveOneElement(board, *source, *next, true);
        return true;
    }
    const bool dlFree = FreeBelow(board, dl);
    const bool drFree = FreeBelow(board, dr);
    Cell* to = nullptr;
    if (dlFree && drFree)
        to = ProcessTool::Random().Range(0, 2) == 0 ? dr : dl;
    else if (dlFree)
        to = dl;
    else if (drFree)
        to = dr;
    if (to) {
        DropAndMoveTool::MoveOneElement(board, *source, *to, false);
        return true;
    }
    board.Logic().removeTrue = RemoveMatchTool::RemoveMatch(board, *piece, false);
    return false;
}

}  // namespace

void DropAndMoveTool::CheckUpDrop(Board& board, Cell& cell) {
    Cell* p = Query::HavePreviousCell(cell) ? cell.PreCell : nullptr;
    Cell* L = Query::HaveUpLeftCell(board, cell) ? Query::GetUpLeftCell(board, cell) : nullptr;
    Cell* R = Query::HaveUpRightCell(board, cell) ? Query::GetUpRightCell(board, cell) : nullptr;

    bool straight = false;
    if (p) {
        const bool cutOff = Query::getHaveObjInThisCol(board, cell);
        const Element* above = p->element();
        // Something is still coming down the path: wait for it rather than pull from the side.
        if (!p->Blocked() && !cutOff) {
            if (!above) return;
            if (above->removed || above->moving() || above->isReadyToBomb) return;
        }
        straight = p->NextCell == &cell;
    }

    auto feeds = [&](Cell* from) {
        return from &&
               (Query::GetDownLeftCell(board, *from) == &cell || Query::GetDownRightCell(board, *from) == &cell);
    };
    auto usable = [](Cell* x, bool feeding) {
        if (!x || !feeding) return false;
        const Element* e = x->element();
        return e && !e->removed && !e->isReadyToBomb && x->isTopElementClear() && !x->HaveBox() && !x->HaveButton() &&
               !x->Blocked();
    };

    if (!straight || usable(p, straight)) {
        DoDropMove(board, cell, false, nullptr);
        return;
    }
    const bool useL = usable(L, feeds(L));
    const bool useR = usable(R, feeds(R));
    if (useL && useR)
        DoDropMove(board, cell, false, ProcessTool::Random().Range(0, 2) == 0 ? L : R);
    else if (useL)
        DoDropMove(board, cell, false, L);
    else if (useR)
        DoDropMove(board, cell, false, R);
}

bool DropAndMoveTool::CheckDrop(Board& board, Cell& cell) { return Drop(board, cell).moved; }

void DropAndMoveTool::DoDropMove(Board& board, Cell& target, bool /*startMove*/, Cell* source) {
    StepFrom(board, target, source);
}

Cell* DropAndMoveTool::MoveOneElement(Board& board, Cell& from, Cell& to, bool alongPath) {
    Element* piece = from.element();
    if (!piece) return &to;
    piece->setMoving(true);
    piece->isMoveToTargetCell = true;
    to.setElement(piece);
    piece->name = PieceName(to);
    piece->setRow(to.row);
    piece->setCol(to.col);
    piece->SpeedUp(FrameTime());
    piece->KillTweens();
    const host::Vec3 end = ProcessTool::GetPosition(board, to.row, to.col);
    Board* b = &board;
    Cell* at = &to;

    if (!alongPath || AreOrthogonalNeighbours(from, to)) {
        auto t = Slide(*piece, end);
        t->WhenCompleted([b, at, piece] { Land(*b, *at, *piece, Arrival::Plain); });
        piece->RunTween(t);
    } else {
        // A portal: out one cell beyond the entrance, in from one cell before the exit. Marked removed
        // meanwhile so that no rule takes it. Both legs run with the level, so a pause holds the jump.
        piece->removed = true;
        auto out = Slide(*piece, Upstream(board, from, from.previousDirection));
        out->WhenCompleted([b, at, piece, end] {
            piece->SpeedUp(FrameTime());
            piece->localPosition = Upstream(*b, *at, at->pathDirection());
            auto in = Slide(*piece, end);
            in->WhenCompleted([b, at, piece] { Land(*b, *at, *piece, Arrival::Portal); });
            piece->RunTween(in);
        });
        piece->RunTween(out);
    }
    from.setElement(nullptr);
    return &to;
}

}  // namespace fh
