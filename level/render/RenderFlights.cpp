/*
 * Plays the longer flights that the render queue asks for: pooled effects, picture tweens and
 * temporary copies of pieces sent across the board. A message enters through PlayLook or one of
 * the collect and merge functions, its payload is checked, and the motion is handed to tweens,
 * delayed calls or per-frame steps. Those run on after the queue has dropped the message, so they
 * copy the values they need and hold an alive token or a host::Ref to learn whether their target
 * still exists. Some endings change game state: pieces and copies are destroyed, and a colour
 * piece's arrival updates the counts.
 */
#include "level/render/RenderFlights.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/loop/ExtendMethod.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/particles.h"
#include "level/render/RenderEffects.h"
#include "level/render/RenderManager.h"
#include "match3/EffectType.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/GameLogicState.h"
#include "match3/ProcessTool.h"
#include "match3/TargetRules.h"

namespace fh::render_flights {

using host::Vec3;

namespace {

// Depth is dropped so that distances to a counter are measured in the board's plane alone.
Vec3 Flat(Vec3 v) { return {v.x, v.y, 0}; }

// A vector of almost no length gives zero instead of a division by nearly nothing, so a flight
// that starts on its target gets no direction and stays put.
Vec3 Unit(Vec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 1e-6f ? v * (1.0f / n) : Vec3{};
}

// Pools are keyed by plain int, hence the cast at each pool call.
int Id(EffectType t) { return static_cast<int>(t); }

// Sets emission on each trail found below the effect; `clear` also wipes the points already drawn,
// which a pooled object would otherwise carry into its next use.
void Trails(host::Object& fx, bool emitting, bool clear) {
    std::vector<host::TrailRenderer*> trails;
    fx.GetAllInChildren<host::TrailRenderer>(trails, true);
    for (auto* t : trails) {
        t->emitting = emitting;
        if (clear) t->Clear();
    }
}

// An effect taken inactive under `parent`, placed at world `at` unturned, then shown with its trails
// fresh and emitting; it goes back after `seconds`, its trails stopped and cleared.
host::Object* TrailEffect(EffectType id, host::Object* parent, Vec3 at, float seconds) {
    PoolManager& pools = PoolManager::Ins();
    if (!pools.HasPool(Id(id))) return nullptr;
    host::Object* fx = pools.SpawnEffect(Id(id), parent, false);
    if (!fx) return nullptr;
    // The order matters: the effect is placed while still inactive, its trails are stopped and
    // wiped, and emission starts only once it is shown. Emitting earlier could draw a streak from
    // the place where its last flight ended.
    fx->SetPosition(at);
    fx->SetLocalEulerAngles({});
    Trails(*fx, false, true);
    fx->SetActive(true);
    Trails(*fx, true, false);
    host::Ref<host::Object> r = fx->ref();
    // The callback holds a Ref, not the bare pointer, because the effect may be destroyed with its
    // parent before `seconds` have passed.
    pools.DeSpawnEffect(fx, seconds, [r] {
        if (r) Trails(*r, false, true);
    });
    return fx;
}

void LeftoverMove(const render::StepToBomb& m) {
    // The extra 0.1 s keeps the effect out of the pool until its move of `time` has ended. A
    // missing pool costs only the trail: the sounds and the burst at the target still play.
    host::Object* fx = TrailEffect(EffectType::End, m.parent, m.one, m.time + 0.1f);
    render_effects::PlainSound("moves_to_booster_fly");
    if (fx) ExtendMethod::DOGameTweenMove(*fx, m.two, m.time)->Easing(host::Ease::Linear);
    // The parent may be gone when the delayed call runs. The Ref then yields null and the burst
    // goes under the pool's holder, where `two` still serves because Burst takes a world position.
    host::Ref<host::Object> parent = m.parent ? m.parent->ref() : host::Ref<host::Object>();
    const Vec3 two = m.two;
    render_effects::Later(m.time, [parent, two] {
        render_effects::PlainSound("to_boosters");
        render_effects::Burst(Id(EffectType::EndAttack), parent.get(), two, 2);
    });
}

void SkillAttack(const render::CollectSkillPower& m) {
    // The start is moved to z -7 whatever depth the message gives, while the end keeps its own z,
    // so the depth changes evenly along the way.
    host::Object* fx = TrailEffect(EffectType::End, m.parent, {m.startPos.x, m.startPos.y, -7}, m.flyTime + 0.1f);
    if (fx) ExtendMethod::DOGameTweenMove(*fx, m.endPos, m.flyTime)->Easing(host::Ease::Linear);
}

host::Color PowerColour(int type) {
    // Channels are written as 0 to 255 and scaled to 0 to 1; alpha is fixed at 127/255, about 0.5.
    // Types outside 1 to 6 get opaque-or-not as host::Color::White() defines it, not this alpha.
    auto c = [](float r, float g, float b) { return host::Color{r / 255, g / 255, b / 255, 127.0f / 255}; };
    switch (type) {
        case 1: return c(0, 255, 6);
        case 2: return c(255, 255, 255);
        case 3: return c(0, 255, 255);
        case 4: return c(255, 94, 0);
        case 5: return c(253, 18, 4);
        case 6: return c(255, 251, 0);
        default: return host::Color::White();
    }
}

void SkillPower(RenderManager& rm, const render::CollectSkillPower& m) {
    render_effects::GuardedSound("book_energy");
    // The effect stays one second longer than its flight, so particles already released can die
    // out at the target before it returns to the pool.
    host::Object* fx = TrailEffect(EffectType::CollectPower, m.parent, m.startPos, m.flyTime + 1);
    if (!fx) return;
    std::vector<host::ParticleSystem*> systems;
    fx->GetAllInChildren<host::ParticleSystem>(systems, true);
    // The colour is set anew on each system at each use, since the pooled effect still has the one
    // from its previous flight.
    for (auto* p : systems) p->startColor = PowerColour(static_cast<int>(m.type));
    // The middle point bends the path up and to the left before it heads for the end: a start of
    // (2, 0, 0) gives a middle of (0.8, 1.2, 0). The end is taken at z -7.
    auto path = ExtendMethod::DOGameLocalPath(*fx, {m.startPos, m.startPos + Vec3{-1.2f, 1.2f, 0}, {m.endPos.x, m.endPos.y, -7}},
                                              m.flyTime);
    // Without a configured curve the path keeps its default easing; an empty curve is not passed
    // on.
    if (!rm.skillCollect.empty()) path->Easing(rm.skillCollect.AsEasing());
}

void Glove(const render::GloveMove& m) {
    // Both pieces are tested with Lives before anything is read through them, because either may
    // have been destroyed since the message was sent.
    if (!Element::Lives(m.element1) || !Element::Lives(m.element2) || !m.element1->board) return;
    PoolManager& pools = PoolManager::Ins();
    const int id = Id(EffectType::GloveMove);
    if (!pools.HasPool(id)) return;
    host::Object* fx = pools.SpawnEffect(id, m.element1->board->container.get(), false);
    if (!fx) return;
    fx->SetPosition(m.element1->WorldPosition());
    fx->SetLocalScale({4, 4, 4});
    host::Sprite* sprite = fx->GetInChildren<host::Sprite>(true);
    // The previous use faded this sprite to 0, so a reused glove would be invisible without the
    // reset.
    if (sprite) sprite->color.a = 1;
    fx->SetActive(true);
    UpdateManager* um = UpdateManager::Instance();
    // The sequence comes from the update manager. Without one nothing would ever hand the glove
    // back, so it is returned here at once.
    if (!um) {
        pools.DeSpawnEffect(fx, 0);
        return;
    }
    host::Ref<host::Object> r = fx->ref();
    auto seq = um->GetSequence();
    // The glove shrinks from 4 to 1 on the first piece in 0.5 s, moves to the second in 0.2 s,
    // then grows to 3. The second piece's position is read now, so the glove does not follow it if
    // it moves later.
    seq->Append(host::TweenScale(*fx, {1, 1, 1}, 0.5f));
    seq->Append(host::TweenMove(*fx, m.element2->WorldPosition(), 0.2f));
    seq->Append(host::TweenScale(*fx, {3, 3, 3}, 0.5f));
    if (sprite) {
        auto fade = host::TweenFadeSprite(*sprite, 0, 0.4f);
        // The end of the fade returns the glove to its pool. With no sprite there is no fade, so a
        // call appended to the sequence does it instead; one of the two must stay or the glove is
        // never given back.
        fade->WhenCompleted([r] {
            if (r) PoolManager::Ins().DeSpawnEffect(r.get(), 0);
        });
        seq->Join(fade);
    } else {
        seq->AppendCall([r] {
            if (r) PoolManager::Ins().DeSpawnEffect(r.get(), 0);
        });
    }
}

void Bee(const render::SingleBeeExplod& m) {
    const int t = static_cast<int>(m.type);
    const bool line = t == 11 || t == 12, area = t == 13;
    const EffectType id = line ? EffectType::FlyAndVHBombFly : area ? EffectType::FlyAndAreaBombFly : EffectType::Fly;
    PoolManager& pools = PoolManager::Ins();
    // A speed of zero or less is refused because the flight time is a division by it.
    if (!m.parent || !pools.HasPool(Id(id)) || m.initSpeed <= 0) return;
    host::Object* fx = pools.SpawnEffect(Id(id), m.parent, false);
    if (!fx) return;
    Trails(*fx, true, true);
    fx->SetLocalPosition(m.localPostion);
    fx->SetActive(true);
    host::Object* holder = fx->children().empty() ? nullptr : fx->children().front().get();
    fx->SetLocalEulerAngles({});
    if (holder && !holder->children().empty()) holder->children().front()->SetLocalEulerAngles({});
    fx->name = "flybomb1_" + std::to_string(m.rAc.x) + "_" + std::to_string(m.rAc.y);
    const Vec3 s = fx->localPosition();
    const Vec3 toEnd = m.endPos - s;
    // Facing: a half turn about its up axis when the target is to its left, then a tilt towards it.
    const bool left = m.endPos.x < s.x;
    // The angle is taken from absolute distances, so it lies between 0 and 90 degrees, and gets
    // its sign from whether the target is above or below. From (0, 0) to (-3, 4) the tilt is 53.13
    // and the half turn makes it point left.
    const float tilt = std::atan2(std::fabs(toEnd.y), std::fabs(toEnd.x)) * 57.29578f * (m.endPos.y >= s.y ? 1.0f : -1.0f);
    fx->SetLocalEulerAngles({0, left ? 180.0f : 0.0f, tilt});
    const float dist = std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y + toEnd.z * toEnd.z);
    // Rounding to a whole number makes the sideways bob end on a zero of the sine, n half waves
    // after the start. It also sets the length travelled: a distance of 5.3 gives n = 5, and at
    // speed 10 a flight of 0.5 s.
    const float n = std::round(dist);
    const float flight = n / m.initSpeed;
    const Vec3 v = Unit(toEnd);
    ExtendMethod::DOGameTweenScale(*fx, {1, 1, 1}, flight);
    UpdateManager* um = UpdateManager::Instance();
    host::Ref<host::Object> r = fx->ref();
    host::Ref<host::Object> h = holder ? holder->ref() : host::Ref<host::Object>();
    const float speed = m.initSpeed;
    float time = 0;
    // `time` is captured by value and the lambda is mutable, so each bee keeps its own clock.
    // Returning true ends the updates; that also happens when the bee is destroyed on the way.
    auto step = [r, h, s, v, n, flight, speed, time](float dt) mutable {
        if (!r) return true;
        // The clock is tested before `dt` is added, so the last moving frame may run past
        // `flight`; both uses clamp it. The bee is thus drawn at its end point for one frame and
        // goes back to the pool on the next call.
        if (time <= flight) {
            time += dt;
            const float w = flight > 0 ? n * 3.14159265f * std::min(time / flight, 1.0f) : 0;
            if (h) h->SetLocalPosition({0, std::sin(w) * 0.3f, 0});
            r->SetLocalPosition(s + v * (speed * std::min(time, flight)));
            return false;
        }
        r->SetActive(false);
        // The bob offset is cleared so the next bee from this pool starts with its holder centred.
        if (h) h->SetLocalPosition({});
        PoolManager::Ins().DeSpawnEffect(r.get(), 0);
        return true;
    };
    if (um) um->AddUpdateToManager(MakeAction(step));
    else pools.DeSpawnEffect(fx, 0);
}

// The pieces a reshuffle moves: those of the active area's open cells, jewels, chests and shells
// staying where they are.
template <class F>
void EachShuffled(Board& b, F&& f) {
    // Both row and column bounds are inclusive. Gathering hides pictures and returning shows them
    // through this one filter, so a condition added here affects both halves: a hidden piece that
    // no longer passes is not shown again by the return.
    for (int row = b.levelRowStart; row <= b.levelRowEnd; ++row)
        for (int col = b.levelColStart; col <= b.levelColEnd; ++col) {
            Cell* c = b.GetCell(row, col);
            if (!c || c->empty || c->Blocked() || c->HaveJewel() || c->HaveTreasure() || c->HaveShell()) continue;
            if (Element* p = c->element()) f(*p, row, col);
        }
}

// Only the picture moves: the piece's own place is the rules' state.
host::TweenPtr MovePicture(Element& p, Vec3 to, float speed) {
    // The tween may outlast the piece, so the accessors test its token before they touch the bare
    // pointer; a dead piece reads as zero and ignores writes.
    Element* raw = &p;
    std::weak_ptr<host::AliveToken> alive = p.aliveToken();
    auto t = host::TweenVec3([raw, alive] { return alive.expired() ? Vec3{} : raw->img.localPosition; },
                             [raw, alive](Vec3 v) {
                                 if (!alive.expired()) raw->img.localPosition = v;
                             },
                             to, speed);
    // SpeedBased makes the last number units per second instead of a duration, so distant pieces
    // take longer: at speed 9, a picture 4.5 units away needs 0.5 s.
    t->SpeedBased().Easing(host::Ease::InCubic);
    p.RunTween(t);
    return t;
}

void ReshuffleGather(Board& b) {
    if (host::Object* banner = render_effects::Burst(Id(EffectType::RefreshTip), b.container.get(), {}, 1.4f)) {
        // Burst places the banner in world space; this replaces that with a place relative to the
        // board. It then rises in for 0.4 s, waits 0.5 s and leaves in 0.4 s, 1.3 s in all, inside
        // the 1.4 s for which it is taken.
        banner->SetLocalPosition({0, -4, 0});
        auto seq = UpdateManager::Instance() ? UpdateManager::Instance()->GetSequence() : host::MakeSequence();
        seq->Append(host::TweenLocalMove(*banner, {0, 0, 0}, 0.4f));
        seq->AppendDelay(0.5f);
        seq->Append(host::TweenLocalMove(*banner, {0, 5, 0}, 0.4f));
    }
    render_effects::PlainSound("reshuffle_in");
    // The gathering point is the world's origin, converted because pieces are placed in board
    // space.
    const Vec3 centre = b.ToLocal({0, 0, 0});
    EachShuffled(b, [centre](Element& p, int, int) {
        Element* raw = &p;
        std::weak_ptr<host::AliveToken> alive = p.aliveToken();
        // The picture's position is relative to its piece, so the piece's own place is subtracted.
        // With the centre at (0, 0), a piece at (2, 1) sends its picture to (-2, -1). Once there
        // the picture is switched off, and ReshuffleReturn switches it on.
        MovePicture(p, {centre.x - p.localPosition.x, centre.y - p.localPosition.y, p.img.localPosition.z}, 9)
            ->WhenCompleted([raw, alive] {
            if (!alive.expired()) raw->img.enabled = false;
        });
    });
}

void ReshuffleReturn(Board& b) {
    render_effects::PlainSound("reshuffle_out");
    EachShuffled(b, [](Element& p, int, int) {
        p.img.enabled = true;
        // Zero offset is the picture's normal place on its piece, so it flies to wherever the
        // piece stands now, even if the rules have moved it since the gathering.
        MovePicture(p, {0, 0, p.img.localPosition.z}, 11);
    });
}

}  // namespace

