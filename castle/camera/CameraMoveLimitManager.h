#pragma once
// The four markers that bound the castle camera: each is projected to the screen and compared with
// the screen's left or bottom edge. The camera is outside its limits when the left marker is right
// of the left edge, the right marker left of it, the up marker below the bottom edge or the down
// marker above it.
#include <string>

#include "core/scene/SceneSingleton.h"
#include "host/object.h"

namespace host {
class Camera;
}

namespace fh {

class CameraMoveLimitManager final : public SceneSingleton<CameraMoveLimitManager> {
public:
    // Template settings: "leftLimit", "rightLimit", "upLimit", "downLimit" (paths in the scene).
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    host::Ref<host::Object> leftLimit;
    host::Ref<host::Object> rightLimit;
    host::Ref<host::Object> upLimit;
    host::Ref<host::Object> downLimit;
    // Screen x of the left and right markers and screen y of the up and down markers at the last test.
    float leftLimitNumber = 0;
    float rightLimitNumber = 0;
    float upLimitNumber = 0;
    float downLimitNumber = 0;

    // Screen distances (pixels) from the left edge and the bottom edge inside which a marker pushes
    // the camera back.
    static constexpr float kPushBackX = 200;
    static constexpr float kPushBackY = 100;

    bool JudgeOutOfLimit();
    // The camera position nearest `wanted` at which no marker pushes the camera back: a scripted
    // move aimed past an edge would otherwise be held off its target by the push-back for ever.
    // Between two markers closer together than the view, the middle between them.
    host::Vec3 ClampToLimits(host::Vec3 wanted) const;
    float GetLeftLimitPosition();
    float GetRightLimitPosition();
    float GetUpLimitPosition();
    float GetDownLimitPosition();

private:
    // Screen position of a marker with the castle camera; a missing marker never limits.
    host::Vec3 Project(const host::Ref<host::Object>& marker, float missing) const;
    host::Camera* CastleCamera() const;
    std::string paths_[4];
};

}  // namespace fh
