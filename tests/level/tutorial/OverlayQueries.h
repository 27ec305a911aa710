#pragma once
// What the tutorial tests ask of the overlay on show, wherever the manager lives.
#include <string>

#include "host/components.h"
#include "level/tutorial/TutorialManager.h"

// The name of the overlay on show, "" with none; taken down ones no longer count.
inline std::string ShownOverlayName() {
    auto* manager = fh::TutorialManager::Instance();
    host::Object* shown = manager ? manager->Shown() : nullptr;
    return shown ? shown->name : "";
}

// The button of the overlay on show; null with none.
inline host::Object* ShownOverlayButton() {
    auto* manager = fh::TutorialManager::Instance();
    host::Object* shown = manager ? manager->Shown() : nullptr;
    return shown ? shown->Find("Button") : nullptr;
}

// The centre of an element's picture, in canvas pixels.
inline host::Vec2 CanvasCentre(const host::Object& o) {
    const host::Rect r = o.Get<host::UiImage>()->CanvasRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}
