#pragma once
// Step-animation strings, the small language castle items animate in, and the routine that plays one.
//
// A string is a list of steps separated by ";", played one after another; a step is a list of
// entries separated by "|", started together in text order within one frame, unless a pause stands
// between them. Empty steps and entries are skipped. An entry's kind is its first character, case
// matters and nothing is trimmed:
//   S(x,y,z)t   scale the local scale to (x, y, z) times the base scale over t seconds
//   M(x,y,z)t   move the world position to the base position + (x, y, z) over t seconds
//   R(x,y,z)t   turn the world rotation to the Euler angles (x, y, z), in degrees, the shorter way
//   Dt          the rest of the step waits t seconds
// Anything else is ignored and takes no time. The vector is the text between the first "(" and the
// next ")", its first three parts (more are ignored); the time is the text after that ")", up to a
// further ")". Numbers may be signed and have blanks around them. A malformed S, M, R or D entry (no
// bracket, fewer than three numbers, text that is no number, a negative time) is reported with the
// object's path and the entry, and left out.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/object.h"

namespace fh {

struct StepEntry {
    enum class Kind { Scale, Move, Rotate, Pause };
    Kind kind = Kind::Pause;
    host::Vec3 vector;  // S, M and R
    float time = 0;     // seconds: the tween's length, or the pause
    bool operator==(const StepEntry&) const = default;
};
using AnimStep = std::vector<StepEntry>;

// The steps of `text`; `where` names the object the string belongs to, for the reports. A step left
// with no entry (only ignored or malformed ones) takes no time and is left out.
std::vector<AnimStep> ParseAnimSteps(const std::string& text, const std::string& where);

// How long an item waits for one step while it plays on its transforms: each tween raises the time
// to its own length, each pause adds its own.
float ItemStepTime(const AnimStep& step);

// How a run of the steps plays on one transform.
struct StepPlayback {
    enum class Closing {
        Longest,     // after a step's last entry, its longest tween
        Fixed,       // after a step's last entry, `fixedWait`
        Cumulative,  // tweens raise the wait to their length; a pause longer than the wait so far adds itself
    };
    Closing closing = Closing::Longest;
    float fixedWait = 0;
    std::optional<host::Vec3> scaleBase;  // S scales it; none: the local scale as the run begins
    std::optional<host::Vec3> moveBase;   // M moves from it; none: the world position as the run begins
    std::function<void()> onBegin;        // after the first frame, before the base is taken
    std::function<void()> onEnd;          // after the last step
};

// One frame, then the steps on `target`; start it as a routine of the item it animates. The tweens
// it starts are never stopped by it (nor by stopping the routine); it ends early when the target goes.
host::Routine PlayAnimSteps(host::Ref<host::Object> target, std::vector<AnimStep> steps, StepPlayback how);

// The object and every active object below it, in hierarchy order (an object before its children).
std::vector<host::Object*> ActiveTransforms(host::Object& root);

}  // namespace fh
