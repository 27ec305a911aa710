#pragma once
// The music and sound steps of the characters' idle sequences, one slot per character: hands each
// row to the audio player and takes its report that a slot's sound has played to its end.
#include <array>

#include "core/config/MusicConfig.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class IdleMusicManager final : public SceneSingleton<IdleMusicManager> {
public:
    // One slot per character (Brisenne 0 .. None 5).
    static constexpr int SlotCount = 6;

    void StartMusic(const MusicConfigData& row, int step, int roleType);
    void StartEffect(const EffectConfigData& row, int step, int roleType);
    // From the audio player: the slot's sound has ended. Only the first report after a start
    // counts; a slot out of range is ignored.
    void FinishEffectStep(int roleType);

    std::array<int, SlotCount> idleEffectCurrStepArray{};
    std::array<EffectConfigData, SlotCount> currIdleEffectDataArray{};
    std::array<int, SlotCount> idleMusicCurrStepArray{};
    std::array<MusicConfigData, SlotCount> currIdleMusicDataArray{};
    // True while the slot has no step of that kind running.
    std::array<bool, SlotCount> isIdleEffectStepFinishArray{true, true, true, true, true, true};
    std::array<bool, SlotCount> isIdleMusicStepFinishArray{true, true, true, true, true, true};

private:
    static bool ValidSlot(int roleType);
};

}  // namespace fh
