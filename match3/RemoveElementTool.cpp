// One hit on one cell, and the two routines that carry out the lists of hits.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/loop/UpdateManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveCheckInfo.h"

namespace fh {

namespace {

const DemoConfig& Tuning() { return PlayGameData::Instance().gameConfig; }

void PlayMatchSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("elements_match", false, 1.0f);
}

// The bottom layer's share of a hit: grass spreads, or the ice takes one stage.
void HitBottom(Board& board, Cell* cell, bool grassFlag) {
    if (grassFlag) ProcessTool::ProcessGrass(board, cell);
    else if (cell->bottomElement) ProcessTool::ProcessIce(board, cell->bottomElement);
}

// A removed piece, hidden and still in its cell until its delay is over.
struct PendingRemoval {
    Board* board = nullptr;
    Cell* cell = nullptr;
    Element* piece = nullptr;
    std::weak_ptr<host::AliveToken> alive;  // the piece is freed once the board destroys it
    bool colour = false;                    // what it was when it was hit, for a piece gone meanwhile
};

void FinishRemoval(const PendingRemoval& p) {
    Board& board = *p.board;
    const bool alive = !p.alive.expired();
    if (alive && p.cell->element() != p.piece) {
        // It has left the cell since it was hit: whoever holds it now owns it. It plays on as a
        // live piece; left marked removed it would stand there for good, out of every match.
        p.piece->active = true;
        p.piece->removed = false;
        DebugUtils::Log(DebugType::Other, std::to_string(p.piece->row()) + " , " + std::to_string(p.piece->col()) +
                                              "  处删除时，cell内的element已经不是当初的element，被重复删除多遍！！！！！！！");
        return;
    }
    bool colour = p.colour;
    if (alive) {
        p.piece->setMoving(false);
        colour = p.piece->IsStandard();
    }
    if (colour) board.Logic().RemoveNum += 1;
    // A gone piece may still be referenced by its cell; a live piece at the same address is another one.
    Element* held = p.cell->element();
    const bool cellHoldsIt = held == p.piece && (alive || !board.Owns(held));
    if (alive) board.DestroyPiece(p.piece);
    if (cellHoldsIt) p.cell->setElement(nullptr);
}

void ScheduleRemoval(PendingRemoval p, float delay) {
    UpdateManager* um = UpdateManager::Instance();
    if (!um) {
        FinishRemoval(p);  // no frame loop: nothing would ever finish it
        return;
    }
    auto clock = std::make_shared<float>(0.0f);
    um->AddUpdateToManager(MakeAction([p, clock, delay](float dt) {
        *clock += dt;
        if (*clock <= delay) return false;
        FinishRemoval(p);
        return true;
    }));
}

// The ordinary piece of a cell: the bottom layer, then the piece itself is removed or converted.
void RemovePiece(Board& board, Cell* cell, Element* piece, bool showAnim, bool grassFlag, float delay,
                 const std::shared_ptr<BombInfo>& bombInfo, ElementType ChangeToBomb, ElementType RemoveFrom,
                 bool isCollect) {
    const std::weak_ptr<host::AliveToken> alive = piece->aliveToken();
    const bool colour = piece->IsStandard();
    HitBottom(board, cell, grassFlag);
    if (alive.expired() || piece->removed || piece->moving()) return;
    piece->removed = true;
    if (!board.Logic().isFinish) ProcessTool::UpdateSkillPower(board, piece->typeCode(), cell);
    ProcessTool::ProcessRound(board, cell, bombInfo);
    if (alive.expired()) return;

    const bool collect = isCollect && !ProcessTool::isCollectFinish(board.Logic(), piece->color);
    if (ChangeToBomb == ElementType::None) {
        piece->active = false;
        if (collect) {
            ProcessTool::UpdateTargetState(board, piece->color, 0, piece);
        } else if (showAnim) {
            if (RenderManager* rm = RenderManager::Instance())
                rm->AddMessageToRenderList({RenderMessageType::RemoveElement, render::RemoveElement{piece, piece->WorldPosition(), static_cast<int>(piece->type())}});
        }
        ScheduleRemoval({&board, cell, piece, alive, colour}, delay);
        return;
    }
    if (collect) ProcessTool::UpdateTargetState(board, piece->color, 0, piece);
    if (alive.expired()) return;
    piece->removed = false;
    piece->CreateBomb(ChangeToBomb, grassFlag, true, RemoveFrom != ElementType::ColorBomb, true, true);
}

// Every case of a hit but the first; the first layer that takes it takes all of it.
void HitCell(Board& board, Cell* cell, bool force, bool showAnim, bool grassFlag, float delay,
             const std::shared_ptr<BombInfo>& bombInfo, ElementType ChangeToBomb, ElementType RemoveFrom, bool isCollect) {
    if (cell->HaveBramble()) {
        ProcessTool::ProcessBramble(board, cell->topElement);
        return;
    }
    if (cell->HaveHoney()) {
        ProcessTool::ProcessHoney(board, cell->topElement);
        return;
    }
    Element* piece = cell->element();
    if (!piece || piece->moving()) {
        HitBottom(board, cell, grassFlag);
        return;
    }
    switch (piece->color) {
        case ToInt(ElementType::Jewel): ProcessTool::ProcessJewel(board, cell); return;
        case ToInt(ElementType::Butterfly): return;  // only its honey's end or the target rules collect it
        case ToInt(ElementType::Cat): ProcessTool::ProcessCat(board, cell); return;
        case ToInt(ElementType::Fish): ProcessTool::ProcessFish(board, cell); return;
        default: break;
    }
    if (cell->HaveBox()) {
        ProcessTool::ProcessBox(board, piece);
        return;
    }
    if (cell->HaveButton()) {
        ProcessTool::ProcessButton(board, piece);
        return;
    }
    if (cell->HaveTreasure()) {
        if (piece->color == ToInt(ElementType::Treasure_0) || piece->color == ToInt(ElementType::Treasure_1))
            ProcessTool::ProcessTreasure(board, piece);
        else
            ProcessTool::ProcessNullTreasure(board, piece);
        return;
    }
    if (cell->HaveWhitCloud()) {
        ProcessTool::ProcessWhiteCloud(board, piece);
        return;
    }
    if (cell->HaveBlackCloud()) {
        ProcessTool::ProcessBlackCloud(board, piece);
        return;
    }
    if (cell->HaveShell()) {
        ProcessTool::ProcessShell(board, piece);
        return;
    }
    if (piece->IsBomb() && !piece->exploded && !force) {
        piece->Explode(grassFlag, -1);  // its own effect removes it later
        return;
    }
    RemovePiece(board, cell, piece, showAnim, grassFlag, delay, bombInfo, ChangeToBomb, RemoveFrom, isCollect);
}

}  // namespace

