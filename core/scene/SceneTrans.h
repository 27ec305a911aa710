#pragma once
// The loader of the intermediate scene: it loads the target scene held back, waits 2 s, then lets
// it in and opens the curtain. Nothing switches to this scene.
#include <memory>

#include "host/object.h"
#include "host/routine.h"

namespace host {
struct SceneLoad;
}

namespace fh {

class SceneTrans : public host::Behaviour {
public:
    static constexpr float HoldTime = 2.0f;

    void OnStart() override;

    std::shared_ptr<host::SceneLoad> asyncMainScene;

private:
    host::Routine LoadTarget();
};

}  // namespace fh
