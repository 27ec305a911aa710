/*
 * Works the castle camera frame by frame: a scripted move, then a zoom that holds up everything
 * after it, then input, push-back and relaxing. MoveTo and ScaleTo leave speeds and flags for
 * OnFrame; with a time of zero they also set the result at once. Limit tests go through
 * CameraMoveLimitManager, which projects its markers through the camera as it stands, so they
 * judge the position last placed and not one still being worked out. On disabling, the position
 * goes into the user record that CameraControl reads when it starts.
 */
#include "castle/camera/Camera3DManager.h"

#include <cmath>

#include "castle/camera/CameraControl.h"
#include "castle/camera/CameraMoveLimitManager.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "cutscene/PlotCameraManager.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Camera3DManager);

namespace {
// The castle's isometric axes: cos 45 for the horizontal screen move, cos 30 for the vertical one.
constexpr float kCos45 = 0.70710677f;
constexpr float kCos30 = 0.86602545f;
// One hundredth of a pan speed along those axes, per frame of push-back.
constexpr float kPushX = 0.0070710676f;
// This is 0.01 / 0.8660254, while kPushX is 0.01 x 0.7071068; change them along with the two
// cosines.
constexpr float kPushY = 0.011547005f;
}  // namespace

void Camera3DManager::OnWake() {
    camStartPosition = position();
    host::Engine::Get().input().multiTouchEnabled = true;
    WakeCamera();
}

void Camera3DManager::OnFrame() {
    const float dt = host::Time().deltaTime;
    ReportSizeChange();
    // No return here, unlike in Camera2DManager: zoom and input still get their turn during a
    // move.
    if (xControlMove || yControlMove || zControlMove) MoveStep(dt);
    if (controlScale) {
        ZoomStep(dt);
        return;
    }
    PlayerInput();
    PushBackStep();
    if (!underTutorialControl) RelaxStep();
}

void Camera3DManager::OnDisable() {
    const host::Vec3 p = position();
    auto& data = UserDataManager::Instance();
    // A position that is infinite or not a number leaves the earlier record as it was; the user
    // data is saved all the same.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
        auto& record = data.GetService();
        if (!record.cameraSavePositioin) record.cameraSavePositioin = PositionInfo{};
        record.cameraSavePositioin->x = p.x;
        record.cameraSavePositioin->y = p.y;
        record.cameraSavePositioin->z = p.z;
    }
    data.Save();
}

bool Camera3DManager::OutOfLimit() const {
    auto* limits = CameraMoveLimitManager::Instance();
    return limits && limits->JudgeOutOfLimit();
}

bool Camera3DManager::FirstTouchOverCanvas() const {
    auto* facade = CameraControl::Instance();
    return facade && facade->JudgeClickOnUI();
}

void Camera3DManager::PanStep(host::Vec3 pointer) {
    if (!panActive) return;
    const host::Vec3 d = ToViewport(lastPanPosition - pointer);
    if (!OutOfLimit()) {
        host::Vec3 p = position();
        // Equal shares of 0.7071 on x and z make a step of length 1 when d.x * PanSpeedX is 1. A
        // rise in y is seen shortened to 0.866, so it takes 1 / 0.866 = 1.155 to look like 1.
        p.x += d.x * kCos45 * PanSpeedX;
        p.y += d.y / kCos30 * PanSpeedY;
        p.z += d.x * kCos45 * PanSpeedX;
        Place(p);
    }
    lastPanPosition = pointer;
}

void Camera3DManager::InertiaStep() {
    if (!(delayMoveX || delayMoveY) || panActive || isUnderPlot || isUnderCinemaControl) return;
    host::Vec3 p = position();
    const float k = perSlowDown / GeneralConfig::DragSpeed;
    if (dragSpeedX != 0) slowDown = k * std::fabs(dragSpeedX);
    // A glide that reaches a limit ends there.
    if (GlideOn(delayMoveX, dragSpeedX, dragDis.x, k)) {
        p.x += dragSpeedX * kCos45;
        p.z += dragSpeedX * kCos45;
        // Tests the view before this frame's step, so a step across the limit is still placed and
        // the glide ends on the next frame.
        if (OutOfLimit()) delayMoveX = false;
    }
    if (GlideOn(delayMoveY, dragSpeedY, dragDis.y, k)) {
        p.y += dragSpeedY / kCos30;
        if (OutOfLimit()) delayMoveY = false;
    }
    if (!OutOfLimit()) Place(p);
}

