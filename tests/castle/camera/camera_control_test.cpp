// The camera facade: where the castle opens, the land's placement, following a character, the
// interface test, and what it passes on to the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "castle/CastleCameraFixture.h"
#include "castle/camera/CameraControl.h"
#include "castle/camera/CameraHelper.h"
#include "castle/items/BuildManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "cutscene/PlotCameraManager.h"
#include "host/ui_build.h"
#include "level/tutorial/TutorialManager.h"
#include "progression/RoleManager.h"

namespace {

using fh::CameraControl;
using fh::RoleType;
using host::Vec2;
using host::Vec3;

// Fixture for the facade tests. MakeFacade builds the land with its marker and a castle camera
// that carries the facade, and MakeRole adds characters for it to follow. Both only wire objects
// together. The tests set saved data, positions or limits next, and the first Step lets the
// components start from them, so anything the start must see has to be in place before that Step.
class CameraControlTest : public CastleCameraTest {
protected:
    // The castle camera with the facade on it, and the land with its marker.
    CameraControl& MakeFacade(std::optional<Vec3> startPosition = std::nullopt) {
        host::Object& land = engine().CreateObject("Land");
        host::Object& pivot = engine().CreateObject("LandPivot", &land);
        // The marker sits 1 right of and 2 above the land's origin, so with the land at the origin
        // its world position is (1, 2, 0). Tests that work from landScreenPivotPos depend on this
        // offset.
        pivot.SetLocalPosition({1, 2, 0});
        camera3D = &MakeCastleCamera({10, 20, -30});
        CameraControl& facade = camera3D->object().Add<CameraControl>();
        // The facade gets its camera and the marker by reference here, before the first Step,
        // because its start uses both.
        facade.camera3D = camera3D->ref<fh::Camera3DManager>();
        facade.landPivot = pivot.ref();
        if (startPosition) facade.cameraStartPosition = *startPosition;
        return facade;
    }
    fh::Role& MakeRole(RoleType type, Vec3 at) {
        // One RoleManager serves all the roles of a test; a second call finds the existing one
        // through Instance().
        if (!fh::RoleManager::Instance()) engine().CreateObject("RoleManager").Add<fh::RoleManager>();
        host::Object& o = engine().CreateObject("Role");
        o.SetLocalPosition(at);
        fh::Role& role = o.Add<fh::Role>();
        role.roleType = type;
        // The role is entered in the dictionary by hand, which is where the tests expect
        // LockToRole to find it. A later role of the same type replaces the entry, so a loop can
        // make a new one in each case.
        fh::RoleManager::Instance()->roleDictionary[type] = role.ref<fh::Role>();
        return role;
    }
    fh::Camera3DManager* camera3D = nullptr;
    std::vector<std::string> lines;  // what was logged
};

struct StartCase {
    const char* what;
    int tutorialProgress;
    std::optional<fh::PositionInfo> saved;
    Vec3 want;
};

// Two conditions decide the opening view: the tutorial must have reached stage 3 and a usable
// position must be saved. If either fails, the camera goes to cameraStartPosition. Stage 2 with
// (1, 2, 3) saved therefore still opens on the start view, while stage 3 opens on (1, 2, 3).
TEST_F(CameraControlTest, TheCastleOpensOnTheNewGameViewUntilTutorialStageThree) {
    const Vec3 start{78.5f, 66.1f, -102};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : {StartCase{"a new game, whatever was saved", 1, fh::PositionInfo{1, 2, 3}, start},
                          StartCase{"stage 2", 2, fh::PositionInfo{1, 2, 3}, start},
                          StartCase{"stage 3 comes back where it was left", 3, fh::PositionInfo{1, 2, 3}, {1, 2, 3}},
                          StartCase{"stage 6 too", 6, fh::PositionInfo{-4, 5, -6}, {-4, 5, -6}},
                          StartCase{"stage 3 with nothing saved", 3, std::nullopt, start},
                          StartCase{"stage 3 with a saved place that is not a number", 3, fh::PositionInfo{nan, 2, 3}, start}}) {
        SCOPED_TRACE(c.what);
        auto& record = fh::UserDataManager::Instance().GetService();
        // Both fields are written anew in each case, because the camera destroyed at the end of
        // the previous case has saved its own position into the same record.
        record.tutorialProgress = c.tutorialProgress;
        record.cameraSavePositioin = c.saved;
        CameraControl& facade = MakeFacade();
        camera3D->cam->orthographicSize = 4.4f;
        EXPECT_EQ(facade.cameraStartPosition, start);  // the default
        Step();
        EXPECT_EQ(camera3D->object().position(), c.want);
        // Leaving the castle: the camera saves where it is; the next visit starts at size 3.2.
        engine().Destroy(*engine().Find("Land"));
        engine().Destroy(camera3D->object());
        // The destruction has to be carried out before the next case builds another land and
        // camera with the same names.
        Step();
    }
}

