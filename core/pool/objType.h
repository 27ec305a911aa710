#pragma once
// The part every pooled copy carries: the id of its pool, and its starting looks, cached once, so
// that a copy faded or stopped by its last user comes back as it was made.
#include <memory>
#include <vector>

#include "host/animator.h"
#include "host/components.h"
#include "host/object.h"
#include "host/tween.h"

namespace fh {

class objType final : public host::Behaviour {
public:
    int type = -1;  // the pool id, set when the copy is made

    // Collects the parts once, unless the pool already did when it made the copy.
    void OnWake() override;
    // Finds the animation components and the sprites of the copy, inactive ones included, and caches
    // the sprites' alphas. Only the first call does anything.
    void Collect();
    bool Collected() const { return collected_; }

    // Turns the animation components off (a disabled animation stands still where it is) and holds
    // the copy's tweens; Play turns them on and lets them run again.
    void Pause();
    void Play();
    bool IsPaused() const { return paused_; }
    // Every hand-out: the sprites get their starting alphas back and the animation components run.
    void Show();
    // Fades every sprite out over 0.5 s.
    void Hide();

    // Runs a tween bound to this copy: it dies with the copy, is held while the copy is paused and
    // is killed when the copy goes back to its pool.
    host::TweenPtr RunTween(host::TweenPtr tween);
    // Kills the tweens run through RunTween that are still going.
    void KillTweens();

    std::vector<host::Ref<host::Animator>> ani;  // every animation component of the copy
    std::vector<host::Ref<host::Sprite>> list;
    std::vector<float> spriteAlpha;  // per entry of `list`, its alpha when collected

private:
    void SetAnimationsEnabled(bool on);
    std::vector<std::weak_ptr<host::Tween>> tweens_;
    bool collected_ = false;
    bool paused_ = false;
};

}  // namespace fh
