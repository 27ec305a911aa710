/*
 * When it starts, the behaviour looks up the Toggle on its own object; a later click plays the
 * sound only if that lookup succeeded and the toggle is interactable then.
 */
#include "core/audio/TogglePlay.h"

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"
#include "host/ui_controls.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TogglePlay);

void TogglePlay::OnStart() {
    if (auto* t = object().Get<host::Toggle>())
        toggle = t->ref<host::Toggle>();
    else
        DebugUtils::ContentError(object().Path(), "TogglePlay without a toggle");
}

void TogglePlay::OnPointerClick(const host::PointerEvent&) {
    if (toggle && toggle->IsInteractable()) AudioManager::PlayOnce("general_button");
}

}  // namespace fh
