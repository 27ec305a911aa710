// The castle camera: pan and glide, zoom and relax, the limits and the push-back, scripted moves and
// their reports, and the saved position.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "castle/CastleCameraFixture.h"
#include "castle/items/BuildManager.h"
#include "cutscene/PlotCameraManager.h"
#include "host/ui_build.h"

namespace {

using fh::Camera3DManager;
using fh::GeneralConfig;
using host::Vec2;
using host::Vec3;

// The middle of the 720 x 1280 screen, so a drag from here has room on each side. Pixel distances
// below turn into shares of the view by those two sizes.
constexpr Vec2 kCentre{360, 640};

TEST_F(CastleCameraTest, WakingSetsTheStartSizeThePanSpeedsAndTheSharedPanDistances) {
    // Set against the expected outcome first, so the check further down proves that waking
    // switches multi-touch on and did not merely find it on.
    engine().input().multiTouchEnabled = false;  // as start-up leaves it
    Camera3DManager& cam = MakeCastleCamera();
    EXPECT_EQ(cam.camStartPosition, kCameraAt);
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, 3.2f);
    EXPECT_FLOAT_EQ(cam.cam->fieldOfView, 60.0f);
    // The horizontal pan speed follows the view size: 3.2 x 0.125 x 30 = 12. It is a static, so a
    // later zoom changes it for whoever reads it.
    EXPECT_FLOAT_EQ(Camera3DManager::PanSpeedX, 12.0f);
    EXPECT_FLOAT_EQ(Camera3DManager::PanSpeedY, 6.4f);
    EXPECT_FLOAT_EQ(cam.perSlowDown, 0.024f);
    EXPECT_TRUE(engine().input().multiTouchEnabled);
    EXPECT_NEAR(GeneralConfig::MaxMoveDistanceX, 133.56f, 1e-3);
    EXPECT_NEAR(GeneralConfig::MinMoveDistanceX, -133.56f, 1e-3);
    EXPECT_NEAR(GeneralConfig::MaxMoveDistanceY, 129.784f, 1e-3);
    EXPECT_NEAR(GeneralConfig::MinMoveDistanceY, -129.784f, 1e-3);
}

TEST_F(CastleCameraTest, AMouseDragPansAlongTheIsometricAxes) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    Press(kCentre);
    // 72 pixels right is 0.1 of the view: x and z fall by 0.1 x cos 45 x 12; 128 up is 0.1 of
    // the height: y falls by 0.1 / cos 30 x 6.4.
    DragTo({432, 768});
    const Vec3 p = cam.object().position();
    EXPECT_NEAR(p.x, kCameraAt.x - 0.8485281f, 1e-4);
    EXPECT_NEAR(p.z, kCameraAt.z - 0.8485281f, 1e-4);
    EXPECT_NEAR(p.y, kCameraAt.y - 0.7390083f, 1e-4);
    // The pointer's place is stored at each step, so the next step measures from here and not from
    // where the press began.
    EXPECT_EQ(cam.lastPanPosition, (Vec3{432, 768, 0}));
}

TEST_F(CastleCameraTest, AFlickIsClampedThenSlowsByTheSameShareEachFrame) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    // 0.2 of the view to the left in 6 frames (0.09375 s): 0.2 / 0.09375 x 3.2 x 0.125 = 0.85.
    Drag(kCentre, {360 - 144, 640}, 5);
    EXPECT_FALSE(cam.panActive);
    EXPECT_TRUE(cam.delayMoveX);
    // Positive although the pointer went left: 144 of 720 pixels is 0.2, with the sign of the
    // view's own movement to the right.
    EXPECT_NEAR(cam.dragDis.x, 0.2f, 1e-6);
    // Clamped to 0.5, and the release frame already glides once: k = 0.024 / 0.5 = 0.048.
    float speed = 0.5f * (1 - 0.048f);
    EXPECT_NEAR(cam.dragSpeedX, speed, 1e-6);
    for (int frame = 0; frame < 5; ++frame) {
        const Vec3 before = cam.object().position();
        Step();
        // The decay comes before the move within a frame, so the distance checked below uses the
        // already reduced speed: 0.476 x 0.952 = 0.4532 for the first frame of the loop, not
        // 0.476.
        speed *= 1 - 0.048f;
        EXPECT_NEAR(cam.dragSpeedX, speed, 1e-5);
        const Vec3 after = cam.object().position();
        EXPECT_NEAR(after.x - before.x, speed * 0.70710677f, 1e-4);
        EXPECT_NEAR(after.z - before.z, speed * 0.70710677f, 1e-4);
    }
}

