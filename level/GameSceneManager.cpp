#include "level/GameSceneManager.h"

#include "core/app/ApplicationController.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneManager);

void GameSceneManager::OnAppPause(bool paused) {
    DebugUtils::Log(DebugType::Other, std::string("GameSceneManager OnApplicationPause ") + (paused ? "True" : "False"));
    ApplicationController::ProcessApplicationPause(paused);
}

}  // namespace fh
