#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {

// The level scene's interface; the level play work grows it. `Instance` is set while the level
// interface is up.
class GameSceneUIManager : public SceneSingleton<GameSceneUIManager> {};

}  // namespace fh
