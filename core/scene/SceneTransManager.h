#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {

// The switch between scenes behind a curtain; the scene-switching work grows it.
class SceneTransManager : public SceneSingleton<SceneTransManager> {
public:
    bool isReadySwitch = false;
    // A switch is pending (false when there is no switcher).
    static bool SwitchPending() { return Instance() && Instance()->isReadySwitch; }
};

}  // namespace fh
