/*
 * Passes requests from the rest of the game on to Camera3DManager, and moves the camera itself in
 * two cases: placing it at the start and following a character. Configure stores scene paths,
 * OnWake turns them into references and OnStart uses them, so the three must run in that order.
 * LockToRole notes a character and its position, and OnFrame then carries the camera along by each
 * frame's movement. Requests to the camera are dropped when no castle camera was found.
 */
#include "castle/camera/CameraControl.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraMoveLimitManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/render.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "level/tutorial/TutorialManager.h"
#include "progression/Role.h"
#include "progression/RoleManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CameraControl);

namespace {

constexpr float kCos45 = 0.70710677f;
constexpr float kCos30 = 0.86602545f;
// Where the land sits in the world, turned to face the castle camera.
constexpr host::Vec3 kLandRotation{30, -45, 0};
constexpr host::Vec3 kLandPosition{33.95f, 13.2f, -37.8f};

bool Finite(host::Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

const char* RoleName(RoleType t) {
    // Indexed by the enum's value, so order and count must follow RoleType; a value added there
    // without a name here would read past the end.
    static const char* names[] = {"Brisenne", "Zuve", "Arthur", "Cat", "Tina", "None"};
    return names[static_cast<int>(t)];
}

}  // namespace

void CameraControl::Configure(const nlohmann::json& s) {
    camera3DPath_ = host::SettingOr(s, "camera3D", camera3DPath_);
    landPivotPath_ = host::SettingOr(s, "landPivot", landPivotPath_);
    defaultCameraPath_ = host::SettingOr(s, "defaultCamera", defaultCameraPath_);
    cameraStartPosition = host::JsonVec3(s, "cameraStartPosition", cameraStartPosition);
}

void CameraControl::OnWake() {
    SceneSingleton::OnWake();
    auto& engine = host::Engine::Get();
    auto find = [&](const std::string& path, const char* what) -> host::Object* {
        // An empty path is skipped without a report; a path that finds nothing is a content error.
        if (path.empty()) return nullptr;
        host::Object* o = engine.Find(path);
        if (!o) DebugUtils::ContentError(object().Path(), std::string("no ") + what + " at \"" + path + "\"");
        return o;
    };
    if (host::Object* o = find(camera3DPath_, "castle camera"))
        if (auto* c = o->Get<Camera3DManager>()) camera3D = c->ref<Camera3DManager>();
    if (host::Object* o = find(landPivotPath_, "land marker")) landPivot = o->ref();
    if (host::Object* o = find(defaultCameraPath_, "default camera"))
        if (auto* c = o->Get<host::Camera>()) defaultCamera = c->ref<host::Camera>();
}

void CameraControl::OnStart() {
    if (landPivot) {
        // Read before the land is turned and placed below, which would shift a marker that hangs
        // under it. BuildControlMoveToPosition measures from this value.
        landScreenPivotPos = landPivot->position();
        if (host::Object* land = landPivot->parent()) {
            land->SetLocalEulerAngles(kLandRotation);
            land->SetLocalPosition(kLandPosition);
        }
    }
    if (!camera3D) return;
    const auto& record = UserDataManager::Instance().GetService();
    host::Vec3 at = cameraStartPosition;
    // From tutorial stage 3 on the castle opens where it was left; before anything was saved, or
    // when the saved place is not a number, at the new-game view.
    if (record.tutorialProgress >= 3 && record.cameraSavePositioin) {
        const PositionInfo& saved = *record.cameraSavePositioin;
        if (Finite({saved.x, saved.y, saved.z})) at = {saved.x, saved.y, saved.z};
    }
    if (Finite(at)) camera3D->object().SetPosition(at);
}

void CameraControl::OnFrame() {
    const auto& in = host::Engine::Get().input();
    if (TestConfig::DeveloperRun() && in.KeyDown(host::Key::O)) {
        lockToBrisenne = lockToRole = false;
        PlotManager::isPlotFinish = true;
    }
    if (!lockToRole) return;
    if (!targetRole) {
        lockToRole = false;  // the character left the castle
        return;
    }
    const host::Vec3 now = targetRole->object().position();
    const host::Vec3 d = now - roleStartPos;
    positionOffset = d;
    if (camera3D) {
        // The character's walk on the floor, seen along the camera's axes.
        const float across = (d.x + d.z) * kCos45 * kCos45;
        // The floor is seen at a slant, so a walk away counts half, and dividing by kCos30 turns
        // it into a rise in y. A step of (1, 0, 1) moves the camera by (1, 0, 1); a step of (-1,
        // 0, 1) gives 2 x 0.7071 x 0.5 / 0.866 = 0.816 upward and nothing across.
        const float upward = (d.z - d.x) * kCos45 * 0.49999997f / kCos30;
        const host::Vec3 p = camera3D->object().position() + host::Vec3{across, upward, across};
        if (Finite(p)) camera3D->object().SetPosition(p);
    }
    // Brought up to date each frame, so d holds one frame's walk; otherwise the whole way would be
    // added again and again.
    roleStartPos = now;
}

void CameraControl::GoTo2DPosition(host::Vec3 target, float scale, float tm) {
    if (camera3D) camera3D->MoveTo(target, tm, scale, false);
}

// Differs from GoTo2DPosition in the order of time and size. The last argument is not used, as
// Camera3DManager::MoveTo gives the zoom the same duration as the move.
void CameraControl::MoveTo2DPosition(host::Vec3 target, float moveTime, float scale, float /*sacleTime*/) {
    if (camera3D) camera3D->MoveTo(target, moveTime, scale, false);
}

void CameraControl::BuildControlMoveToPosition(host::Vec3 landPosition, float moveTime) {
    if (!camera3D) return;
    camera2DTargetPosition = landPosition;
    // The camera keeps the offset it woke with: a target 4 units along x from the land marker puts
    // it 4 units along x from camStartPosition.
    camera3DTargetPosition = landPosition - landScreenPivotPos + camera3D->camStartPosition;
    // An item near the castle's edge: stop where the push-back lets the camera rest, or the build
    // would wait on a move that never arrives.
    if (auto* limits = CameraMoveLimitManager::Instance()) camera3DTargetPosition = limits->ClampToLimits(camera3DTargetPosition);
    camera3D->MoveTo(camera3DTargetPosition, moveTime, camera3D->size(), true);
}

void CameraControl::LockToRole(RoleType followRole) {
    // None looks nobody up and follows the character stored before, if it is still there.
    if (followRole != RoleType::None) {
        RoleManager* roles = RoleManager::Instance();
        Role* role = roles ? roles->Find(followRole) : nullptr;
        if (role) targetRole = role->ref<Role>();
        else DebugUtils::Log(DebugType::Other, std::string("LockToRole: ") + RoleName(followRole) + " is not in the castle");
    }
    if (!targetRole) {
        DebugUtils::Log(DebugType::Other, "LockToRole: no character to follow");
        return;
    }
    // Taken at the moment of locking; an older position would make the camera jump in the first
    // frame.
    roleStartPos = targetRole->object().position();
    lockToRole = true;
}

void CameraControl::LockCamera() {
    if (camera3D) camera3D->isUnderPlot = true;
}

void CameraControl::UnlockCamra() {
    if (camera3D) camera3D->isUnderPlot = false;
}

void CameraControl::StopMove() {
    if (camera3D) camera3D->StopMove();
}

void CameraControl::RestortCameraDealyMove() {
    if (camera3D) camera3D->RestoreDelayMove();
}

// FinishTutorialScale has to follow, or the size stays exempt from relaxing.
void CameraControl::TutorialScaleCamera(float scaleIndex, float scaleTime) {
    if (camera3D) camera3D->ScaleTo(scaleIndex, scaleTime);
}

void CameraControl::FinishTutorialScale() {
    if (camera3D) camera3D->FinishTutorialScale();
}

// A scripted zoom still running goes on from this size, as ZoomStep reads it afresh each frame.
void CameraControl::SetAllCameraSize(float size) {
    if (camera3D && camera3D->cam) camera3D->cam->orthographicSize = size;
}

bool CameraControl::IsPointerOverUIObject(const host::Canvas* canvas, host::Vec2 screenPosition) {
    return canvas && host::PickUiElementIn(*canvas, screenPosition) != nullptr;
}

bool CameraControl::JudgeClickOnUI() const {
    const auto& in = host::Engine::Get().input();
    host::Vec2 at;
    if (!in.touches.empty()) at = in.touches.front().position;
    else if (in.pointer.down) at = in.pointer.position;
    else return false;
    auto canvasOf = [](const host::Object& o) { return o.GetInParent<host::Canvas>(); };
    if (auto* dialogs = DialogManagerTemp::Instance(); dialogs && IsPointerOverUIObject(canvasOf(dialogs->object()), at))
        return true;
    if (auto* bar = CastleSceneUIManager::Instance(); bar && IsPointerOverUIObject(canvasOf(bar->object()), at))
        return true;
    // The canvas is looked up from the first child, so a tutorial manager without children covers
    // nothing.
    if (auto* tutorial = TutorialManager::Instance(); tutorial && tutorial->object().ChildCount() > 0)
        if (IsPointerOverUIObject(canvasOf(*tutorial->object().Child(0)), at)) return true;
    return false;
}

}  // namespace fh
