// The level controller's conveyor belts and fish: at the end of a step with a spent move the belts
// carry their pieces one cell on and the fish that were hit swim towards their cat.
#include <functional>
#include <memory>
#include <utility>

#include "core/audio/AudioManager.h"
#include "core/loop/UpdateManager.h"
#include "host/material.h"
#include "host/tween.h"
#include "level/controller/GameLogic.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/DropAndMoveTool.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

host::Vec3 PlaceOf(const Board& board, const Cell& cell) { return ProcessTool::GetPosition(board, cell.row, cell.col); }

// Slides `piece` (container-local) to `to` in `time`; `arrived` runs when it is there. A piece
// marked as moving holds the board meanwhile.
void Slide(Element& piece, host::Vec3 to, float time, bool markMoving, std::function<void()> arrived) {
    if (markMoving) piece.setMoving(true);
    Element* p = &piece;
    auto tween = host::TweenVec3([p] { return p->localPosition; }, [p](host::Vec3 v) { p->localPosition = v; }, to, time);
    tween->WhenCompleted([p, markMoving, arrived = std::move(arrived)] {
        if (markMoving) p->setMoving(false);
        if (arrived) arrived();
    });
    piece.RunTween(tween);
}

// A piece that stands in `cell` from now on.
void Settle(Element& piece, const Cell& cell) {
    piece.setRow(cell.row);
    piece.setCol(cell.col);
}

// The same look at the same place, outside the grid: what slides into a gap the belt runs under.
Element* CopyOf(Board& board, const Element& piece) {
    auto copy = std::make_unique<Element>(&board, piece.row(), piece.col());
    copy->img = piece.img;
    copy->color = piece.color;
    copy->layer = piece.layer;
    copy->localPosition = piece.localPosition;
    copy->localScale = piece.localScale;
    copy->active = piece.active;
    copy->name = piece.name + " (belt)";
    return board.AddPiece(std::move(copy));
}

// Runs `action` on the level list once more than `seconds` have passed, while the board lives.
void After(Board& board, float seconds, std::function<void()> action) {
    UpdateManager::AfterLevelTime(seconds, board.aliveToken(), std::move(action));
}

// One layer of one belt cell moves on: `piece` (or nothing) of `c` to `next`, through the gap of
// empty cells when `next` is not part of the field.
void CarryLayer(Board& board, Cell& c, Element* piece, bool top) {
    Cell* next = c.TransNextCell;
    auto put = [top](Cell& cell, Element* p) {
        if (top) cell.topElement = p;
        else cell.setElement(p);
    };
    const float time = GameLogic::BeltStepTime;
    if (!next->empty) {
        if (!piece) {
            After(board, time, [next, put] { put(*next, nullptr); });
            return;
        }
        Slide(*piece, PlaceOf(board, *next), time, false, [piece, next, put] {
            Settle(*piece, *next);
            put(*next, piece);
        });
        return;
    }
    // Under cells off the field: a copy slides into the gap and goes, while the piece comes out of
    // the gap's far end onto the next field cell.
    Cell* last = next;
    for (int guard = board.MaxRow * board.MaxCol; last->TransNextCell->empty && guard > 0; --guard)
        last = last->TransNextCell;
    Cell* exit = last->TransNextCell;
    if (exit->empty) return;  // a belt entirely off the field carries nothing
    if (!piece) {
        After(board, time, [exit, put] { put(*exit, nullptr); });
        return;
    }
    Element* copy = CopyOf(board, *piece);
    Board* b = &board;
    Slide(*copy, PlaceOf(board, *next), time, false, [b, copy] { b->DestroyPiece(copy); });
    piece->localPosition = PlaceOf(board, *last);
    Slide(*piece, PlaceOf(board, *exit), time, false, [piece, exit, put] {
        Settle(*piece, *exit);
        put(*exit, piece);
    });
}

// Every belt material's main texture offset.
void ScrollTracks(Board& board, host::Vec2 offset) {
    for (host::Material& m : board.transMatList) m.SetTextureOffset(host::Material::kMainTex, offset);
}

}  // namespace

