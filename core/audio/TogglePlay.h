#pragma once
// Gives a toggle its click sound: "general_button" once per click while the toggle takes input.
#include "host/object.h"
#include "host/ref.h"
#include "host/ui_input.h"

namespace host {
class Toggle;
}

namespace fh {

class TogglePlay final : public host::Behaviour, public host::PointerReceiver {
public:
    host::Ref<host::Toggle> toggle;  // the toggle of this object, taken when it starts

    void OnStart() override;
    void OnPointerClick(const host::PointerEvent&) override;
};

}  // namespace fh
