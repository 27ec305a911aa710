/*
 * Turns render messages into what the player sees and hears: pooled effects, sounds and short
 * scale tweens on the pieces. Two calls serve one message. Prepare must read the piece before
 * ObstacleLooks::Apply changes, hides or destroys it, and Play then works from that snapshot plus
 * the message's own record. Most effects go through Burst, which borrows an object from its pool
 * and books its return. Standby effects stay with their piece instead, held in StandByBomb and
 * moved by an update callback. Work that outlives the call keeps copies, references or alive
 * tokens, as the piece may be gone by then.
 */
#include "level/render/RenderEffects.h"

#include <cmath>
#include <set>
#include <string>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/loop/ExtendMethod.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "host/clip_player.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/particles.h"
#include "level/controller/GameLogic.h"
#include "level/render/BoardViewPieces.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/Board.h"
#include "match3/EffectType.h"
#include "match3/Element.h"

namespace fh::render_effects {

using Kind = RenderMessageType;
using host::Vec3;

namespace {

int Id(EffectType t) { return static_cast<int>(t); }
int Id(ElementType t) { return static_cast<int>(t); }

// Tells whether a pointer from a queued message may still be used. The order matters:
// Element::Lives is asked before anything is read through the pointer. With a GameLogic, one of
// its boards must own the piece; without one, the piece's destroyed flag decides.
bool KeptByLevel(const Element* piece) {
    if (!Element::Lives(piece)) return false;
    const GameLogic* logic = GameLogic::Instance();
    if (!logic) return !piece->destroyed;
    for (const auto& b : logic->boardArray)
        if (b && b->Owns(piece)) return true;
    return false;
}

// The piece a record names, whatever the record.
const Element* PieceOf(const RenderMessageEvent& e) {
    // Several kinds share one record type: shell, cat and fish travel as ProcessShell, box and
    // button as ProcessBox. A kind not listed, or a record that doesn't match its kind, gives
    // null, and Prepare then returns an empty snapshot.
    switch (e.type) {
        case Kind::ProcessBramble: if (auto* m = e.As<render::ProcessBramble>()) return m->element; break;
        case Kind::ProcessHoney: if (auto* m = e.As<render::ProcessHoney>()) return m->element; break;
        case Kind::ProcessIce: if (auto* m = e.As<render::ProcessIce>()) return m->element; break;
        case Kind::ProcessShell:
        case Kind::ProcessCat:
        case Kind::ProcessFish: if (auto* m = e.As<render::ProcessShell>()) return m->element; break;
        case Kind::ProcessBox:
        case Kind::ProcessButton: if (auto* m = e.As<render::ProcessBox>()) return m->element; break;
        case Kind::ProcessTreasure:
        case Kind::ProcessNullTreasure: if (auto* m = e.As<render::ProcessTreasure>()) return m->element; break;
        case Kind::ProcessWhiteCloud: if (auto* m = e.As<render::ProcessWhiteCloud>()) return m->element; break;
        case Kind::ProcessBlackCloud: if (auto* m = e.As<render::ProcessBlackCloud>()) return m->element; break;
        case Kind::RemoveElement: if (auto* m = e.As<render::RemoveElement>()) return m->element; break;
        case Kind::MixElement: if (auto* m = e.As<render::MixElement>()) return m->parent; break;
        default: break;
    }
    return nullptr;
}

// A null board gives a null parent, which Burst passes on to the pool as it is.
host::Object* ContainerOf(const Board* b) { return b ? b->container.get() : nullptr; }

// A short scale tween on a piece of the model (the view follows its scale).
host::TweenPtr ScalePiece(Element& p, Vec3 to, float seconds, host::Ease ease) {
    // The tween can outlast the piece, so both callbacks test the alive token before they touch
    // the raw pointer. Once it has expired, reads answer a scale of 1 and writes do nothing.
    Element* raw = &p;
    std::weak_ptr<host::AliveToken> alive = p.aliveToken();
    auto t = host::TweenVec3([raw, alive] { return alive.expired() ? Vec3{1, 1, 1} : raw->localScale; },
                             [raw, alive](Vec3 v) {
                                 if (!alive.expired()) raw->localScale = v;
                             },
                             to, seconds);
    t->Easing(ease);
    // The piece runs the tween, so a later KillTweens on the piece stops it too. The returned
    // pointer lets a caller chain a completion step, as the box knock does.
    p.RunTween(t);
    return t;
}


// Shared by the bomb kinds. A null sound means a silent explosion, as VHExploed asks for;
// otherwise guarded picks between GuardedSound and PlainSound. The effect returns to its pool
// after 2 seconds.
void Explosion(const RenderMessageEvent& e, const char* sound, bool guarded, EffectType id) {
    const auto* m = e.As<render::BombExplode>();
    if (!m) return;
    if (sound) guarded ? GuardedSound(sound) : PlainSound(sound);
    Burst(Id(id), m->parent, m->position, 2);
}

// Takes a plain int because the cloud effects are pooled under ElementType numbers, not EffectType
// ones.
void CloudMade(const RenderMessageEvent& e, int id, float seconds) {
    if (const auto* m = e.As<render::CloudCreate>()) Burst(id, m->parent, m->position, seconds);
}

// For messages whose whole record is a position. There is no parent, so the burst is placed by its
// world position alone.
void AtPoint(const RenderMessageEvent& e, const char* sound, EffectType id, bool raised) {
    const auto* p = e.As<Vec3>();
    if (!p) return;
    PlainSound(sound);
    Vec3 at = *p;
    if (raised) at.z = -7;  // in front of the board
    Burst(Id(id), nullptr, at, 2);
}

// The chest's animated view lives inside its standby effect, so there is none until Standby has
// given the piece one. Callers must take null as nothing to animate.
StandByTreasureItem* ChestView(const Element& p) {
    return p.StandByBomb ? p.StandByBomb->GetInChildren<StandByTreasureItem>(true) : nullptr;
}

// The standby effect of each piece type; 0 for none.
int StandbyEffectOf(int type) {
    // These numbers are piece types, the results pool ids. All four chest types share one effect,
    // and Standby sets its lid and pearl afterwards by type.
    switch (type) {
        case 10: return Id(EffectType::StandByBee);
        case 11: return Id(EffectType::StandByHBomb);
        case 12: return Id(EffectType::StandByVBomb);
        case 13: return Id(EffectType::StandByBomb);
        case 14: return Id(EffectType::StandByColor);
        case 21: return Id(EffectType::StandByShell);
        case 22: return Id(EffectType::StandByRing);
        case 24: return Id(EffectType::StandByCat);
        case 25: return Id(EffectType::StandByFish);
        case 51:
        case 52:
        case 61:
        case 62: return Id(EffectType::StandByTreasure);
        default: return 0;
    }
}

// The effect stands where its piece is drawn (the piece is a model; its picture is the view's), shows
// while the piece shows, and goes back to its pool once the piece has gone or holds another.
void Follow(Element& piece, host::Object& fx) {
    // Without an update manager nothing could move the effect or hand it back, so it is left where
    // it was spawned.
    UpdateManager* um = UpdateManager::Instance();
    if (!um) return;
    Element* raw = &piece;
    std::weak_ptr<host::AliveToken> alive = piece.aliveToken();
    host::Ref<host::Object> effect = fx.ref();
    // Does one step of following and answers whether to go on. It stops when the piece has died or
    // is marked destroyed, when the effect has gone, or when StandByBomb names another object. The
    // token is tested first because the later tests read through raw.
    auto place = [raw, alive, effect] {
        if (alive.expired() || !effect || raw->StandByBomb != effect.get() || raw->destroyed) return false;
        // The piece keeps a board-local position, while the effect is set in world space, so the
        // board converts it each time.
        if (raw->board) effect->SetPosition(raw->board->ToWorld(raw->localPosition));
        if (effect->activeSelf() != raw->active) effect->SetActive(raw->active);
        return true;
    };
    // Placed once right away, so the effect doesn't wait for the next update to reach its piece.
    place();
    // The callback answers true when it is finished and false to be called again, the same
    // convention Later uses.
    um->AddUpdateToManager(MakeAction([place, effect, raw, alive](float) {
        if (place()) return false;
        if (effect && (alive.expired() || raw->StandByBomb != effect.get())) PoolManager::Ins().DeSpawnEffect(effect.get(), 0.0f);
        return true;
    }));
}

// Swaps the piece's standby effect for the one its new type calls for. Types 1 to 7 return at once
// and leave the piece untouched, as does a piece the level no longer keeps.
void Standby(const render::ShowStandbyEffect& m) {
    const int type = Id(m.type);
    if ((type >= 1 && type <= 7) || !KeptByLevel(m.elem)) return;
    Element& piece = *m.elem;
    // The piece's own tweens are its falls and swaps here (picture and piece are one), so they stay.
    if (piece.StandByBomb) {
        PoolManager::Ins().DeSpawnEffect(piece.StandByBomb, 0.0f);
        // Clearing the field also tells the old effect's Follow callback that the piece has let go
        // of it.
        piece.StandByBomb = nullptr;
    }
    // A type without a standby effect gives 0, and an effect may have no pool. Either way fx stays
    // null, and the piece's picture setting is not changed.
    const int id = StandbyEffectOf(type);
    host::Object* fx = nullptr;
    if (id && PoolManager::Ins().HasPool(id))
        fx = PoolManager::Ins().SpawnEffect(id, piece.board ? piece.board->container.get() : nullptr, true);
    if (fx) {
        // Pooled objects are reused, so the scale is set afresh before the punch starts from it.
        fx->SetLocalScale({1, 1, 1});
        // The effect stands in for the flat picture, so the picture is switched off; only the
        // jewel shows both.
        piece.img.enabled = type == Id(ElementType::Jewel);
        if (auto* chest = fx->GetInChildren<StandByTreasureItem>(true)) {
            // The pearl is hidden first because a reused chest may still show it. Type 51 then
            // opens with its pearl, 61 opens without one, and 52 and 62 start closed.
            chest->PeralActive(false);
            chest->Play(type == 51 || type == 61 ? "open2" : "close2", false);
            if (type == 51) chest->PeralActive(true);
        }
        if (m.isShowAnim) {
            host::Ref<host::Object> r = fx->ref();
            auto punch = ExtendMethod::DOGameLocalPunchScale(*fx, {0.5f, 0.5f, 0.5f}, 0.5f, 4);
            // Puts the scale back to exactly 1 when the punch is over. The reference is tested
            // because the effect may be gone by then.
            punch->Finally([r] {
                if (r) r->SetLocalScale({1, 1, 1});
            });
        }
    }
    // Must come before Follow, whose first placement checks that the piece holds this very effect.
    // A null is stored too, meaning no standby effect.
    piece.StandByBomb = fx;
    if (fx) Follow(piece, *fx);
}

}  // namespace

// Runs f once the given time has passed. Without an update manager there is no clock, so f runs
// before this returns; callers must cope with both.
void Later(float seconds, std::function<void()> f) {
    UpdateManager* um = UpdateManager::Instance();
    if (!um) {
        f();
        return;
    }
    float t = 0;
    // The callback owns its clock and its copy of f, so whatever f captured must stay valid until
    // it runs.
    um->AddUpdateToManager(MakeAction([t, seconds, f = std::move(f)](float dt) mutable {
        // Time is added first and tested again, so f runs in the very update that reaches the
        // limit. With 0.08 s and updates of 0.03 s, t goes 0.03, 0.06, 0.09, and f runs in the
        // third. A wait of zero runs in the first update.
        if (t < seconds) {
            t += dt;
            if (t < seconds) return false;
        }
        f();
        return true;
    }));
}

void GuardedSound(const char* name, float guard) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, guard);
}

