// What one hit does to each obstacle, the hits a removed piece passes to its neighbours, the spread
// of grass, the release of vases and the step-end queries of clouds and treasures. What the queue
// does to a hit piece when it plays the hit is the render side's (level/render/ObstacleLooks).
#include "match3/ObstacleRules.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "level/render/ObstacleLooks.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/BombInfo.h"
#include "match3/Cell.h"
#include "match3/DropAndMoveTool.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/GameLogicState.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/MapCode.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

using Query = GetHaveElementAndCellTool;
using Kind = RenderMessageType;

constexpr Direction kAround[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};

void PlainSound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1.0f);
}

// A piece a later step comes back to, by its cell at the time of the hit: the piece may be gone
// by then, and a rebuilt board has new cells.
struct Held {
    Element* piece = nullptr;
    std::weak_ptr<host::AliveToken> alive;
    int row = 0;
    int col = 0;
    Element* get() const { return alive.expired() ? nullptr : piece; }
};

Held Hold(Element* p) { return {p, p->aliveToken(), p->row(), p->col()}; }

// ---- Looks.

// Queues a look; with no render queue (a board outside the level scene) it applies at once, so a
// cleared obstacle still leaves the board.
void Look(Kind kind, std::any payload) {
    if (RenderManager* rm = RenderManager::Instance()) {
        rm->AddMessageToRenderList({kind, std::move(payload)});
        return;
    }
    obstacle_looks::Apply(RenderMessageEvent(kind, std::move(payload)), false);
}


// ---- The clock of a hit.

// Holds the board (its moving count) for FinishTime of level time, then runs `finish`. Without a
// frame loop the hit finishes at once.
void FinishLater(Board& board, std::function<void(Board&)> finish) {
    UpdateManager* um = UpdateManager::Instance();
    if (!um) {
        if (finish) finish(board);
        return;
    }
    board.setMovingCount(board.movingCount() + 1);
    const std::weak_ptr<host::AliveToken> alive = board.aliveToken();
    auto clock = std::make_shared<float>(0.0f);
    um->AddUpdateToManager(MakeAction([b = &board, alive, clock, finish = std::move(finish)](float dt) {
        if (alive.expired()) return true;
        *clock += dt;
        if (*clock <= ObstacleRules::FinishTime) return false;
        if (finish) finish(*b);
        if (!alive.expired()) b->setMovingCount(b->movingCount() - 1);
        return true;
    }));
}

// Whether the target rules will fly this collected piece to its counter (and destroy it there).
bool Flown(const GameLogicState& logic, int code) {
    if (!ProcessTool::rules().UpdateTargetState) return false;
    const int slot = ProcessTool::TargetSlot(code);
    const auto& ids = logic.tarIDArray;
    return slot >= 0 && ids.size() > 1 && std::find(ids.begin() + 1, ids.end(), slot) != ids.end();
}

// A collected piece that no flight takes away leaves the board: hidden now, destroyed a frame
// later, once whoever collected it is done with it.
void LetGoUncounted(Board& board, const Held& held, int code) {
    Element* p = held.get();
    if (!p || Flown(board.Logic(), code)) return;
    p->active = false;
    UpdateManager* um = UpdateManager::Instance();
    if (!um) return;
    um->AddUpdateToManager(MakeAction([b = &board, boardAlive = std::weak_ptr<host::AliveToken>(board.aliveToken()),
                                       held](float) {
        if (boardAlive.expired()) return true;
        if (Element* gone = held.get()) {
            if (Cell* c = b->GetCell(held.row, held.col); c && c->element() == gone) c->setElement(nullptr);
            b->DestroyPiece(gone);
        }
        return true;
    }));
}

// The piece leaves the cell it was hit in, when that cell still holds it.
void LeaveCell(Board& board, const Held& held, Element* p) {
    if (Cell* c = board.GetCell(held.row, held.col); c && c->element() == p) c->setElement(nullptr);
}

