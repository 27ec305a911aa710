/*
 * Puts a fade-in ahead of the inherited squash: PlayEffect starts FadeIn, which raises the
 * sprites' alpha frame by frame and then starts Squash, so the style change and the report still
 * come from the base class.
 */
#include "castle/items/ItemFadeIn.h"

#include <nlohmann/json.hpp>

#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemFadeIn);

void ItemFadeIn::Configure(const nlohmann::json& s) {
    ItemDesignAnim::Configure(s);
    fadeInTime = host::SettingOr(s, "fadeInTime", fadeInTime);
}

void ItemFadeIn::PlayEffect(float roleAnimWaitEffectTime) { StartRoutine(FadeIn(roleAnimWaitEffectTime)); }

host::Routine ItemFadeIn::FadeIn(float delay) {
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    co_await host::NextFrame();
    // The sprites showing now, taken once.
    std::vector<host::Sprite*> found;
    object().GetAllInChildren<host::Sprite>(found);
    // Held as references and tested each frame, so a sprite destroyed during the fade is skipped.
    std::vector<host::Ref<host::Sprite>> sprites;
    for (host::Sprite* s : found)
        if (s->enabled()) sprites.push_back(s->ref<host::Sprite>());
    float elapsed = 0;
    // The test precedes the addition, so the last pass goes beyond fadeInTime: at 1.5 s with 0.5 s
    // frames alpha runs 0.33, 0.67, 1, 1.33 and does not stop short of opaque.
    while (elapsed <= fadeInTime) {
        elapsed += host::Engine::Get().clock().deltaTime;
        // A zero fade time is over at once: opaque.
        const float alpha = fadeInTime > 0 ? elapsed / fadeInTime : 1.0f;
        for (auto& s : sprites)
            if (s) s->color = {1, 1, 1, alpha};
        co_await host::NextFrame();
    }
    co_await host::NextFrame();
    StartRoutine(Squash());
    co_return;
}

}  // namespace fh
