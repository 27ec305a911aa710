#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {

// The audio player; the audio work grows it. For now the mute switches the settings reach.
class AudioManager : public SceneSingleton<AudioManager> {
public:
    void SetAudioEffectMute(bool mute) { effectsMuted = mute; }
    void SetAudioMusicMute(bool mute) { musicMuted = mute; }
    bool effectsMuted = false;
    bool musicMuted = false;
};

}  // namespace fh