// The end of a hit on a middle obstacle that stops at `clearedAt`: a cleared one goes for good,
// one still standing may be hit again (and, with `dropCheck`, may fall on).
void MiddleFinished(Board& board, const Held& held, bool cleared, int clearedAt, bool dropCheck) {
    Element* p = held.get();
    if (!p) return;
    if (!cleared) {
        // A later hit may have cleared it meanwhile; its own clock finishes it.
        if (p->color > clearedAt) p->removed = false;
        if (dropCheck)
            if (Cell* c = board.GetCell(held.row, held.col)) DropAndMoveTool::CheckDrop(board, *c);
        return;
    }
    p->setMoving(false);
    LeaveCell(board, held, p);
    board.DestroyPiece(p);
}

// The end of a clearing hit on a top layer: the cell opens and its piece carries on.
void TopCleared(Board& board, const Held& held, bool honey) {
    Element* top = held.get();
    Cell* cell = board.GetCell(held.row, held.col);
    if (cell && top && cell->topElement == top) cell->topElement = nullptr;
    if (top) board.DestroyPiece(top);  // its look normally did that already
    if (!cell) return;
    Element* piece = cell->element();
    if (honey && piece && piece->color == ToInt(ElementType::Butterfly)) {
        ObstacleRules::ProcessButterFly(board, piece);
        piece = cell->element();
    }
    if (!piece) {
        DropAndMoveTool::CheckUpDrop(board, *cell);
        return;
    }
    if (piece->removed || piece->moving()) return;
    if (piece->IsBomb() && !piece->exploded && board.Logic().BombAutoBomb()) {
        piece->Explode(cell->isHavaGrass, -1);
        return;
    }
    if (piece->IsShell()) {
        Look(Kind::ActiveShell, render::ActiveShellInfo{piece, true});
        DropAndMoveTool::CheckDrop(board, *cell);
        return;
    }
    const bool moved = DropAndMoveTool::CheckDrop(board, *cell);
    // Honey sealed its piece out of every line; one that stays may complete a line now.
    if (honey && !moved && cell->element() == piece) RemoveMatchTool::RemoveMatch(board, *piece, false);
}

Cell* CellOf(Board& board, const Element* p) { return board.GetCell(p->row(), p->col()); }

void SendRemoval(Board& board, RemoveInfoList list, float between) {
    if (UpdateManager* um = UpdateManager::Instance())
        um->AddMessageToLogicUpdate({LogicMessageType::RemoveElementList,
                                     RemoveElementListMessage(std::move(list), between, &board, 0.0f, nullptr, ElementType::None)});
}

std::shared_ptr<ElementRemoveInfo> Entry(Cell* cell, float delay) {
    return std::make_shared<ElementRemoveInfo>(cell, false, true, false, delay, nullptr, ElementType::None, ElementType::None,
                                               true);
}

// ---- The hit handlers.

void Bramble(Board& board, Element* top) {
    if (!top) return;
    top->color = ObstacleRules::DestroyBlock(CellOf(board, top), top->color, 1000, 9000);
    const bool cleared = top->color <= 9999;
    const Held held = Hold(top);  // without a render queue the look takes it away at once
    Look(Kind::ProcessBramble, render::ProcessBramble{top, top->WorldPosition()});
    FinishLater(board, cleared ? std::function<void(Board&)>([held](Board& b) { TopCleared(b, held, false); }) : nullptr);
}

void Honey(Board& board, Element* top) {
    if (!top) return;
    top->color = ObstacleRules::DestroyBlock(CellOf(board, top), top->color, 1000, 19999);
    const bool cleared = top->color <= 19999;
    const Held held = Hold(top);  // without a render queue the look takes it away at once
    Look(Kind::ProcessHoney, render::ProcessHoney{top, top->WorldPosition()});
    FinishLater(board, cleared ? std::function<void(Board&)>([held](Board& b) { TopCleared(b, held, true); }) : nullptr);
}

// The end of a clearing hit on ice: the cell loses it, and a vase it covered may be free now.
void IceCleared(Board& board, const Held& held) {
    if (Element* ice = held.get()) {
        if (Cell* c = board.GetCell(held.row, held.col); c && c->bottomElement == ice) c->bottomElement = nullptr;
        board.DestroyPiece(ice);
    }
    ObstacleRules::GetIceCollectNum(board);
}

