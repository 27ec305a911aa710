#pragma once
// The state an obstacle's hit changes when the render queue plays it (kinds 1 to 13, 48, 54, 55).
#include "level/render/RenderMessageEvent.h"

namespace fh::obstacle_looks {

// Applies the hit of an obstacle kind to its piece; false for other kinds. fromQueue: played by the
// queue's drain, where two hits of one piece in a frame must not touch it once the first destroyed it.
bool Apply(const RenderMessageEvent& e, bool fromQueue);

}  // namespace fh::obstacle_looks
