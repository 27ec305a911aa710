/*
 * Remembers the parts of one copy that move or fade, so that its looks can be restored at hand-out
 * and its motion held during a pause. Collect fills the part lists once, with the alphas they had
 * then. Show writes those alphas back, Hide fades the parts out, and Pause and Play switch the
 * parts and the running tweens together. Tweens started through RunTween are kept as weak
 * references so that a pause or a return to the pool can reach them. `list` pairs with
 * `spriteAlpha`, and `pMaterial` with `pAlpha`, by index, so each pair must grow together.
 */
#include "core/pool/objType.h"

#include <algorithm>

#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(objType);

// The pool collects its copies as it makes them; this covers an object that wakes without having
// been through a pool.
void objType::OnWake() {
    if (!collected_) Collect();
}

// Works once: a second pass would list the parts twice and could record alphas that a fade had
// already lowered.
void objType::Collect() {
    if (collected_) return;
    collected_ = true;
    std::vector<host::Animator*> animations;
    object().GetAllInChildren<host::Animator>(animations, true);
    for (auto* a : animations) ani.push_back(a->ref<host::Animator>());
    std::vector<host::Sprite*> sprites;
    object().GetAllInChildren<host::Sprite>(sprites, true);
    for (auto* s : sprites) {
        list.push_back(s->ref<host::Sprite>());
        spriteAlpha.push_back(s->color.a);
    }
    std::vector<host::ClipPlayer*> players;
    object().GetAllInChildren<host::ClipPlayer>(players, true);
    for (auto* c : players) clips.push_back(c->ref<host::ClipPlayer>());
    std::vector<host::TrailRenderer*> trailList;
    object().GetAllInChildren<host::TrailRenderer>(trailList, true);
    for (auto* t : trailList) trails.push_back(t->ref<host::TrailRenderer>());
    std::vector<host::ParticleSystem*> systems;
    object().GetAllInChildren<host::ParticleSystem>(systems, true);
    // The first system found; `ps` stays empty when there is none.
    if (!systems.empty()) ps = systems.front()->ref<host::ParticleSystem>();
    std::vector<host::Renderer*> renderers;
    for (auto* p : systems) {
        plist.push_back(p->ref<host::ParticleSystem>());
        renderers.clear();
        p->object().GetAllInChildren<host::Renderer>(renderers, true);
        for (auto* r : renderers) {
            host::Material* m = r->GetMaterial();
            if (!m) continue;
            // Nested systems share renderers: each material once.
            if (std::any_of(pMaterial.begin(), pMaterial.end(), [m](const PooledMaterial& pm) { return pm.get() == m; }))
                continue;
            pMaterial.push_back({r->ref<host::Renderer>()});
            // Looks at kColor first, then kTintColor. The value -1 marks a material with neither,
            // which Show passes over.
            pAlpha.push_back(m->HasColor(host::Material::kColor)       ? m->GetColor(host::Material::kColor).a
                             : m->HasColor(host::Material::kTintColor) ? m->GetColor(host::Material::kTintColor).a
                                                                       : -1.0f);
        }
    }
}

// Each reference is tested because a child can be destroyed while the copy lives on. Trails take
// the opposite flag, as they are paused rather than enabled.
void objType::SetAnimationsEnabled(bool on) {
    for (auto& a : ani)
        if (a) a->SetEnabled(on);
    for (auto& c : clips)
        if (c) c->SetEnabled(on);
    for (auto& t : trails)
        if (t) t->SetPaused(!on);
}

void objType::Pause() {
    // Kept as a flag so that a tween started during the pause is held too, see RunTween.
    paused_ = true;
    SetAnimationsEnabled(false);
    for (auto& p : plist)
        if (p) p->Pause(false);
    for (auto& w : tweens_)
        if (auto t = w.lock()) t->Pause();
}

void objType::Play() {
    paused_ = false;
    SetAnimationsEnabled(true);
    // A system that is neither paused nor held is left as it is, not started again.
    for (auto& p : plist)
        if (p && (p->IsPaused() || p->IsHeld())) p->Play(false);
    for (auto& w : tweens_)
        if (auto t = w.lock()) t->Play();
}