void Ice(Board& board, Element* bottom) {
    if (!bottom || bottom->color < 100 || bottom->color > 300) return;
    const int before = bottom->color;
    bottom->color -= 100;
    const bool cleared = bottom->color < 100;
    Look(Kind::ProcessIce, render::ProcessIce{bottom, bottom->WorldPosition(), before});
    FinishLater(board, cleared ? std::function<void(Board&)>([held = Hold(bottom)](Board& b) { IceCleared(b, held); }) : nullptr);
}

void Box(Board& board, Element* middle) {
    if (!middle || middle->color < 31 || middle->color > 35) return;
    middle->color = ObstacleRules::DestroyBlock(CellOf(board, middle), middle->color, 1, 30);
    middle->removed = true;
    const bool cleared = middle->color <= 30;
    Look(Kind::ProcessBox, render::ProcessBox{middle, middle->WorldPosition(), static_cast<ElementType>(middle->color + 1)});
    FinishLater(board, [held = Hold(middle), cleared](Board& b) { MiddleFinished(b, held, cleared, 30, false); });
}

void Button(Board& board, Element* middle) {
    if (!middle || middle->color < 71 || middle->color > 74) return;
    middle->color = ObstacleRules::DestroyBlock(CellOf(board, middle), middle->color, 1, 70);
    middle->removed = true;
    const bool cleared = middle->color <= 70;
    Look(Kind::ProcessButton, render::ProcessBox{middle, middle->WorldPosition(), static_cast<ElementType>(middle->color + 1)});
    if (cleared) {
        // The buttons tied to this one go too, one removal each, so the chain runs on from them.
        for (Cell* n : Query::GetCellAround4(board, middle->row(), middle->col())) {
            Element* other = n->element();
            if (!n->HaveButton() || other->isReadyToRemove) continue;
            n->DestroyBlock = true;
            other->isReadyToRemove = true;
            RemoveInfoList list = MakeRemoveInfoList();
            list->push_back(Entry(n, 0.2f));
            SendRemoval(board, list, 0.05f);
        }
        for (const auto* rope : {&middle->LeftXian, &middle->RightXian, &middle->UpXian, &middle->DownXian})
            if (*rope && (*rope)->alive) (*rope)->alive = false;
    }
    FinishLater(board, [held = Hold(middle), cleared](Board& b) { MiddleFinished(b, held, cleared, 70, false); });
}

void AnyTreasure(Board& board, Element* middle, int strong, Kind kind, bool counted) {
    if (!middle || middle->removed || (middle->color != strong && middle->color != strong - 1)) return;
    const int clearedAt = strong - 2;
    middle->color = ObstacleRules::DestroyBlock(CellOf(board, middle), middle->color, 1, clearedAt);
    middle->removed = true;
    const bool cleared = middle->color <= clearedAt;
    Look(kind, render::ProcessTreasure{middle, middle->WorldPosition(), static_cast<ElementType>(middle->color + 1)});
    if (counted && cleared && !ProcessTool::isCollectFinish(board.Logic(), ToInt(ElementType::Treasure_0)))
        ProcessTool::UpdateTargetState(board, ToInt(ElementType::Treasure_0), 0, middle);
    FinishLater(board, [held = Hold(middle), cleared, clearedAt](Board& b) { MiddleFinished(b, held, cleared, clearedAt, true); });
}

void Treasure(Board& board, Element* middle) { AnyTreasure(board, middle, 52, Kind::ProcessTreasure, true); }
void NullTreasure(Board& board, Element* middle) { AnyTreasure(board, middle, 62, Kind::ProcessNullTreasure, false); }

void WhiteCloud(Board& board, Element* middle) {
    if (!middle) return;
    middle->color = ObstacleRules::DestroyBlock(CellOf(board, middle), middle->color, 1, 40);
    middle->removed = true;
    // The look first: a flight to the counter shows the cloud again after it was hidden.
    Look(Kind::ProcessWhiteCloud, render::ProcessWhiteCloud{middle, middle->WorldPosition()});
    ProcessTool::UpdateTargetState(board, ToInt(ElementType::Cloud_0), 0, middle);
    GameLogicState& logic = board.Logic();
    logic.currentWhiteCloudNum -= 1;
    logic.isDestroyWhiteCloud = true;
    FinishLater(board, [held = Hold(middle)](Board& b) {
        if (Element* p = held.get()) {
            LeaveCell(b, held, p);
            LetGoUncounted(b, held, ToInt(ElementType::Cloud_0));
        }
    });
}