TEST_F(CastleCameraTest, AVerticalFlickIsClampedToTheSpeedShareOfTheVerticalPan) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    // 256 pixels up is 0.2 of the height. The view goes the opposite way, down, hence the negative
    // speed expected below.
    Drag(kCentre, {360, 640 + 256}, 5);
    // Below the x limit 0.5 by PanSpeedY / PanSpeedX: 0.26666667, then one frame of glide.
    EXPECT_NEAR(cam.dragSpeedY, -0.26666667f * (1 - 0.048f), 1e-6);
    EXPECT_FALSE(cam.delayMoveX);  // no horizontal move, no horizontal glide
}

TEST_F(CastleCameraTest, TheGlideEndsOnceItIsSlowerThanATenThousandthAUnitAFrame) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    Drag(kCentre, {360 - 144, 640}, 5);
    int frames = 0;
    // The cap on frames makes a glide that never ends fail the count below instead of hanging the
    // test.
    while (cam.delayMoveX && frames < 2000) {
        Step();
        ++frames;
    }
    // 0.476 x 0.952^n falls below 1e-4 after about 173 frames (the bare decay would take thousands).
    EXPECT_NEAR(frames, 173, 3);
    // The speed is set to exactly zero at the end, so no remainder below the threshold is carried
    // into later frames.
    EXPECT_EQ(cam.dragSpeedX, 0.0f);
}

TEST_F(CastleCameraTest, APanOfNoTimeStartsNoGlide) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    engine().clock().timeScale = 0;  // frames of zero length: the pan lasts no time
    // The glide speed is a distance divided by the pan's duration, which is zero here. Without a
    // guard that division would give an infinite or undefined speed and spoil the position, which
    // the finite checks look for.
    Drag(kCentre, {100, 640}, 3);
    EXPECT_FALSE(cam.delayMoveX);
    EXPECT_FALSE(cam.delayMoveY);
    EXPECT_EQ(cam.dragSpeedX, 0.0f);
    const Vec3 p = cam.object().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // A few more frames show that nothing was left pending: the position must stay exactly the
    // same.
    Step(3);
    EXPECT_EQ(cam.object().position(), p);
}

TEST_F(CastleCameraTest, AReleaseOverTheInterfaceEndsThePanAndTheViewGlides) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    host::Object& bar = host::MakeUiCanvas("Bar");
    // The button is 300 x 120 around a point 540 below the canvas centre. On screen that is x 210
    // to 510 and y 40 to 160, so the drag passes (360, 400) freely and ends on the button at (360,
    // 100).
    host::MakeImage(bar, "Button", {0, -540}, {300, 120}, host::Color::White());
    Press(kCentre);
    DragTo({360, 400});
    DragTo({360, 100});  // over the button: the camera waits
    Release({360, 100});
    EXPECT_FALSE(cam.panActive);
    EXPECT_TRUE(cam.delayMoveY);
    const Vec3 before = cam.object().position();
    Step();
    // The pointer went down, so the view glides up. The release has to be noticed even over the
    // interface, or the pan would stay active with no pointer held.
    EXPECT_GT(cam.object().position().y, before.y);
}

TEST_F(CastleCameraTest, APanStepOutsideTheLimitsOnlyRecordsThePointer) {
    Camera3DManager& cam = MakeCastleCamera();
    // The right marker is already left of the screen's left edge.
    MakeLimits(*cam.cam, -5000, -10, 5000, -5000);
    Press(kCentre);
    DragTo({200, 600});
    // Exact equality also shows that the push-back did not act during the pan, although the right
    // marker is well inside its 200 pixels.
    EXPECT_EQ(cam.object().position(), kCameraAt);
    // Recording the pointer even when the step is refused keeps a later accepted step from
    // covering all the refused distance in one jump.
    EXPECT_EQ(cam.lastPanPosition, (Vec3{200, 600, 0}));
    EXPECT_TRUE(cam.panActive);
}

