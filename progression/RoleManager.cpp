/*
 * Looks characters up by kind.
 */
#include "progression/RoleManager.h"

#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(RoleManager);

Role* RoleManager::Find(RoleType type) const {
    // Unlike operator[], find adds no empty entry for an absent kind.
    auto it = roleDictionary.find(type);
    return it == roleDictionary.end() ? nullptr : it->second.get();
}

}  // namespace fh
