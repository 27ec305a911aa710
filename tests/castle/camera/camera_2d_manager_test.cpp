// The flat twin of the castle camera, on a small scene of its own: bounds around the map's origin,
// the drift back from them, the freeze while an item is pressed, and its scripted moves.
#include <gtest/gtest.h>

#include <vector>

#include "castle/CastleCameraFixture.h"
#include "castle/camera/Camera2DManager.h"
#include "castle/items/BuildManager.h"
#include "core/events/GlobalVariables.h"
#include "cutscene/PlotCameraManager.h"
#include "host/resources.h"

namespace {

using fh::Camera2DManager;
using fh::GeneralConfig;
using host::Vec2;
using host::Vec3;

class FlatCameraTest : public CastleCameraTest {
protected:
    void SetUp() override {
        CastleCameraTest::SetUp();
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(std::string(FH_FIXTURES_DIR) + "/resources");
        ASSERT_TRUE(engine().LoadScene("_Scenes/FlatCastle"));
        cam = engine().Find("Main Camera")->Get<Camera2DManager>();
        ASSERT_NE(cam, nullptr);
    }
    void TearDown() override {
        host::Resources::SetRoot(oldRoot);
        CastleCameraTest::TearDown();
    }
    float X() const { return cam->object().position().x; }
    std::string oldRoot;
    Camera2DManager* cam = nullptr;
};

TEST_F(FlatCameraTest, WakingMeasuresFromTheLandAtTheStartSize) {
    EXPECT_EQ(cam->mapStartPos, (Vec3{10, -4, 0}));
    EXPECT_FLOAT_EQ(cam->cam->orthographicSize, 3.2f);
    EXPECT_NEAR(GeneralConfig::MaxMoveDistanceX, 133.56f, 1e-3);
}

TEST_F(FlatCameraTest, APanStopsAtTheBoundAndTheViewDriftsBackUntilTwoInside) {
    // Each frame the pointer moves a whole view to the left: 12 units to the right, z untouched.
    Press({700, 640});
    for (int i = 1; i <= 15; ++i) DragTo({700.0f - 720 * i, 640});
    const float bound = 10 + 133.56f;
    EXPECT_NEAR(X(), bound, 1e-3);
    EXPECT_EQ(cam->object().position().z, -10.0f);
    Release({700.0f - 720 * 15, 640});
    // The glide runs into the bound and ends there; from then on 0.12 a frame until more than 2 inside.
    EXPECT_FALSE(cam->delayMoveX);
    EXPECT_NEAR(X(), bound - 0.12f, 1e-3);
    std::vector<float> steps;
    for (int i = 0; i < 20; ++i) {
        const float x = X();
        Step();
        steps.push_back(X() - x);
    }
    int drifting = 0;
    for (float s : steps)
        if (s < 0) {
            EXPECT_NEAR(s, -0.12f, 1e-4);
            ++drifting;
        }
    EXPECT_EQ(drifting, 16);
    EXPECT_LT(X(), bound - 2);
    EXPECT_GT(X(), bound - 2.12f);
}

TEST_F(FlatCameraTest, ALongPressOnAnItemFreezesTheCamera) {
    fh::GlobalVariables::UnderChangeItemControl = true;
    cam->MoveTo({20, 0, 0}, 0.5f, 3.2f, 0, false);
    Press({360, 640});
    DragTo({100, 640});
    Release({100, 640});
    Step(60);
    EXPECT_EQ(cam->object().position(), (Vec3{10, -4, -10}));
    fh::GlobalVariables::UnderChangeItemControl = false;
    ASSERT_TRUE(engine().StepUntil([&] { return X() == 20.0f; }, 60));  // the move goes on
}

TEST_F(FlatCameraTest, ACutsceneStepKeepsThePlayerOut) {
    fh::PlotManager::currStep = 2;
    Press({360, 640});
    DragTo({100, 640});
    Release({100, 640});
    EXPECT_EQ(cam->object().position(), (Vec3{10, -4, -10}));
    fh::PlotManager::currStep = 0;
    Press({360, 640});
    DragTo({100, 640});
    EXPECT_GT(X(), 10.0f);
}

TEST_F(FlatCameraTest, AScriptedMoveHasNoLeastSpeedAndItsZoomReportsNothing) {
    engine().CreateObject("PlotCameraManager").Add<fh::PlotCameraManager>().isStepFinished = false;
    auto& build = engine().CreateObject("BuildManager").Add<fh::BuildManager>();
    build.isStepFinished = false;
    // 0.004 in 2 s is slow, and still taken; the zoom gets its own second.
    cam->MoveTo({10.004f, -3, 55}, 2, 4.2f, 1, true);
    EXPECT_NEAR(cam->underControlSpeedX, 0.002f, 1e-6);
    EXPECT_FLOAT_EQ(cam->controlScaleSpeed, 1.0f);
    ASSERT_TRUE(engine().StepUntil([&] { return build.isCameraMoveFinish; }, 200));
    const Vec3 p = cam->object().position();
    EXPECT_FLOAT_EQ(p.x, 10.004f);
    EXPECT_FLOAT_EQ(p.y, -3.0f);
    EXPECT_EQ(p.z, -10.0f);  // no z in its moves
    EXPECT_FLOAT_EQ(cam->cam->orthographicSize, 3.2f);
    ASSERT_TRUE(engine().StepUntil([&] { return !cam->controlScale; }, 100));
    EXPECT_GE(cam->cam->orthographicSize, 4.2f);  // the last step may pass it
    EXPECT_LT(cam->cam->orthographicSize, 4.2f + 1.0f / 64 + 1e-4f);
    EXPECT_TRUE(fh::PlotCameraManager::Instance()->reportedSteps.empty());
}

}  // namespace