// One marker near the screen at a time. The positions are signed: right and up count as near at
// small positive values, left and down at small negative ones, and 5000 either way is out of
// reach.
struct PushCase {
    const char* what;
    float left, right, up, down;  // the markers' screen positions
    // How far the camera moves in the single frame stepped after the markers are placed.
    Vec3 perFrame;
};

// The push runs along the same axes as a pan: the two factors below are 0.01 x cos 45 for x and z,
// and 0.01 / cos 30 for y. Each case needs its own camera because the push moves it.
TEST_F(CastleCameraTest, TheViewIsPushedBackByAHundredthOfAPanSpeedAFrame) {
    // Size 3.2: PanSpeedX 12 x 0.0070710676 along x and z, PanSpeedY 6.4 x 0.011547005 along y.
    const float h = 0.08485281f, v = 0.07390083f;
    for (const auto& c : {PushCase{"right marker nearer than 200 pixels", -5000, 150, 5000, -5000, {-h, 0, -h}},
                          PushCase{"left marker nearer than 200 pixels", -150, 5000, 5000, -5000, {h, 0, h}},
                          PushCase{"up marker nearer than 100 pixels", -5000, 5000, 50, -5000, {0, -v, 0}},
                          PushCase{"down marker nearer than 100 pixels", -5000, 5000, 5000, -50, {0, v, 0}},
                          PushCase{"all far", -5000, 5000, 5000, -5000, {0, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        Camera3DManager& cam = MakeCastleCamera();
        auto& limits = MakeLimits(*cam.cam, c.left, c.right, c.up, c.down);
        Step();
        const Vec3 p = cam.object().position();
        EXPECT_NEAR(p.x - kCameraAt.x, c.perFrame.x, 1e-4);
        EXPECT_NEAR(p.y - kCameraAt.y, c.perFrame.y, 1e-4);
        EXPECT_NEAR(p.z - kCameraAt.z, c.perFrame.z, 1e-4);
        // Both objects go, and a frame passes, before the next case, so that these markers cannot
        // push the next camera.
        engine().Destroy(cam.object());
        engine().Destroy(limits.object());
        Step();
    }
}

TEST_F(CastleCameraTest, AGlideHoldsBackThePushBackOnItsAxisUntilItEnds) {
    Camera3DManager& cam = MakeCastleCamera();
    // The right marker at 120 pixels: without a glide the view is pushed left each frame.
    auto& limits = MakeLimits(*cam.cam, -5000, 120, 5000, -5000);
    // 1.44 pixels is 0.002 of the width. Over 0.09375 s that gives 0.002 / 0.09375 x 3.2 x 0.125,
    // about 0.0085, far below the 0.5 clamp, so the glide stays short and the marker stays within
    // reach of the push-back.
    Drag(kCentre, {361.44f, 640}, 5);  // a slight flick to the right: the view glides left a little
    ASSERT_TRUE(cam.delayMoveX);
    ASSERT_LT(cam.dragSpeedX, 0.0f);
    int frames = 0;
    while (cam.delayMoveX && frames++ < 500) {
        const float x = cam.object().position().x;
        Step();
        // The frame that ends the glide is left out, since its movement need not match the glide
        // speed any more.
        if (cam.delayMoveX) {
            // A push-back in the same frame would add about -0.085 on x, far more than this
            // tolerance allows.
            EXPECT_NEAR(cam.object().position().x - x, cam.dragSpeedX * 0.70710677f, 2e-5);
        }
    }
    // Gliding left moves the right marker to the right on the screen. If it had passed 200 pixels,
    // no push would be due and the last check would test nothing.
    ASSERT_LT(limits.GetRightLimitPosition(), 200.0f) << frames;
    const float x = cam.object().position().x;
    Step();
    EXPECT_NEAR(cam.object().position().x - x, -0.08485281f, 2e-5);  // pushed again
}

TEST_F(CastleCameraTest, APinchToTheLargestSizeRelaxesBackByATenthAFrame) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    auto& in = engine().input();
    // Both fingers go down before the frame is stepped, so the camera sees a pinch from the start
    // and no one-finger pan comes first.
    in.TouchDown(0, {160, 640});
    in.TouchDown(1, {560, 640});
    Step();
    EXPECT_TRUE(cam.zoomActive);
    // From 400 pixels apart to 20: the size grows by 3.8 x 0.01 and stops at 5.4.
    in.TouchMove(0, {350, 640});
    in.TouchMove(1, {370, 640});
    Step();
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, 5.4f);
    // The pan speed is worked out again from the clamped size, 20.25 here. With the old 12 the
    // view would lag behind the finger after zooming out.
    EXPECT_FLOAT_EQ(Camera3DManager::PanSpeedX, 5.4f * 0.125f * 30);
    in.TouchUp(0, {350, 640});
    in.TouchUp(1, {370, 640});
    Step();
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, 5.4f);  // the fingers are only now gone
    std::vector<float> sizes;
    for (int i = 0; i < 8; ++i) {
        // The relaxing stops at 4.8: six steps of 0.1 lead there from 5.4, and the last two frames
        // must hold it without going below.
        Step();
        sizes.push_back(cam.cam->orthographicSize);
    }
    const std::vector<float> want{5.3f, 5.2f, 5.1f, 5.0f, 4.9f, 4.8f, 4.8f, 4.8f};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(sizes[i], want[i], 1e-4) << i;
}