void DealElementTool::RemoveElement(Board& board, Cell* cell, bool force, bool showAnim, bool grassFlag, float delay,
                                    const std::shared_ptr<BombInfo>& bombInfo, ElementType ChangeToBomb,
                                    ElementType RemoveFrom, bool isCollect) {
    if (!cell || cell->empty) return;
    HitCell(board, cell, force, showAnim, grassFlag, delay, bombInfo, ChangeToBomb, RemoveFrom, isCollect);
    cell->isBeeFlyToThis = false;
}

host::Routine UpdateManager::DealElment(RemoveElementListMessage m) {
    if (!m.list || !m.board) co_return;
    Board& board = *m.board;
    auto& list = *m.list;
    // A request queued twice is the same object; two requests for one cell are two hits.
    DelReapet(list);
    std::erase(list, nullptr);
    const float removeDelay =
        m.removeFromType == ElementType::VH3Bomb ? Tuning().BombDropdelayTime : Tuning().DropdelayTime;

    // Claim first: the moving count holds input back, and a piece another list got to is left to it.
    for (std::size_t i = list.size(); i-- > 0;) {
        Cell* cell = list[i]->cell;
        if (!cell || !cell->isTopElementClear()) continue;
        Element* piece = cell->element();
        if (!piece || !(piece->IsStandard() || piece->IsTreasure())) continue;
        if (piece->removed) {
            piece->setMoving(false);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (piece->isReadyToBomb) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            piece->setMoving(true);
        }
    }
    // Our own copy: the sender's list may change while we wait.
    const std::vector<std::shared_ptr<ElementRemoveInfo>> requests = list;

    co_await WaitLevelTime(m.delayStartTime);
    PlayMatchSound();
    int layer = static_cast<int>(requests.size()) + 2;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ElementRemoveInfo& info = *requests[i];
        // Pieces are looked up again after every wait: the one seen before may be gone.
        if (Cell* cell = info.cell) {
            Element* piece = cell->element();
            if (piece && !ProcessTool::isCollectFinish(board.Logic(), piece->typeCode()) && cell->isTopElementClear()) {
                layer -= 1;  // the first collected flies in front
                if (piece->IsJewel() && !piece->moving())
                    ProcessTool::ProcessJewel(board, cell);
                else if (!piece->removed && piece->IsStandard())
                    ProcessTool::UpdateTargetState(board, piece->typeCode(), layer, piece);
            }
            if (Element* now = cell->element()) now->setMoving(false);
            DealElementTool::RemoveElement(board, cell, info.force, info.showAnim, info.grassFlag, removeDelay,
                                           info.bombInfo, info.ChangeToBomb, info.RemoveFrom, false);
        }
        if (m.delayTime > 0 && i + 1 < requests.size()) co_await WaitLevelTime(m.delayTime);
    }
    m.list->clear();
    co_await WaitLevelTime(1.0f);
    if (m.action) m.action();
    co_return;
}

