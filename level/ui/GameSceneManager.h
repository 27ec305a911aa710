#pragma once
#include "core/scene/BaseSceneManager.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

// The level scene's manager: it becomes the current scene manager, starts the level music, forwards
// the application's pause, and takes the level interface with it when the scene goes.
class GameSceneManager : public SceneSingleton<GameSceneManager, BaseSceneManager> {
public:
    void OnWake() override;
    void OnStart() override;
    void OnDisable() override;
    void OnAppPause(bool paused) override;
};

}  // namespace fh
