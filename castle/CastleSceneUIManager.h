#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {

// The castle's interface manager; the castle scene grows it. `Instance` is set while the castle
// interface is up.
class CastleSceneUIManager : public SceneSingleton<CastleSceneUIManager> {
public:
};

}  // namespace fh
