#pragma once
#include "core/scene/BaseSceneManager.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

// The castle scene's manager; the castle work grows it. For now: it becomes the current scene
// manager, 60 frames a second, the fade in 0.4 s after it wakes, and the application pause handling.
class CastleSceneManager : public SceneSingleton<CastleSceneManager, BaseSceneManager> {
public:
    void OnWake() override;
    void OnAppPause(bool paused) override;
};

}  // namespace fh