void BlackCloud(Board& board, Element* middle) {
    if (!middle || (middle->color != 42 && middle->color != 43)) return;
    middle->color = ObstacleRules::DestroyBlock(CellOf(board, middle), middle->color, 1, 41);
    GameLogicState& logic = board.Logic();
    logic.isDestroyBlackCloud = true;
    const bool cleared = middle->color < 42;
    Look(Kind::ProcessBlackCloud, render::ProcessBlackCloud{middle, middle->WorldPosition()});
    if (cleared) {
        ProcessTool::UpdateTargetState(board, ToInt(ElementType::Cloud_1), 0, middle);
        middle->removed = true;
        logic.currentBlackCloudNum -= 1;
    }
    if (!cleared) {
        FinishLater(board, nullptr);
        return;
    }
    FinishLater(board, [held = Hold(middle)](Board& b) {
        if (Element* p = held.get()) {
            p->setMoving(false);
            LeaveCell(b, held, p);
            LetGoUncounted(b, held, ToInt(ElementType::Cloud_1));
        }
    });
}

void Shell(Board& board, Element* middle) {
    if (!middle) return;
    middle->removed = true;
    Look(Kind::ProcessShell, render::ProcessShell{middle, middle->WorldPosition()});
    FinishLater(board, [held = Hold(middle)](Board& b) {
        if (Element* p = held.get()) {
            LeaveCell(b, held, p);
            b.DestroyPiece(p);
        }
    });
}

void Cat(Board& board, Cell* cell) {
    Element* cat = cell ? cell->element() : nullptr;
    // A cat already on its way is not counted twice.
    if (!cat || cat->color != ToInt(ElementType::Cat) || cat->removed) return;
    ProcessTool::UpdateTargetState(board, ToInt(ElementType::Cat), 0, cat);
    cat->removed = true;
    FinishLater(board, [held = Hold(cat)](Board& b) {
        if (Element* p = held.get()) {
            LeaveCell(b, held, p);
            LetGoUncounted(b, held, ToInt(ElementType::Cat));
        }
    });
}

void Fish(Board& /*board*/, Cell* cell) {
    Element* fish = cell ? cell->element() : nullptr;
    if (!fish || fish->color != ToInt(ElementType::Fish)) return;
    fish->FindFishCount = std::clamp(fish->FindFishCount + 3, 0, 7);
    Look(Kind::ProcessFish, render::ProcessShell{fish, fish->WorldPosition()});
}

void Jewel(Board& board, Cell* cell) {
    if (!cell || !cell->isTail || !cell->HaveJewel()) return;
    Element* jewel = cell->element();
    board.JewelNum -= 1;
    PlainSound("collect_ring");
    const bool inArea = Query::CheckCellInCrrentArea(board, *jewel);
    const Held held = Hold(jewel);
    ProcessTool::UpdateTargetState(board, jewel->color, 0, jewel);
    if (cell->element() == jewel) cell->setElement(nullptr);
    if (inArea) MessageDispatcher::Instance().SendMessage(MessageDispatcherType::RemoveOneJewel, &board);
    LetGoUncounted(board, held, ToInt(ElementType::Jewel));
}

void Grass(Board& board, Cell* cell) {
    if (!cell || cell->empty || cell->isHavaGrass) return;
    Look(Kind::ProcessGrass, render::ProcessGrass{&board, cell->row, cell->col});
    cell->isHavaGrass = true;
    ProcessTool::UpdateTargetState(board, ToInt(ElementType::Grass), 0, nullptr);
}

// What a removed piece's neighbour must have to take a hit from it.
bool TakesNeighbourHits(const Cell& c) {
    const Element* e = c.element();
    return c.HaveButton() || c.HaveBox() || c.HaveWhitCloud() || c.HaveBlackCloud() || c.HaveHoney() || c.HaveShell() ||
           c.HaveTreasure() || (e && e->color == ToInt(ElementType::Fish));
}

