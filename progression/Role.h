#pragma once
// One castle character; the characters' work grows it (walks, animations, idle hand-off). For now
// it is a scene object of a kind, whose position the camera can follow, with its speech bubble.
#include "host/object.h"
#include "progression/RoleType.h"

namespace fh {

class BubbleManager;

class Role : public host::Behaviour {
public:
    // Template setting: "roleType" (0 Brisenne .. 4 Tina).
    void Configure(const nlohmann::json& s) override;
    RoleType roleType = RoleType::None;
    host::Ref<BubbleManager> bubble;

    // Takes down the bubble the character had and keeps the new one.
    void SetBubble(BubbleManager& newBubble);
};

}  // namespace fh
