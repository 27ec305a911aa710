#pragma once
// Easing curves: maps of normalized time t in [0, 1] onto progress, 0 at t = 0 and 1 at t = 1.
// Back and elastic curves leave [0, 1] in between; that is their point.
#include <functional>

namespace host {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

// A curve given by the game (an authored animation curve, say).
using EaseFn = std::function<float(float)>;

// Progress of curve e at t. t at or below 0 gives exactly 0, at or above 1 exactly 1, so a tween
// always lands on its end value whatever its curve.
float EaseAt(Ease e, float t);

}  // namespace host
