/*
 * Lifts the pieces of originalImage off one by one to uncover the styles. Build collects the
 * pieces and hands each to StartPiece, which plays the step animation on it; when that playback
 * begins, its callback lays the puff and starts FadeSprite. These routines overlap, and Build
 * keeps time by its own waits, not by their ends.
 */
#include "castle/items/ItemFadeOut.h"

#include <nlohmann/json.hpp>

#include "core/audio/AudioManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemFadeOut);

void ItemFadeOut::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    animStep = host::SettingOr(s, "animStep", animStep);
    fadeOutTime = host::SettingOr(s, "fadeOutTime", fadeOutTime);
    perItemWaitTime = host::SettingOr(s, "perItemWaitTime", perItemWaitTime);
    audioSource = host::SettingOr(s, "audioSource", audioSource);
}

void ItemFadeOut::PlayEffect(float roleAnimWaitEffectTime) { StartRoutine(Build(roleAnimWaitEffectTime)); }

host::Routine ItemFadeOut::Build(float delay) {
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    co_await host::NextFrame();
    for (auto& style : imageArray)
        if (style) style->SetActive(true);
    if (!audioSource.empty())
        if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect(audioSource, false, 1);
    const std::vector<AnimStep> steps = ParseAnimSteps(animStep, object().Path());
    std::vector<host::Ref<host::Sprite>> pieces;
    if (originalImage) {
        std::vector<host::Sprite*> found;
        originalImage->GetAllInChildren<host::Sprite>(found);
        // A sprite on originalImage itself is no piece: it stays until the whole look is switched
        // off.
        for (host::Sprite* s : found)
            if (s->enabled() && &s->object() != originalImage.get()) pieces.push_back(s->ref<host::Sprite>());
    }
    // With three pieces and the default times, the starts fall at 0, 0.5 and 1 s, the report at
    // 1.5 s and the hiding at 4 s. Without pieces the report comes at once.
    for (auto& piece : pieces) {
        if (piece) StartPiece(*piece, steps);
        co_await host::Seconds(perItemWaitTime);
    }
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
    co_await host::Seconds(fadeOutTime + perItemWaitTime);
    if (originalImage) originalImage->SetActive(false);
    co_return;
}

void ItemFadeOut::StartPiece(host::Sprite& piece, const std::vector<AnimStep>& steps) {
    StepPlayback how;
    how.closing = StepPlayback::Closing::Fixed;
    how.fixedWait = perItemWaitTime;
    // The callback holds a reference and tests it, since the sprite may be gone by the time the
    // playback begins.
    how.onBegin = [this, sprite = piece.ref<host::Sprite>()] {
        if (!sprite) return;
        if (effectTemplate() && originalImage) {
            host::Object* puff = host::InstantiateJson(*effectTemplate(), originalImage.get(), effectObj);
            if (puff) puff->SetLocalPosition(sprite->object().localPosition());
        }
        StartRoutine(FadeSprite(sprite));
    };
    StartRoutine(PlayAnimSteps(piece.object().ref(), steps, std::move(how)));
}

host::Routine ItemFadeOut::FadeSprite(host::Ref<host::Sprite> sprite) {
    co_await host::NextFrame();
    float elapsed = 0;
    // Runs at least once even when fadeOutTime is 0, so the sprite still ends clear. With 2 s, an
    // elapsed 0.5 s gives alpha 0.75, and the last pass takes it below 0.
    while (sprite && elapsed <= fadeOutTime) {
        elapsed += host::Engine::Get().clock().deltaTime;
        const float alpha = fadeOutTime > 0 ? 1 - elapsed / fadeOutTime : 0.0f;
        sprite->color = {1, 1, 1, alpha};
        co_await host::NextFrame();
    }
    co_return;
}

}  // namespace fh
