#pragma once
// The castle camera's flat twin, for a castle drawn as a plain 2D map: it pans along the screen's
// axes and stays inside world bounds around the map's origin (the object named "Land") instead of
// screen-projected markers. It freezes while an item is long-pressed or restyled, ignores the
// player during a cutscene step, and does not save its position. No castle scene carries it.
#include "castle/camera/PanZoomCamera.h"

namespace fh {

class Camera2DManager final : public PanZoomCamera {
public:
    host::Vec3 mapStartPos;  // "Land" when the camera woke; the bounds are measured from it

    void OnWake() override;
    void OnFrame() override;

    // A scripted move to the target over moveTime seconds with a zoom to `scale` over scaleTime.
    void MoveTo(host::Vec3 target, float moveTime, float scale, float scaleTime, bool underControl);

protected:
    bool FirstTouchOverCanvas() const override;
    void PanStep(host::Vec3 pointer) override;
    void InertiaStep() override;

private:
    float MinX() const;
    float MaxX() const;
    float MinY() const;
    float MaxY() const;
    void PushBackStep();
    void ZoomStep(float dt);
};

}  // namespace fh