// ---- Collected pieces that show themselves before they fly, and the merge into a special.

namespace {

// Where the rising piece or pearl is read and written, and how its tweens are run.
struct Flyer {
    // Function objects let RiseAndFly drive both a board piece, whose fields are set directly, and
    // a pooled pearl, which is moved through its host object. `getTurn` and `setTurn` work in
    // Euler angles.
    std::function<Vec3()> getPos, getScale, getTurn;
    std::function<void(Vec3)> setPos, setScale, setTurn;
    std::function<void(host::TweenPtr)> run;
};

// Starts all five tweens at once and spaces them by delays. The rise and the growth take 0.2 s;
// the flight and the shrinking wait for CollectHoldTime. That hold has to stay longer than 0.2 s,
// or two tweens would write the same position and scale together.
void RiseAndFly(const Flyer& f, Vec3 up, Vec3 end, float flight, float endScale) {
    const float grow = PlayGameData::Instance().gameConfig.rate;
    f.run(host::TweenVec3(f.getPos, f.setPos, f.getPos() + up, 0.2f));
    auto wobble = host::TweenPunch(f.getTurn, f.setTurn, {0, 0, 20}, 1.4f, 4);
    wobble->Delay(0.1f);
    f.run(wobble);
    f.run(host::TweenVec3(f.getScale, f.setScale, {grow, grow, grow}, 0.2f));
    auto fly = host::TweenVec3(f.getPos, f.setPos, end, flight);
    fly->Delay(TargetRules::CollectHoldTime).Easing(host::Ease::InCubic);
    f.run(fly);
    auto shrink = host::TweenVec3(f.getScale, f.setScale, {endScale, endScale, endScale}, flight);
    // InBack first swings slightly the other way, so the piece swells a little before it shrinks
    // to `endScale`.
    shrink->Delay(TargetRules::CollectHoldTime).Easing(host::Ease::InBack);
    f.run(shrink);
}


void CollectPieceItself(const render::CollectVaseElement& m) {
    Board& board = *m.board;
    Element* vase = m.vase;
    vase->active = true;
    // The piece stays on the board while it flies, so its collider is switched off to keep it from
    // taking touches.
    vase->img.colliderEnabled = false;
    vase->img.localRotation = {0, 0, 0};
    vase->img.sortingOrder = TargetRules::FlightSortingOrder + 1;  // over the board and its masks
    std::weak_ptr<host::AliveToken> alive = vase->aliveToken();
    Flyer f;
    f.getPos = [vase, alive] { return alive.expired() ? Vec3{} : vase->localPosition; };
    f.setPos = [vase, alive](Vec3 v) { if (!alive.expired()) vase->localPosition = v; };
    f.getScale = [vase, alive] { return alive.expired() ? Vec3{1, 1, 1} : vase->localScale; };
    f.setScale = [vase, alive](Vec3 v) { if (!alive.expired()) vase->localScale = v; };
    f.getTurn = [vase, alive] { return alive.expired() ? Vec3{} : vase->img.localRotation; };
    f.setTurn = [vase, alive](Vec3 v) { if (!alive.expired()) vase->img.localRotation = v; };
    f.run = [vase](host::TweenPtr t) { vase->RunTween(std::move(t)); };
    const Vec3 here = vase->WorldPosition();
    // Subtracting two converted points leaves only the direction and scale of the board's space,
    // so the piece rises one world unit whatever the board's position or size.
    const Vec3 up = board.ToLocal(here + Vec3{0, 1, 0}) - board.ToLocal(here);
    RiseAndFly(f, up, board.ToLocal(m.EndPos), std::max(m.delay, 0.0f), m.para);
    Board* b = &board;
    // The wait equals the hold plus the flight, so it must change together with the delays in
    // RiseAndFly. The board's token goes with it because the callback holds a bare board pointer.
    UpdateManager::AfterMoreThan(std::max(m.delay, 0.0f) + TargetRules::CollectHoldTime, board.aliveToken(), [b, vase, alive] {
        // The rules may have removed the piece during its flight; destroying it again through the
        // stale pointer must not happen, so the token and the board's ownership are both checked.
        if (alive.expired() || !b->Owns(vase)) {
            DebugUtils::Log(DebugType::Other, "collected piece already gone at the end of its flight");
            return;
        }
        b->DestroyPieceInCell(vase);
    });
}

void CollectPearlOfChest(const render::CollectVaseElement& m) {
    Board& board = *m.board;
    // The chest stays until its own rule removes it, off the screen from now on.
    m.vase->active = false;
    m.vase->img.colliderEnabled = false;
    host::Object* under = board.container.get();
    // The pearl is a separate pooled object, so the chest's later removal does not cut its flight
    // short.
    host::Object* pearl = PoolManager::Ins().SpawnEffect(Id(EffectType::StandByPearl), under, true);
    if (!pearl) return;
    pearl->SetPosition(m.vase->WorldPosition());
    pearl->SetLocalScale({1, 1, 1});
    pearl->SetLocalEulerAngles({0, 0, 0});
    host::Ref<host::Object> r = pearl->ref();
    Flyer f;
    f.getPos = [r] { return r ? r->localPosition() : Vec3{}; };
    f.setPos = [r](Vec3 v) { if (r) r->SetLocalPosition(v); };
    f.getScale = [r] { return r ? r->localScale() : Vec3{1, 1, 1}; };
    f.setScale = [r](Vec3 v) { if (r) r->SetLocalScale(v); };
    f.getTurn = [r] { return r ? r->localEulerAngles() : Vec3{}; };
    f.setTurn = [r](Vec3 v) { if (r) r->SetLocalEulerAngles(v); };
    auto token = pearl->aliveToken();
    // The pearl has no RunTween of its own as a piece does, so each tween is tied to its token
    // here and then listed with the update manager when there is one.
    f.run = [token](host::TweenPtr t) {
        host::Run(t, token);
        if (UpdateManager* um = UpdateManager::Instance()) um->AddTweenToList(t);
    };
    const Vec3 here = pearl->localPosition();
    // The tweens write local positions, so the world end point is converted into the container's
    // space. Without a container local and world are taken as the same.
    const Vec3 end = under ? under->InverseTransformPoint(m.EndPos) : m.EndPos;
    const Vec3 up = under ? under->InverseTransformPoint(pearl->position() + Vec3{0, 1, 0}) - here : Vec3{0, 1, 0};
    RiseAndFly(f, up, end, std::max(m.delay, 0.0f), m.para);
    UpdateManager::AfterMoreThan(std::max(m.delay, 0.0f) + TargetRules::CollectHoldTime, board.aliveToken(), [r] {
        if (!r) {
            DebugUtils::Log(DebugType::Other, "collected pearl already gone at the end of its flight");
            return;
        }
        PoolManager::Ins().DeSpawnEffect(r.get(), 0);
    });
}

}  // namespace