TEST_F(CameraControlTest, ItPlacesTheLandAndRemembersWhereItsMarkerWas) {
    CameraControl& facade = MakeFacade();
    host::Object& land = *engine().Find("Land");
    // The land is moved away from the origin before the start, so the remembered marker can be
    // told apart from one measured after the facade has moved the land.
    land.SetLocalPosition({5, 5, 5});
    Step();
    // The marker is read before the land is placed: (5, 5, 5) plus the offset (1, 2, 0) gives (6,
    // 7, 5). Reading it after the placement would give a point that depends on the new position
    // and turn.
    EXPECT_EQ(facade.landScreenPivotPos, (Vec3{6, 7, 5}));
    const Vec3 at = land.localPosition();
    EXPECT_FLOAT_EQ(at.x, 33.95f);
    EXPECT_FLOAT_EQ(at.y, 13.2f);
    EXPECT_FLOAT_EQ(at.z, -37.8f);
    const Vec3 turn = land.localEulerAngles();
    EXPECT_NEAR(turn.x, 30, 1e-3);
    EXPECT_NEAR(turn.y, 315, 1e-3);
    EXPECT_NEAR(turn.z, 0, 1e-3);
}

struct WalkCase {
    const char* what;
    Vec3 walk;
    Vec3 cameraMove;
};