void Round(Board& board, Cell* cell, const std::shared_ptr<BombInfo>& bombInfo) {
    if (!cell) return;
    const int row = cell->row, col = cell->col;
    Cell* around[] = {Query::GetCellUpByNoDir(board, row, col), Query::GetCellDownByNoDir(board, row, col),
                      Query::GetCellLeftByNoDir(board, row, col), Query::GetCellRightByNoDir(board, row, col)};
    RemoveInfoList list = MakeRemoveInfoList();
    for (Cell* n : around) {
        if (!n || n->empty) continue;
        if (bombInfo && ObstacleRules::CoveredByBlast(*bombInfo, n->row, n->col)) continue;
        if (TakesNeighbourHits(*n)) list->push_back(Entry(n, 0.1f));
    }
    if (!list->empty()) SendRemoval(board, list, 0.0f);
}

// The cells of the current area, column by column from the left, rows upward.
template <class Visit>
void ForAreaCells(Board& board, Visit visit) {
    for (int col = board.levelColStart; col <= board.levelColEnd; ++col)
        for (int row = board.levelRowStart; row <= board.levelRowEnd; ++row)
            if (Cell* c = board.GetCell(row, col); c && !c->empty) visit(*c);
}

// A piece a cloud may take: free, with nothing on top of it.
bool CloudCanTake(const Cell& n, const Element* e) { return e && !e->removed && n.isTopElementClear(); }

}  // namespace

int ObstacleRules::DestroyBlock(Cell* cell, int code, int step, int destroyCode) {
    const bool once = cell && cell->DestroyBlock;
    if (cell) cell->DestroyBlock = false;
    return once ? destroyCode : code - step;
}

void ObstacleRules::ProcessButterFly(Board& board, Element* butterfly) {
    if (!butterfly) return;
    const Held held = Hold(butterfly);
    ProcessTool::UpdateTargetState(board, butterfly->color, 0, butterfly);
    if (Element* p = held.get()) {
        LeaveCell(board, held, p);
        LetGoUncounted(board, held, ToInt(ElementType::Butterfly));
    }
}

int ObstacleRules::GetIceCollectNum(Board& board) {
    std::vector<Cell*> anchors;
    for (int row = 0; row < board.MaxRow; ++row)
        for (int col = 0; col < board.MaxCol; ++col)
            if (Cell* c = board.GetCell(row, col); c && c->HaveVase()) anchors.push_back(c);
    int released = 0;
    for (Cell* anchor : anchors) {
        Element* vase = anchor->lastElement;
        const auto [w, h] = VaseSize(vase->color);
        bool covered = false;
        for (int dc = 0; dc < w && !covered; ++dc)
            for (int dr = 0; dr < h && !covered; ++dr)
                if (Cell* c = board.GetCell(anchor->row - dr, anchor->col + dc); c && c->bottomElement) covered = true;
        if (covered) continue;
        const Held held = Hold(vase);
        const int code = vase->color;
        ProcessTool::UpdateTargetState(board, code, 0, vase);
        if (anchor->lastElement == vase) anchor->lastElement = nullptr;
        LetGoUncounted(board, held, code);
        ++released;
    }
    return released;
}

Element* ObstacleRules::GetWhiteCloudTarget(Board& board) {
    std::vector<Element*> pieces, specials;
    ForAreaCells(board, [&](Cell& c) {
        if (!c.HaveWhitCloud()) return;
        for (Direction d : kAround) {
            Cell* n = Query::GetCell(board, d, c.row, c.col);
            if (!n || n->empty) continue;
            Element* e = n->element();
            if (!CloudCanTake(*n, e)) continue;
            if (e->IsStandard()) pieces.push_back(e);
            else if (e->IsBomb()) specials.push_back(e);
        }
    });
    const std::vector<Element*>& from = pieces.empty() ? specials : pieces;
    if (from.empty()) return nullptr;
    return from[static_cast<std::size_t>(ProcessTool::Random().Range(0, static_cast<int>(from.size())))];
}

