#include "level/render/ColorBombLightning.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "core/config/PlayGameData.h"
#include "core/loop/ExtendMethod.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/tween.h"
#include "level/render/RenderEffects.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/EffectType.h"
#include "match3/Element.h"
#include "match3/ElementType.h"
#include "match3/ProcessTool.h"

namespace fh::color_bomb_lightning {

using host::Vec3;

namespace {

using Payload = std::shared_ptr<const render::ColorBombExplode>;

int Id(EffectType t) { return static_cast<int>(t); }

bool Plain(const render::ColorBombExplode& m) { return static_cast<int>(m.type) == -1 || m.type == ElementType::None; }

// A line's pooled effect while it is out; once it is back in the pool (after kLineLife, maybe before
// the end arrives) the moving end no longer steers it, since the pool may hand it to another line.
struct Beam {
    host::Ref<host::Object> end;                  // "AAA"
    host::Ref<host::MeshRenderer> renderer;      // the textured beam
    std::shared_ptr<bool> back = std::make_shared<bool>(false);
};

// The beam spans the line from the bomb to its moving end (in the line's own space, where the line
// runs along x; its mesh is size.x long).
void Stretch(const Beam& beam) {
    host::MeshRenderer* r = beam.renderer.get();
    if (!r || !beam.end) return;
    const float length = std::max(beam.end->localPosition().x, 0.0f);
    host::Object& body = r->object();
    body.SetLocalPosition({length / 2, 0, 0});
    body.SetLocalScale({length / std::max(r->size.x, 1e-4f), 1, 1});
}

Beam TakeBeam(const render::ColorBombExplode& m, Vec3 to) {
    Beam beam;
    PoolManager& pools = PoolManager::Ins();
    if (!pools.HasPool(Id(EffectType::ShanDian))) return beam;
    host::Object* fx = pools.SpawnEffect(Id(EffectType::ShanDian), m.board->container.get(), true);
    if (!fx) return beam;
    render_effects::PlainSound("booster_crown");
    fx->SetActive(false);
    host::Object* end = fx->FindDescendant("AAA");
    if (end) end->SetLocalPosition({});
    fx->SetPosition(m.selfPos);
    const Vec3 d = to - m.selfPos;
    fx->SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * 57.29578f});
    fx->SetActive(true);
    host::MeshRenderer* renderer = fx->GetInChildren<host::MeshRenderer>(true);
    host::TweenPtr offset;
    if (renderer) {
        renderer->material.SetTextureOffset(host::Material::kMainTex, {17, 0});
        renderer->material.SetTextureScale(host::Material::kMainTex, {0, 1});
        offset = ExtendMethod::DOGameTweenOffset(*renderer, {19, 0}, 2);
        offset->Easing(host::Ease::Linear).Loop(-1, host::LoopMode::Restart);
        beam.renderer = renderer->ref<host::MeshRenderer>();
    }
    if (end) beam.end = end->ref();
    Stretch(beam);
    pools.DeSpawnEffect(fx, kLineLife, [offset, end = beam.end, back = beam.back] {
        *back = true;
        if (offset) offset->Kill(false);
        if (end) end->SetLocalPosition({});
    });
    return beam;
}

const DemoConfig& Tuning() { return PlayGameData::Instance().gameConfig; }

