#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {

// The start-up controller on the first scene. For now: it attaches the frame loop, starts the
// diagnostics, loads the save and starts the title music; the start-up sequence grows it.
class InitGame final : public SceneSingleton<InitGame> {
public:
    void OnWake() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;

    static inline bool EnterGameFirstGame = false;
    // Start-up could not go on (the save cannot be used); the program exits with an error.
    static inline bool startupFailed = false;
};

}  // namespace fh
