// The template names of the interface toolkit's behaviours, registered in one place.
#include "host/animator.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_dropdown.h"
#include "host/ui_input_field.h"
#include "host/ui_layout.h"
#include "host/ui_scroll.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(Button);
HOST_REGISTER_BEHAVIOUR(Toggle);
HOST_REGISTER_BEHAVIOUR(ToggleGroup);
HOST_REGISTER_BEHAVIOUR(Slider);
HOST_REGISTER_BEHAVIOUR(ScrollView);
HOST_REGISTER_BEHAVIOUR(InputField);
HOST_REGISTER_BEHAVIOUR(Dropdown);
HOST_REGISTER_BEHAVIOUR(UiArea);
HOST_REGISTER_BEHAVIOUR(UiLayout);
HOST_REGISTER_BEHAVIOUR(Animator);

// Named by the pointer dispatcher so that this file is linked into every program.
void LinkUiToolkit() {}

}  // namespace host
