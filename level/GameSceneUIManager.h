#pragma once
#include "core/scene/SceneSingleton.h"
#include "host/math.h"

namespace fh {

// The level scene's interface; the level play work grows it. `Instance` is set while the level
// interface is up.
class GameSceneUIManager : public SceneSingleton<GameSceneUIManager> {
public:
    // Where coins fly to: the coin counter, or a fixed point above the board while it is missing.
    host::Vec3 GetGoldEndPos() const;
    // The counter object, when the interface has one.
    host::Object* coinCounter = nullptr;
};

}  // namespace fh
