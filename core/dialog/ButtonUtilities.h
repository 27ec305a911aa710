#pragma once
// A button that cannot be tapped twice in quick succession: a click makes it non-interactive for
// `disableDuration` seconds. A disabled button keeps its normal look (its tint's disabled colour is
// opaque white), so the pause does not flicker.
#include "host/object.h"
#include "host/ref.h"
#include "host/routine.h"
#include "host/ui_input.h"

namespace host {
class Button;
class UiImage;
}  // namespace host

namespace fh {

class ButtonUtilities final : public host::Behaviour, public host::PointerReceiver {
public:
    float disableDuration = 2;       // seconds of game time
    bool hasCustomCallback = false;  // the button's owner guards it itself: no pause after a click
    bool playDefaultSound = false;   // not read
    bool clicking = false;           // the pointer is down on the button
    host::Ref<host::Button> btn;
    host::Ref<host::UiImage> btnImage;

    // Template settings: "disableDuration", "hasCustomCallback", "playDefaultSound".
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    // A pause cut short by the button going away ends there: shown again, the button can be used.
    void OnDisable() override;

    void OnPointerDown(const host::PointerEvent&) override { clicking = true; }
    void OnPointerUp(const host::PointerEvent&) override { clicking = false; }

    void AddClickAudioSource() {}
    // The button is in its pause after a click.
    bool Guarding() const { return guarding_; }

private:
    void Clicked();
    void Release();
    host::RoutineHandle guard_;
    bool guarding_ = false;
};

}  // namespace fh
