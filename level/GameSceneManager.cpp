/*
 * Puts the running level's number into the scene's notice at start and hands application pauses on
 * to the application controller.
 */
#include "level/GameSceneManager.h"

#include "core/app/ApplicationController.h"
#include "core/debug/DebugUtils.h"
#include "core/data/UserDataManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneManager);

// A scene without the notice object, or without a text on it, is left as it is.
void GameSceneManager::OnStart() {
    // Until the board exists the scene says which level it stands for.
    if (host::Object* notice = host::Engine::Get().Find("LevelUI/Notice"))
        if (auto* t = notice->Get<host::UiText>())
            t->text = "Level " + std::to_string(UserDataManager::Instance().GetService().curLevel) +
                      "\nThe board and its pieces arrive with the match-3 work.";
}

// Logs first, then forwards both pausing and resuming.
void GameSceneManager::OnAppPause(bool paused) {
    DebugUtils::Log(DebugType::Other, std::string("GameSceneManager OnApplicationPause ") + (paused ? "True" : "False"));
    ApplicationController::ProcessApplicationPause(paused);
}

}  // namespace fh
