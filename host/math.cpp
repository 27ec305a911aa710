/*
 * Converts between quaternions and Euler angles in degrees, using one rotation order both ways,
 * and compares rotations.
 */
#include "host/math.h"

namespace host {

Quat Quat::FromEuler(Vec3 deg) {
    auto axis = [](float ax, float ay, float az, float d) {
        // Quaternions store half angles: 90 degrees about y gives y and w of about 0.707.
        float h = d * kDegToRad * 0.5f, s = std::sin(h);
        return Quat{ax * s, ay * s, az * s, std::cos(h)};
    };
    // Rotation about z first, then x, then y.
    return axis(0, 1, 0, deg.y) * axis(1, 0, 0, deg.x) * axis(0, 0, 1, deg.z);
}

bool SameRotation(const Quat& a, const Quat& b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negation are the same rotation, hence the absolute value; both inputs
    // must have unit length.
    return std::fabs(dot) > 1.0f - 1e-6f;
}

Vec3 Quat::ToEuler() const {
    // Inverse of FromEuler's y*x*z composition.
    float sinx = 2.0f * (w * x - y * z);
    // Rounding can push this just past 1, where asin returns NaN.
    sinx = sinx > 1 ? 1 : (sinx < -1 ? -1 : sinx);
    float ex = std::asin(sinx);
    float ey, ez;
    if (std::fabs(sinx) < 0.9999f) {
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Near x = ±90 degrees, y and z turn about the same axis, so y takes the whole turn.
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    auto norm = [](float d) {
        d *= kRadToDeg;
        while (d < 0) d += 360.0f;
        while (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {norm(ex), norm(ey), norm(ez)};
}

}  // namespace host
