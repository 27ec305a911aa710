/*
 * Gives the point coins fly to, following the counter's current position when one is set.
 */
#include "level/GameSceneUIManager.h"

#include "host/object.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneUIManager);

host::Vec3 GameSceneUIManager::GetGoldEndPos() const {
    if (coinCounter) return coinCounter->position();
    return {-2.5f, 5.5f, 0.0f};
}

}  // namespace fh
