#pragma once
// The colour bomb's lightning (kind 16): its look and the conversions its lines make, in one place.
#include "level/render/RenderMessageEvent.h"

namespace fh::color_bomb_lightning {

inline constexpr float kLineInterval = 0.06f;  // between two lines leaving the bomb
inline constexpr float kEndSpeed = 9.0f;       // the moving end's units a second
inline constexpr float kLineLife = 0.8f;       // a line's effect, and the bomb's after its last line

// The queue plays it: the bomb's effect for N x 0.06 + 0.8 s, then its destroy burst; line i leaves
// when the time first passes (i + 1) x 0.06, its end reaching the target at 9 units a second. When it
// arrives the target bursts and, with a type to become, turns into that special.
// looks off: where no queue runs, only the conversions, on the same clock (at once without a frame
// loop), so the pieces still change.
void Play(const render::ColorBombExplode& m, bool looks);

}  // namespace fh::color_bomb_lightning