struct WheelCase {
    // Positive notches make the size smaller, which brings the view closer.
    float notches;
    float size;  // after the frame, relax included
};

TEST_F(CastleCameraTest, TheWheelZoomsAFiftiethOfTheSizeANotchAndRelaxesAtOnce) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    // The first two cases show 0.05 a notch: 3.2 - 0.05 = 3.15 and 3.2 + 0.1 = 3.3, with no
    // relaxing. Fifty notches out would reach 5.7, are held at 5.4 and relax by 0.1 to 5.3 in the
    // same frame. Thirty notches in would reach 1.7, but the lower bound and the relaxing leave
    // 2.1.
    for (const auto& c : {WheelCase{1, 3.15f}, WheelCase{-2, 3.3f}, WheelCase{-50, 5.3f}, WheelCase{30, 2.1f}}) {
        SCOPED_TRACE(c.notches);
        // Each case starts from the same size, as the previous one left its own result behind. The
        // frame stepped before the wheel turns lets the camera run once at that size.
        cam.cam->orthographicSize = 3.2f;
        Step();
        engine().input().wheel = c.notches;
        Step();
        EXPECT_NEAR(cam.cam->orthographicSize, c.size, 1e-5);
    }
    // Over the interface the wheel does nothing.
    cam.cam->orthographicSize = 3.2f;
    Step();
    host::Object& bar = host::MakeUiCanvas("Bar");
    // The panel covers the whole canvas, so it lies under the pointer wherever that is.
    host::MakeImage(bar, "Panel", {0, 0}, {720, 1280}, host::Color::White());
    engine().input().wheel = 3;
    Step();
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, 3.2f);
}

TEST_F(CastleCameraTest, AFingerPanGlidesOnFromTheFrameAfterTheLift) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    auto& in = engine().input();
    // A finger number other than 0 shows that the pan follows the finger's id and not its place in
    // the list of touches.
    in.TouchDown(3, kCentre);
    Step();
    EXPECT_TRUE(cam.panActive);
    EXPECT_EQ(cam.panFingerId, 3);
    for (int i = 1; i <= 4; ++i) {
        in.TouchMove(3, {360.0f - 36 * i, 640});
        Step();
    }
    EXPECT_GT(cam.object().position().x, kCameraAt.x);  // the finger went left, the view right
    in.TouchUp(3, {216, 640});
    Step();
    // Unlike the mouse, whose release frame already glides once, a finger's pan is closed only in
    // the frame after the lift, when no touch is left.
    EXPECT_TRUE(cam.panActive);  // the lift itself moves nothing
    EXPECT_FALSE(cam.delayMoveX);
    Step();
    EXPECT_FALSE(cam.panActive);
    EXPECT_TRUE(cam.delayMoveX);
    EXPECT_GT(cam.dragSpeedX, 0.0f);
    const float x = cam.object().position().x;
    Step();
    EXPECT_GT(cam.object().position().x, x);
}

