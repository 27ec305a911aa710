// The player's move: two neighbouring pieces change places, and once both have arrived the move
// either sets something off (and is counted) or is swapped back.
#include <memory>
#include <string>

#include "core/audio/AudioManager.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/tween.h"
#include "level/render/RenderManager.h"
#include "level/render/RenderMessageEvent.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/DropAndMoveTool.h"
#include "match3/Element.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

constexpr float SwitchTime = 0.2f;
// Pieces of a higher code are obstacles and collectables: two of them never swap with each other.
constexpr int HighestSwappableCode = 22;

// One swap between its start and the arrival of the second piece.
struct SwapInProgress {
    Board* board = nullptr;
    Element* elem1 = nullptr;
    Element* elem2 = nullptr;
    std::weak_ptr<host::AliveToken> alive1, alive2;
    bool checkMatch = true;
    bool isUseGlove = false;
    bool decided = false;
};

bool Gone(const std::weak_ptr<host::AliveToken>& alive, const Element* piece) {
    return alive.expired() || piece->destroyed;
}

void NameAfterCell(Element& piece) {
    piece.name = "element" + std::to_string(piece.row()) + "_" + std::to_string(piece.col());
}

// The match at a jewel found nothing to collect while the jewel now stands in the next area: the
// level scrolls on when that area is reached.
void TellJewelInNextArea(Board& board, const Element& jewel, ElementType result, bool needJewelType) {
    if (result != ElementType::None) return;
    if (needJewelType && jewel.type() != ElementType::Jewel) return;
    if (!GetHaveElementAndCellTool::CheckCellInNextArea(board, jewel)) return;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::JewelArrivalNextArea, &board);
}

// The glove exchanges without the match requirement: both places are tested, nothing goes back.
void GloveArrived(SwapInProgress& swap) {
    swap.isUseGlove = false;
    Board& board = *swap.board;
    Element* jewel = swap.elem1->IsJewel() ? swap.elem1 : (swap.elem2->IsJewel() ? swap.elem2 : nullptr);
    if (!jewel) {
        RemoveMatchTool::RemoveMatch(board, *swap.elem1, false);
        RemoveMatchTool::RemoveMatch(board, *swap.elem2, false);
        return;
    }
    Element* other = jewel == swap.elem1 ? swap.elem2 : swap.elem1;
    GameLogicState& logic = board.Logic();
    logic.removeTrue = RemoveMatchTool::RemoveMatch(board, *jewel, false);
    RemoveMatchTool::RemoveMatch(board, *other, false);
    TellJewelInNextArea(board, *jewel, logic.removeTrue, false);
}

void Arrived(const std::shared_ptr<SwapInProgress>& swap) {
    if (swap->decided) return;
    swap->decided = true;
    if (swap->isUseGlove)
        GloveArrived(*swap);
    else
        DealElementTool::DealSwitchElementEvent(*swap->board, swap->elem1, swap->elem2, swap->checkMatch);
}

// Moves `piece` to `to` over the swap time; the second piece to arrive takes the decision.
void MoveInSwap(const std::shared_ptr<SwapInProgress>& swap, Element* piece, host::Vec3 to) {
    piece->setMoving(true);
    auto tween = host::TweenVec3([piece] { return piece->localPosition; },
                                 [piece](host::Vec3 v) { piece->localPosition = v; }, to, SwitchTime);
    tween->WhenCompleted([swap, piece] {
        piece->setMoving(false);
        const bool first = piece == swap->elem1;
        Element* partner = first ? swap->elem2 : swap->elem1;
        if (Gone(first ? swap->alive2 : swap->alive1, partner)) return;
        if (partner->moving()) return;
        Arrived(swap);
    });
    piece->RunTween(tween);
}

// The colour a special goes off with when swapped with `partner`; -1 lets it choose for itself.
int ColourFromPartner(const Element& partner) {
    if (partner.IsBomb() || partner.IsJewel() || partner.IsShell() || partner.IsTreasure()) return -1;
    return partner.color;
}

// A plain piece takes part in the move when its match at its new place sets something off.
bool Matches(Board& board, Element& piece) {
    if (piece.IsJewel()) return false;
    GameLogicState& logic = board.Logic();
    logic.removeTrue = RemoveMatchTool::RemoveMatch(board, piece, false);
    return logic.removeTrue != ElementType::None;
}

}  // namespace

