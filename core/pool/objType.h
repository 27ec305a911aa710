#pragma once
// The part every pooled copy carries: the id of its pool, and its starting looks, cached once, so
// that a copy faded or stopped by its last user comes back as it was made.
#include <memory>
#include <vector>

#include "host/animator.h"
#include "host/clip_player.h"
#include "host/components.h"
#include "host/object.h"
#include "host/particles.h"
#include "host/tween.h"

namespace fh {

// A material of a renderer of the copy, reached through its renderer so it is never left dangling.
struct PooledMaterial {
    host::Ref<host::Renderer> renderer;
    host::Material* get() const { return renderer ? renderer->GetMaterial() : nullptr; }
};

class objType final : public host::Behaviour {
public:
    int type = -1;  // the pool id, set when the copy is made

    // Collects the parts once, unless the pool already did when it made the copy.
    void OnWake() override;
    // Finds the animation components, clip players, particle systems, trails and sprites of the copy,
    // inactive ones included, and caches the sprites' and particle materials' alphas. Only the first
    // call does anything.
    void Collect();
    bool Collected() const { return collected_; }

    // Turns the animation components and clip players off (a disabled animation stands still where it
    // is), pauses the particle systems and the trails' ageing and holds the copy's tweens; Play turns
    // them on and lets them run again (a finished burst is not replayed).
    void Pause();
    void Play();
    bool IsPaused() const { return paused_; }
    // Every hand-out: mesh parts become visible again ("_TintColor" at most 0.4 alpha goes to 0.5, else
    // "_Color" to 1), the sprites and particle materials get their starting alphas back and the
    // animation components and clip players run.
    void Show();
    // Fades every sprite out over 0.5 s and every particle material's colour over 0.3 s.
    void Hide();

    // Runs a tween bound to this copy: it dies with the copy, is held while the copy is paused and
    // is killed when the copy goes back to its pool.
    host::TweenPtr RunTween(host::TweenPtr tween);
    // Kills the tweens run through RunTween that are still going.
    void KillTweens();

    std::vector<host::Ref<host::Animator>> ani;  // every animation component of the copy
    std::vector<host::Ref<host::Sprite>> list;
    std::vector<float> spriteAlpha;  // per entry of `list`, its alpha when collected
    host::Ref<host::ParticleSystem> ps;                  // the first particle system, or none
    std::vector<host::Ref<host::ParticleSystem>> plist;  // every particle system
    std::vector<PooledMaterial> pMaterial;  // the materials of the renderers under the particle systems
    std::vector<float> pAlpha;  // per entry of pMaterial: "_Color" alpha, else "_TintColor" alpha, else -1
    std::vector<host::Ref<host::MeshRenderer>> mlist;  // the mesh parts found at the last show
    std::vector<host::Ref<host::TrailRenderer>> trails;
    std::vector<host::Ref<host::ClipPlayer>> clips;

private:
    void SetAnimationsEnabled(bool on);
    void ShowMeshParts();
    std::vector<std::weak_ptr<host::Tween>> tweens_;
    bool collected_ = false;
    bool paused_ = false;
};

}  // namespace fh
