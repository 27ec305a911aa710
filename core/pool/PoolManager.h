#pragma once
// The pools of effect objects (grown by the start-up work). For now: pausing and resuming effects
// with the level, and the table of pools the configuration registers.
#include <map>
#include <string>

namespace fh {

// One registered pool: the effect id, the template its copies are made from, and how many
// copies are made when the pool is created.
struct PoolRegistration {
    int id = 0;
    std::string templatePath;
    int count = 0;
};

class PoolManager final {
public:
    static PoolManager& Ins();
    void PauseEffect() { effectsPaused = true; }
    void PlayEffect() { effectsPaused = false; }
    bool effectsPaused = false;

    // Forgets every registered pool (called by the configuration before it registers them again).
    void Init() { poolRegistrations.clear(); }
    // Registers a pool under `id`. An id registered twice keeps its first registration (logged).
    void AddObjPool(int id, const std::string& templatePath, int count);
    bool HasPool(int id) const { return poolRegistrations.count(id) > 0; }
    const std::map<int, PoolRegistration>& PoolRegistrations() const { return poolRegistrations; }

private:
    std::map<int, PoolRegistration> poolRegistrations;
};

}  // namespace fh