void CollectVase(const RenderMessageEvent& e) {
    const auto* m = e.As<render::CollectVaseElement>();
    if (!m || !m->board) return;
    // Ownership is asked of the board by pointer before the piece is read, because the pointer may
    // be stale by the time the queue plays the message.
    if (!m->vase || !m->board->Owns(m->vase)) {
        DebugUtils::Log(DebugType::Other, "collected piece already gone before its flight");
        return;
    }
    render_effects::GuardedSound("collect_vase");
    if (e.type == RenderMessageType::CollectPearl)
        CollectPearlOfChest(*m);
    else
        CollectPieceItself(*m);
}

void MergeIntoSpecial(const RenderMessageEvent& e) {
    const auto* m = e.As<render::CreateOneMoveToBomb>();
    if (!m || !m->board || !m->cell) return;
    Board& board = *m->board;
    // The piece already in the cell is scaled to nothing here, and this function does not restore
    // it.
    if (Element* there = m->cell->element()) there->localScale = {0, 0, 0};
    Element* copy = ElementGenerator::Create(board, m->color, 999, 999, true, true);
    if (!copy) return;
    // The copy is created with 999, 999, not with the cell's row and column, so its starting place
    // has to be set by hand.
    copy->localPosition = ProcessTool::GetPosition(board, m->cell->row, m->cell->col);
    copy->img.colliderEnabled = false;
    copy->img.sortingOrder -= 1;  // under the special it slides into
    std::weak_ptr<host::AliveToken> alive = copy->aliveToken();
    Board* b = &board;
    auto shrink = host::TweenVec3([copy, alive] { return alive.expired() ? Vec3{1, 1, 1} : copy->localScale; },
                                  [copy, alive](Vec3 v) { if (!alive.expired()) copy->localScale = v; },
                                  {0.8f, 0.8f, 0.8f}, m->time);
    auto slide = host::TweenVec3([copy, alive] { return alive.expired() ? Vec3{} : copy->localPosition; },
                                 [copy, alive](Vec3 v) { if (!alive.expired()) copy->localPosition = v; },
                                 board.ToLocal(m->endPos), m->time);
    // Only the slide carries the clean-up; the shrink to 0.8 lasts equally long and needs none.
    // The copy is destroyed only if it is alive and still owned, since the board may have cleared
    // it meanwhile.
    slide->WhenCompleted([b, copy, alive] {
        if (alive.expired() || !b->Owns(copy)) return;
        copy->active = false;
        b->DestroyPiece(copy);
    });
    copy->RunTween(shrink);
    copy->RunTween(slide);
}

