#pragma once
// What the castle camera and its flat twin share: the player's pan with a finger or the mouse and
// the glide after the release, the pinch and wheel zoom with the relax back into the comfort range,
// and the scripted move and zoom of cutscenes. Each camera says how a pan, the glide and the
// push-back at the edges move it, and how the end of a scripted zoom is told.
//
// Screen positions are pixels from the lower-left of the camera's view; moves are turned into
// viewport units (fractions of the view) before they move the camera.
#include <array>

#include "host/components.h"
#include "host/object.h"
#include "host/ref.h"

namespace fh {

class PanZoomCamera : public host::Behaviour {
public:
    // Pan speeds, from the size: size x 0.125 x 30 and x 16 (30 and 16 before a camera wakes).
    static inline float PanSpeedX = 30;
    static inline float PanSpeedY = 16;
    static constexpr float ZoomSpeedTouch = 0.01f;
    static constexpr float ZoomSpeedMouse = 0.5f;
    static constexpr std::array<float, 2> ZoomBounds{10, 85};  // field of view, when not orthographic
    // The wheel's axis value for one notch.
    static constexpr float WheelAxisPerNotch = 0.1f;

    host::Ref<host::Camera> cam;
    bool panActive = false;
    bool delayMoveX = false;  // the glide runs on the horizontal axis
    bool delayMoveY = false;
    host::Vec3 lastPanPosition;
    int panFingerId = 0;
    bool zoomActive = false;
    std::array<host::Vec2, 2> lastZoomPositions{};
    float dragTM = 0;  // seconds since the pan started
    host::Vec3 dragStartPosition;
    host::Vec3 dragEndPosition;
    host::Vec3 dragDis;  // start minus end of the last pan, viewport units
    float dragSpeedX = 0;
    float dragSpeedY = 0;
    float slowDown = 0;
    float perSlowDown = 0.01f;
    bool xControlMove = false;
    bool yControlMove = false;
    bool zControlMove = false;
    bool controlScale = false;  // the zoom phase of a scripted move runs
    host::Vec3 targetPos;
    float underControlSpeedX = 0;
    float underControlSpeedY = 0;
    float underControlSpeedZ = 0;
    float controlMoveTime = 0;
    float controlScaleTime = 0;
    float controlScaleIndex = 0;  // target size of the scripted zoom
    float controlScaleSpeed = 0;
    float lastCameraSize = 3.2f;
    bool underBuildControl = false;
    bool isUnderPlot = false;  // a cutscene runs: no glide

    // Ends a scripted move or zoom at once, without a report.
    void StopMove();
    float size() const { return cam ? cam->orthographicSize : lastCameraSize; }
    // The shared pan distances of GeneralConfig for a size.
    static void UpdateMoveDistances(float size);

protected:
    // Waking: the camera of this object at the start size, field of view 60, the pan speeds.
    void WakeCamera();
    // Pan speeds and the glide's slow-down from the size.
    void UpdatePanSpeeds();
    // The size changed since the last frame: the facade hears of it.
    void ReportSizeChange();
    // The touch step when fingers are down or a finger gesture just ended, else the mouse step and
    // the glide.
    void PlayerInput();
    void Zoom(float offset, float speed);
    void RelaxStep();
    // One frame of a scripted move on every axis with its flag; the end starts the zoom phase and
    // releases a build step waiting for the camera.
    void MoveStep(float dt);
    // One frame of the glide on one axis: the speed decays by k of itself while it runs the way
    // the drag went; answers whether the axis still glides (a pan of no time never does).
    bool GlideOn(bool& flag, float& speed, float dis, float k) const;
    // Moves the camera, unless the position is not a number.
    void Place(host::Vec3 position);
    host::Vec3 position() const { return object().position(); }
    host::Vec3 ToViewport(host::Vec3 pixels) const;
    // Whether an interface element lies under the pointer: the first finger, else the mouse.
    bool PointerOverInterface() const;

    // Whether the first finger lies over one of the game's interface canvases.
    virtual bool FirstTouchOverCanvas() const = 0;
    virtual void PanStep(host::Vec3 pointer) = 0;
    virtual void InertiaStep() = 0;

private:
    void TouchStep();
    void MouseStep();
    void StartPan(host::Vec3 pointer, int fingerId);
    // The pan ended with the pointer at `end`: the glide starts from the pan's speed.
    void StartGlide(host::Vec3 end);
    void ClampSpeeds();
    bool touchGesture_ = false;  // a finger pan or pinch has not been closed by the touch step yet
};

}  // namespace fh
