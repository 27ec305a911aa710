#include "core/pool/PoolManager.h"

#include "core/debug/DebugUtils.h"

namespace fh {

PoolManager& PoolManager::Ins() {
    static PoolManager ins;
    return ins;
}

void PoolManager::AddObjPool(int id, const std::string& templatePath, int count) {
    if (poolRegistrations.count(id)) {
        DebugUtils::LogErrorAlways(DebugType::Effect, "pool " + std::to_string(id) + " is registered twice (" +
                                                          poolRegistrations[id].templatePath + ", " + templatePath +
                                                          ")");
        return;
    }
    poolRegistrations[id] = PoolRegistration{id, templatePath, count};
}

}  // namespace fh