void GameLogic::StartTransporter(Board& board) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("CarpetMove", BeltSoundGap);
    board.setMovingCount(board.movingCount() + 1);
    for (auto& [index, cells] : board.transporterCellDic)
        for (Cell* c : cells) {
            if (!c || c->empty || !c->TransNextCell) continue;
            // Both read before anything moves: every cell hands on what it held at the start.
            Element* top = c->topElement;
            Element* elem = c->element();
            CarryLayer(board, *c, top, true);
            CarryLayer(board, *c, elem, false);
        }
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    Board* b = &board;
    const std::weak_ptr<host::AliveToken> alive = board.aliveToken();
    auto t = std::make_shared<float>(0.0f);
    auto x = std::make_shared<float>(0.0f);
    loop->AddUpdateToManager(MakeAction([b, alive, t, x](float dt) {
        if (alive.expired()) return true;
        if (*t > BeltCheckTime) {
            for (auto& [index, cells] : b->transporterCellDic)
                for (Cell* c : cells) {
                    if (!c || c->Blocked() || !c->element()) continue;
                    if (RemoveMatchTool::RemoveMatch(*b, *c->element(), false) == ElementType::None)
                        DropAndMoveTool::CheckDrop(*b, *c);
                }
            b->setMovingCount(b->movingCount() - 1);
            return true;
        }
        if (*t < BeltScrollTime) ScrollTracks(*b, {*x, 0.0f});
        *t += dt;
        *x += dt;
        return false;
    }));
}

void GameLogic::StartFindFish(Board& board) {
    for (auto& [path, fish] : board.FishCellDic) {
        if (!fish || fish->destroyed || fish->FindFishCount <= 0) continue;
        Element* f = fish;
        auto grow = host::TweenVec3([f] { return f->localScale; }, [f](host::Vec3 v) { f->localScale = v; }, {1, 1, 1},
                                    FishStepTime);
        f->RunTween(grow);
        MoveFinsh(board, fish);
    }
}

void GameLogic::MoveFinsh(Board& board, Element* fish) {
    if (!fish || fish->destroyed) return;
    fish->FindFishCount -= 1;
    Cell* from = fish->cell();
    Cell* to = from ? from->CatNextCell : nullptr;
    Board* b = &board;
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    const std::weak_ptr<host::AliveToken> fishAlive = fish->aliveToken();
    // Goes on swimming while it has steps left.
    auto onward = [this, me, fishAlive, b, fish] {
        if (me.expired() || fishAlive.expired() || fish->FindFishCount <= 0) return;
        MoveFinsh(*b, fish);
    };
    if (from && to && !to->topElement) {
        Element* other = to->element();
        // The cat's cell is the end of the path, also once a blast has taken the cat: a fish never
        // swims on round to the path's head.
        const bool atCat = to->isCat() || to->isCatTail;
        const bool swapped = other && other != fish && !atCat;
        if (swapped)
            Slide(*other, PlaceOf(board, *from), FishStepTime, true, [this, me, other, from] {
                from->setElement(other);
                Settle(*other, *from);
                if (!me.expired()) MovedFishCell[from] = false;
            });
        Slide(*fish, PlaceOf(board, *to), FishStepTime, true, [this, me, b, fish, from, to, swapped, atCat, onward] {
            if (me.expired()) return;
            if (atCat) {
                ProcessTool::ProcessCat(*b, to);
                if (from->element() == fish) from->setElement(nullptr);
                std::erase_if(b->FishCellDic, [fish](const auto& entry) { return entry.second == fish; });
                const bool swimEnded = fish->FindFishCount <= 0;  // its pass is on its way already
                b->DestroyPiece(fish);
                if (!swimEnded) FinishFishSwim(*b);
                return;
            }
            if (Element* bottom = to->bottomElement) {
                to->bottomElement = nullptr;
                b->DestroyPiece(bottom);
            }
            to->setElement(fish);
            Settle(*fish, *to);
            if (!swapped) MovedFishCell[from] = true;
            onward();
        });
    } else if (to) {
        // Something lies on top ahead: the fish knocks on it instead, and tries again shortly.
        DealElementTool::RemoveElement(board, to, false, true, false, FishStepTime, nullptr, ElementType::None,
                                       ElementType::None, false);
        After(board, FishRetryTime, onward);
    }
    if (fish->FindFishCount <= 0) After(board, FishEndTime, [this, me, b] {
        if (!me.expired()) FinishFishSwim(*b);
    });
}

void GameLogic::FinishFishSwim(Board& board) {
    for (auto& [cell, left] : MovedFishCell) {
        Element* piece = cell->element();
        if (!piece) continue;
        if (left) {
            // The fish swam on into an empty cell: only its old place is cleared, never a piece that
            // has come in since.
            if (piece->row() != cell->row || piece->col() != cell->col) cell->setElement(nullptr);
        } else if (RemoveMatchTool::RemoveMatch(board, *piece, false) == ElementType::None) {
            DropAndMoveTool::CheckDrop(board, *cell);
        }
    }
    MovedFishCell.clear();
}

}  // namespace fh
