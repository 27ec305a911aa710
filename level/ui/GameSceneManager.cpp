/*
 * Ties the level scene to its interface: it holds a ref to the interface from wake, fills the
 * heading at start and destroys the interface when it is disabled.
 */
#include "level/ui/GameSceneManager.h"

#include "core/app/ApplicationController.h"
#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/templates.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneManager);

void GameSceneManager::OnWake() {
    SceneSingleton::OnWake();
    // If the interface has not registered itself yet, the ref stays empty and OnDisable has
    // nothing to destroy.
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) sceneUI = ui->ref<BaseUIManager>();
    BecomeCurrentSceneManager();
}

void GameSceneManager::OnStart() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioMusic("music_game");
    // The heading shows the level and its moves from the first frame, before the board is built.
    GameSceneUIManager* ui = GameSceneUIManager::Instance();
    if (!ui) return;
    ui->SetLevelText(UserDataManager::Instance().GetService().curLevel);
    // The move budget is read after StartLevel reports success; otherwise the move text is left as
    // it was.
    if (GameLogic* logic = GameLogic::Instance())
        if (logic->StartLevel()) ui->SetMoveText(logic->levelData.move - logic->TotleMoveCount());
}

void GameSceneManager::OnDisable() {
    BaseSceneManager::OnDisable();
    // The ref is empty once the interface is gone, and the pending check avoids a second destroy
    // during teardown.
    if (sceneUI && !sceneUI->object().DestroyPending()) host::Engine::Get().Destroy(sceneUI->object());
}

void GameSceneManager::OnAppPause(bool paused) {
    DebugUtils::Log(DebugType::Other, std::string("GameSceneManager OnApplicationPause ") + (paused ? "True" : "False"));
    ApplicationController::ProcessApplicationPause(paused);
}

}  // namespace fh
