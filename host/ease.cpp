/*
 * Computes easing progress in closed form, without any state. EaseAt first pins both ends and then
 * picks the formula, so the formulas matter strictly between 0 and 1. The bounce curves all derive
 * from OutBounce, by mirroring it or by squeezing it into half the range.
 */
#include "host/ease.h"

#include <cmath>

namespace host {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;          // overshoot of the back curves (about 10 %)
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 2.0f * kPi / 3.0f;
constexpr float kElasticPeriodInOut = 2.0f * kPi / 4.5f;

// The arcs meet at height 1: the first ends at t = 1 / 2.75, where 7.5625 x t x t = 1. The second
// is centred on 1.5 / 2.75 and dips to 0.75, the next ones to 0.9375 and 0.984375.
float OutBounce(float t) {
    // Four parabolic arcs, each lower than the last.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float EaseAt(Ease e, float t) {
    // The end tests are needed for exactness: the InElastic formula at t = 0 gives about -0.0005,
    // not 0.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = 1.0f - t; return 1.0f - u * u * u; }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(kPi * t));
        case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: { float u = t - 1.0f; return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u; }
        case Ease::InOutBack: {
            // Each half is rescaled: u runs from 0 to 1 here and from -1 to 0 below, and both
            // halves meet at 0.5.
            if (t < 0.5f) { float u = 2.0f * t; return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut); }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // The first half plays the mirrored bounce at half height, the second the plain one
            // lifted by 0.5. At t = 0.75 the second gives 0.5 x (1 + OutBounce(0.5)).
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
        case Ease::InElastic:
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticPeriod);
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticPeriod) + 1.0f;
        case Ease::InOutElastic: {
            float s = std::sin((20.0f * t - 11.125f) * kElasticPeriodInOut);
            if (t < 0.5f) return -0.5f * std::pow(2.0f, 20.0f * t - 10.0f) * s;
            return 0.5f * std::pow(2.0f, -20.0f * t + 10.0f) * s + 1.0f;
        }
    }
    // Reached when e holds no listed value: progress is then linear.
    return t;
}

}  // namespace host