host::Routine UpdateManager::DealElmentToCreateBomb(RemoveElementListToBombMessage m) {
    if (!m.list || !m.board) co_return;
    Board& board = *m.board;
    const float flyTime = Tuning().CreateBombSpeed;
    std::vector<std::shared_ptr<ElementRemoveInfo>> requests = *m.list;
    std::erase(requests, nullptr);

    for (const auto& info : requests) {
        Cell* cell = info->cell;
        if (!cell || !cell->isTopElementClear()) continue;
        if (Element* piece = cell->element(); piece && piece->IsStandard()) piece->setMoving(true);
    }
    PlayMatchSound();

    std::shared_ptr<ElementRemoveInfo> special;
    Element* specialPiece = nullptr;
    std::weak_ptr<host::AliveToken> specialAlive;
    for (const auto& info : requests) {
        Cell* cell = info->cell;
        if (info->ChangeToBomb != ElementType::None) {
            special = info;
            specialPiece = cell ? cell->element() : nullptr;
            specialAlive = specialPiece ? specialPiece->aliveToken() : nullptr;
            continue;
        }
        if (!cell) continue;
        if (Element* piece = cell->element()) piece->setMoving(false);
        // The slide into the special's cell is the match's; the objects go once it is over.
        DealElementTool::RemoveElement(board, cell, info->force, info->showAnim, info->grassFlag, flyTime, info->bombInfo,
                                       ElementType::None, ElementType::None, false);
    }

    co_await WaitLevelTime(flyTime - 0.03f);
    if (special && special->cell) {
        Cell* at = special->cell;
        if (Element* piece = at->element()) {
            piece->setMoving(false);
            piece->isReadyToBomb = false;
        }
        DealElementTool::RemoveElement(board, at, special->force, special->showAnim, special->grassFlag, special->delay,
                                       special->bombInfo, special->ChangeToBomb, ElementType::None, false);
    }
    for (int i = m.count; i >= 1; --i) {
        if (!ProcessTool::isCollectFinish(board.Logic(), m.color)) {
            // Each counted piece flies from the new special; a special gone meanwhile counts without one.
            Element* from = specialAlive.expired() ? nullptr : specialPiece;
            ProcessTool::UpdateTargetState(board, m.color, i, from);
        }
        co_await WaitLevelTime(0.08f);
    }
}

}  // namespace fh
