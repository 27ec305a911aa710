#include "castle/items/BuildManager.h"

#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BuildManager);

void BuildManager::OnWake() {
    SceneSingleton::OnWake();
    isStepFinished = true;
}

void BuildManager::MoveFinish() {
    if (!isStepFinished) isCameraMoveFinish = true;
}

}  // namespace fh
