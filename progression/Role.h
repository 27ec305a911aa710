#pragma once
// One castle character; the characters' work grows it (walks, animations, idle hand-off). For now
// it is a scene object of a kind, whose position the camera can follow.
#include "host/object.h"
#include "progression/RoleType.h"

namespace fh {

class Role : public host::Behaviour {
public:
    // Template setting: "roleType" (0 Brisenne .. 4 Tina).
    void Configure(const nlohmann::json& s) override;
    RoleType roleType = RoleType::None;
};

}  // namespace fh
