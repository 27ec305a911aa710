#pragma once
// The one way the rest of the game reaches the castle camera: cutscenes move, zoom and lock it and
// make it follow a character, the items cancel its glide and ask whether a touch lies over the
// interface, and the depth sorting projects through its default camera. When the castle starts it
// places the land and puts the camera at the new-game view, or, from tutorial stage 3 on, where the
// camera was when the castle last closed.
#include <string>

#include "core/scene/SceneSingleton.h"
#include "host/math.h"
#include "host/ref.h"
#include "progression/RoleType.h"

namespace host {
class Camera;
class Canvas;
class Object;
}  // namespace host

namespace fh {

class Camera3DManager;
class Role;

class CameraControl final : public SceneSingleton<CameraControl> {
public:
    // Template settings: "camera3D" (the castle camera's object), "landPivot" (the land marker),
    // "defaultCamera" (the depth-sorting camera's object), as paths in the scene; and
    // "cameraStartPosition" [x, y, z], the camera's position in a new game.
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;

    host::Ref<Camera3DManager> camera3D;
    host::Ref<host::Object> landPivot;
    host::Ref<host::Camera> defaultCamera;
    host::Vec3 cameraStartPosition{78.5f, 66.1f, -102.0f};
    host::Vec3 camera2DTargetPosition;
    host::Vec3 camera3DTargetPosition;
    host::Vec3 positionOffset;      // the followed character's last movement
    host::Vec3 roleStartPos;        // the followed character's position at the previous frame
    host::Vec3 landScreenPivotPos;  // the land marker's position when the castle started
    bool lockToBrisenne = false;
    bool lockToRole = false;
    host::Ref<Role> targetRole;

    void GoTo2DPosition(host::Vec3 target, float scale, float tm);
    void MoveTo2DPosition(host::Vec3 target, float moveTime, float scale, float sacleTime);
    void BuildControlMoveToPosition(host::Vec3 landPosition, float moveTime);
    void LockToRole(RoleType followRole);
    void UnlockToRole() { lockToRole = false; }
    void LockToBrisenne(const std::string& /*actor*/) {}
    void UnlockToBrisenne() { lockToBrisenne = false; }
    void LockCamera();
    void UnlockCamra();
    void StopMove();
    void RestortCameraDealyMove();
    void TutorialScaleCamera(float scaleIndex, float scaleTime);
    void FinishTutorialScale();
    void SetAllCameraSize(float size);
    // Whether the first finger (on a desktop: the held mouse) lies over the dialogs, the castle
    // interface bar or the tutorial overlay.
    bool JudgeClickOnUI() const;
    // Whether any element of that canvas lies under the screen position.
    static bool IsPointerOverUIObject(const host::Canvas* canvas, host::Vec2 screenPosition);

private:
    std::string camera3DPath_, landPivotPath_, defaultCameraPath_;
};

}  // namespace fh
