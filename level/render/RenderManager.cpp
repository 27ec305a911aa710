#include "level/render/RenderManager.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/pool/PoolManager.h"
#include "host/object.h"
#include "host/templates.h"
#include "level/controller/GameLogic.h"
#include "level/render/ColorBombLightning.h"
#include "level/render/ObstacleLooks.h"
#include "level/render/RenderEffects.h"
#include "level/render/RenderFlights.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/RemoveCheckInfo.h"
#include "match3/SkillManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(RenderManager);

namespace {

// A piece may be destroyed between the frame its message was sent and the drain (or its board
// may never have been kept). While a level controller runs, a piece that none of its boards keeps
// is not touched.
template <class Record>
bool PieceStillThere(const Record& m) {
    const Element* piece = m.renderer;
    if (!piece || m.alive.expired()) return false;
    const GameLogic* logic = GameLogic::Instance();
    if (!logic) return true;
    for (const auto& b : logic->boardArray)
        if (b && b->Owns(piece)) return true;
    return false;
}

}  // namespace

namespace {
std::array<RenderManager::KindHandler, RenderMessageTypeCount>& Handlers() {
    static std::array<RenderManager::KindHandler, RenderMessageTypeCount> h;
    return h;
}
}  // namespace

void RenderManager::SetKindHandler(RenderMessageType kind, KindHandler handler) {
    const int k = static_cast<int>(kind);
    if (k >= 0 && k < RenderMessageTypeCount) Handlers()[static_cast<std::size_t>(k)] = std::move(handler);
}

const RenderManager::KindHandler* RenderManager::HandlerOf(RenderMessageType kind) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= RenderMessageTypeCount) return nullptr;
    const KindHandler& h = Handlers()[static_cast<std::size_t>(k)];
    return h ? &h : nullptr;
}

void RenderManager::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    const std::string here = object().Path();
    for (auto [key, into] : {std::pair{"curve", &curve}, std::pair{"curveScale", &curveScale},
                             std::pair{"skillCollect", &skillCollect}})
        if (auto it = s.find(key); it != s.end()) *into = host::AnimationCurve::FromJson(*it, here + ": " + key);
}

void RenderManager::Send(RenderMessageType type, std::any payload) {
    if (RenderManager* rm = Instance()) rm->AddMessageToRenderList({type, std::move(payload)});
}

void RenderManager::AddMessageToRenderList(RenderMessageEvent e) { renderMessageList.push_back(std::move(e)); }

namespace {
// Any hint arrow of the cell goes back to its pool at once, and the cell forgets it.
void ArrowsBack(Cell& cell) {
    for (host::Ref<host::Object>* arrow : {&cell.UpTipShow, &cell.DownTipShow, &cell.LeftTipShow, &cell.RightTipShow}) {
        if (host::Object* a = arrow->get()) {
            a->SetActive(false);
            PoolManager::Ins().DeSpawnEffect(a, 0);
        }
        arrow->reset();
    }
}

// The hint's stop and the book's side change state before their looks play.
void HintState(const RenderMessageEvent& e) {
    if (e.type == RenderMessageType::StopTip) {
        if (const auto* cells = e.As<std::vector<Cell*>>())
            for (Cell* cell : *cells) {
                if (!cell) continue;
                HintSequences::Stop(cell);
                ArrowsBack(*cell);
            }
    } else if (e.type == RenderMessageType::DeActiveTipEffect) {
        if (Cell* const* cell = e.As<Cell*>(); cell && *cell) ArrowsBack(**cell);
    } else if (e.type == RenderMessageType::ControllBook) {
        if (const bool* open = e.As<bool>())
            if (SkillManager* skills = SkillManager::Instance()) skills->bookShownOpen = *open;
    }
}
}  // namespace

bool RenderManager::Play(const RenderMessageEvent& e) {
    const int kind = static_cast<int>(e.type);
    if (kind < 0 || kind >= RenderMessageTypeCount) return false;
    switch (e.type) {
        case RenderMessageType::ShowOrHideSprite: {
            const auto* m = e.As<render::ShowOrHideSprite>();
            if (!m) return false;
            if (PieceStillThere(*m)) m->renderer->img.enabled = m->flag;
            break;
        }
        case RenderMessageType::ChangeSprite: {
            const auto* m = e.As<render::ChangeSprite>();
            if (!m) return false;
            if (PieceStillThere(*m)) m->renderer->img.sprite = m->sprite;
            break;
        }
        case RenderMessageType::CollectStandardElement:
            render_flights::CollectStandardElement(*this, e);
            break;
        case RenderMessageType::CollectVaseElement:
        case RenderMessageType::CollectPearl:
            render_flights::CollectVase(e);
            break;
        case RenderMessageType::CreateOneMoveToBomb:
            render_flights::MergeIntoSpecial(e);
            break;
        case RenderMessageType::ColorBombExplode:
            if (const auto* m = e.As<render::ColorBombExplode>()) color_bomb_lightning::Play(*m, true);
            break;
        default: {
            // The look reads its piece first: the state handler may destroy it.
            const render_effects::Prepared before = render_effects::Prepare(e);
            HintState(e);
            if (obstacle_looks::Apply(e, true)) {
                // An obstacle's hit: its state change and its look are both played here.
            } else if (const KindHandler* h = HandlerOf(e.type)) {
                (*h)(*this, e);
            } else if (player) {
                player(e);
            }
            render_effects::Play(e, before);
            render_flights::PlayLook(*this, e);
            break;
        }
    }
    return true;
}

namespace {
std::uint64_t& Drains() {
    static std::uint64_t n = 0;
    return n;
}
}  // namespace

std::uint64_t RenderManager::DrainSerial() { return Drains(); }

void RenderManager::RenderUpdate() {
    if (renderMessageList.empty() || draining_) return;
    ++Drains();
    // The lists keep their room from frame to frame, so a steady stream allocates nothing.
    for (auto& e : renderMessageList) currentRenderMessageList.push_back(std::move(e));
    renderMessageList.clear();

    struct Drain {
        RenderManager& rm;
        ~Drain() {
            rm.currentRenderMessageList.clear();
            rm.draining_ = false;
            rm.clearedWhileDraining_ = false;
        }
    } drain{*this};
    draining_ = true;
    // By index: handlers only ever append to the pending list, never to this one.
    for (std::size_t i = 0; i < currentRenderMessageList.size() && !clearedWhileDraining_; ++i) {
        const RenderMessageEvent& e = currentRenderMessageList[i];
        const RenderMessageType kind = e.type;
        if (Play(e)) played.push_back(kind);
    }
}

void RenderManager::ClearData() {
    renderMessageList.clear();
    if (draining_) {
        // The message being played is still in use; the drain empties the list when it ends.
        clearedWhileDraining_ = true;
        return;
    }
    currentRenderMessageList.clear();
}

}  // namespace fh