// True means that the kind belongs here, even when its payload has the wrong type or is null and
// nothing is played.
bool PlayLook(RenderManager& rm, const RenderMessageEvent& e) {
    switch (e.type) {
        case RenderMessageType::StepToBomb:
            if (const auto* m = e.As<render::StepToBomb>()) LeftoverMove(*m);
            return true;
        case RenderMessageType::ActiveSkill:
            if (const auto* m = e.As<render::CollectSkillPower>()) SkillAttack(*m);
            return true;
        case RenderMessageType::CollectSkillPower:
            if (const auto* m = e.As<render::CollectSkillPower>()) SkillPower(rm, *m);
            return true;
        case RenderMessageType::GloveMove:
            if (const auto* m = e.As<render::GloveMove>()) Glove(*m);
            return true;
        case RenderMessageType::SingleBeeExplod:
            if (const auto* m = e.As<render::SingleBeeExplod>()) Bee(*m);
            return true;
        case RenderMessageType::RefreshElement:
            // The payload is itself a pointer, so two tests are needed: one that the message holds
            // a Board*, one that this Board* is not null.
            if (const auto* b = e.As<Board*>(); b && *b) ReshuffleGather(**b);
            return true;
        case RenderMessageType::FinishRefreshElement:
            if (const auto* b = e.As<Board*>(); b && *b) ReshuffleReturn(**b);
            return true;
        default: return false;
    }
}