void Camera3DManager::PushBackStep() {
    auto* limits = CameraMoveLimitManager::Instance();
    if (!limits) return;
    // Each marker is projected afresh, after the moves before it.
    auto nudge = [this](host::Vec3 by) { Place(position() + by); };
    constexpr float edgeX = CameraMoveLimitManager::kPushBackX, edgeY = CameraMoveLimitManager::kPushBackY;
    // Markers move on screen against the camera, so a right marker too far left is answered by
    // moving the camera left. A marker that is not set reads as infinity and never triggers a
    // nudge.
    if (limits->GetRightLimitPosition() < edgeX && !panActive && !delayMoveX)
        nudge({-PanSpeedX * kPushX, 0, -PanSpeedX * kPushX});
    if (limits->GetLeftLimitPosition() > -edgeX && !panActive && !delayMoveX)
        nudge({PanSpeedX * kPushX, 0, PanSpeedX * kPushX});
    if (limits->GetUpLimitPosition() < edgeY && !panActive && !delayMoveY) nudge({0, -PanSpeedY * kPushY, 0});
    if (limits->GetDownLimitPosition() > -edgeY && !panActive && !delayMoveY) nudge({0, PanSpeedY * kPushY, 0});
}

void Camera3DManager::MoveTo(host::Vec3 target, float moveTime, float scale, bool underControl) {
    controlMoveTime = controlScaleTime = moveTime;
    controlScaleIndex = scale;
    underBuildControl = underControl;
    xControlMove = yControlMove = zControlMove = true;
    controlScale = false;
    const host::Vec3 from = position();
    if (moveTime != 0) {
        targetPos = target;
        auto speed = [moveTime](float to, float at) {
            float diff = to - at;
            // Below 0.01 units a second an axis counts as standing still: 0.05 over 10 s is 0.005,
            // so 0.
            float v = diff / moveTime;
            return diff == 0 || std::fabs(v) < 0.01f ? 0.0f : v;
        };
        underControlSpeedX = speed(target.x, from.x);
        underControlSpeedY = speed(target.y, from.y);
        underControlSpeedZ = speed(target.z, from.z);
    } else {
        Place(target);
        underControlSpeedX = underControlSpeedY = underControlSpeedZ = 0;
    }
    if (moveTime != 0) {
        controlScaleSpeed = (scale - size()) / moveTime;
    } else {
        controlScaleSpeed = scale - size();
        if (cam && std::isfinite(scale)) cam->orthographicSize = scale;
        UpdateMoveDistances(size());
    }
    if (std::fabs(controlScaleSpeed) < 0.01f) controlScaleSpeed = 0;
}

void Camera3DManager::ZoomStep(float dt) {
    if (!cam) return;
    const float s = cam->orthographicSize;
    if ((s - controlScaleIndex > 0.01f && controlScaleSpeed < 0) || (controlScaleIndex - s > 0.01f && controlScaleSpeed > 0)) {
        cam->orthographicSize = s + controlScaleSpeed * dt;
        return;
    }
    // Reached on the first pass when the speed is 0, so a zoom without a change of size is
    // reported too.
    if (auto* plot = PlotCameraManager::Instance()) plot->FinishStep();
    controlScale = false;
}

void Camera3DManager::ScaleTo(float scaleIndex, float scaleTime) {
    underTutorialControl = true;
    controlScaleIndex = scaleIndex;
    controlScaleTime = scaleTime;
    controlScale = true;
    // The flag stays up even so; the next ZoomStep finds no difference left and ends it.
    if (scaleTime == 0) {
        controlScaleSpeed = scaleIndex - size();
        if (cam && std::isfinite(scaleIndex)) cam->orthographicSize = scaleIndex;
        UpdateMoveDistances(size());
    } else {
        controlScaleSpeed = (scaleIndex - size()) / scaleTime;
    }
}

void Camera3DManager::ReleaseCinemaControl() {
    isUnderCinemaControl = false;
    // InertiaStep only pauses under cinema control; without this the old glide would go on after
    // the release.
    delayMoveX = delayMoveY = false;
}

void Camera3DManager::RestoreDelayMove() {
    delayMoveX = delayMoveY = false;
    dragSpeedX = dragSpeedY = 0;
    const host::Vec2 p = host::Engine::Get().input().pointer.position;
    dragStartPosition = dragEndPosition = {p.x, p.y, 0};
}

}  // namespace fh
