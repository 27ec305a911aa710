/*
 * Runs a map camera one frame at a time: the first stage that applies wins, from the item freeze
 * through a scripted move and a scripted zoom to the player's own panning. MoveTo stores target,
 * speeds and flags, and OnFrame works them off later. Pan, glide and push-back take their bounds
 * from mapStartPos, which OnWake fills first. They also share panActive and the two delayMove
 * flags, so that a push-back does not work against a drag, or against a glide on the same axis.
 */
#include "castle/camera/Camera2DManager.h"

#include <algorithm>
#include <cmath>

#include "castle/camera/CameraControl.h"
#include "core/config/GeneralConfig.h"
#include "core/events/GlobalVariables.h"
#include "cutscene/PlotManager.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Camera2DManager);

void Camera2DManager::OnWake() {
    if (host::Object* land = host::Engine::Get().Find("Land")) mapStartPos = land->position();
    WakeCamera();
}

// The distances are added at both ends, so a bound left of or below the origin needs a negative
// one: origin 10 and distance -5 give 5. A minimum must not exceed its maximum, or std::clamp is
// undefined.
float Camera2DManager::MinX() const { return mapStartPos.x + GeneralConfig::MinMoveDistanceX; }
float Camera2DManager::MaxX() const { return mapStartPos.x + GeneralConfig::MaxMoveDistanceX; }
float Camera2DManager::MinY() const { return mapStartPos.y + GeneralConfig::MinMoveDistanceY; }
float Camera2DManager::MaxY() const { return mapStartPos.y + GeneralConfig::MaxMoveDistanceY; }

void Camera2DManager::OnFrame() {
    if (GlobalVariables::UnderChangeItemControl) return;
    const float dt = host::Time().deltaTime;
    ReportSizeChange();
    // A move comes before a zoom, and both return early so that neither input nor push-back nor
    // relaxing shifts the view meanwhile.
    if (xControlMove || yControlMove) {
        MoveStep(dt);
        return;
    }
    if (controlScale) {
        ZoomStep(dt);
        return;
    }
    if (PlotManager::currStep > 0) InertiaStep();
    else PlayerInput();
    PushBackStep();
    RelaxStep();
}

bool Camera2DManager::FirstTouchOverCanvas() const {
    const auto& in = host::Engine::Get().input();
    if (in.touches.empty()) return false;
    const host::Vec2 at = in.touches.front().position;
    auto& engine = host::Engine::Get();
    auto hit = [at](const host::Object* o) {
        const host::Canvas* canvas = o ? o->GetInParent<host::Canvas>() : nullptr;
        return canvas && CameraControl::IsPointerOverUIObject(canvas, at);
    };
    if (hit(engine.Find("Dialogs")) || hit(engine.Find("CastleSceneMainUI"))) return true;
    const host::Object* tutorial = engine.Find("TutorialManager(Clone)");
    return tutorial && tutorial->ChildCount() > 0 && hit(tutorial->Child(0));
}

void Camera2DManager::PanStep(host::Vec3 pointer) {
    if (!panActive) return;
    const host::Vec3 d = ToViewport(lastPanPosition - pointer);
    host::Vec3 p = position();
    p.x = std::clamp(p.x + d.x * PanSpeedX, MinX(), MaxX());
    p.y = std::clamp(p.y + d.y * PanSpeedY, MinY(), MaxY());
    Place(p);
    // Stored even when the clamp held the camera back, so turning round at a bound moves it at
    // once.
    lastPanPosition = pointer;
}

void Camera2DManager::InertiaStep() {
    if (!(delayMoveX || delayMoveY) || panActive || isUnderPlot) return;
    host::Vec3 p = position();
    const float k = perSlowDown / GeneralConfig::DragSpeed;
    if (dragSpeedX != 0) slowDown = k * std::fabs(dragSpeedX);
    // Reaching a bound stops that axis there.
    auto glide = [&](bool& flag, float& speed, float dis, float& coord, float lo, float hi) {
        if (!GlideOn(flag, speed, dis, k)) return;
        coord += speed;
        if (coord <= lo || coord >= hi) {
            coord = std::clamp(coord, lo, hi);
            // With the flag down, PushBackStep may act on this axis again.
            flag = false;
        }
    };
    glide(delayMoveX, dragSpeedX, dragDis.x, p.x, MinX(), MaxX());
    glide(delayMoveY, dragSpeedY, dragDis.y, p.y, MinY(), MaxY());
    Place(p);
}

void Camera2DManager::PushBackStep() {
    host::Vec3 p = position();
    // A fixed step per frame while the camera is within 2 units of a bound: with MaxX at 10 it is
    // moved from 9 back until below 8.
    if (!panActive && !delayMoveX) {
        if (p.x >= MaxX() - 2) p.x -= PanSpeedX * 0.01f;
        if (p.x <= MinX() + 2) p.x += PanSpeedX * 0.01f;
    }
    if (!panActive && !delayMoveY) {
        if (p.y >= MaxY() - 2) p.y -= PanSpeedY * 0.01f;
        if (p.y <= MinY() + 2) p.y += PanSpeedY * 0.01f;
    }
    Place(p);
}

void Camera2DManager::MoveTo(host::Vec3 target, float moveTime, float scale, float scaleTime, bool underControl) {
    controlMoveTime = moveTime;
    controlScaleTime = scaleTime;
    controlScaleIndex = scale;
    underBuildControl = underControl;
    xControlMove = yControlMove = true;
    zControlMove = false;
    const host::Vec3 from = position();
    if (moveTime != 0) {
        targetPos = {target.x, target.y, from.z};
        auto speed = [moveTime](float to, float at) { return to - at == 0 ? 0.0f : (to - at) / moveTime; };
        underControlSpeedX = speed(target.x, from.x);
        underControlSpeedY = speed(target.y, from.y);
    } else {
        Place({target.x, target.y, from.z});
        underControlSpeedX = underControlSpeedY = 0;
    }
    controlScaleSpeed = scaleTime > 0 ? (scale - size()) / scaleTime : 0;
}

void Camera2DManager::ZoomStep(float dt) {
    if (!cam) return;
    const float s = cam->orthographicSize;
    // The sign test ends the zoom once the size has reached or passed its goal: from 4.95 towards
    // 5, a step of 0.1 gives 5.05 and the next frame stops.
    if ((s > controlScaleIndex && controlScaleSpeed < 0) || (s < controlScaleIndex && controlScaleSpeed > 0))
        cam->orthographicSize = s + controlScaleSpeed * dt;
    else
        controlScale = false;
}

}  // namespace fh
