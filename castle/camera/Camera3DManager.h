#pragma once
// The castle camera: an orthographic camera looking down at the isometric castle. The player pans
// it (a horizontal screen move changes x and z together, a vertical one y) and it glides on after
// the release; pinch and wheel zoom it and the size relaxes back into its comfort range; four limit
// markers stop a pan at the castle's edges and push the view gently back inside. Cutscenes move and
// zoom it through the facade (CameraControl), and it reports the end of those moves. It saves its
// position when it is disabled (the castle scene closes); the size always starts at 3.2.
#include <array>

#include "castle/camera/PanZoomCamera.h"

namespace fh {

class Camera3DManager final : public PanZoomCamera {
public:
    // World bounds of a clamp that nothing uses.
    static constexpr std::array<float, 2> BoundsX{-100, 5};
    static constexpr std::array<float, 2> BoundsZ{-180, -4};

    host::Vec3 camStartPosition;       // where it was when it woke; the build move offsets from it
    bool underTutorialControl = false;  // a tutorial zoom holds the size: no relax
    bool isUnderCinemaControl = false;  // the cutscene editor drives it: no glide

    void OnWake() override;
    void OnFrame() override;
    void OnDisable() override;

    // A scripted move to the target over moveTime seconds, then a zoom to size `scale`; with
    // underControl the end of the move releases the build step waiting for it.
    void MoveTo(host::Vec3 target, float moveTime, float scale, bool underControl);
    // A zoom under tutorial control.
    void ScaleTo(float scaleIndex, float scaleTime);
    void FinishTutorialScale() { underTutorialControl = false; }
    void UnderCinemaControl() { isUnderCinemaControl = true; }
    void ReleaseCinemaControl();
    // Drops the glide, and starts the next drag measure from where the pointer is.
    void RestoreDelayMove();

protected:
    bool FirstTouchOverCanvas() const override;
    void PanStep(host::Vec3 pointer) override;
    void InertiaStep() override;

private:
    bool OutOfLimit() const;
    void PushBackStep();
    void ZoomStep(float dt);
};

}  // namespace fh
