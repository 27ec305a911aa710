#pragma once
// The music and sound steps of a cutscene: hands each step row to the audio player and takes the
// player's report that a sound step has played to its end.
#include "core/config/MusicConfig.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class PlotMusicManager final : public SceneSingleton<PlotMusicManager> {
public:
    void StartMusic(const MusicConfigData& row, int step);
    void StartEffect(const EffectConfigData& row, int step);
    // Hand the current row to the audio player; the step counts as running from here.
    void DealMusic();
    void DealEffect();
    // From the audio player: the running sound step has ended. Only the first report after a
    // start counts.
    void FinishEffectStep();

    MusicConfigData currMusicData;
    EffectConfigData currEffectData;
    int currMusicPlotStep = 0;
    int currEffectPlotStep = 0;
    // True while no step of that kind runs, so a stray report changes nothing.
    bool isStepFinished = true;
    bool isEffectFinished = true;
};

}  // namespace fh