// Line i has reached its target (the i-th line thrown): the target bursts and, with a type to
// become, turns into that special where it stands, held until its own removal sets it off.
void Arrive(const render::ColorBombExplode& m, std::size_t i, bool looks) {
    const std::size_t n = m.bombList.size();
    const float burstFor = static_cast<float>(n - (i + 1)) * kLineInterval + kLineLife;
    host::Object* container = m.board->container.get();
    const Vec3 at = m.bombList[i];
    if (Plain(m)) {
        if (looks) render_effects::Burst(Id(EffectType::ShanDianAttack), container, at, burstFor);
        return;
    }
    Board& board = *m.board;
    Element* piece = i < m.bombElementList.size() ? m.bombElementList[i] : nullptr;
    Cell* cell = piece && board.Owns(piece) ? piece->cell() : nullptr;
    // A bramble takes the conversion's hit instead; it shows its own.
    if (looks && !(cell && cell->HaveBramble()))
        render_effects::Burst(Id(EffectType::ShanDianAttack), container, at, burstFor);
    if (!cell || cell->element() != piece) return;
    ElementType becomes = m.type;
    if (becomes == ElementType::RandomVorHBomb)
        becomes = ProcessTool::Random().Range(0, 2) == 0 ? ElementType::VerticalBomb : ElementType::HorizontalBomb;
    const std::weak_ptr<host::AliveToken> alive = piece->aliveToken();
    piece->setMoving(false);
    piece->removed = false;
    DealElementTool::RemoveElement(board, cell, false, true, false, Tuning().DropdelayTime, nullptr, becomes,
                                   ElementType::ColorBomb, true);
    // Compared with what it became: a random rocket is never the type asked for, and would otherwise
    // be left free to fall or be swapped.
    if (!cell->HaveBramble() && !alive.expired() && cell->element() == piece && piece->type() == becomes) {
        piece->setMoving(true);
        piece->removed = true;
    }
}

void ThrowLine(const Payload& m, std::size_t i, bool looks, const std::weak_ptr<host::AliveToken>& boardAlive) {
    const Vec3 to = m->bombList[i];
    const Beam beam = looks ? TakeBeam(*m, to) : Beam{};
    auto end = std::make_shared<Vec3>(m->selfPos);
    auto move = host::TweenVec3([end] { return *end; },
                                [end, beam](Vec3 v) {
                                    *end = v;
                                    if (*beam.back) return;
                                    if (beam.end) beam.end->SetPosition(v);
                                    Stretch(beam);
                                },
                                to, kEndSpeed);
    move->SpeedBased().Easing(host::Ease::Linear);
    if (beam.renderer) {
        // The beam's texture stretches with the time since the line left.
        auto since = std::make_shared<float>(0.0f);
        move->WhenUpdated([beam, since] {
            *since += host::Time().deltaTime;
            if (beam.renderer && !*beam.back) beam.renderer->material.SetTextureScale(host::Material::kMainTex, {*since, 1});
        });
    }
    move->WhenCompleted([m, i, looks, boardAlive] {
        if (!boardAlive.expired()) Arrive(*m, i, looks);
    });
    host::Run(move, boardAlive.lock());
    if (UpdateManager* um = UpdateManager::Instance()) um->AddTweenToList(move);
}

}  // namespace

void Play(const render::ColorBombExplode& payload, bool looks) {
    if (!payload.board) return;
    Board& board = *payload.board;
    auto m = std::make_shared<const render::ColorBombExplode>(payload);
    const std::size_t count = m->bombList.size();
    UpdateManager* um = UpdateManager::Instance();
    if (!um || !host::Engine::Running()) {
        for (std::size_t i = 0; i < count; ++i) Arrive(*m, i, false);
        return;
    }
    if (looks) {
        const float life = static_cast<float>(count) * kLineInterval + kLineLife;
        host::Ref<host::Object> container = board.container;
        const Vec3 self = m->selfPos;
        render_effects::Burst(Id(EffectType::ColorBomb), container.get(), self, life);
        render_effects::Later(life, [container, self] {
            render_effects::Burst(Id(EffectType::ColorBombDestroy), container.get(), self, 1);
        });
    }
    std::weak_ptr<host::AliveToken> boardAlive = board.aliveToken();
    float t = 0;
    int k = 1;
    std::size_t next = 0;
    um->AddUpdateToManager(MakeAction([m, looks, boardAlive, count, t, k, next](float dt) mutable {
        if (boardAlive.expired()) return true;
        if (t > static_cast<float>(k) * kLineInterval) {
            ++k;
            if (next >= count) return true;
            ThrowLine(m, next++, looks, boardAlive);
        }
        t += dt;
        return false;
    }));
}

}  // namespace fh::color_bomb_lightning
