#pragma once
#include "core/scene/BaseSceneManager.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

// The level scene's manager; the level work grows it. For now: it becomes the current scene manager
// when it wakes, and the application pause handling.
class GameSceneManager : public SceneSingleton<GameSceneManager, BaseSceneManager> {
public:
    void OnWake() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;
};

}  // namespace fh
