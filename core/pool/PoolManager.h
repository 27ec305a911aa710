#pragma once
// The pools of effect objects (grown by the start-up work). For now: pausing and resuming effects
// with the level.
namespace fh {

class PoolManager final {
public:
    static PoolManager& Ins();
    void PauseEffect() { effectsPaused = true; }
    void PlayEffect() { effectsPaused = false; }
    bool effectsPaused = false;
};

}  // namespace fh
