// The build step: the camera modes that open the picker at once, the one that first brings the
// camera to the item, one FinishBuild per step, reports while idle, and the older build table.
#include <gtest/gtest.h>

#include <string>

#include "castle/PickerFixture.h"
#include "castle/camera/Camera3DManager.h"

namespace {

using nlohmann::json;

// Counts the build step's word that the choice is made.
class CountingItem : public fh::ItemAnim {
public:
    // The override counts and does nothing else, so the item's own finishing work is left out and
    // a second call from the build step would show as 2.
    int finishBuilds = 0;
    void FinishBuild() override { ++finishBuilds; }
};

// Fixture with one item for each camera mode: Near has 0, Far has 2 and Across has 1 with a move
// of half a second. SetUp makes no castle camera. A test that needs one calls CastleCamera, and
// leaving it out is a case of its own.
class BuildManagerTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        MakeCastle({SelectNode("Near", -1.5f, 2, {{"cameraPositon", 0}}), SelectNode("Far", 1.5f, 2, {{"cameraPositon", 2}}),
                    SelectNode("Across", 0, 4, {{"cameraPositon", 1}, {"cameraMoveTime", 0.5}})});
        Step();
    }
    // A castle camera for the facade, at rest where it woke.
    fh::Camera3DManager& CastleCamera() {
        host::Object& o = engine().CreateObject("Castle Camera");
        // The object is placed before Camera3DManager is added, so that the manager wakes at this
        // position.
        o.SetPosition({10, 20, -30});
        o.Add<host::Camera>().drawing = false;
        auto& camera = o.Add<fh::Camera3DManager>();
        // The facade reaches the camera through this reference; while it is unset, a step in mode
        // 1 goes ahead without a camera move.
        facade->camera3D = camera.ref<fh::Camera3DManager>();
        return camera;
    }
    // Frames until the panel shows, at most a second and a half.
    int FramesUntilThePanel() {
        // Counting starts at 1, so the result is the number of frames stepped when the panel first
        // shows. A panel that stays away gives -1, which fails the exact count as well as the
        // lower bound used by the callers.
        for (int n = 1; n <= Frames(1.5); ++n) {
            Step();
            if (PanelShows()) return n;
        }
        return -1;
    }
};

TEST_F(BuildManagerTest, CameraModesZeroAndTwoOpenThePickerAfterTheBarsDelay) {
    CastleCamera();
    for (const char* name : {"Near", "Far"}) {
        SCOPED_TRACE(name);
        build->StartBuild(Part(name));
        EXPECT_FALSE(build->isStepFinished);
        // In these modes there is no move to wait for, so the move counts as finished from the
        // start and the bar gets the item at once.
        EXPECT_TRUE(build->isCameraMoveFinish);
        EXPECT_EQ(bar->currSelectItem.get(), &Item(name));
        EXPECT_TRUE(bar->HeadingOut(bar->LeftGrid.get()));
        // 0.2 s times 64 is 12.8, so the delay is over on the 13th frame.
        EXPECT_EQ(FramesUntilThePanel(), 13);  // 0.2 s of 1/64 s frames
        EXPECT_EQ(picker->selectItem.get(), &Item(name));
        EXPECT_FALSE(facade->camera3D->underBuildControl);
        ASSERT_TRUE(Click("Confirm"));
        EXPECT_TRUE(build->isSelectStepFinish);
        // Confirming marks the choice as made; the step itself closes on the next frame, which
        // leaves the manager free for the second item.
        Step();
        EXPECT_TRUE(build->isStepFinished);
    }
}

TEST_F(BuildManagerTest, CameraModeOneFirstBringsTheCameraToTheItem) {
    fh::Camera3DManager& camera = CastleCamera();
    build->StartBuild(Part("Across"));
    EXPECT_FALSE(build->isCameraMoveFinish);
    EXPECT_TRUE(camera.underBuildControl);
    EXPECT_EQ(facade->camera2DTargetPosition, Part("Across").position());
    // The same rule as for any build move: the item's offset from the land's marker, added to the
    // camera's start position.
    const host::Vec3 target = Part("Across").position() - facade->landScreenPivotPos + camera.camStartPosition;
    EXPECT_EQ(camera.targetPos, target);
    // The bar has no item yet. It gets one after the camera has arrived, which is what holds the
    // picker back during the move.
    EXPECT_FALSE(bar->currSelectItem);
    // The picker waits for the end of the move, then opens after the bar's delay.
    const int frames = FramesUntilThePanel();
    // The move takes 32 frames and the bar's delay 13, so the panel is due from frame 45; two more
    // are allowed for handing over between the stages.
    EXPECT_GE(frames, Frames(0.5) + 13);
    EXPECT_LE(frames, Frames(0.5) + 15);
    EXPECT_LT(host::Vec3::Distance(camera.object().position(), target), 1e-3f);
    EXPECT_EQ(picker->selectItem.get(), &Item("Across"));
}