TEST_F(CastleCameraTest, ASecondFingerEndsThePanWithoutAGlide) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    auto& in = engine().input();
    in.TouchDown(0, kCentre);
    Step();
    in.TouchMove(0, {300, 640});
    Step();
    in.TouchDown(1, {500, 700});
    Step();
    EXPECT_FALSE(cam.panActive);
    EXPECT_TRUE(cam.zoomActive);
    in.TouchUp(0, {300, 640});
    in.TouchUp(1, {500, 700});
    // Two frames, because a finger's glide starts one frame after the lift. A single frame would
    // pass even if a glide were about to begin.
    Step(2);
    EXPECT_FALSE(cam.delayMoveX);
    EXPECT_FALSE(cam.delayMoveY);
}

TEST_F(CastleCameraTest, ACutsceneOrTheEditorHoldsTheGlideButNotThePan) {
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "cutscene" : "editor");
        // The second round clears the cutscene flag, so the editor's hold is tested alone.
        cam.isUnderPlot = which == 0;
        if (which == 1) cam.UnderCinemaControl();
        // Read again each round, because the camera stays where the previous round's pan left it.
        const Vec3 start = cam.object().position();
        Drag(kCentre, {360 - 144, 640}, 5);
        const Vec3 released = cam.object().position();
        EXPECT_NE(released.x, start.x);  // the pan moved it
        Step(3);
        EXPECT_EQ(cam.object().position(), released);  // no glide
    }
    // Letting go of the editor's hold must leave no glide behind, or the view would set off from
    // an old flick.
    cam.ReleaseCinemaControl();
    EXPECT_FALSE(cam.isUnderCinemaControl);
    EXPECT_FALSE(cam.delayMoveX);
    EXPECT_FALSE(cam.delayMoveY);
}

TEST_F(CastleCameraTest, AMoveOfNoTimeJumpsAndReportsTheNextFrame) {
    host::Object& handler = engine().CreateObject("PlotCameraManager");
    auto& plot = handler.Add<fh::PlotCameraManager>();
    // Marked unfinished so that the handler is waiting for a report. The step number 7 is what the
    // report has to carry.
    plot.isStepFinished = false;
    plot.plotStep = 7;
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    cam.MoveTo({70, 60, -90}, 0, 4.0f, false);
    EXPECT_EQ(cam.object().position(), (Vec3{70, 60, -90}));
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, 4.0f);
    // The jump takes effect within the call, but the report comes from the camera's next frame, so
    // a caller is never reported to from inside its own call.
    EXPECT_TRUE(plot.reportedSteps.empty());
    Step();
    EXPECT_EQ(plot.reportedSteps, std::vector<int>{7});
    EXPECT_FALSE(cam.controlScale);
    Step(5);
    EXPECT_EQ(plot.reportedSteps.size(), 1u);  // once per part
}

TEST_F(CastleCameraTest, ALongMoveKeepsATinyZoomAndReportsToBothAfterTheMove) {
    engine().CreateObject("PlotCameraManager").Add<fh::PlotCameraManager>().isStepFinished = false;
    auto& build = engine().CreateObject("BuildManager").Add<fh::BuildManager>();
    build.isStepFinished = false;  // a build step waits for the camera
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    // 10 s towards a size 0.05 larger: 0.005 a second is below the least zoom speed, dropped.
    const Vec3 target = kCameraAt + Vec3{5, -2, -5};
    cam.MoveTo(target, 10, 3.25f, true);
    EXPECT_EQ(cam.controlScaleSpeed, 0.0f);
    // At 64 frames a second the move takes 640 frames. 600 of them, 9.375 s, must bring no report,
    // and the 60 that follow leave a small margin past the end.
    Step(600);
    EXPECT_FALSE(build.isCameraMoveFinish);
    EXPECT_TRUE(fh::PlotCameraManager::Instance()->reportedSteps.empty());
    EXPECT_TRUE(engine().StepUntil([&] { return build.isCameraMoveFinish; }, 60));
    const Vec3 p = cam.object().position();
    EXPECT_NEAR(p.x, target.x, 1e-4);
    EXPECT_NEAR(p.y, target.y, 1e-4);
    EXPECT_NEAR(p.z, target.z, 1e-4);
    EXPECT_EQ(fh::PlotCameraManager::Instance()->reportedSteps.size(), 1u);
    // The dropped zoom is not made up at the end either: the size stays at 3.2 and does not jump
    // to 3.25.
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, 3.2f);
    EXPECT_FALSE(cam.underBuildControl);
}

