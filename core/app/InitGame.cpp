#include "core/app/InitGame.h"

#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(InitGame);

void InitGame::OnWake() {
    SceneSingleton::OnWake();
    if (!object().Get<UpdateManager>()) object().Add<UpdateManager>();
    DebugUtils::Init();
    if (!UserDataManager::Instance().Load()) {
        startupFailed = true;
        DebugUtils::ContentError(UserDataManager::Instance().dataFilePath,
                                 "the game cannot start: " + UserDataManager::Instance().lastError);
        host::Engine::Get().RequestQuit();
    }
}

void InitGame::OnStart() {
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioMusic("music_main");
    else DebugUtils::LogWarning(DebugType::Other, "InitGame: no audio player in the first scene");
}

void InitGame::OnAppPause(bool paused) {
    // Leaving the game (or closing the window) saves.
    if (paused && !startupFailed && UserDataManager::Instance().HasRecord()) UserDataManager::Instance().Save();
}

}  // namespace fh
