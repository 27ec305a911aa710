#pragma once
// A developer aid: a pointer, keys and the wheel played by the clock, so a run without a hand on
// the mouse (a screenshot run, say) can press, hold, drag, release, type a key and zoom. The script
// is a list of steps, separated by spaces or ';':
//   FRAME:down:X,Y   the pointer goes down at (X, Y)
//   FRAME:move:X,Y   it moves there
//   FRAME:up[:X,Y]   it goes up (where it is, or at (X, Y))
//   FRAME:key:KEY    the key (by name: U, Escape, F1, ...) goes down, and up in the next frame
//   FRAME:wheel:N    the wheel turns N notches (negative toward the user)
// FRAME counts the run's frames from 1 (as --frames does); X and Y are pixels of the 720 x 1280
// canvas measured from its top-left corner, as a screenshot shows them.
#include <optional>
#include <string>
#include <vector>

#include "host/input.h"
#include "host/math.h"

namespace host {
class Engine;
}

namespace fh {

struct PointerStep {
    enum class Kind { Down, Move, Up, Key, Wheel };
    int frame = 1;
    Kind kind = Kind::Down;
    bool at = false;   // a place is given
    host::Vec2 point;  // canvas pixels, origin lower-left (converted from the script's top-left)
    host::Key key = host::Key::None;  // Key
    int notches = 0;                  // Wheel
    bool operator==(const PointerStep&) const = default;
};

class PointerScript final {
public:
    // The steps, ordered by frame (steps of one frame keep their order); nothing, with `error`
    // saying which step is wrong, when a step does not read.
    static std::optional<std::vector<PointerStep>> Parse(const std::string& script, std::string& error);
    // Plays the steps at the start of their frames, before the frame's input is read.
    static void Install(host::Engine& engine, std::vector<PointerStep> steps);
};

}  // namespace fh
