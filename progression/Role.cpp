/*
 * Sets a character's kind from its template and swaps its speech bubble, hiding the one it
 * replaces.
 */
#include "progression/Role.h"

#include <nlohmann/json.hpp>

#include "host/templates.h"
#include "host/ui_settings.h"
#include "progression/BubbleManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Role);

void Role::Configure(const nlohmann::json& s) {
    int type = host::SettingOr(s, "roleType", static_cast<int>(roleType));
    // An out-of-range number keeps the current kind: 5 (None) is accepted, 6 and -1 are ignored.
    if (type >= 0 && type <= static_cast<int>(RoleType::None)) roleType = static_cast<RoleType>(type);
}

void Role::SetBubble(BubbleManager& newBubble) {
    // Setting the same bubble again must not hide it.
    if (bubble && bubble.get() != &newBubble) bubble->Hide();
    bubble = newBubble.ref<BubbleManager>();
}

}  // namespace fh
