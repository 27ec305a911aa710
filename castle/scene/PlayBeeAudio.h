#pragma once
// Plays the sound on its own object each time the object is shown (the beehive's hum), when the
// player has sound on and the sound source is enabled.
#include "host/object.h"

namespace fh {

class PlayBeeAudio final : public host::Behaviour {
public:
    void OnEnable() override;
};

}  // namespace fh