// Across asks for a camera move, but no CastleCamera is made here. The move has to count as
// finished at once, or the picker would never open. The panel then comes after the bar's delay
// alone, as in modes 0 and 2.
TEST_F(BuildManagerTest, WithoutACastleCameraTheStepDoesNotWaitForOne) {
    build->StartBuild(Part("Across"));
    EXPECT_TRUE(build->isCameraMoveFinish);
    EXPECT_EQ(FramesUntilThePanel(), 13);
}

TEST_F(BuildManagerTest, AStepSendsFinishBuildOnceAndReportsWhileIdleAreIgnored) {
    host::Object& o = engine().CreateObject("Counted");
    auto& item = o.Add<CountingItem>();
    // Idle: nothing counts.
    build->MoveFinish();
    build->SelectFinish();
    build->FinishStep();
    EXPECT_TRUE(build->isStepFinished);
    EXPECT_FALSE(build->isCameraMoveFinish);
    EXPECT_FALSE(build->isSelectStepFinish);
    EXPECT_EQ(item.finishBuilds, 0);
    build->StartBuild(o);
    // This goes past the bar's delay of 13 frames, to show that time alone doesn't finish the
    // item: FinishBuild waits for SelectFinish.
    Step(Frames(0.3));
    EXPECT_EQ(item.finishBuilds, 0);
    build->SelectFinish();
    Step(2);
    EXPECT_EQ(item.finishBuilds, 1);
    EXPECT_TRUE(build->isStepFinished);
    // The step is closed by now, so late or repeated reports meet an idle manager and the count
    // stays at 1.
    build->FinishStep();
    build->SelectFinish();
    Step(2);
    EXPECT_EQ(item.finishBuilds, 1);
}

TEST_F(BuildManagerTest, ANewStepStartsOverAStepLeftWaiting) {
    host::Object& o = engine().CreateObject("Counted");
    auto& item = o.Add<CountingItem>();
    build->StartBuild(Part("Near"));  // cancelled in the picker: left waiting
    Step(Frames(0.3));
    // Starting again while Near is still waiting replaces it as the current item. The SelectFinish
    // that follows then belongs to the new item, which gets its one FinishBuild.
    build->StartBuild(o);
    EXPECT_EQ(build->currItemSelect.get(), &item);
    build->SelectFinish();
    Step(2);
    EXPECT_EQ(item.finishBuilds, 1);
}

// StartBuild needs an ItemAnim on the object. Without one it names the object on the error stream
// and leaves the manager idle, so no later report can act on a half-started step.
TEST_F(BuildManagerTest, AStepForAnObjectThatIsNoItemIsReportedAndStartsNothing) {
    host::Object& o = engine().CreateObject("Stone");
    testing::internal::CaptureStderr();
    build->StartBuild(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Stone"), std::string::npos) << err;
    EXPECT_TRUE(build->isStepFinished);
}

// The number is taken from the digits in the id, so "3", "Item_4" and "4a" all work. ID 3 occurs
// twice, with items 7 and 9, and the later row wins with 9. An unknown number such as 5, or an id
// without digits, gives -1.
TEST_F(BuildManagerTest, TheOlderTableAnswersTheItemOfTheLastRowWithTheNumber) {
    const json table = json::parse(R"({"data": [
        {"ID": 3, "ItemID": 7, "CameraPositon": "1", "CameraMoveTime": "1.5"},
        {"ID": 4, "ItemID": 2, "CameraPositon": "0", "CameraMoveTime": "0"},
        {"ID": 3, "ItemID": 9, "CameraPositon": "2", "CameraMoveTime": "0"}]})");
    build->buildConfig = fh::BuildManager::ParseConfig(table, "test").data;
    ASSERT_EQ(build->buildConfig.size(), 3u);
    EXPECT_EQ(build->buildConfig[0].CameraMoveTime, "1.5");
    struct Case {
        const char* id;
        int item;
    };
    for (const auto& c : {Case{"3", 9}, Case{"Item_4", 2}, Case{"4a", 2}, Case{"5", -1}, Case{"none", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(build->GetAnimItemInfo(c.id), c.item);
    }
}

// A field that can't be read doesn't cost the whole row: the ID "three" is reported with its
// place, data[0], while the row stays in the list with its ItemID of 1.
TEST_F(BuildManagerTest, ARowThatDoesNotReadIsReportedWithItsPlace) {
    testing::internal::CaptureStderr();
    const auto list = fh::BuildManager::ParseConfig(json::parse(R"({"data": [{"ID": "three", "ItemID": 1}]})"), "BuildConfig");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("data[0]"), std::string::npos) << err;
    ASSERT_EQ(list.data.size(), 1u);
    EXPECT_EQ(list.data[0].ItemID, 1);
}

}  // namespace
