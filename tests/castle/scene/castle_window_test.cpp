// The castle in the window: the start view, a zoomed view and the view at an edge, drawn by the
// window back-end. Set FH_CASTLE_SHOTS to a path prefix to keep the pictures.
#include <gtest/gtest.h>

#include "ScreenshotReader.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "castle/camera/CameraMoveLimitManager.h"
#include "platform/TitleWindowFixture.h"

namespace {

using host::Vec2;
using host::Vec3;

class CastleWindowTest : public TitleWindowTest {};

bool Near(SDL_Color c, int r, int g, int b, int tol = 12) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

TEST_F(CastleWindowTest, TheCastleIsSeenFromAboveAtAnAngleAndCanBeZoomedAndPanned) {
    auto& engine = host::Engine::Get();
    fh::InitGame::Instance()->asyncMainScene->allowSceneActivation = true;  // as Play does
    ASSERT_TRUE(engine.StepUntil([&] { return engine.activeScene().name() == "CastleScene"; }, 120));
    engine.Step(90);  // the fade-in is over
    auto* camera = fh::CameraControl::Instance()->camera3D.get();
    ASSERT_NE(camera, nullptr);
    const host::Camera& cam = *camera->cam;

    // The rug on the floor is a diamond twice as wide as it is tall, around the floor point.
    const Vec2 floor = cam.WorldToCanvas({0, 0, 0});
    ::Shot start = LoadShot(this->Shot("castle_start", "FH_CASTLE_SHOTS"));
    ASSERT_GT(start.w, 0);
    const Vec2 onRug = cam.WorldToCanvas({0, 0, -0.8f});  // on the rug, below the heroine's feet
    EXPECT_TRUE(Near(start.At(static_cast<int>(onRug.x), static_cast<int>(onRug.y)), 168, 80, 74));
    // Past the rug's corners, along the screen: the room's floor again.
    const int tip = static_cast<int>(floor.x + 1.414f * 200 + 10);
    EXPECT_FALSE(Near(start.At(tip, static_cast<int>(floor.y)), 168, 80, 74));
    EXPECT_TRUE(Near(start.At(static_cast<int>(floor.x + 1.3f * 200), static_cast<int>(floor.y)), 168, 80, 74));

    // Zoomed out by the wheel as far as it goes, then settled at 4.9.
    auto& in = engine.input();
    in.PointerMove({360, 640});
    in.wheel = -60;
    engine.Step(10);
    EXPECT_NEAR(cam.orthographicSize, 4.9f, 0.11f);
    this->Shot("castle_zoomed", "FH_CASTLE_SHOTS");

    // Dragged to the castle's left edge: the view stops there, then eases back in.
    in.PointerDown({60, 640});
    engine.Step();
    auto* limits = fh::CameraMoveLimitManager::Instance();
    for (float x = 60; x < 700 && !limits->JudgeOutOfLimit(); x += 30) {
        in.PointerMove({x, 640});
        engine.Step();
    }
    EXPECT_TRUE(limits->JudgeOutOfLimit());
    this->Shot("castle_edge", "FH_CASTLE_SHOTS");
    in.PointerUp(in.pointer.position);
    ASSERT_TRUE(engine.StepUntil([&] { return !limits->JudgeOutOfLimit(); }, 300));
}

}  // namespace