std::vector<Element*> ObstacleRules::GetBlackCloudTarget(Board& board) {
    std::vector<Element*> young;  // at 42: they grow to 43
    std::vector<Cell*> grown;     // at 43: they spread to their neighbours
    ForAreaCells(board, [&](Cell& c) {
        if (!c.HaveBlackCloud()) return;
        if (c.element()->color == ToInt(ElementType::Cloud_1)) young.push_back(c.element());
        else grown.push_back(&c);
    });
    ProcessTool::ListRandom(young);
    ProcessTool::ListRandom(grown);
    if (young.empty() && grown.empty()) {
        DebugUtils::LogError(DebugType::Other, "场上没有乌云！");
        return {};
    }
    std::vector<Element*> result = young;
    if (result.size() >= 2) return result;
    std::vector<Element*> near;
    for (Cell* c : grown)
        for (Direction d : kAround) {
            Cell* n = Query::GetCell(board, d, c->row, c->col);
            if (!n || n->empty) continue;
            Element* e = n->element();
            // A piece next to two clouds is still grown onto once.
            if (CloudCanTake(*n, e) && e->IsStandard() && std::find(near.begin(), near.end(), e) == near.end())
                near.push_back(e);
        }
    ProcessTool::ListRandom(near);
    result.insert(result.end(), near.begin(), near.end());
    return result;
}

std::vector<Cell*> ObstacleRules::GetTreasures(Board& board) {
    std::vector<Cell*> out;
    ForAreaCells(board, [&](Cell& c) {
        if (c.HaveTreasure()) out.push_back(&c);
    });
    return out;
}

bool ObstacleRules::CoveredByBlast(const BombInfo& blast, int row, int col) {
    switch (blast.type) {
        case ElementType::HorizontalBomb: return row == blast.bombColOrRow;
        case ElementType::VerticalBomb: return col == blast.bombColOrRow;
        default: {
            const int rowA = static_cast<int>(std::lround(blast.posLeftUP.x));
            const int rowB = static_cast<int>(std::lround(blast.posRightDown.x));
            const int colA = static_cast<int>(std::lround(blast.posLeftUP.y));
            const int colB = static_cast<int>(std::lround(blast.posRightDown.y));
            return row >= std::min(rowA, rowB) && row <= std::max(rowA, rowB) && col >= std::min(colA, colB) &&
                   col <= std::max(colA, colB);
        }
    }
}

std::vector<Cell*> ObstacleRules::GetSameTypeCellNeighbor(Board& board, Cell* cell) {
    std::vector<Cell*> out;
    if (!cell || !cell->HaveButton() || cell->element()->isReadyToRemove) return out;
    std::vector<Cell*> open{cell};
    cell->element()->isReadyToRemove = true;
    while (!open.empty()) {
        Cell* c = open.back();
        open.pop_back();
        c->DestroyBlock = true;
        out.push_back(c);
        for (Direction d : kAround) {
            Cell* n = Query::GetCell(board, d, c->row, c->col);
            if (!n || !n->HaveButton() || n->element()->isReadyToRemove) continue;
            n->element()->isReadyToRemove = true;
            open.push_back(n);
        }
    }
    return out;
}

std::vector<host::Vec2> ObstacleRules::DelReapetVec2(std::vector<host::Vec2> list) {
    std::reverse(list.begin(), list.end());
    std::vector<host::Vec2> out;
    for (const host::Vec2& p : list)
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

void InstallObstacleRules() {
    ProcessTool::Rules& r = ProcessTool::rules();
    r.ProcessBramble = Bramble;
    r.ProcessHoney = Honey;
    r.ProcessIce = Ice;
    r.ProcessGrass = Grass;
    r.ProcessJewel = Jewel;
    r.ProcessCat = Cat;
    r.ProcessFish = Fish;
    r.ProcessBox = Box;
    r.ProcessButton = Button;
    r.ProcessTreasure = Treasure;
    r.ProcessNullTreasure = NullTreasure;
    r.ProcessWhiteCloud = WhiteCloud;
    r.ProcessBlackCloud = BlackCloud;
    r.ProcessShell = Shell;
    r.ProcessRound = Round;
}

}  // namespace fh