bool DealElementTool::SwitchElement(Board& board, Element* elem1, Element* elem2, bool checkMatch, bool isUseGlove) {
    // A queued swap may name a piece the board has let go of since.
    if (!elem1 || !elem2 || elem1 == elem2 || !board.Owns(elem1) || !board.Owns(elem2)) return false;
    Cell* cell1 = board.GetCell(elem1->row(), elem1->col());
    Cell* cell2 = board.GetCell(elem2->row(), elem2->col());
    if (!cell1 || !cell2) return false;

    if (cell1->Blocked() || cell2->Blocked()) return false;
    if (!cell2->element() || !cell1->element()) return false;
    // The cells must hold the pieces named, or the exchange would tear the grid apart.
    if (cell1->element() != elem1 || cell2->element() != elem2) return false;
    if (cell2->element()->removed || cell1->element()->removed) return false;
    if (cell1->element()->moving() || cell2->element()->moving()) return false;
    if (elem1->color > HighestSwappableCode && elem2->color > HighestSwappableCode &&
        !(elem1->IsTreasure() && elem2->IsTreasure()))
        return false;

    const host::Vec3 p2 = ProcessTool::GetPosition(board, cell2->row, cell2->col);
    const host::Vec3 p1 = ProcessTool::GetPosition(board, cell1->row, cell1->col);

    cell2->setElement(elem1);
    cell1->setElement(elem2);
    elem1->setRow(cell2->row);
    elem1->setCol(cell2->col);
    elem2->setRow(cell1->row);
    elem2->setCol(cell1->col);
    NameAfterCell(*elem1);
    NameAfterCell(*elem2);

    if (RenderManager* rm = RenderManager::Instance())
        rm->AddMessageToRenderList({RenderMessageType::SwitchElement, render::SwitchElement{p2, p1, board.container.get()}});

    auto swap = std::make_shared<SwapInProgress>();
    swap->board = &board;
    swap->elem1 = elem1;
    swap->elem2 = elem2;
    swap->alive1 = elem1->aliveToken();
    swap->alive2 = elem2->aliveToken();
    swap->checkMatch = checkMatch;
    swap->isUseGlove = isUseGlove;
    MoveInSwap(swap, elem1, p2);
    MoveInSwap(swap, elem2, p1);
    return true;
}

void DealElementTool::DealSwitchElementEvent(Board& board, Element* elem1, Element* elem2, bool checkMatch) {
    if (!elem1 || !elem2) return;
    Cell* cell1 = board.GetCell(elem1->row(), elem1->col());
    Cell* cell2 = board.GetCell(elem2->row(), elem2->col());
    const bool grass = (cell1 && cell1->isHavaGrass) || (cell2 && cell2->isHavaGrass);
    GameLogicState& logic = board.Logic();

    bool success = true;
    if (elem1->IsBomb() && elem2->IsBomb()) {
        if (CombineExplode) CombineExplode(board, elem1, elem2, grass);
    } else if (elem1->IsBomb()) {
        if (!elem2->IsJewel()) logic.removeTrue = RemoveMatchTool::RemoveMatch(board, *elem2, false);
        elem1->Explode(grass, ColourFromPartner(*elem2));
    } else if (elem2->IsBomb()) {
        if (!elem1->IsJewel()) logic.removeTrue = RemoveMatchTool::RemoveMatch(board, *elem1, false);
        elem2->Explode(grass, ColourFromPartner(*elem1));
    } else {
        const bool m1 = Matches(board, *elem1);
        const bool m2 = Matches(board, *elem2);
        success = m1 || m2;
    }

    if (success) {
        Element* jewel = elem1->IsJewel() ? elem1 : (elem2->IsJewel() ? elem2 : nullptr);
        if (jewel) {
            logic.removeTrue = RemoveMatchTool::RemoveMatch(board, *jewel, false);
            TellJewelInNextArea(board, *jewel, logic.removeTrue, true);
        }
    }

    if (!checkMatch) {
        // The swap back (or a rule's own swap): whatever left the two cells is refilled.
        if (cell1) DropAndMoveTool::CheckDrop(board, *cell1);
        if (cell2) DropAndMoveTool::CheckDrop(board, *cell2);
        return;
    }
    if (success) {
        board.moveStep += 1;
        logic.setTotleMoveCount(logic.TotleMoveCount() + 1);
        logic.isMoveCountReduce = true;
        return;
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("moving_fail", false, 1.0f);
    if (UpdateManager* um = UpdateManager::Instance())
        um->AddMessageToLogicUpdate({LogicMessageType::SwitchElement,
                                     SwitchMessage(&board, elem1, elem2, false,
                                                   GetHaveElementAndCellTool::GetDirToElements(*elem1, *elem2))});
}

}  // namespace fh
