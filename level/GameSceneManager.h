#pragma once
#include "core/scene/BaseSceneManager.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

// The level scene's manager; the level work grows it. For now: the application pause handling.
class GameSceneManager : public SceneSingleton<GameSceneManager, BaseSceneManager> {
public:
    void OnStart() override;
    void OnAppPause(bool paused) override;
};

}  // namespace fh