void PlainSound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1.0f);
}

// Plays one pooled effect at a world position and books its return after the given seconds, so
// callers must not despawn it themselves. The result is null when nothing could be spawned;
// otherwise it is on loan, for small changes such as a turn.
host::Object* Burst(int id, host::Object* parent, Vec3 at, float seconds) {
    PoolManager& pools = PoolManager::Ins();
    OnePrefabPool* pool = pools.HasPool(id) ? pools.Pool(id) : nullptr;
    if (!pool || !pool->HasTemplate()) {
        // Remembers the ids already reported for as long as the program runs, so an effect that
        // keeps being asked for logs its error once.
        static std::set<int> told;
        if (told.insert(id).second) {
            auto reg = pools.PoolRegistrations().find(id);
            DebugUtils::LogErrorAlways(DebugType::Effect,
                                       "effect " + std::to_string(id) + " has no template" +
                                           (reg != pools.PoolRegistrations().end() ? " (" + reg->second.templatePath + ")"
                                                                                   : std::string(" (no pool)")) +
                                           "; its bursts are skipped");
        }
        return nullptr;
    }
    host::Object* fx = pools.SpawnEffect(id, parent, true);
    if (!fx) return nullptr;
    fx->SetPosition(at);
    pools.DeSpawnEffect(fx, seconds);
    return fx;
}

