/*
 * Shows a bubble of text that follows a role for a limited time. Configure supplies the paths that
 * OnWake uses to find the text and background, Enter fills and sizes them and sets the target, and
 * OnFrame then moves the bubble until its time is up or the target is gone. Hide destroys the
 * whole object, so a bubble serves once.
 */
#include "progression/BubbleManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "castle/scene/SceneRefs.h"
#include "core/config/GeneralConfig.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "progression/Role.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BubbleManager);

namespace {
constexpr float kPadding = 36;
constexpr float kMinWidth = 120;
// A rough width of a character of the bubble's text, as a share of its font size.
constexpr float kCharWidth = 0.52f;

// Falls back on the main camera when any link of the castle's camera chain is missing; Follow
// still checks the result for null.
host::Camera* CastleCamera() {
    if (auto* facade = CameraControl::Instance(); facade && facade->camera3D && facade->camera3D->cam)
        return facade->camera3D->cam.get();
    return host::Camera::Main();
}
}  // namespace

void BubbleManager::Configure(const nlohmann::json& s) {
    textPath_ = host::SettingOr(s, "text", textPath_);
    backgroundPath_ = host::SettingOr(s, "background", backgroundPath_);
    height = host::SettingOr(s, "height", height);
}

void BubbleManager::OnWake() {
    if (auto* t = SettingComponent<host::UiText>(*this, "text", textPath_, "UiText")) text = t->ref<host::UiText>();
    if (auto* b = SettingComponent<host::UiImage>(*this, "background", backgroundPath_, "UiImage"))
        background = b->ref<host::UiImage>();
}

void BubbleManager::Enter(Role& role, const std::string& content) {
    target = role.ref<Role>();
    shownFor = 0;
    object().SetAsFirstSibling();
    if (text) text->text = content;
    if (text && background) {
        const float font = static_cast<float>(text->fontSize);
        // size() counts bytes, so text with multi-byte characters is estimated wider than it has
        // characters.
        const float wide = static_cast<float>(content.size()) * font * kCharWidth;
        const float inner = GeneralConfig::BubbleMaxLength - kPadding;
        // With an inner width of 300, a text 450 wide gives 1 + 1 = 2 lines, and one 200 wide
        // gives 0, raised to 1.
        const int lines = std::max(1, static_cast<int>(wide / inner) + (wide > inner ? 1 : 0));
        text->wrap = lines > 1;
        // clamp needs its lower bound to be no greater than the upper, so BubbleMaxLength must not
        // fall below kMinWidth.
        const float w = std::clamp(wide + kPadding, kMinWidth, GeneralConfig::BubbleMaxLength);
        const float h = static_cast<float>(lines) * font * 1.25f + kPadding * 0.75f;
        text->size = {w - kPadding, h};
        background->size = {w, h};
    }
    // Placed at once instead of waiting for the next OnFrame.
    Follow();
}

void BubbleManager::Follow() {
    host::Camera* cam = CastleCamera();
    host::Object* parent = object().parent();
    if (!target || !cam || !parent) return;
    const host::Vec2 at = cam->WorldToCanvas(target->object().position());
    // Moves the origin from the canvas corner to its centre: a role in the middle gives x = 0 and
    // y = height.
    const host::Vec3 world{at.x - host::kCanvasWidth / 2.0f, at.y - host::kCanvasHeight / 2.0f + height, parent->position().z};
    object().SetPosition(world);
}

void BubbleManager::OnFrame() {
    // Also true before Enter has set a target, so Enter has to run before the first frame or the
    // bubble removes itself.
    if (!target) {
        Hide();
        return;
    }
    Follow();
    shownFor += host::Engine::Get().clock().deltaTime;
    if (shownFor >= GeneralConfig::BubbleShowTime) Hide();
}

void BubbleManager::Hide() {
    // Makes a second call do nothing while the object is already waiting to be destroyed.
    if (object().DestroyPending()) return;
    object().SetActive(false);
    host::Engine::Get().Destroy(object());
}

}  // namespace fh
