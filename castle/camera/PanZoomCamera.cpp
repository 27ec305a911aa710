/*
 * Turns finger, mouse and wheel input into pan, glide and zoom, and steps the scripted moves of
 * cutscenes. A press stores the start point, the time held adds up in dragTM, and the release
 * divides distance by time to get the speeds that GlideOn then wears down. How a pan or a glide
 * displaces the camera is left to the derived class through PanStep and InertiaStep. The
 * orthographic size scales nearly everything here, so a zoom refreshes the pan speeds and the move
 * distances with it. Both are static, so all cameras of this kind share them.
 */
#include "castle/camera/PanZoomCamera.h"

#include <algorithm>
#include <cmath>

#include "castle/camera/CameraControl.h"
#include "castle/items/BuildManager.h"
#include "core/config/GeneralConfig.h"
#include "host/engine.h"
#include "host/render.h"

namespace fh {

namespace {

bool Finite(host::Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

host::Vec3 Flat(host::Vec2 p) { return {p.x, p.y, 0}; }

// Below this a glide has stopped: the decay alone would take thousands of frames to reach zero,
// holding back the push-back on that axis all the while.
constexpr float kGlideStop = 1e-4f;

}  // namespace

void PanZoomCamera::UpdateMoveDistances(float s) {
    // The range widens as the view shrinks: size 8 adds nothing, while size 2 gives (8 - 2) / 6 =
    // 1 and so 10.7 more on each side in x and 5.98 in y. A size above 8 narrows it.
    GeneralConfig::MaxMoveDistanceX = GeneralConfig::FixedMaxMoveDistanceX + (8 - s) / 6 * 10.7f;
    GeneralConfig::MinMoveDistanceX = GeneralConfig::FixedMinMoveDistanceX - (8 - s) / 6 * 10.7f;
    GeneralConfig::MaxMoveDistanceY = GeneralConfig::FixedMaxMoveDistanceY + (8 - s) / 6 * 5.98f;
    GeneralConfig::MinMoveDistanceY = GeneralConfig::FixedMinMoveDistanceY - (8 - s) / 6 * 5.98f;
}

void PanZoomCamera::WakeCamera() {
    // Set before the camera lookup, because size() falls back on it when the object has no camera.
    lastCameraSize = 3.2f;
    if (auto* c = object().Get<host::Camera>()) cam = c->ref<host::Camera>();
    if (cam) {
        cam->orthographicSize = GeneralConfig::StartCameraSize;
        cam->fieldOfView = 60;
    }
    UpdateMoveDistances(size());
    UpdatePanSpeeds();
}

void PanZoomCamera::UpdatePanSpeeds() {
    // Size 8 gives the full 30 and 16; size 3.2 gives a factor of 0.4, so 12 and 6.4.
    PanSpeedX = size() * 0.125f * 30;
    PanSpeedY = size() * 0.125f * 16;
    perSlowDown = size() * 0.125f * GeneralConfig::CameraSlowDownSpeed;
}

void PanZoomCamera::ReportSizeChange() {
    // Zoom and RelaxStep write lastCameraSize themselves, so only a size set elsewhere gets past
    // this test.
    if (size() == lastCameraSize) return;
    if (auto* facade = CameraControl::Instance()) facade->SetAllCameraSize(size());
    lastCameraSize = size();
}

void PanZoomCamera::StopMove() {
    underControlSpeedX = underControlSpeedY = underControlSpeedZ = 0;
    controlScaleSpeed = 0;
    xControlMove = yControlMove = zControlMove = false;
    controlScale = false;
}

void PanZoomCamera::Place(host::Vec3 p) {
    // A NaN or infinite coordinate is dropped whole, and the object stays where it was.
    if (Finite(p)) object().SetPosition(p);
}

host::Vec3 PanZoomCamera::ToViewport(host::Vec3 pixels) const {
    if (!cam) return pixels;
    return cam->ScreenToViewport(pixels);
}

bool PanZoomCamera::PointerOverInterface() const {
    auto& engine = host::Engine::Get();
    const auto& in = engine.input();
    host::Vec2 at = in.touches.empty() ? in.pointer.position : in.touches.front().position;
    return host::PickUiElement(engine, at) != nullptr;
}

// ---- player input ----

void PanZoomCamera::PlayerInput() {
    const auto& in = host::Engine::Get().input();
    // touchGesture_ keeps the touch step in charge for the frame after the last finger lifts.
    // Without it the mouse step would take over before the pan had been closed and its glide
    // started.
    if (!in.touches.empty() || touchGesture_) {
        TouchStep();
    } else {
        MouseStep();
        InertiaStep();
    }
}

void PanZoomCamera::TouchStep() {
    const auto& in = host::Engine::Get().input();
    const std::size_t count = in.touches.size();
    // Fingers over the interface leave the gesture's state as it is. The count test lets a frame
    // without fingers through, so the gesture can still be closed.
    if (count > 0 && PointerOverInterface()) return;
    if (count == 2) {
        if (FirstTouchOverCanvas()) return;
        panActive = false;  // a pinch ends the pan, with no glide
        const host::Vec2 a = in.touches[0].position, b = in.touches[1].position;
        // The first frame of a pinch only stores the finger positions. After that, fingers going
        // from 100 to 120 pixels apart give an offset of 20, which at 0.01 takes 0.2 off the
        // orthographic size.
        if (zoomActive) {
            const float now = (a - b).Length(), before = (lastZoomPositions[0] - lastZoomPositions[1]).Length();
            Zoom(now - before, ZoomSpeedTouch);
        }
        lastZoomPositions = {a, b};
        zoomActive = true;
        touchGesture_ = true;
        return;
    }
    if (count == 0 || count >= 3) {
        // No single finger is left to ask for the end point, so the last pan position stands in
        // for it.
        if (panActive) StartGlide(lastPanPosition);
        InertiaStep();
        panActive = false;
        zoomActive = false;
        touchGesture_ = false;
        return;
    }
    if (FirstTouchOverCanvas()) return;
    // Makes the next pinch store fresh positions first instead of zooming by the change since the
    // previous one.
    zoomActive = false;
    const host::Touch& t = in.touches.front();
    if (t.phase == host::TouchPhase::Began) {
        StartPan(Flat(t.position), t.fingerId);
        touchGesture_ = true;
    } else if (t.fingerId == panFingerId && t.phase == host::TouchPhase::Moved) {
        PanStep(Flat(t.position));
    }
    // Time counts while the finger rests too, so holding still before the release makes the glide
    // slower.
    if (panActive) dragTM += host::Time().deltaTime;
}

void PanZoomCamera::MouseStep() {
    const auto& in = host::Engine::Get().input();
    // The interface is only asked while the mouse does something.
    const bool acting = in.pointer.wentDown || in.pointer.wentUp || in.pointer.down || in.wheel != 0;
    const bool overInterface = acting && PointerOverInterface();
    const host::Vec3 pointer = Flat(in.pointer.position);
    if (in.pointer.wentDown) {
        if (!overInterface) StartPan(pointer, 0);
    } else if (in.pointer.wentUp) {
        // A release ends the pan wherever it happens: a pan left running over the interface bar
        // would hold back the glide and the push-back until the next press.
        if (panActive) {
            dragEndPosition = pointer;
            panActive = false;
            StartGlide(pointer);
        }
    } else if (in.pointer.down) {
        if (!overInterface) PanStep(pointer);
    }
    if (panActive && !overInterface) dragTM += host::Time().deltaTime;
    if (!overInterface) {
        // Zoom refuses to work while this is off. It is raised only for the call, since RelaxStep
        // holds still as long as it is on.
        zoomActive = true;
        Zoom(in.wheel * WheelAxisPerNotch, ZoomSpeedMouse);
        zoomActive = false;
    }
}

void PanZoomCamera::StartPan(host::Vec3 pointer, int fingerId) {
    lastPanPosition = dragStartPosition = pointer;
    panFingerId = fingerId;
    // A new press catches a camera that is still gliding.
    delayMoveX = delayMoveY = false;
    slowDown = 0;
    dragTM = 0;
    panActive = true;
}

void PanZoomCamera::StartGlide(host::Vec3 end) {
    slowDown = 0;
    dragDis = ToViewport(dragStartPosition - end);
    if (!(dragTM > 0)) {
        // A pan that took no time has no speed to glide on.
        delayMoveX = delayMoveY = false;
        dragSpeedX = dragSpeedY = 0;
        return;
    }
    delayMoveX = delayMoveY = true;
    // Half a view dragged in 0.25 s at size 4 gives 0.5 / 0.25 * 4 * 0.125 = 1.
    dragSpeedX = dragDis.x / dragTM * size() * 0.125f;
    dragSpeedY = dragDis.y / dragTM * size() * 0.125f;
    ClampSpeeds();
}

void PanZoomCamera::ClampSpeeds() {
    const float limitX = GeneralConfig::DragSpeed;
    // The vertical limit keeps the 16 to 30 ratio of the pan speeds: a DragSpeed of 15 allows 8 in
    // y.
    const float limitY = GeneralConfig::DragSpeed / PanSpeedX * PanSpeedY;
    dragSpeedX = std::clamp(dragSpeedX, -limitX, limitX);
    dragSpeedY = std::clamp(dragSpeedY, -limitY, limitY);
}

bool PanZoomCamera::GlideOn(bool& flag, float& speed, float dis, float k) const {
    if (!flag) return false;
    if (dragTM > 0) {
        // The loss is taken once per call, with no time step. With k at 0.1 a speed of 1 runs 0.9,
        // 0.81 and so on, and drops below kGlideStop on the 88th call. A speed whose sign differs
        // from the drag's is set to zero.
        const float decrement = k * std::fabs(speed);
        if (dis > 0 && speed > 0) speed -= decrement;
        else if (dis < 0 && speed < 0) speed += decrement;
        else speed = 0;
        if (std::fabs(speed) < kGlideStop) speed = 0;
    }
    flag = dragTM > 0 && speed != 0;
    return flag;
}

void PanZoomCamera::Zoom(float offset, float speed) {
    if (offset == 0 || !zoomActive || !cam || PointerOverInterface()) return;
    if (!cam->orthographic) {
        cam->fieldOfView = std::clamp(cam->fieldOfView - offset * speed, ZoomBounds[0], ZoomBounds[1]);
        return;
    }
    // A positive offset makes the size smaller, which zooms in. The configured range is applied
    // last and decides the result.
    float s = std::max(cam->orthographicSize - offset * speed, 0.1f);
    s = std::clamp(s, GeneralConfig::MinCameraSize, GeneralConfig::MaxCameraSize);
    cam->orthographicSize = s;
    lastCameraSize = s;
    UpdatePanSpeeds();
    UpdateMoveDistances(s);
}

void PanZoomCamera::RelaxStep() {
    if (!cam) return;
    float s = cam->orthographicSize;
    // Within 0.5 of a limit the size drifts back by 0.1 per call unless a zoom is active. With a
    // maximum of 8, a size of 7.8 would go to 7.7, 7.6 and rest at about 7.5.
    if (s > GeneralConfig::MaxCameraSize - 0.5f && !zoomActive) s -= 0.1f;
    if (s < GeneralConfig::MinCameraSize + 0.5f && !zoomActive) s += 0.1f;
    cam->orthographicSize = s;
    lastCameraSize = s;
    UpdateMoveDistances(s);
}

// ---- scripted moves ----

static void AxisStep(float& pos, float target, float speed, bool& flag, float dt) {
    if (!flag) return;
    // The clamp prevents overshoot: from 9.5 towards 10 at speed 2 and dt 0.5 the result is 10,
    // not 10.5. The flag drops on the next call, when nothing is left to cover; a zero speed or
    // one pointing away drops it at once.
    if (speed > 0 && pos < target) pos = std::min(pos + speed * dt, target);
    else if (speed < 0 && pos > target) pos = std::max(pos + speed * dt, target);
    else flag = false;
}

void PanZoomCamera::MoveStep(float dt) {
    host::Vec3 p = position();
    AxisStep(p.x, targetPos.x, underControlSpeedX, xControlMove, dt);
    AxisStep(p.y, targetPos.y, underControlSpeedY, yControlMove, dt);
    AxisStep(p.z, targetPos.z, underControlSpeedZ, zControlMove, dt);
    Place(p);
    // The end is therefore seen one call after the last axis arrives. A call with no axis flag set
    // goes straight on to the zoom phase.
    if (xControlMove || yControlMove || zControlMove) return;
    controlScale = true;
    if (underBuildControl) {
        if (auto* build = BuildManager::Instance()) build->MoveFinish();
        underBuildControl = false;
    }
}

}  // namespace fh
