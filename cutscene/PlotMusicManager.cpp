/*
 * Stores a cutscene's music or sound row with its step number, marks that kind of step as running
 * and passes the stored row to the audio player. Music and sound have separate rows, step numbers
 * and flags, so starting one leaves the other's state alone.
 */
#include "cutscene/PlotMusicManager.h"

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PlotMusicManager);

void PlotMusicManager::StartMusic(const MusicConfigData& row, int step) {
    currMusicData = row;
    currMusicPlotStep = step;
    DealMusic();
}

void PlotMusicManager::StartEffect(const EffectConfigData& row, int step) {
    currEffectData = row;
    currEffectPlotStep = step;
    DealEffect();
}

void PlotMusicManager::DealMusic() {
    isStepFinished = false;
    if (auto* audio = AudioManager::Instance())
        audio->PlotPlayMusic(currMusicData);
    else
        DebugUtils::LogWarning(DebugType::Other, "cutscene music step without an audio player");
}

void PlotMusicManager::DealEffect() {
    // Cleared before the audio call, so an end reported from inside that call would still count in
    // FinishEffectStep.
    isEffectFinished = false;
    if (auto* audio = AudioManager::Instance())
        audio->PlotPlayEffect(currEffectData);
    else
        DebugUtils::LogWarning(DebugType::Other, "cutscene sound step without an audio player");
}

void PlotMusicManager::FinishEffectStep() {
    if (isEffectFinished) return;
    isEffectFinished = true;
    // The cutscene player picks the ended step up from here (currEffectPlotStep) once it is built.
}

}  // namespace fh
