#pragma once
// Stand-in for skeletal animations and their controllers: named clips with a length, a current
// state with its normalized time, boolean parameters and triggers, and events when a clip ends.
// Nothing is skinned; a clip may carry a simple effect on its object (scale, and the alpha of the
// object's UiGroup) so that dialogs visibly pop in and out.
//
// Time: the state advances in the animator's per-frame call by the scaled frame time times `speed`
// (the unscaled time with "unscaledTime"). A clip never advances in the frame in which it began, so
// a clip of length L started in frame N ends in the frame in which the sum of the frame times since
// frame N reaches L.
//
// Template settings:
//   "clips": [ { "name": "show", "length": 0.33, "loop": false,
//                "effect": "popIn" | "popOut" | "fadeIn" | "fadeOut"
//                          | { "scale": [from, to], "alpha": [from, to], "ease": "outBack",
//                              "offset": [[fromX, fromY], [toX, toY]] },
//                "events": [ { "time": 0.1, "name": "sparkle" },
//                            { "time": 0.5, "function": "PlayAudioClip", "int": 0 } ] }, ... ]
//   "defaultState": ""             clip played from its start when the animator is first enabled and
//                                  each time its object becomes active again ("" : none)
//   "bools": { "walking": false }  initial boolean parameters
//   "transitions": [ { "to": "walk", "bool": "walking", "value": true },
//                    { "to": "idle", "trigger": "stop" } ]   from any state
//   "speed": 1, "unscaledTime": false
// A trigger with the name of a clip plays that clip; other triggers fire the transitions that name
// them, or stay set until reset. A boolean transition fires when its parameter is set to its value.
// An event with a "function" calls that method on the behaviours of the animator's object that
// receive animation events, with its optional "int", "float" or "string" argument.
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/ease.h"
#include "host/object.h"
#include "host/ui_listeners.h"

namespace host {

// The argument an animation event hands to the method it names.
struct AnimationEventArgument {
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

// A behaviour whose methods animation events of its object may call by name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // True when `function` is one of its methods (and it was called).
    virtual bool ReceiveAnimationEvent(const std::string& function, const AnimationEventArgument& argument) = 0;
};

class Animator : public Behaviour {
public:
    struct Effect {
        std::optional<std::pair<float, float>> scale;  // uniform, times the object's scale at wake
        std::optional<std::pair<float, float>> alpha;  // of the UiGroup on the object
        Ease ease = Ease::Linear;
        std::optional<std::pair<Vec2, Vec2>> offset = std::nullopt;  // from the object's local position at wake
    };
    struct Event {
        float time = 0;  // seconds into the clip
        std::string name;
        std::string function;  // a method of the object's event receivers, or ""
        AnimationEventArgument argument;
    };
    struct Clip {
        std::string name;
        float length = 0;  // seconds
        bool loop = false;
        std::optional<Effect> effect;
        std::vector<Event> events;
    };
    struct Transition {
        std::string to;
        std::string boolName;  // a boolean transition...
        bool value = true;
        std::string trigger;   // ...or a trigger one
    };

    float speed = 1;
    bool unscaledTime = false;
    std::string defaultState;
    // A clip reached its end (every loop of a looping clip); the argument is the clip's name.
    Listeners<const std::string&> clipEnded;
    // An event of the playing clip was passed; the argument is the event's name.
    Listeners<const std::string&> eventFired;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    // Clips.
    void AddClip(Clip clip);  // replaces one of the same name
    const Clip* FindClip(const std::string& name) const;
    bool HasClip(const std::string& name) const { return FindClip(name) != nullptr; }
    float ClipLength(const std::string& name) const;  // 0 for an unknown clip
    void AddTransition(Transition t) { transitions_.push_back(std::move(t)); }

    // Plays the clip from normalizedTime (0..1); false, and nothing changes, for an unknown clip.
    bool Play(const std::string& state, float normalizedTime = 0);
    // Leaves the state as it is and stops advancing it.
    void Stop() { playing_ = false; }

    // Parameters.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }

    // State.
    const std::string& CurrentState() const { return state_; }
    bool IsInState(const std::string& name) const { return state_ == name; }
    bool IsPlaying() const { return playing_; }
    // 0 at the start of the clip, 1 at its end; a looping clip counts its completed loops (1.25 is a
    // quarter into its second loop), so 1 and above means the state has played through once.
    float NormalizedTime() const;
    float CurrentClipLength() const { return ClipLength(state_); }

    // Advances by dt seconds now (the per-frame call does this with the frame time).
    void Advance(float dt);

private:
    void ApplyEffect(const Clip& c, float t);
    // Events after `from` up to and including `to` (those at 0 when starting from 0).
    void FireEvents(const Clip& c, float from, float to);
    void CallFunction(const Event& e);
    std::vector<Clip> clips_;
    std::vector<Transition> transitions_;
    std::unordered_map<std::string, bool> bools_;
    std::set<std::string> triggers_;
    std::string state_;
    float elapsed_ = 0;
    int loops_ = 0;  // completed loops of a looping state
    bool playing_ = false;
    bool rewind_ = false;  // the object left the active hierarchy: replay the default state
    std::set<std::string> unreceived_;  // functions already reported as received by nobody
    std::uint64_t startedFrame_ = 0;
    unsigned epoch_ = 0;  // changes with every Play: listeners may switch the state
    Vec3 restScale_{1, 1, 1};
    Vec3 restPosition_;
};

}  // namespace host
