#include "core/pool/objType.h"

#include <algorithm>

#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(objType);

void objType::OnWake() {
    if (!collected_) Collect();
}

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
}

void objType::SetAnimationsEnabled(bool on) {
    for (auto& a : ani)
        if (a) a->SetEnabled(on);
}

void objType::Pause() {
    paused_ = true;
    SetAnimationsEnabled(false);
    for (auto& w : tweens_)
        if (auto t = w.lock()) t->Pause();
}

void objType::Play() {
    paused_ = false;
    SetAnimationsEnabled(true);
    for (auto& w : tweens_)
        if (auto t = w.lock()) t->Play();
}

void objType::Show() {
    for (std::size_t i = 0; i < list.size() && i < spriteAlpha.size(); ++i)
        if (list[i]) list[i]->color.a = spriteAlpha[i];
    paused_ = false;
    SetAnimationsEnabled(true);
}

void objType::Hide() {
    for (auto& s : list) {
        if (!s) continue;
        host::Ref<host::Sprite> r = s;
        RunTween(host::TweenFloat([r] { return r ? r->color.a : 0.0f; },
                                  [r](float a) {
                                      if (r) r->color.a = a;
                                  },
                                  0.0f, 0.5f));
    }
}

host::TweenPtr objType::RunTween(host::TweenPtr tween) {
    if (!tween) return tween;
    // Forget the tweens that are over, so a long-lived copy does not collect them.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const std::weak_ptr<host::Tween>& w) {
                                     auto t = w.lock();
                                     return !t || !t->IsActive();
                                 }),
                  tweens_.end());
    host::Run(tween, object().aliveToken());
    tweens_.push_back(tween);
    if (paused_) tween->Pause();
    return tween;
}

void objType::KillTweens() {
    auto tweens = std::move(tweens_);
    tweens_.clear();
    for (auto& w : tweens)
        if (auto t = w.lock()) t->Kill(false);
}

}  // namespace fh
