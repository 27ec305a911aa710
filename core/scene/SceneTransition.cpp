/*
 * Drives the alpha of one UI image and the scale of one mask object from coroutines. Configure
 * supplies the paths and numbers, and OnWake resolves the paths once, so settings must be in place
 * before it runs. Both public fade calls go through StartFade, which keeps a single Fade routine
 * alive in fade_. The mask routines share x and y, which mirror the scale last written.
 */
#include "core/scene/SceneTransition.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SceneTransition);

void SceneTransition::Configure(const nlohmann::json& s) {
    bgPath_ = host::SettingOr(s, "bg", bgPath_);
    maskPath_ = host::SettingOr(s, "maskTransform", maskPath_);
    // A speed of zero or less would hold the screen black for ever.
    float v = host::SettingOr(s, "transVelo", transVelo);
    // NaN already fails v > 0; isfinite is there for infinity, which multiplied by a zero time
    // step would turn t into NaN.
    if (std::isfinite(v) && v > 0)
        transVelo = v;
    else
        DebugUtils::ContentError("SceneTransition",
                                 "transVelo must be above 0; keeping " + fmt::format("{}", transVelo));
    min = host::SettingOr(s, "min", min);
    max = host::SettingOr(s, "max", max);
    // Unlike transVelo, a bad bound falls back to a fixed 0 or 1, not to its earlier value.
    if (!std::isfinite(min)) min = 0;
    if (!std::isfinite(max)) max = 1;
}

void SceneTransition::OnWake() {
    SceneSingleton::OnWake();
    if (host::Object* o = object().Find(bgPath_))
        bg = o->ref();
    else
        DebugUtils::ContentError(object().Path(), "no fader image at \"" + bgPath_ + "\"");
    if (host::Object* o = object().Find(maskPath_)) {
        maskTransform = o->ref();
        x = o->localScale().x;
        y = o->localScale().y;
    }
}

host::UiImage* SceneTransition::Image() const { return bg ? bg->Get<host::UiImage>() : nullptr; }

float SceneTransition::BgAlpha() const {
    auto* img = Image();
    return img ? img->color.a : 0.0f;
}

void SceneTransition::PlayFadeOutAnim() {
    DebugUtils::Log(DebugType::Other, "Transition bg transparency: " + fmt::format("{}", BgAlpha()));
    StartFade(TotalTrans, NoTrans, true);
}

void SceneTransition::PlayFadeInAnim() { StartFade(NoTrans, TotalTrans, false); }

void SceneTransition::StartFade(host::Color from, host::Color to, bool toOpaque) {
    // Two fades at once would fight over the colour every step.
    if (fade_.Valid()) StopRoutine(fade_);
    fade_ = StartRoutine(Fade(from, to, toOpaque));
}

host::Routine SceneTransition::Fade(host::Color from, host::Color to, bool toOpaque) {
    float t = 0;
    for (;;) {
        host::UiImage* img = Image();
        // Tested before writing, so a fade out at alpha 1 leaves the image alone, as does a
        // missing image. Otherwise the first pass writes `from`, even if a replaced fade stopped
        // halfway.
        if (!img || (toOpaque ? img->color.a >= 1 : img->color.a <= 0)) break;
        img->color = host::Color::Lerp(from, to, std::clamp(t, 0.0f, 1.0f));
        // With transVelo 2.5 and a fixed step of 0.02 s, t grows by 0.05, so the end takes about
        // 20 steps. The clamp above turns any overshoot into exactly 1, which the alpha test needs
        // to stop.
        t += transVelo * host::Time().fixedDeltaTime;
        co_await host::NextFixedStep();
    }
}

host::Routine SceneTransition::Scale(float from, float to) {
    float t = 0;
    for (;;) {
        float k = std::clamp(t, 0.0f, 1.0f);
        x = y = from + (to - from) * k;
        if (maskTransform) maskTransform->SetLocalScale({x, y, 1});
        t += transVelo * host::Time().deltaTime;
        if (k >= 1) break;  // the step in which the end was reached
        co_await host::NextFixedStep();
    }
}

host::Routine SceneTransition::SceneTransFadeOut() {
    // Runs at the call itself, since this function is no coroutine and only hands on the one from
    // Scale.
    x = y = max;
    return Scale(max, min);
}

host::Routine SceneTransition::SceneTransFadeIn() { return Scale(min, max); }

}  // namespace fh
