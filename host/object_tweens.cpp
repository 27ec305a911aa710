/*
 * Builds tweens that animate objects, sprites, materials and interface elements. Each builder
 * wraps a property in a getter and a setter, passes them to a generic tween with the end value and
 * duration, and sends the result through Run, which ties it to its owner's life and adds it to the
 * engine's tweens. The closures hold a Ref rather than a plain reference, so once the target is
 * gone reads give a fallback and writes do nothing.
 */
#include "host/object_tweens.h"

#include <cmath>

#include "host/engine.h"

namespace host {

TweenPtr Run(TweenPtr t, const std::shared_ptr<AliveToken>& owner) {
    // Held weakly, because a shared copy inside the tween would itself keep the token from
    // expiring.
    std::weak_ptr<AliveToken> w = owner;
    t->AliveWhile([w] { return !w.expired(); });
    // The engine and the caller get the same tween, so the returned pointer can still be used to
    // adjust it.
    Engine::Get().tweens().Add(t);
    return t;
}

static Ref<Object> R(Object& o) { return o.ref(); }

// The end is in world space. Each write is converted through the current parent, so a parent that
// moves meanwhile does not shift the written world position.
TweenPtr TweenMove(Object& o, Vec3 end, float d, bool snapping) {
    auto r = R(o);
    auto t = TweenVec3([r] { return r ? r->position() : Vec3{}; }, [r](Vec3 v) { if (r) r->SetPosition(v); }, end, d);
    // Set before Run, so the tween is fully configured when the engine receives it.
    t->Snap(snapping);
    return Run(t, o.aliveToken());
}

// Works in the parent's space, so the object is carried along when its parent moves.
TweenPtr TweenLocalMove(Object& o, Vec3 end, float d, bool snapping) {
    auto r = R(o);
    auto t = TweenVec3([r] { return r ? r->localPosition() : Vec3{}; }, [r](Vec3 v) { if (r) r->SetLocalPosition(v); }, end, d);
    t->Snap(snapping);
    return Run(t, o.aliveToken());
}

// The fallback is a scale of one instead of zero, matching an object's default scale.
TweenPtr TweenScale(Object& o, Vec3 end, float d) {
    auto r = R(o);
    return Run(TweenVec3([r] { return r ? r->localScale() : Vec3::One(); }, [r](Vec3 v) { if (r) r->SetLocalScale(v); }, end, d),
               o.aliveToken());
}

// The three Euler angles are tweened as numbers, and the start is derived from the stored
// quaternion, not from the angles last set. TweenRotate turns between quaternions instead.
TweenPtr TweenLocalRotate(Object& o, Vec3 end, float d) {
    auto r = R(o);
    return Run(TweenVec3([r] { return r ? r->localEulerAngles() : Vec3{}; },
                         [r](Vec3 v) { if (r) r->SetLocalEulerAngles(v); }, end, d),
               o.aliveToken());
}

TweenPtr TweenRotate(Object& o, Vec3 end, float d) {
    auto r = R(o);
    // Shared because the getter writes the start rotation and the setter, a separate closure,
    // reads it on later steps.
    auto from = std::make_shared<Quat>();
    // The target is a world rotation, converted once here; a fraction of 0.5 then asks Slerp for
    // the rotation halfway between start and target.
    const Quat to = Quat::FromEuler(end);
    // A float from 0 to 1 carries the eased fraction of the turn; the start is taken when it begins.
    auto t = TweenFloat(
        [r, from] {
            if (r) *from = r->rotation();
            return 0.0f;
        },
        [r, from, to](float f) { if (r) r->SetRotation(Slerp(*from, to, f)); }, 1.0f, d);
    return Run(t, o.aliveToken());
}

TweenPtr TweenFadeSprite(Sprite& s, float end, float d) {
    auto r = s.ref<Sprite>();
    return Run(TweenFloat([r] { return r ? r->color.a : 0.0f; }, [r](float a) { if (r) r->color.a = a; }, end, d),
               s.aliveToken());
}

// Writes all four channels, alpha included, so running it beside TweenFadeSprite on one sprite
// makes both write alpha, and the later write stands.
TweenPtr TweenColorSprite(Sprite& s, Color end, float d) {
    auto r = s.ref<Sprite>();
    return Run(TweenColor([r] { return r ? r->color : Color{}; }, [r](Color c) { if (r) r->color = c; }, end, d),
               s.aliveToken());
}

TweenPtr TweenMaterialColor(Renderer& r, const std::string& property, Color end, float d) {
    auto ref = r.ref<Renderer>();
    // The property name is copied, since the caller's string may be gone when the tween runs. The
    // material is fetched on each call, so one swapped in midway receives the remaining writes.
    auto get = [ref, property] {
        Material* m = ref ? ref->GetMaterial() : nullptr;
        return m ? m->GetColor(property) : Color::White();
    };
    auto set = [ref, property](Color c) {
        // Without a material the value is dropped and the tween simply carries on.
        if (Material* m = ref ? ref->GetMaterial() : nullptr) m->SetColor(property, c);
    };
    return Run(TweenColor(get, set, end, d), r.aliveToken());
}

TweenPtr TweenTextureOffset(Renderer& r, const std::string& property, Vec2 end, float d) {
    auto ref = r.ref<Renderer>();
    auto get = [ref, property] {
        Material* m = ref ? ref->GetMaterial() : nullptr;
        return m ? m->GetTextureOffset(property) : Vec2{};
    };
    auto set = [ref, property](Vec2 v) {
        if (Material* m = ref ? ref->GetMaterial() : nullptr) m->SetTextureOffset(property, v);
    };
    return Run(TweenVec2(get, set, end, d), r.aliveToken());
}

TweenPtr TweenTextureScale(Renderer& r, const std::string& property, Vec2 end, float d) {
    auto ref = r.ref<Renderer>();
    auto get = [ref, property] {
        Material* m = ref ? ref->GetMaterial() : nullptr;
        // An untouched texture scale is (1,1), hence this fallback where the offset uses zero.
        return m ? m->GetTextureScale(property) : Vec2{1, 1};
    };
    auto set = [ref, property](Vec2 v) {
        if (Material* m = ref ? ref->GetMaterial() : nullptr) m->SetTextureScale(property, v);
    };
    return Run(TweenVec2(get, set, end, d), r.aliveToken());
}

TweenPtr TweenFadeImage(UiImage& s, float end, float d) {
    auto r = s.ref<UiImage>();
    return Run(TweenFloat([r] { return r ? r->color.a : 0.0f; }, [r](float a) { if (r) r->color.a = a; }, end, d),
               s.aliveToken());
}

TweenPtr TweenFadeText(UiText& s, float end, float d) {
    auto r = s.ref<UiText>();
    return Run(TweenFloat([r] { return r ? r->color.a : 0.0f; }, [r](float a) { if (r) r->color.a = a; }, end, d),
               s.aliveToken());
}

// Changes only the group's own alpha field, not the colours of the elements in it.
TweenPtr TweenFadeGroup(UiGroup& g, float end, float d) {
    auto r = g.ref<UiGroup>();
    return Run(TweenFloat([r] { return r ? r->alpha : 0.0f; }, [r](float a) { if (r) r->alpha = a; }, end, d),
               g.aliveToken());
}

// The points are world positions; the list is moved into the tween, so later changes by the caller
// have no effect.
TweenPtr TweenPathWorld(Object& o, std::vector<Vec3> points, float d, PathKind kind) {
    auto r = R(o);
    return Run(TweenPath([r] { return r ? r->position() : Vec3{}; }, [r](Vec3 v) { if (r) r->SetPosition(v); },
                         std::move(points), d, kind),
               o.aliveToken());
}

// Both the start and the end are local positions.
TweenPtr TweenLocalJump(Object& o, Vec3 end, float power, int jumps, float d, bool snapping) {
    auto r = R(o);
    auto t = TweenJump([r] { return r ? r->localPosition() : Vec3{}; }, [r](Vec3 v) { if (r) r->SetLocalPosition(v); },
                       end, power, jumps, d);
    t->Snap(snapping);
    return Run(t, o.aliveToken());
}

// The punch is in scale units per axis, not a distance.
TweenPtr TweenLocalPunchScale(Object& o, Vec3 punch, float d, int vibrato, float elasticity) {
    auto r = R(o);
    return Run(TweenPunch([r] { return r ? r->localScale() : Vec3::One(); }, [r](Vec3 v) { if (r) r->SetLocalScale(v); },
                          punch, d, vibrato, elasticity),
               o.aliveToken());
}

TweenPtr TweenLocalPunchRotation(Object& o, Vec3 punch, float d, int vibrato, float elasticity) {
    auto r = R(o);
    return Run(TweenPunch([r] { return r ? r->localEulerAngles() : Vec3{}; },
                          [r](Vec3 v) { if (r) r->SetLocalEulerAngles(v); }, punch, d, vibrato, elasticity),
               o.aliveToken());
}

// Each call draws from the engine's shared generator, so a running shake also advances the
// sequence that other users of it see.
static RandomSource EngineRandom() {
    return [] { return Engine::Get().rng().Value(); };
}

TweenPtr TweenLocalShakeScale(Object& o, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    auto r = R(o);
    // Strength comes before duration here, the reverse of this function's own parameter order.
    return Run(TweenShake([r] { return r ? r->localScale() : Vec3::One(); }, [r](Vec3 v) { if (r) r->SetLocalScale(v); },
                          strength, d, EngineRandom(), vibrato, randomness, fadeOut),
               o.aliveToken());
}

// Reads and writes the local position, so the strength is measured in the parent's space.
TweenPtr TweenShakePosition(Object& o, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    auto r = R(o);
    return Run(TweenShake([r] { return r ? r->localPosition() : Vec3{}; }, [r](Vec3 v) { if (r) r->SetLocalPosition(v); },
                          strength, d, EngineRandom(), vibrato, randomness, fadeOut),
               o.aliveToken());
}

// Only the owner's life is watched. Anything else the two functions capture must last as long as
// the tween, or be checked inside them.
TweenPtr TweenValue(Behaviour& owner, std::function<float()> get, std::function<void(float)> set, float end, float d) {
    return Run(TweenFloat(std::move(get), std::move(set), end, d), owner.aliveToken());
}

}  // namespace host
