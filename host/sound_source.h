#pragma once
// A sound that belongs to an object: one clip, played through the host's audio when asked. It
// stops when its object goes away or is deactivated, as the object's own sound would.
//
// Settings: "clip" (the clip's name), "folder" (under Resources/, default "Sound"), "loop",
// "volume" (0 .. 1). Whether it is enabled is the behaviour's own flag.
#include <memory>
#include <string>

#include "host/object.h"

namespace host {

class AudioSource;

class SoundSource : public Behaviour {
public:
    std::string clip;
    std::string folder = "Sound";
    bool loop = false;
    float volume = 1;

    void Configure(const nlohmann::json& s) override;
    void OnDisable() override;

    // Starts the clip from its beginning; nothing without a clip name.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // The source behind it (null until the first Play).
    const std::shared_ptr<AudioSource>& source() const { return source_; }

private:
    std::shared_ptr<AudioSource> source_;
};

}  // namespace host
