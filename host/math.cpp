#include "host/math.h"

namespace host {

Quat Quat::FromEuler(Vec3 deg) {
    auto axis = [](float ax, float ay, float az, float d) {
        float h = d * kDegToRad * 0.5f, s = std::sin(h);
        return Quat{ax * s, ay * s, az * s, std::cos(h)};
    };
    // Rotation about z first, then x, then y.
    return axis(0, 1, 0, deg.y) * axis(1, 0, 0, deg.x) * axis(0, 0, 1, deg.z);
}

bool SameRotation(const Quat& a, const Quat& b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(dot) > 1.0f - 1e-6f;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    Quat to = b;
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) {  // q and -q are the same turn: take the one nearer a
        to = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa = 1 - t, wb = t;
    if (dot < 0.9995f) {
        const float angle = std::acos(dot > 1 ? 1 : dot);
        const float s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    Quat q{a.x * wa + to.x * wb, a.y * wa + to.y * wb, a.z * wa + to.z * wb, a.w * wa + to.w * wb};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    return q;
}

Vec3 Quat::ToEuler() const {
    // Inverse of FromEuler's y*x*z composition.
    float sinx = 2.0f * (w * x - y * z);
    sinx = sinx > 1 ? 1 : (sinx < -1 ? -1 : sinx);
    float ex = std::asin(sinx);
    float ey, ez;
    if (std::fabs(sinx) < 0.9999f) {
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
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
