/*
 * Blocks a button for a while after each click. The click handler added in OnWake starts a timed
 * routine that makes the button interactive again, and disabling the object ends the pause early.
 */
#include "core/dialog/ButtonUtilities.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ButtonUtilities);

namespace {
// The parameters are taken by value because the coroutine still needs them after its caller has
// returned.
host::Routine ReleaseAfter(float seconds, std::function<void()> release) {
    co_await host::Seconds(seconds);
    release();
}
}  // namespace

void ButtonUtilities::Configure(const nlohmann::json& s) {
    disableDuration = host::SettingOr(s, "disableDuration", disableDuration);
    hasCustomCallback = host::SettingOr(s, "hasCustomCallback", hasCustomCallback);
    playDefaultSound = host::SettingOr(s, "playDefaultSound", playDefaultSound);
}

void ButtonUtilities::OnWake() {
    auto* button = object().Get<host::Button>();
    if (!button) {
        DebugUtils::ContentError(object().Path(), "ButtonUtilities without a button");
        return;
    }
    btn = button->ref<host::Button>();
    if (auto* image = object().Get<host::UiImage>()) btnImage = image->ref<host::UiImage>();
    auto self = ref<ButtonUtilities>();
    button->clicked.Add([self] {
        if (self) self->Clicked();
    });
}

void ButtonUtilities::OnStart() {
    if (btn && btn->transition == host::Selectable::Transition::ColorTint) btn->colors.disabled = host::Color::White();
}

void ButtonUtilities::Clicked() {
    if (hasCustomCallback || !btn || guarding_) return;
    guarding_ = true;
    btn->SetInteractable(false);
    auto self = ref<ButtonUtilities>();
    guard_ = StartRoutine(ReleaseAfter(disableDuration, [self] {
        if (self) self->Release();
    }));
}

void ButtonUtilities::Release() {
    guarding_ = false;
    if (btn) btn->SetInteractable(true);
}

void ButtonUtilities::OnDisable() {
    if (!guarding_) return;
    // Without the stop, the old routine could end a later pause early: with a 2 s pause, a click
    // at 0 s, a disable at 0.5 s and a new click at 1 s would be released at 2 s, not 3 s.
    StopRoutine(guard_);
    Release();
}

}  // namespace fh
