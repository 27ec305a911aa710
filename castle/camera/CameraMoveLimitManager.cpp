#include "castle/camera/CameraMoveLimitManager.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "core/debug/DebugUtils.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CameraMoveLimitManager);

namespace {
constexpr const char* kMarkers[4] = {"leftLimit", "rightLimit", "upLimit", "downLimit"};
constexpr float kFar = std::numeric_limits<float>::infinity();
}  // namespace

void CameraMoveLimitManager::Configure(const nlohmann::json& s) {
    for (int i = 0; i < 4; ++i) paths_[i] = host::SettingOr(s, kMarkers[i], paths_[i]);
}

void CameraMoveLimitManager::OnWake() {
    SceneSingleton::OnWake();
    host::Ref<host::Object>* markers[4] = {&leftLimit, &rightLimit, &upLimit, &downLimit};
    for (int i = 0; i < 4; ++i) {
        if (paths_[i].empty()) continue;
        if (host::Object* o = host::Engine::Get().Find(paths_[i])) *markers[i] = o->ref();
        else DebugUtils::ContentError(object().Path(), std::string("no ") + kMarkers[i] + " marker at \"" + paths_[i] + "\"");
    }
}

host::Camera* CameraMoveLimitManager::CastleCamera() const {
    if (auto* facade = CameraControl::Instance())
        if (facade->camera3D && facade->camera3D->cam) return facade->camera3D->cam.get();
    return host::Camera::Main();
}

host::Vec3 CameraMoveLimitManager::Project(const host::Ref<host::Object>& marker, float missing) const {
    host::Camera* cam = CastleCamera();
    if (!marker || !cam) return {missing, missing, 0};
    return cam->WorldToScreen(marker->position());
}

float CameraMoveLimitManager::GetLeftLimitPosition() { return leftLimitNumber = Project(leftLimit, -kFar).x; }
float CameraMoveLimitManager::GetRightLimitPosition() { return rightLimitNumber = Project(rightLimit, kFar).x; }
float CameraMoveLimitManager::GetUpLimitPosition() { return upLimitNumber = Project(upLimit, kFar).y; }
float CameraMoveLimitManager::GetDownLimitPosition() { return downLimitNumber = Project(downLimit, -kFar).y; }

host::Vec3 CameraMoveLimitManager::ClampToLimits(host::Vec3 wanted) const {
    host::Camera* cam = CastleCamera();
    if (!cam) return wanted;
    const host::Vec3 at = cam->object().position();
    // Where a marker would be seen with the camera moved by `by`: the view is flat, so a camera move
    // is the marker moved the other way.
    auto seen = [cam](const host::Ref<host::Object>& m, host::Vec3 by) { return cam->WorldToScreen(m->position() - by); };
    // The camera's own screen axes in the world: across (x and z together) and up.
    constexpr float kCos45 = 0.70710677f;
    const host::Vec3 across{kCos45, 0, kCos45};
    const host::Vec3 up{0, 1, 0};
    // Shift along one axis so that `low` sits at most at -edge and `high` at least at +edge, a pixel
    // inside: a camera resting on the edge itself would be pushed by rounding.
    auto fit = [&](const host::Ref<host::Object>& low, const host::Ref<host::Object>& high, host::Vec3 axis, float pushEdge,
                   bool useX) {
        const float edge = pushEdge + 1;
        if (!low && !high) return;
        const auto& probe = low ? low : high;
        const host::Vec3 s0 = seen(probe, wanted - at);
        const host::Vec3 s1 = seen(probe, wanted - at + axis);
        const float perUnit = useX ? s1.x - s0.x : s1.y - s0.y;
        if (!std::isfinite(perUnit) || std::fabs(perUnit) < 1e-6f) return;
        auto coord = [&](const host::Ref<host::Object>& m) {
            const host::Vec3 v = seen(m, wanted - at);
            return useX ? v.x : v.y;
        };
        const float lo = low ? coord(low) : -kFar;
        const float hi = high ? coord(high) : kFar;
        float shift = 0;  // in pixels, of the markers' screen positions
        if (low && high && hi - lo < 2 * edge) shift = -(lo + hi) / 2;
        else if (lo > -edge) shift = -edge - lo;
        else if (hi < edge) shift = edge - hi;
        if (shift != 0 && std::isfinite(shift)) wanted = wanted + axis * (shift / perUnit);
    };
    fit(leftLimit, rightLimit, across, kPushBackX, true);
    fit(downLimit, upLimit, up, kPushBackY, false);
    return wanted;
}

bool CameraMoveLimitManager::JudgeOutOfLimit() {
    GetLeftLimitPosition();
    GetRightLimitPosition();
    GetUpLimitPosition();
    GetDownLimitPosition();
    return leftLimitNumber > 0 || rightLimitNumber < 0 || upLimitNumber < 0 || downLimitNumber > 0;
}

}  // namespace fh
