/*
 * Keeps the current step, row and finished flag of each slot in parallel arrays indexed by
 * roleType. A start fills the slot and then calls AudioManager; FinishEffectStep closes an effect
 * step again. Each entry point checks the index through ValidSlot first, because std::array's
 * operator[] does no bounds check.
 */
#include "cutscene/IdleMusicManager.h"

#include <string>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(IdleMusicManager);

bool IdleMusicManager::ValidSlot(int roleType) {
    if (roleType >= 0 && roleType < SlotCount) return true;
    DebugUtils::LogWarning(DebugType::Other,
                           "idle audio step for an unknown character slot " + std::to_string(roleType));
    return false;
}

void IdleMusicManager::StartMusic(const MusicConfigData& row, int step, int roleType) {
    if (!ValidSlot(roleType)) return;
    idleMusicCurrStepArray[roleType] = step;
    currIdleMusicDataArray[roleType] = row;
    isIdleMusicStepFinishArray[roleType] = false;
    if (auto* audio = AudioManager::Instance()) audio->IdlePlayMusic(row, roleType);
}

void IdleMusicManager::StartEffect(const EffectConfigData& row, int step, int roleType) {
    if (!ValidSlot(roleType)) return;
    idleEffectCurrStepArray[roleType] = step;
    currIdleEffectDataArray[roleType] = row;
    // Opened before the audio call, so an end reported from inside that call would still count.
    isIdleEffectStepFinishArray[roleType] = false;
    if (auto* audio = AudioManager::Instance()) audio->IdlePlayEffect(row, roleType);
}

void IdleMusicManager::FinishEffectStep(int roleType) {
    DebugUtils::Log(DebugType::Other, "IdleMusicFinish");
    // After the first report the flag is true, so repeats change nothing until StartEffect reopens
    // the slot.
    if (!ValidSlot(roleType) || isIdleEffectStepFinishArray[roleType]) return;
    isIdleEffectStepFinishArray[roleType] = true;
    // The idle player picks the ended step up from here (idleEffectCurrStepArray) once it is built.
}

}  // namespace fh
