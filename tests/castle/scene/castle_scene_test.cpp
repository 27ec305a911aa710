// The castle as the game opens it: the new-game view, the limits at the castle's edges with the
// view easing back, the zoom settling into its comfort range, and the place kept between visits.
#include <gtest/gtest.h>

#include "castle/CastleSceneFixture.h"
#include "host/render.h"

namespace {

using host::Vec2;
using host::Vec3;

bool OnScreen(Vec3 s, float margin = 0) {
    return s.x >= margin && s.x <= 720 - margin && s.y >= margin && s.y <= 1280 - margin;
}

TEST_F(CastleSceneTest, ANewGameOpensOnTheAntechamberAndTheFloorPointAtRest) {
    // The castle camera draws; the default camera, turned like it, only projects.
    EXPECT_EQ(host::Camera::Main(), camera->cam.get());
    ASSERT_NE(facade->defaultCamera, nullptr);
    EXPECT_FALSE(facade->defaultCamera->drawing);
    EXPECT_EQ(facade->defaultCamera->object().rotation(), camera->object().rotation());
    EXPECT_NEAR(facade->defaultCamera->orthographicSize, 1280.0f / 720.0f * 3.8f, 1e-4);
    // Authored where the facade puts the land, at the new-game view, the land marker in its middle.
    EXPECT_EQ(camera->object().position(), facade->cameraStartPosition);
    EXPECT_EQ(camera->camStartPosition, facade->cameraStartPosition);
    const Vec3 pivot = Screen("Land/LandPivot");
    EXPECT_NEAR(pivot.x, 360, 2);
    EXPECT_NEAR(pivot.y, 640, 2);
    EXPECT_EQ(facade->landScreenPivotPos, engine().Find("Land/LandPivot")->position());
    // The Antechamber and the floor point where the heroine starts are in view, clear of the bars.
    EXPECT_TRUE(OnScreen(Screen("Land/Antechamber"), 250));
    EXPECT_TRUE(OnScreen(Screen(Vec3{0, 0, 0}), 250));
    EXPECT_EQ(host::PickUiElement(engine(), {360, 640}), nullptr);  // a press there pans
    EXPECT_TRUE(engine().input().multiTouchEnabled);                // and two fingers pinch
    EXPECT_FALSE(limits->JudgeOutOfLimit());
    const Vec3 start = camera->object().position();
    Step(60);
    EXPECT_EQ(camera->object().position(), start);  // inside the limits: no push-back
}

TEST_F(CastleSceneTest, APanPastAnEdgeStopsAndTheViewEasesBack) {
    auto& in = engine().input();
    // Drag the castle to the right, far: the view goes left until the left edge shows.
    in.PointerDown({100, 640});
    Step();
    float x = 100;
    for (int i = 0; i < 60 && !limits->JudgeOutOfLimit(); ++i) {
        x += 40;
        in.PointerMove({x, 640});
        Step();
    }
    ASSERT_TRUE(limits->JudgeOutOfLimit());
    EXPECT_GT(limits->GetLeftLimitPosition(), 0.0f);
    const Vec3 stopped = camera->object().position();
    in.PointerMove({x + 200, 640});
    Step();
    EXPECT_EQ(camera->object().position(), stopped);  // the pan stops at the edge
    in.PointerUp({x + 200, 640});
    Step();
    ASSERT_TRUE(engine().StepUntil([&] { return limits->GetLeftLimitPosition() <= -200; }, 600));
    EXPECT_FALSE(limits->JudgeOutOfLimit());
    const Vec3 eased = camera->object().position();
    Step(30);
    EXPECT_EQ(camera->object().position(), eased);  // and rests there
}

TEST_F(CastleSceneTest, TheWheelZoomsAndTheSizeSettlesIntoItsComfortRange) {
    auto& in = engine().input();
    in.PointerMove({360, 640});
    in.wheel = 10;  // ten notches in: 3.2 - 10 x 0.05
    Step();
    EXPECT_NEAR(camera->cam->orthographicSize, 2.7f, 1e-4);
    in.wheel = 40;
    Step();
    EXPECT_NEAR(camera->cam->orthographicSize, 2.1f, 1e-4);  // 2.0 at most, relaxed at once
    ASSERT_TRUE(engine().StepUntil([&] { return camera->cam->orthographicSize >= 2.5f; }, 10));
    Step(5);
    EXPECT_NEAR(camera->cam->orthographicSize, 2.5f, 0.1f);
}

class CastleSceneStageThreeTest : public CastleSceneTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        d.tutorialProgress = 3;
        d.cameraSavePositioin = fh::PositionInfo{};
        d.cameraSavePositioin->x = 84.9f;
        d.cameraSavePositioin->y = 71.5f;
        d.cameraSavePositioin->z = -86.3f;
    }
};

TEST_F(CastleSceneStageThreeTest, TheCastleComesBackWhereItWasLeftAtTheStartZoom) {
    EXPECT_EQ(camera->object().position(), (Vec3{84.9f, 71.5f, -86.3f}));
    camera->object().SetPosition({85.2f, 71.0f, -85.9f});
    camera->cam->orthographicSize = 4.1f;
    ASSERT_TRUE(engine().LoadScene("_Scenes/CastleScene"));  // leave the castle and come back
    Step();
    auto* again = fh::CameraControl::Instance()->camera3D.get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->object().position(), (Vec3{85.2f, 71.0f, -85.9f}));
    EXPECT_FLOAT_EQ(again->cam->orthographicSize, 3.2f);
}

}  // namespace
