#include "level/ui/GameSceneManager.h"

#include "core/app/ApplicationController.h"
#include "core/debug/DebugUtils.h"
#include "core/data/UserDataManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneManager);

void GameSceneManager::OnWake() {
    SceneSingleton::OnWake();
    BecomeCurrentSceneManager();
}

void GameSceneManager::OnStart() {
    host::Engine& engine = host::Engine::Get();
    const int level = UserDataManager::Instance().GetService().curLevel;
    int moves = -1;
    if (GameLogic* logic = GameLogic::Instance())
        if (logic->StartLevel()) moves = logic->levelData.move;
    auto setText = [&](const char* path, const std::string& text) {
        if (host::Object* o = engine.Find(path))
            if (auto* t = o->Get<host::UiText>()) t->text = text;
    };
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) {
        ui->SetLevelText(level);
        if (moves >= 0) ui->SetMoveText(moves);
        else setText("LevelUI/Moves", std::string());
    } else {
        setText("LevelUI/Heading", "Lv." + std::to_string(level));
        setText("LevelUI/Moves", moves >= 0 ? "Moves " + std::to_string(moves) : std::string());
    }
}

void GameSceneManager::OnAppPause(bool paused) {
    DebugUtils::Log(DebugType::Other, std::string("GameSceneManager OnApplicationPause ") + (paused ? "True" : "False"));
    ApplicationController::ProcessApplicationPause(paused);
}

}  // namespace fh