// Takes the snapshot Play needs. The piece flag stays false when the message names no piece or the
// level no longer keeps it, and most obstacle bursts are then skipped.
Prepared Prepare(const RenderMessageEvent& e) {
    Prepared p;
    const Element* piece = PieceOf(e);
    if (!piece || !KeptByLevel(piece)) return p;
    p.piece = true;
    p.color = piece->color;
    // Held as a reference, not a raw pointer, so it can be passed on to delayed bursts.
    p.container = piece->board && piece->board->container ? piece->board->container : host::Ref<host::Object>();
    if (e.type == Kind::ProcessButton) {
        // The index is the direction: 0 left, 1 right, 2 up, 3 down. It must match the order of
        // kTurn in Play. ObstacleLooks drops these ropes when the button breaks, so they have to
        // be noted here first.
        const std::shared_ptr<PieceAttachment>* lines[] = {&piece->LeftXian, &piece->RightXian, &piece->UpXian,
                                                           &piece->DownXian};
        for (int i = 0; i < 4; ++i)
            if (*lines[i]) p.lines.push_back(i);
    }
    return p;
}

// Expects the snapshot Prepare made from the same message. The piece flag only speaks for that
// earlier moment, so cases that touch the piece itself ask KeptByLevel again.
void Play(const RenderMessageEvent& e, const Prepared& before) {
    host::Object* under = before.container.get();
    switch (e.type) {
        case Kind::ProcessBramble:
            // Each bramble layer has its own burst, pooled at its colour plus 1000: colour 9999
            // plays effect 10999.
            if (const auto* m = e.As<render::ProcessBramble>(); m && before.piece)
                Burst(before.color + 1000, under, m->position, 0.6f);
            break;
        case Kind::ProcessHoney:
            if (const auto* m = e.As<render::ProcessHoney>(); m && before.piece)
                Burst(Id(ElementType::Honey_0), under, m->position, 0.6f);
            break;
        case Kind::ProcessIce:
            // The record carries the pool id itself, so the piece's colour isn't used.
            if (const auto* m = e.As<render::ProcessIce>(); m && before.piece) Burst(m->type, under, m->position, 0.6f);
            break;
        case Kind::ProcessShell:
        case Kind::ProcessCat:
            if (const auto* m = e.As<render::ProcessShell>(); m && before.piece)
                Burst(Id(ElementType::Shell), under, m->position, 0.6f);
            break;
        case Kind::ProcessFish:
            if (const auto* m = e.As<render::ProcessShell>(); m && before.piece) {
                Burst(Id(ElementType::Shell), under, m->position, 0.6f);
                // Grows from the present scale, not from 1, and nothing here brings it back.
                if (KeptByLevel(m->element))
                    ScalePiece(*m->element, m->element->localScale * 1.5f, 0.4f, host::Ease::OutBounce);
            }
            break;
        case Kind::ProcessBox:
        case Kind::ProcessButton:
            if (const auto* m = e.As<render::ProcessBox>(); m && before.piece) {
                // The knock: the piece swells, and the burst comes when it has.
                const Vec3 at = m->position;
                const int id = Id(m->effectType);
                // Everything the delayed burst needs is copied into locals, because the message
                // and the snapshot may be gone 0.08 s later.
                host::Ref<host::Object> container = before.container;
                Element* piece = KeptByLevel(m->element) ? m->element : nullptr;
                // The same limits ObstacleLooks uses, so picture and burst agree: a box of colour
                // 31 still stands, one of colour 30 is broken.
                const bool stands = e.type == Kind::ProcessBox ? before.color > 30 : before.color > 70;
                const std::vector<int> lines = before.lines;
                if (piece) {
                    // A second knock may come during the first. Stopping the old tween and
                    // starting from 1 keeps two tweens from fighting over the scale.
                    piece->KillTweens();
                    piece->localScale = {1, 1, 1};
                    auto swell = ScalePiece(*piece, {1.15f, 1.15f, 1.15f}, 0.08f, host::Ease::InCubic);
                    std::weak_ptr<host::AliveToken> alive = piece->aliveToken();
                    // Only a piece that still stands shrinks back; a broken one is hidden by
                    // ObstacleLooks.
                    swell->WhenCompleted([piece, alive, stands] {
                        if (!alive.expired() && stands) ScalePiece(*piece, {1, 1, 1}, 0.12f, host::Ease::InCubic);
                    });
                }
                // The wait equals the swell's length, so changing one means changing the other.
                Later(0.08f, [id, container, at, stands, lines] {
                    Burst(id, container.get(), at, 0.6f);
                    if (stands) return;
                    // Each link line that was there turns into a burst along it.
                    static constexpr float kTurn[4] = {180, 0, 90, -90};
                    // The burst is turned to its rope's direction: a rope on the left has index 0
                    // and gets 180 degrees, one above has index 2 and gets 90.
                    for (int i : lines)
                        if (host::Object* line = Burst(Id(ElementType::ButtonLine), container.get(), at, 0.6f))
                            line->SetLocalEulerAngles({0, 0, kTurn[i]});
                });
            }
            break;
        case Kind::ProcessTreasure:
        case Kind::ProcessNullTreasure:
            if (const auto* m = e.As<render::ProcessTreasure>(); m && before.piece) {
                const int threshold = e.type == Kind::ProcessTreasure ? 51 : 61;
                // The same split as TreasureLook: for a treasure, type 52 opens the lid while 51
                // or less bursts the chest. A null treasure splits at 61 and has no pearl to show.
                if (Id(m->effectType) <= threshold) {
                    Burst(Id(m->effectType), under, m->position, 0.6f);
                } else if (KeptByLevel(m->element)) {
                    if (StandByTreasureItem* chest = ChestView(*m->element)) {
                        chest->Play("open1", false);
                        if (e.type == Kind::ProcessTreasure) chest->ShowPearl();
                    }
                }
            }
            break;
        case Kind::UpgradeTreasure:
        case Kind::UpgradeNullTreasure:
            if (const auto* pp = e.As<Element*>(); pp && KeptByLevel(*pp)) {
                Element& p = **pp;
                const bool pearl = e.type == Kind::UpgradeTreasure;
                // The message holds just the piece pointer, so the colour is read now. A chest
                // that is no longer at this stage is left alone.
                if (p.color != (pearl ? 52 : 62)) break;
                if (StandByTreasureItem* chest = ChestView(p)) {
                    chest->Play("close1", false);
                    if (pearl) chest->HidePearl();
                }
            }
            break;
        case Kind::ShowStandbyEffect:
            if (const auto* m = e.As<render::ShowStandbyEffect>()) Standby(*m);
            break;
        case Kind::ProcessWhiteCloud:
            if (const auto* m = e.As<render::ProcessWhiteCloud>(); m && before.piece)
                Burst(Id(ElementType::Cloud_0), under, m->position, 0.6f);
            break;
        case Kind::ProcessBlackCloud:
            if (const auto* m = e.As<render::ProcessBlackCloud>(); m && before.piece)
                Burst(Id(ElementType::Cloud_1), under, m->position, 0.6f);
            break;
        case Kind::HBombExplode: Explosion(e, "booster_rocket", true, EffectType::HBomb); break;
        case Kind::VBombExplode: Explosion(e, "booster_rocket", true, EffectType::VBomb); break;
        case Kind::AreaBombExplode: Explosion(e, "booster_bomb", true, EffectType::AreaBomb); break;
        case Kind::CombineAreaBombExplode: Explosion(e, "boosters_bomb_double", false, EffectType::CombinAreaBomb); break;
        case Kind::CombineColorBombExplode: Explosion(e, "boosters_crown_double", false, EffectType::CombinColorBomb); break;
        case Kind::CombinBeesExplode: Explosion(e, "boosters_bee_double", false, EffectType::CombinBees); break;
        case Kind::CombinAreaAndVHExplode: Explosion(e, "boosters_bomb_double", false, EffectType::CombinAreaAndVH); break;
        // Borrows the double colour bomb's effect, without a sound.
        case Kind::VHExploed: Explosion(e, nullptr, false, EffectType::CombinColorBomb); break;
        case Kind::RemoveElement:
            if (const auto* m = e.As<render::RemoveElement>()) {
                const int id = m->type;
                // Tested before the piece is touched, so a type without a pool causes neither a
                // shrink nor a logged error.
                if (!PoolManager::Ins().HasPool(id)) break;
                // The piece itself may already have left the board; the burst still plays where it was.
                if (before.piece && KeptByLevel(m->element)) {
                    // The piece may have been hidden already; it has to show for its shrink to be
                    // seen.
                    m->element->active = true;
                    ScalePiece(*m->element, {0, 0, 0}, 0.15f, host::Ease::Linear);
                }
                host::Ref<host::Object> container = before.container;
                const Vec3 at = m->position;
                // The burst starts while the 0.15 s shrink is still running, so the two overlap.
                // If the piece had left the board, the container is null and only the position
                // places the burst.
                Later(0.06f, [id, container, at] { Burst(id, container.get(), at, 0.6f); });
            }
            break;
        case Kind::MixElement:
            // PieceOf answers this record's parent, so the piece flag also means that m->parent
            // isn't null.
            if (const auto* m = e.As<render::MixElement>(); m && before.piece) {
                PlainSound("boosters_build");
                if (host::Object* fx = Burst(Id(EffectType::Mix), under, m->parent->WorldPosition(), 3))
                    fx->SetPosition(m->parent->WorldPosition());
            }
            break;
        case Kind::WhiteCloudCreate: CloudMade(e, Id(ElementType::whiteCloudCreate), 0.6f); break;
        case Kind::BlackCloudCreate: CloudMade(e, Id(ElementType::BlackCloudCreate), 0.6f); break;
        case Kind::BlackCloudLevelUp:
            GuardedSound("cloud_up");
            CloudMade(e, Id(ElementType::BlackCloudLevelUp), 0.6f);
            break;
        case Kind::GrassCreate:
            if (const auto* m = e.As<render::GrassCreate>()) Burst(Id(ElementType::Grass), m->parent, m->position, 1);
            break;
        case Kind::SwitchElement:
            if (const auto* m = e.As<render::SwitchElement>(); m && m->parent) {
                // Spawned directly rather than through Burst, because this effect is placed in its
                // parent's local space. The sound plays even if there is no effect.
                host::Object* fx = PoolManager::Ins().HasPool(Id(EffectType::Move))
                                       ? PoolManager::Ins().SpawnEffect(Id(EffectType::Move), m->parent, true)
                                       : nullptr;
                PlainSound("elements_moving");
                if (!fx) break;
                // Midway between the two swapped places.
                fx->SetLocalPosition((m->one + m->two) * 0.5f);
                const Vec3 d = m->one - m->two;
                // The factor turns radians into degrees. With one a unit to the right of two, d is
                // (1, 0) and the angle is -90, which points the effect's up axis to the right.
                fx->SetLocalEulerAngles({0, 0, std::atan2(-d.x, d.y) * 57.29578f});  // up along one - two
                std::vector<host::ParticleSystem*> systems;
                fx->GetAllInChildren<host::ParticleSystem>(systems, true);
                // Runs every particle system in the effect, inactive ones included, at four times
                // normal speed, to suit the quick swap.
                for (auto* s : systems) s->simulationSpeed = 4;
                PoolManager::Ins().DeSpawnEffect(fx, 1);
            }
            break;
        case Kind::ShakeOneElement:
            // Shakes the model's scale, which the view follows, so the piece's position on the
            // board isn't disturbed. As in ScalePiece, the token guards both callbacks.
            if (const auto* m = e.As<render::ShakeOneElement>(); m && KeptByLevel(m->target)) {
                Element* p = m->target;
                std::weak_ptr<host::AliveToken> alive = p->aliveToken();
                auto shake = host::TweenShake([p, alive] { return alive.expired() ? Vec3{} : p->localScale; },
                                              [p, alive](Vec3 v) {
                                                  if (!alive.expired()) p->localScale = v;
                                              },
                                              {m->strength, m->strength, m->strength}, m->duration,
                                              [] { return host::Engine::Get().rng().Value(); }, 10);
                p->RunTween(shake);
            }
            break;
        case Kind::BeeHitOne:
            if (const auto* m = e.As<render::BeeHitOne>()) {
                PlainSound("booster_bee_hit");
                const int t = Id(m->type);
                // The hit depends on what the bee carried: 11 and 12 share the line bomb's effect,
                // 13 has the area bomb's, and any other type gets the plain bee hit.
                const EffectType id = t == 11 || t == 12 ? EffectType::FlyAndVHBombHit
                                      : t == 13          ? EffectType::FlyAndAreaBombHit
                                                         : EffectType::BeeHit;
                Burst(Id(id), m->parent, m->startPos, 1);
            }
            break;
        case Kind::SingleBeeExplod:
            if (const auto* m = e.As<render::SingleBeeExplod>(); m && m->board) {
                // Sorts the types as BeeHitOne does, so a bee's start and its hit match.
                const int t = Id(m->type);
                const bool line = t == 11 || t == 12, area = t == 13;
                Burst(Id(line ? EffectType::FlyAndVHBombStartAttack
                              : area ? EffectType::FlyAndAreaBombStartAttack : EffectType::BeeStartAttack),
                      ContainerOf(m->board), m->EffectPos, 1);
                GuardedSound("booster_bee_fly", 0.05f);
            }
            break;
        case Kind::CreateOneElementByDrop: AtPoint(e, "to_boosters", EffectType::CreateOneElementByDrop, false); break;
        case Kind::HammerHit: AtPoint(e, "booster5_hammer", EffectType::HammerHit, true); break;
        case Kind::SpoonHit: AtPoint(e, "booster4_spoon", EffectType::SpoonHit, true); break;
        case Kind::ControllBook:
            // The record is a bare bool that picks the clip. Both clips are set to half speed
            // before either plays; with no UI or no book, nothing happens.
            if (const bool* open = e.As<bool>()) {
                GameSceneUIManager* ui = GameSceneUIManager::Instance();
                host::ClipPlayer* book = ui ? ui->AnimBook() : nullptr;
                if (!book) break;
                book->SetSpeed("shu", 0.5f);
                book->SetSpeed("shu 2", 0.5f);
                book->Play(*open ? "shu" : "shu 2");
            }
            break;
        default: break;
    }
}

}  // namespace fh::render_effects
