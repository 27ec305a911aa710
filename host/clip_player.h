#pragma once
// Stand-in for a skeletal-animation player and for a plain clip player: named clips with a length
// and a speed each, played on track 0. Nothing is skinned; a clip may scale its object (a chest
// opening swells, a book closing shrinks) so the board shows which clip runs.
//
// Time: the track advances in the per-frame call by the scaled frame time times `timeScale` times
// the clip's speed; a disabled player stands still where it is (a paused level disables it).
//
// Template settings:
//   "clips": [ { "name": "open1", "length": 0.5, "loop": false, "speed": 1,
//                "scale": [from, to] }, ... ]
//   "defaultClip": "" (played looping, or once, at wake), "defaultLoop": false, "timeScale": 1
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/ui_listeners.h"

namespace host {

class ClipPlayer : public Behaviour {
public:
    struct Clip {
        std::string name;
        float length = 0;  // seconds at speed 1
        bool loop = false;
        float speed = 1;
        std::optional<std::pair<float, float>> scale;  // uniform, times the object's scale at wake
    };
    // What track 0 plays.
    struct TrackEntry {
        std::string clip;  // "" : nothing
        bool loop = false;
        float time = 0;  // seconds into the clip (clip time, speed applied)
        bool complete = false;
    };

    float timeScale = 1;
    std::string defaultClip;
    bool defaultLoop = false;
    // A clip reached its end (every loop of a looping one); the argument is the clip's name.
    Listeners<const std::string&> clipEnded;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnFrame() override;

    void AddClip(Clip clip);  // replaces one of the same name
    const Clip* FindClip(const std::string& name) const;
    bool HasClip(const std::string& name) const { return FindClip(name) != nullptr; }
    // The speed of a named clip (1 for an unknown one); setting it on an unknown clip does nothing.
    float Speed(const std::string& name) const;
    void SetSpeed(const std::string& name, float speed);

    // Sets the clip on a track from its start, looping or once; false (nothing changes) for an
    // unknown clip or a track other than 0, the only one this stand-in has.
    bool SetAnimation(int track, const std::string& name, bool loop);
    // Plays a clip with its own loop setting.
    bool Play(const std::string& name) { return SetAnimation(0, name, FindClip(name) && FindClip(name)->loop); }
    // Clears track 0 and leaves the object as the clip left it.
    void Stop();

    const TrackEntry& Track0() const { return track_; }
    const std::string& CurrentClip() const { return track_.clip; }
    bool IsPlaying() const { return !track_.clip.empty() && !track_.complete; }
    bool IsPlaying(const std::string& name) const { return IsPlaying() && track_.clip == name; }

    // Advances track 0 by dt seconds of player time now (the per-frame call does this).
    void Advance(float dt);

private:
    void Apply(const Clip& clip);  // the clip track 0 plays
    std::vector<Clip> clips_;
    TrackEntry track_;
    Vec3 restScale_{1, 1, 1};
    bool woken_ = false;
};

}  // namespace host
