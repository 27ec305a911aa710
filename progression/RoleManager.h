#pragma once
// The registry of the characters present in the castle; the characters' work grows it (creating
// them from the task progress, group operations, the role table).
#include <map>

#include "core/scene/SceneSingleton.h"
#include "host/ref.h"
#include "progression/Role.h"

namespace fh {

class RoleManager final : public SceneSingleton<RoleManager> {
public:
    std::map<RoleType, host::Ref<Role>> roleDictionary;
    // The present character of that type, or null.
    Role* Find(RoleType type) const;
};

}  // namespace fh
