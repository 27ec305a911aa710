#include "castle/camera/CameraMoveLimitManager.h"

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

bool CameraMoveLimitManager::JudgeOutOfLimit() {
    GetLeftLimitPosition();
    GetRightLimitPosition();
    GetUpLimitPosition();
    GetDownLimitPosition();
    return leftLimitNumber > 0 || rightLimitNumber < 0 || upLimitNumber < 0 || downLimitNumber > 0;
}

}  // namespace fh
