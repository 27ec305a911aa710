#include "castle/scene/CastleSceneManager.h"

#include "core/app/ApplicationController.h"
#include "core/debug/DebugUtils.h"
#include "core/events/Timer.h"
#include "core/scene/SceneTransition.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleSceneManager);

void CastleSceneManager::OnWake() {
    SceneSingleton::OnWake();
    BecomeCurrentSceneManager();
    host::Engine::Get().clock().targetFrameRate = 60;
    Timer::Schedule(this, 0.4f, [] {
        if (auto* fader = SceneTransition::Instance()) fader->PlayFadeInAnim();
    });
}

void CastleSceneManager::OnAppPause(bool paused) {
    DebugUtils::Log(DebugType::Other, std::string("CastleSceneManager OnApplicationPause ") + (paused ? "True" : "False"));
    ApplicationController::ProcessApplicationPause(paused);
}

}  // namespace fh
