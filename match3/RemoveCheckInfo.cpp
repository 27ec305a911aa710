// The hint animation and the auto-play of a candidate move.
#include "match3/RemoveCheckInfo.h"

#include <map>
#include <string>

#include "core/debug/DebugUtils.h"
#include "core/loop/UpdateManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/GameLogicState.h"
#include "match3/LogicMessageEvent.h"
#include "match3/LogicMessages.h"

namespace fh {

// ---- The per-cell hint sequences.

namespace {

// Keyed by address only: a cell is never read through this table.
std::map<const Cell*, std::weak_ptr<host::Sequence>>& Sequences() {
    static std::map<const Cell*, std::weak_ptr<host::Sequence>> table;
    return table;
}

}  // namespace

void HintSequences::Set(const Cell* cell, const host::SequencePtr& seq) {
    if (!cell) return;
    auto& table = Sequences();
    std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
    table[cell] = seq;
}

host::SequencePtr HintSequences::Of(const Cell* cell) {
    auto& table = Sequences();
    auto it = table.find(cell);
    if (it == table.end()) return nullptr;
    host::SequencePtr seq = it->second.lock();
    return seq && seq->IsActive() ? seq : nullptr;
}

void HintSequences::Stop(const Cell* cell) {
    auto& table = Sequences();
    auto it = table.find(cell);
    if (it == table.end()) return;
    host::SequencePtr seq = it->second.lock();
    table.erase(it);
    if (seq) seq->Kill();
}

// ---- Which pieces are still there.

void RemoveCheckInfo::Track() {
    seen_.clear();
    auto note = [this](Element* e) {
        Seen s;
        s.piece = e;
        // Only a piece the board still keeps may be read; any other may have been freed.
        if (e && board && board->Owns(e) && !e->destroyed) {
            s.alive = e->aliveToken();
            s.row = e->row();
            s.col = e->col();
        }
        seen_.push_back(s);
    };
    for (Element* e : list) note(e);
    for (Element* e : otherList) note(e);
}

void RemoveCheckInfo::TrackIfNeeded() {
    if (seen_.size() != list.size() + otherList.size()) Track();
}

std::vector<Element*> RemoveCheckInfo::PresentPieces() {
    TrackIfNeeded();
    std::vector<Element*> out;
    for (const Seen& s : seen_)
        if (!s.alive.expired()) out.push_back(s.piece);
    DelReapet(out);
    return out;
}

bool RemoveCheckInfo::AllPresent() {
    TrackIfNeeded();
    return std::none_of(seen_.begin(), seen_.end(), [](const Seen& s) { return s.alive.expired(); });
}

// ---- The hint.

namespace {

using host::Vec3;

host::TweenPtr ScaleTo(Element* piece, float s, float time) {
    const float z = piece->localScale.z;
    return host::TweenVec3([piece] { return piece->localScale; }, [piece](Vec3 v) { piece->localScale = v; }, {s, s, z},
                           time);
}

host::TweenPtr MoveTo(Element* piece, Vec3 to, float time) {
    return host::TweenVec3([piece] { return piece->localPosition; }, [piece](Vec3 v) { piece->localPosition = v; }, to,
                           time);
}

// Toward the partner: along the column when the rows differ, else along the row.
Vec3 LeanToward(const Element& owner, const Element& partner) {
    const float d = RemoveCheckInfo::TipLean;
    if (partner.row() > owner.row()) return {0, d, 0};
    if (partner.row() < owner.row()) return {0, -d, 0};
    return partner.col() > owner.col() ? Vec3{d, 0, 0} : Vec3{-d, 0, 0};
}

}  // namespace

void RemoveCheckInfo::Tip() {
    if (!board) return;
    TrackIfNeeded();
    for (const Seen& s : seen_)
        if (s.alive.expired()) {
            DebugUtils::Log(DebugType::Other, std::to_string(s.row) + "   " + std::to_string(s.col) + "   is null!");
            board->Logic().isTiping = false;
            return;
        }
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;

    // A hint still running on these cells from an earlier search ends first, so the partner's cell
    // is left without one and no cell holds two.
    for (Element* e : list)
        if (e) HintSequences::Stop(e->cell());
    for (Element* e : otherList)
        if (e) HintSequences::Stop(e->cell());

    Element* partner = otherList.empty() ? nullptr : otherList.front();
    const float t = TipHalfTime;
    for (Element* piece : list) {
        if (!piece) continue;
        host::SequencePtr seq = loop->GetSequence();
        const bool leans = piece == owner && !piece->IsBomb() && partner;
        const Vec3 start = piece->localPosition;
        const int row = piece->row();
        const int col = piece->col();
        if (leans) {
            auto outScale = ScaleTo(piece, TipScale, t);
            auto backScale = ScaleTo(piece, 1.0f, t);
            outScale->Easing(host::Ease::Linear);
            backScale->Easing(host::Ease::Linear);
            seq->Append(outScale).Join(MoveTo(piece, start + LeanToward(*piece, *partner), t));
            seq->Append(backScale).Join(MoveTo(piece, start, t));
        } else {
            auto outScale = ScaleTo(piece, TipScale, t);
            auto backScale = ScaleTo(piece, 1.0f, t);
            if (piece->IsBomb()) {
                outScale->Easing(host::Ease::OutQuad);
                backScale->Easing(host::Ease::OutQuad);
            }
            seq->Append(outScale).Append(backScale);
        }
        seq->Loop(-1);
        const std::weak_ptr<host::AliveToken> alive = piece->aliveToken();
        // A piece that starts to move (or goes) ends its hint: the hint would fight its own tweens.
        seq->AliveWhile([alive, piece] { return !alive.expired() && !piece->moving(); });
        seq->Finally([alive, piece, leans, start, row, col] {
            if (alive.expired()) return;
            piece->localScale = {1, 1, piece->localScale.z};
            // Put back only where it still stands; a piece on its way elsewhere belongs to that move.
            if (leans && !piece->moving() && piece->row() == row && piece->col() == col) piece->localPosition = start;
        });
        HintSequences::Set(piece->cell(), seq);
    }
}

// ---- Auto-play.

void RemoveCheckInfo::AutoMatch() {
    if (!board) return;
    const GameLogicState& logic = board->Logic();
    if (logic.TotleMoveCount() >= logic.levelData.move) return;
    if (!AllPresent()) return;
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    for (Element* piece : list) {
        if (!piece) continue;
        if (piece == owner && !piece->IsBomb()) {
            if (otherList.empty()) return;
            loop->AddMessageToLogicUpdate({LogicMessageType::SwitchElement,
                                           SwitchMessage(board, piece, otherList.front(), true, Direction::Down)});
            return;
        }
        if (piece->IsBomb()) {
            loop->AddMessageToLogicUpdate(
                {LogicMessageType::ProcessDoubleClick, std::make_shared<ProcessDoubleClick>(board, piece)});
            return;
        }
    }
}

}  // namespace fh