void CollectStandardElement(RenderManager& rm, const RenderMessageEvent& e) {
    const auto* m = e.As<render::CollectStandardElement>();
    if (!m || !m->board) return;
    Board& board = *m->board;
    Board* b = &board;
    // Types count from 1 and counter slots from 0, so type 1 goes to slot 0.
    const int slot = m->type - 1;
    Element* copy = ElementGenerator::Create(board, m->type, 999, 999, true, true);
    const Vec3 endWorld = Flat(m->EndPos);
    const Vec3 from = board.ToLocal(m->InitPos);
    const Vec3 to = board.ToLocal(endWorld);
    std::weak_ptr<host::AliveToken> copyAlive;
    if (copy) {
        copy->localPosition = from;
        copy->img.colliderEnabled = false;
        copy->img.sortingOrder = TargetRules::FlightSortingOrder + m->layer;
        copyAlive = copy->aliveToken();
    }
    // The engine lowers the rules' count when it sends the flight, the shown one when it arrives.
    board.Logic().isFinish = ProcessTool::isFinishCheck(board, false);

    const bool made = copy != nullptr;
    // The one place where an arrival takes effect: the slot's count is updated, then the copy is
    // destroyed. Each path that calls it stops right after, so one flight cannot count twice.
    auto arrive = [b, slot, copy, copyAlive] {
        ProcessTool::Statements(*b, slot);
        if (copy && !copyAlive.expired()) b->DestroyPiece(copy);
    };
    UpdateManager* loop = UpdateManager::Instance();
    // With no frame loop nothing could move the copy, so the piece counts as arrived immediately.
    if (!loop) {
        arrive();
        return;
    }
    std::weak_ptr<host::AliveToken> boardAlive = board.aliveToken();
    // The curved flight reads its position from the copy, so a failed creation falls back to the
    // timed branch, which still waits `delay` and then counts the piece.
    const bool curved = !rm.curve.empty() && made;
    // The curves are copied into the step, so a flight under way does not depend on the manager
    // staying alive or keeping its settings.
    const host::AnimationCurve step = rm.curve, size = rm.curveScale;
    const float flight = std::max(m->delay, 0.0f);
    float t = 0;
    Vec3 direction{1, 0, 0};
    loop->AddUpdateToManager(MakeAction([=](float dt) mutable {
        if (boardAlive.expired()) return true;
        if (made && copyAlive.expired()) return true;  // taken away before it arrived
        if (!curved) {
            t += dt;
            // A flight time of zero goes straight to the end point and arrives on the first frame,
            // with no division by zero.
            if (copy) copy->localPosition = Vec3::Lerp(from, to, flight > 0 ? std::min(t / flight, 1.0f) : 1.0f);
            if (t < flight) return false;
            arrive();
            return true;
        }
        // Steering is done in world space and recomputed each frame, so the copy still homes in on
        // its counter if the board moves during the flight.
        const Vec3 here = b->ToWorld(copy->localPosition);
        const Vec3 toEnd = Flat(endWorld - here);
        const float left = std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y);
        const float w = std::min(t, 1.0f);
        // For the first second the heading blends from right to the target. With the counter
        // straight above and t = 0.25 it is (0.75, 0.25, 0), about 0.79 long, so steps are a
        // little shorter while it turns.
        direction = Vec3{1, 0, 0} * (1 - w) + Unit(toEnd) * w;
        const float s = size.empty() ? 1.0f : size.Evaluate(t);
        copy->localScale = {s, s, 1};
        // A step never goes past the counter, so a long step cannot circle it for ever.
        const float length = std::min(step.Evaluate(t), left);
        const Vec3 next = here + direction * length;
        copy->localPosition = b->ToLocal(next);
        const Vec3 rest = Flat(endWorld - next);
        // The distance is tested after the step: with 0.8 left and a step of 0.4 straight at the
        // counter, 0.4 remains, which is inside the radius of 0.5. The time limit ends a flight
        // whose curve gives steps too small to get there.
        if (std::sqrt(rest.x * rest.x + rest.y * rest.y) < kArrivalRadius || t >= kGiveUpAfter) {
            arrive();
            return true;
        }
        t += dt;
        return false;
    }));
}

}  // namespace fh::render_flights