// Lifts faded meshes back to a visible alpha; the list is rebuilt on each call, so it follows
// changes among the children.
void objType::ShowMeshParts() {
    mlist.clear();
    std::vector<host::MeshRenderer*> meshes;
    // The copy is still inactive when it is shown at hand-out.
    object().GetAllInChildren<host::MeshRenderer>(meshes, true);
    for (auto* m : meshes) {
        mlist.push_back(m->ref<host::MeshRenderer>());
        host::Material& mat = m->material;
        // A tint alpha of 0.3 becomes 0.5. One of 0.45 is kept, and the material then goes on to
        // the kColor branch, where that alpha becomes 1 if the property exists.
        if (mat.HasColor(host::Material::kTintColor) && mat.GetColor(host::Material::kTintColor).a <= 0.4f) {
            host::Color c = mat.GetColor(host::Material::kTintColor);
            c.a = 0.5f;
            mat.SetColor(host::Material::kTintColor, c);
        } else if (mat.HasColor(host::Material::kColor)) {
            host::Color c = mat.GetColor(host::Material::kColor);
            c.a = 1;
            mat.SetColor(host::Material::kColor, c);
        }
    }
}

// The colour property a particle material's alpha lives on.
static const char* AlphaProperty(const host::Material& m) {
    // The same order as in Collect, so a recorded alpha goes back to the property it was read
    // from.
    return m.HasColor(host::Material::kColor) ? host::Material::kColor : host::Material::kTintColor;
}

// Restores alpha only; other colour channels keep what the last user gave them. The size checks
// keep both paired lists within range.
void objType::Show() {
    ShowMeshParts();
    for (std::size_t i = 0; i < list.size() && i < spriteAlpha.size(); ++i)
        if (list[i]) list[i]->color.a = spriteAlpha[i];
    for (std::size_t i = 0; i < pMaterial.size() && i < pAlpha.size(); ++i) {
        host::Material* m = pMaterial[i].get();
        if (!m || pAlpha[i] < 0) continue;
        const char* property = AlphaProperty(*m);
        host::Color c = m->GetColor(property);
        c.a = pAlpha[i];
        m->SetColor(property, c);
    }
    // Clears a pause left from the copy's last use, or new tweens would start held.
    paused_ = false;
    SetAnimationsEnabled(true);
    for (auto& p : plist)
        if (p && p->IsHeld()) p->Play(false);
}

// Starts the fades and returns at once; the copy stays active and handed out until someone returns
// it. Materials fade for 0.3 and sprites for 0.5, so a return before 0.5 cuts the sprite fade
// short.
void objType::Hide() {
    ShowMeshParts();
    for (auto& pm : pMaterial) {
        host::Material* m = pm.get();
        if (!m) continue;
        // Starts from the present colour, so the tween changes nothing but alpha.
        host::Color end = m->GetColor(AlphaProperty(*m));
        end.a = 0;
        RunTween(host::TweenMaterialColor(*pm.renderer, AlphaProperty(*m), end, 0.3f));
    }
    for (auto& s : list) {
        if (!s) continue;
        // The lambdas outlive this loop, so they copy the reference. If the sprite is gone,
        // reading gives 0 and writing does nothing.
        host::Ref<host::Sprite> r = s;
        RunTween(host::TweenFloat([r] { return r ? r->color.a : 0.0f; },
                                  [r](float a) {
                                      if (r) r->color.a = a;
                                  },
                                  0.0f, 0.5f));
    }
}

// A null tween is handed straight back and not recorded.
host::TweenPtr objType::RunTween(host::TweenPtr tween) {
    if (!tween) return tween;
    // Forget the tweens that are over, so a long-lived copy does not collect them.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const std::weak_ptr<host::Tween>& w) {
                                     auto t = w.lock();
                                     return !t || !t->IsActive();
                                 }),
                  tweens_.end());
    // Ties the tween to this object through its alive token.
    host::Run(tween, object().aliveToken());
    tweens_.push_back(tween);
    // Comes after the start, so a tween begun during a pause waits for Play.
    if (paused_) tween->Pause();
    return tween;
}

// The list is moved out first, so a tween added while these are being killed goes into the fresh
// list and cannot disturb the loop.
void objType::KillTweens() {
    auto tweens = std::move(tweens_);
    tweens_.clear();
    for (auto& w : tweens)
        if (auto t = w.lock()) t->Kill(false);
}

}  // namespace fh
