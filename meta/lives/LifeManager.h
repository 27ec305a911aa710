#pragma once
// The keeper of the lives: every frame it gives lives back as their recovery time passes and ends
// unlimited-life time once it has run out; AddUserLife is how everything else returns or grants
// lives, so the cap, the recovery clock and the counters stay consistent. Its state is the save
// record's; start-up makes one on an object kept across scenes.
#include <cstdint>

#include "core/scene/SceneSingleton.h"

namespace fh {

class LifeManager : public SceneSingleton<LifeManager> {
public:
    void OnStart() override { UpdateLifeData(); }
    void OnFrame() override { UpdateLife(); }

    // A save whose recovery clock is stopped below the cap is filled up (and saved).
    void UpdateLifeData();
    // The unlimited-time expiry, else the recovery of every whole period that has passed. Waits
    // during a level while the count is one short of the cap or more.
    void UpdateLife();

    // Adds `lifeNumber` (negative takes) within 0 and the cap. Reaching the cap stops the clock
    // and sends FullHeart; below it, isRecoverConsumeTime restarts the clock now. Then it saves
    // (unless the caller saves right after) and refreshes the castle's life counter and an open lives dialog. Works without
    // a LifeManager object: the state is all in the save record.
    static void AddUserLife(int lifeNumber, bool isRecoverConsumeTime, bool save = true);

    // Whole seconds of the local clock since 0001-01-01, the unit of every life time.
    static std::int64_t Now();

    // The scene in which recovery holds back near the cap.
    static constexpr const char* LevelSceneName = "GameScene";

private:
    static void RefreshCounters();
};

}  // namespace fh