// A walk on the ground is turned into a move in the camera's plane. One unit along x or z shifts
// the camera by 0.5 in both x and z and by 0.408248, which is 1/√6, in y. The sign of y alone
// tells the two walks apart. The move is about 0.816 long, so it is shorter than the walk itself.
TEST_F(CameraControlTest, TheCameraFollowsACharactersWalkAlongItsAxes) {
    for (const auto& c : {WalkCase{"1 along +x", {1, 0, 0}, {0.5f, -0.408248f, 0.5f}},
                          WalkCase{"1 along +z", {0, 0, 1}, {0.5f, 0.408248f, 0.5f}},
                          WalkCase{"1 up: not followed", {0, 1, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        CameraControl& facade = MakeFacade();
        // The character starts away from the origin so that a jump to its position would show up.
        // Following must add the walk to the camera's place, not carry the camera to the
        // character.
        fh::Role& zuve = MakeRole(RoleType::Zuve, {3, 0, 4});
        Step();
        facade.LockToRole(RoleType::Zuve);
        const Vec3 before = camera3D->object().position();
        zuve.object().SetPosition(zuve.object().position() + c.walk);
        Step();
        const Vec3 moved = camera3D->object().position() - before;
        EXPECT_NEAR(moved.x, c.cameraMove.x, 1e-5);
        EXPECT_NEAR(moved.y, c.cameraMove.y, 1e-5);
        EXPECT_NEAR(moved.z, c.cameraMove.z, 1e-5);
        // The offset records the full step of the character, including the upward one that the
        // camera ignores. The height is dropped later, when the offset becomes a camera move.
        EXPECT_EQ(facade.positionOffset, c.walk);
        Step();  // standing still moves nothing
        // The offset is measured from the previous frame. If the old position were not updated,
        // the same walk would be applied again here and the camera would drift.
        EXPECT_EQ(camera3D->object().position() - before, moved);
        facade.UnlockToRole();
        // Land, camera and character are rebuilt for each case, while the RoleManager stays and
        // has its Zuve entry overwritten by the next MakeRole.
        for (host::Object* o : {engine().Find("Land"), &camera3D->object(), &zuve.object()}) engine().Destroy(*o);
        Step();
    }
}

// A request that cannot be met must not disturb the following that is under way. The steps go from
// no target, through a valid one, to None and an absent character, and then to the loss of the
// target itself.
TEST_F(CameraControlTest, AskingToFollowNobodyOrSomeoneAbsentKeepsTheCurrentTarget) {
    fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    CameraControl& facade = MakeFacade();
    fh::Role& zuve = MakeRole(RoleType::Zuve, {0, 0, 0});
    Step();
    facade.LockToRole(RoleType::Arthur);  // not in the castle, nobody followed yet
    EXPECT_FALSE(facade.lockToRole);
    facade.LockToRole(RoleType::Zuve);
    facade.UnlockToRole();
    // UnlockToRole leaves the target remembered, so asking for None afterwards has the facade
    // following again, with Zuve still as the target.
    facade.LockToRole(RoleType::None);
    EXPECT_TRUE(facade.lockToRole);
    EXPECT_EQ(facade.targetRole.get(), &zuve);
    facade.LockToRole(RoleType::Arthur);
    EXPECT_EQ(facade.targetRole.get(), &zuve);
    bool logged = false;
    // The search is for the name alone, so the wording of the message can change as long as it
    // says who was missing.
    for (const auto& l : lines) logged = logged || l.find("Arthur") != std::string::npos;
    EXPECT_TRUE(logged);
    // A followed character who leaves the castle ends the following.
    engine().Destroy(zuve.object());
    // Two frames give the destruction time to take effect and the facade time to notice that its
    // target is gone.
    Step(2);
    EXPECT_FALSE(facade.lockToRole);
}

TEST_F(CameraControlTest, TheDeveloperKeyStopsFollowingOnlyInADeveloperRun) {
    CameraControl& facade = MakeFacade();
    MakeRole(RoleType::Brisenne, {0, 0, 0});
    Step();
    // The ordinary run comes first: the key must change nothing there. In the developer run the
    // same key ends both kinds of following and also marks the plot as finished, so all three
    // flags flip together.
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        fh::TestConfig::active = developer;
        facade.LockToRole(RoleType::Brisenne);
        facade.lockToBrisenne = true;
        fh::PlotManager::isPlotFinish = false;
        engine().input().PressKey(host::Key::O);
        Step();
        // The key is let go before the next round, so that the second round begins with a fresh
        // press.
        engine().input().ReleaseKey(host::Key::O);
        EXPECT_EQ(facade.lockToRole, !developer);
        EXPECT_EQ(facade.lockToBrisenne, !developer);
        EXPECT_EQ(fh::PlotManager::isPlotFinish, developer);
    }
}

// One input situation and the answer expected from JudgeClickOnUI. The text in what is more than a
// label: the loop looks for the word "mouse" in it to choose the kind of input.
struct ClickCase {
    const char* what;
    bool touch;
    Vec2 at;
    bool tutorialChild;
    bool overUi;
};

TEST_F(CameraControlTest, ATouchOverTheDialogsTheBarOrTheTutorialIsOnTheInterface) {
    // The dialogs' canvas with a panel at the top, the interface canvas holding the bar's button at
    // the bottom and the tutorial overlay with its hint in the middle.
    host::Object& dialogs = host::MakeUiCanvas("DialogCanvas", 10);
    dialogs.Add<fh::DialogManagerTemp>();
    host::MakeImage(dialogs, "Panel", {0, 500}, {300, 100}, host::Color::White());
    host::Object& ui = host::MakeUiCanvas("UI", 0);
    host::Object& bar = host::MakeUiObject(ui, "CastleSceneUI", {0, 0});
    bar.Add<fh::CastleSceneUIManager>();
    host::MakeImage(bar, "PlayButton", {0, -540}, {300, 100}, host::Color::White());
    host::Object& tutorial = host::MakeUiObject(ui, "TutorialManager", {0, 0});
    tutorial.Add<fh::TutorialManager>();
    MakeFacade();
    Step();
    auto* facade = CameraControl::Instance();
    // The points match the elements built above, measured from the middle of the screen at (360,
    // 640): the panel is 500 higher, at 1140, and the button 540 lower, at 100.
    const Vec2 top{360, 1140}, bottom{360, 100}, middle{360, 640};
    for (const auto& c : {ClickCase{"no touch", false, top, false, false},
                          ClickCase{"on the dialogs' panel", true, top, false, true},
                          ClickCase{"on the bar's button", true, bottom, false, true},
                          ClickCase{"on the castle", true, middle, false, false},
                          ClickCase{"on the tutorial's hint", true, middle, true, true},
                          ClickCase{"the mouse held on the bar", false, bottom, false, true}}) {
        SCOPED_TRACE(c.what);
        auto& in = engine().input();
        host::Object* hint = nullptr;
        // The hint exists in its own case alone. The castle case and the hint case touch the same
        // point, so the different answers come from the hint and nothing else.
        if (c.tutorialChild) hint = &host::MakeImage(tutorial, "Hint", {0, 0}, {200, 200}, host::Color::White()).object();
        if (c.touch) in.TouchDown(0, c.at);
        else if (std::string(c.what).find("mouse") != std::string::npos) in.PointerDown(c.at);
        // The question is asked with no Step after the input, so the answer has to come from the
        // input and the elements as they are at the moment of the call.
        EXPECT_EQ(facade->JudgeClickOnUI(), c.overUi);
        // A finger or pointer left down would carry over into the next case.
        in.touches.clear();
        in.pointer = {};
        if (hint) {
            engine().Destroy(*hint);
            Step();
        }
    }
}

// The camera must keep the same offset from its start as the item has from the land's marker. An
// item at marker + (2, 1, 0) therefore sends the camera to camStartPosition + (2, 1, 0), at the
// zoom it already has.
TEST_F(CameraControlTest, ABuildMoveFramesTheLandPositionAtTheCurrentZoomAndReleasesTheStep) {
    auto& build = engine().CreateObject("BuildManager").Add<fh::BuildManager>();
    CameraControl& facade = MakeFacade();
    // The limits are put far out so that the castle's edges cannot shorten this move; the next
    // test covers that.
    MakeFarLimits(*camera3D->cam);
    Step();
    camera3D->cam->orthographicSize = 4.0f;
    // A step has to be open, since BuildManager ignores a report of a finished move while it is
    // idle and isCameraMoveFinish would stay false.
    build.isStepFinished = false;
    const Vec3 item = facade.landScreenPivotPos + Vec3{2, 1, 0};
    facade.BuildControlMoveToPosition(item, 0.5f);
    EXPECT_EQ(facade.camera2DTargetPosition, item);
    EXPECT_EQ(facade.camera3DTargetPosition, (camera3D->camStartPosition + Vec3{2, 1, 0}));
    EXPECT_EQ(camera3D->controlScaleIndex, 4.0f);
    ASSERT_TRUE(engine().StepUntil([&] { return build.isCameraMoveFinish; }, 60));
    const Vec3 p = camera3D->object().position();
    EXPECT_NEAR(p.x, facade.camera3DTargetPosition.x, 1e-4);
    EXPECT_NEAR(p.y, facade.camera3DTargetPosition.y, 1e-4);
}

// The target lies 12 units from the marker, beyond what the limits allow, so it can't be reached.
// The move must still end and report, or the build step would wait forever for the camera.
TEST_F(CameraControlTest, ABuildMoveAimedPastAnEdgeStopsAtTheEdgeAndStillReleasesTheStep) {
    struct EdgeCase {
        const char* what;
        Vec3 beyond;  // the item, from the land's marker
    };
    for (const auto& c : {EdgeCase{"past the right edge", {12, 0, 0}}, EdgeCase{"past the left edge", {-12, 0, 0}},
                          EdgeCase{"past the top", {0, 12, 0}}, EdgeCase{"past the bottom", {0, -12, 0}}}) {
        SCOPED_TRACE(c.what);
        auto& build = engine().CreateObject("BuildManager").Add<fh::BuildManager>();
        CameraControl& facade = MakeFacade();
        Step();
        // The view frames the land's marker, well inside the castle's markers.
        camera3D->object().SetPosition(camera3D->camStartPosition);
        auto& limits = MakeLimits(*camera3D->cam, -400, 1100, 1700, -400);
        Step();
        const Vec3 start = camera3D->object().position();
        build.isStepFinished = false;
        facade.BuildControlMoveToPosition(facade.landScreenPivotPos + c.beyond, 0.5f);
        ASSERT_TRUE(engine().StepUntil([&] { return build.isCameraMoveFinish; }, 120));
        // It went as far as it may towards the item, and rests there.
        const Vec3 at = camera3D->object().position();
        // The dot product of the distance travelled and the direction of the item is positive when
        // the camera moved towards it. For the left edge, a travel of -3 times -12 gives 36.
        EXPECT_GT((at - start).x * c.beyond.x + (at - start).y * c.beyond.y, 0.0f);
        EXPECT_FALSE(limits.JudgeOutOfLimit());
        // All four sides are checked in every case, with half a unit of tolerance, so that
        // stopping at one edge can't push the view over another.
        EXPECT_LE(limits.GetLeftLimitPosition(), -fh::CameraMoveLimitManager::kPushBackX + 0.5f);
        EXPECT_GE(limits.GetRightLimitPosition(), fh::CameraMoveLimitManager::kPushBackX - 0.5f);
        EXPECT_GE(limits.GetUpLimitPosition(), fh::CameraMoveLimitManager::kPushBackY - 0.5f);
        EXPECT_LE(limits.GetDownLimitPosition(), -fh::CameraMoveLimitManager::kPushBackY + 0.5f);
        // Another 30 frames show that the camera has settled, and that neither the unfinished
        // target nor the push back from the edge keeps moving it.
        Step(30);
        const Vec3 later = camera3D->object().position();
        EXPECT_NEAR(later.x, at.x, 1e-3);
        EXPECT_NEAR(later.y, at.y, 1e-3);
        EXPECT_NEAR(later.z, at.z, 1e-3);
        for (const char* name : {"Land", "Castle Camera", "Limits", "BuildManager"})
            if (host::Object* o = engine().Find(name)) engine().Destroy(*o);
        Step();
    }
}

TEST_F(CameraControlTest, TheCutsceneHandlerLocksTheGlideAndItsReportClearsTheHeroineFollow) {
    auto& plot = engine().CreateObject("PlotCameraManager").Add<fh::PlotCameraManager>();
    CameraControl& facade = MakeFacade();
    Step();
    plot.LockCamera();
    EXPECT_TRUE(camera3D->isUnderPlot);
    plot.UnlockCamera();
    EXPECT_FALSE(camera3D->isUnderPlot);
    facade.lockToBrisenne = true;
    plot.isStepFinished = false;
    plot.plotStep = 3;
    // The target is the place where the camera already is and the last argument is 0, so the move
    // is over at once and a single frame is enough for the report.
    facade.GoTo2DPosition(camera3D->object().position(), 3.2f, 0);
    Step();
    EXPECT_FALSE(facade.lockToBrisenne);
    // The report carries the current plotStep and arrives exactly once; a repeated report would
    // make the list longer.
    EXPECT_EQ(plot.reportedSteps, std::vector<int>{3});
}

// The size is 3.8 times height over width: 1920/1080 gives 6.7555556 and a square screen gives
// 3.8. Since size is half the visible height, the visible width stays at 7.6 units on every shape,
// and screens of equal shape get equal sizes whatever their resolution.
TEST_F(CameraControlTest, TheHelperFitsItsCameraToTheScreensShape) {
    struct Screen {
        int w, h;
        float size;
    };
    for (const auto& s : {Screen{1080, 1920, 6.7555556f}, Screen{720, 1280, 6.7555556f}, Screen{1440, 1440, 3.8f}}) {
        host::Object& o = engine().CreateObject("Default Camera");
        auto& cam = o.Add<host::Camera>();
        // The pixel size is set before the helper is added, so the helper finds the final shape
        // when it starts.
        cam.SetPixelSize(s.w, s.h);
        o.Add<fh::CameraHelper>();
        Step();
        EXPECT_NEAR(cam.orthographicSize, s.size, 1e-5) << s.w << "x" << s.h;
        engine().Destroy(o);
        Step();
    }
}

}  // namespace