TEST_F(CastleCameraTest, AZoomPhaseHoldsThePlayerAndStopMoveEndsItSilently) {
    engine().CreateObject("PlotCameraManager").Add<fh::PlotCameraManager>().isStepFinished = false;
    Camera3DManager& cam = MakeCastleCamera();
    MakeFarLimits(*cam.cam);
    cam.MoveTo(kCameraAt, 1, 4.2f, false);  // nowhere to go: the zoom starts at once, 1 a second
    Step();
    EXPECT_TRUE(cam.controlScale);
    Press(kCentre);
    DragTo({100, 640});
    // The drag is refused while the zoom runs. Only a few of the zoom's 64 frames have passed
    // here, so it is still under way when it is stopped.
    EXPECT_EQ(cam.object().position(), kCameraAt);
    EXPECT_GT(cam.cam->orthographicSize, 3.2f);
    cam.StopMove();
    // Taken right after the stop: the size must stay where the zoom had got to, neither going on
    // nor jumping to 4.2.
    const float s = cam.cam->orthographicSize;
    Step();
    EXPECT_FALSE(cam.controlScale);
    EXPECT_TRUE(fh::PlotCameraManager::Instance()->reportedSteps.empty());
    EXPECT_FLOAT_EQ(cam.cam->orthographicSize, s);
}

TEST_F(CastleCameraTest, APlaceThatIsNotANumberIsNeverTaken) {
    Camera3DManager& cam = MakeCastleCamera();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough to refuse the whole place. With no duration the move would
    // otherwise be applied at once.
    cam.MoveTo({nan, 1, 2}, 0, 3.2f, false);
    EXPECT_EQ(cam.object().position(), kCameraAt);
    // Nor saved, should something else put the camera there: the last good place stays.
    auto& record = fh::UserDataManager::Instance().GetService();
    record.cameraSavePositioin = fh::PositionInfo{};
    // A recognisable value, so that the check at the end can tell an untouched record from one
    // that was overwritten.
    record.cameraSavePositioin->x = 1;
    // Setting the position directly goes round the check in the scripted move, so the save that
    // follows on disabling has to do its own.
    cam.object().SetPosition({nan, 0, 0});
    cam.object().SetActive(false);
    ASSERT_TRUE(record.cameraSavePositioin.has_value());
    EXPECT_EQ(record.cameraSavePositioin->x, 1.0f);
}

TEST_F(CastleCameraTest, DisablingSavesThePositionButNotTheSize) {
    Camera3DManager& cam = MakeCastleCamera();
    cam.object().SetPosition({70, 50, -80});
    cam.cam->orthographicSize = 4.5f;
    cam.object().SetActive(false);
    const auto& saved = fh::UserDataManager::Instance().GetService().cameraSavePositioin;
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->x, 70.0f);
    EXPECT_EQ(saved->y, 50.0f);
    EXPECT_EQ(saved->z, -80.0f);
    // Disabling writes the file as well as the record in memory, so the position survives even if
    // nothing else saves afterwards.
    EXPECT_TRUE(std::filesystem::exists(dir / "GameData.dat"));
    // What is on disk comes back in the next run.
    fh::UserDataManager::ResetForTests();
    // Fetched anew, because the earlier reference pointed into the record that the reset has just
    // dropped.
    const auto& loaded = fh::UserDataManager::Instance().GetService().cameraSavePositioin;
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->x, 70.0f);
}

}  // namespace
