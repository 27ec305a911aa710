// The style picker in the castle as the game ships it: `--build 0:2` builds the Antechamber's bench
// through the picker, a later visit restyles it by a long press, `--build 1:0` first brings the
// camera to the Bedroom's mirror, and the mirror's frame is a press area of its own.
#include <gtest/gtest.h>

#include <string>

#include "castle/CastleSceneFixture.h"
#include "castle/items/BuildManager.h"
#include "castle/items/ItemSelect.h"
#include "castle/items/SelectItemLoading.h"
#include "castle/items/SelectItemUIManager.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/events/GlobalVariables.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/press_area.h"
#include "host/ui_input.h"

namespace {

// Frames at 64 a second, to the nearest: 0.31 s is 19.84 and gives 20 frames, 0.4 s is 25.6 and
// gives 26.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

// Ends with a slash so that a child's name can follow. Callers wrap it in std::string because two
// character pointers cannot be added.
constexpr const char* kPanel = "UI/CastleSceneUI/SelectItemUI/";

class PickerSceneTest : public CastleSceneTest {
protected:
    fh::CastleSceneUIManager& bar() { return *fh::CastleSceneUIManager::Instance(); }
    fh::SelectItemUIManager& picker() { return *bar().SelectItemUI; }
    bool PanelShows() { return bar().GetSelectItemUIStatu(); }
    // The place must hold an item, since the reference is taken straight from GetItem's pointer.
    fh::ItemAnim& ItemAt(int room, int item) { return *fh::CastleManager::Instance()->GetItem(room, item); }
    // Gives the first style whose image is active together with all its parents, or -1 when none
    // shows, as before a build or while the dressing effect covers it.
    int StyleShown(fh::ItemAnim& item) {
        for (std::size_t s = 0; s < item.imageArray.size(); ++s)
            if (item.imageArray[s]->activeInHierarchy()) return static_cast<int>(s);
        return -1;
    }
    // Canvas coordinates are what PressAt and ReleaseAt are given in these tests.
    host::Vec2 CanvasOf(const host::Object& o) { return host::Camera::Main()->WorldToCanvas(o.position()); }
};

// The place is a template argument so that each build gets a fixture type of its own. The aliases
// below are needed because TEST_F builds a class name from the fixture's name and cannot take one
// with angle brackets and a comma.
template <int Room, int Item>
class BuildRunTest : public PickerSceneTest {
protected:
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{Room, Item, 0}; }
};

using BenchBuildTest = BuildRunTest<0, 2>;
using MirrorBuildTest = BuildRunTest<1, 0>;

TEST_F(BenchBuildTest, TheBenchIsBuiltThroughThePickerAndKeepsTheStyleChosen) {
    fh::ItemAnim& bench = ItemAt(0, 2);
    ASSERT_NE(dynamic_cast<fh::ItemSelect*>(&bench), nullptr);
    EXPECT_EQ(StyleShown(bench), -1);
    // The bottom buttons slide out and the bench previews a style; 0.2 s later the panel opens.
    ASSERT_TRUE(engine().StepUntil([&] { return bar().currSelectItem.get() == &bench; }, Frames(4)));
    // At this moment the bar is on its way out and a style is previewed, but the panel must still
    // be shut.
    EXPECT_TRUE(bar().HeadingOut(bar().LeftGrid.get()));
    EXPECT_FALSE(PanelShows());
    EXPECT_NE(StyleShown(bench), -1);
    // 0.25 s is 16 frames, just enough for the panel's 0.2 s delay.
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(0.25)));
    // Clicking an icon previews that style, blinking, with its own animation.
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Style1/Icon"));
    EXPECT_EQ(StyleShown(bench), 1);
    EXPECT_TRUE(bench.imageArray[1]->Get<host::Animator>()->enabled());
    ASSERT_TRUE(dynamic_cast<fh::ItemSelect&>(bench).selectShowTweener);
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Confirm"));
    // The panel closes within the click itself; no frame is stepped between the two lines.
    EXPECT_FALSE(PanelShows());
    // The dressed effect in the chosen style's pictures, then the style itself.
    ASSERT_TRUE(engine().StepUntil([&] { return bench.object().Find("BenchDress") != nullptr; }, Frames(0.5)));
    host::Object* dress = bench.object().Find("BenchDress");
    // The effect's picture must be the one at the chosen style's index, 1, which shows that the
    // choice reached the effect.
    EXPECT_EQ(dress->Find("Dressing")->Get<host::MeshRenderer>()->material.mainTexture().picture,
              bench.changeTextureMeshArray1[1].picture);
    // While the effect plays, no style image shows; the chosen one comes back by the end of the
    // plot.
    EXPECT_EQ(StyleShown(bench), -1);
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3)));
    EXPECT_EQ(StyleShown(bench), 1);
    EXPECT_FALSE(bar().HeadingOut(bar().LeftGrid.get()));
    fh::UserDataManager::ResetForTests();
    // The keys count from one, so place 0:2 is saved under room 1, item 3. The style itself counts
    // from zero.
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 3), 1);
}

class BuiltBenchTest : public PickerSceneTest {
protected:
    void PrepareRecord(fh::UserData& record) override {
        // The bench stands in style 1 and the mirror in style 0, so neither is left to be built.
        record.unlockItemInfo = {fh::ItemUnlockInfo{1, 3, 1}, fh::ItemUnlockInfo{2, 1, 0}};
    }
};

TEST_F(BuiltBenchTest, AHeldPressOnTheBenchShowsTheRingThenOpensThePicker) {
    Step(Frames(1));  // the buttons have settled
    fh::ItemAnim& bench = ItemAt(0, 2);
    EXPECT_EQ(StyleShown(bench), 1);
    host::PressAt(CanvasOf(bench.object()));
    // 20 frames into the hold the ring is up. 26 more, about 0.72 s in all, and it has gone and
    // the bench is selected, with the press still held.
    Step(Frames(0.31));
    ASSERT_TRUE(bench.UpArrow);
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    Step(Frames(0.4));
    EXPECT_FALSE(bench.UpArrow);
    EXPECT_EQ(bar().currSelectItem.get(), &bench);
    host::ReleaseAt(CanvasOf(bench.object()));
    // The panel follows the selection by its delay, so it gets 16 frames before it is expected.
    Step(Frames(0.25));
    ASSERT_TRUE(PanelShows());
    EXPECT_EQ(StyleShown(bench), 1);
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Style2/Icon"));
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Confirm"));
    // A restyle shows at once on Confirm, with no effect to wait for as in the first build.
    EXPECT_EQ(StyleShown(bench), 2);
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 3), 2);
}

TEST_F(BuiltBenchTest, TheBaseItemsHaveNoPressArea) {
    Step(Frames(1));
    fh::ItemAnim& rug = ItemAt(0, 0);
    EXPECT_EQ(rug.object().Get<host::PressArea>(), nullptr);
    host::PressAt(CanvasOf(rug.object()));
    // A full second is longer than the hold that opens the picker on the bench, so the rug had
    // time to react if it could.
    Step(Frames(1));
    EXPECT_FALSE(rug.itemPress);
    EXPECT_FALSE(bar().currSelectItem);
    host::ReleaseAt(CanvasOf(rug.object()));
    Step();
}

TEST_F(MirrorBuildTest, TheCameraGlidesToTheMirrorBeforeThePickerOpens) {
    fh::ItemAnim& mirror = ItemAt(1, 0);
    fh::BuildManager* build = fh::BuildManager::Instance();
    // The step turning unfinished marks the start of the build. The position taken next is the
    // mirror's place on screen before the glide.
    ASSERT_TRUE(engine().StepUntil([&] { return !build->isStepFinished; }, Frames(4)));
    EXPECT_FALSE(build->isCameraMoveFinish);
    EXPECT_TRUE(camera->underBuildControl);
    const host::Vec2 before = CanvasOf(mirror.object());
    // 48 frames in, the camera must still be moving, so a camera that jumped to the mirror would
    // fail here.
    Step(Frames(0.75));
    EXPECT_FALSE(bar().currSelectItem);  // still on its way
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1.5)));
    EXPECT_TRUE(build->isCameraMoveFinish);
    // The mirror is in view, nearer the middle of the screen than it was.
    const host::Vec2 after = CanvasOf(mirror.object());
    const host::Vec2 middle{360, 640};
    // Nearer than before is not enough by itself, as a short move would pass, so the distance must
    // also be under 120.
    EXPECT_LT((after - middle).Length(), (before - middle).Length());
    EXPECT_LT((after - middle).Length(), 120);
    EXPECT_EQ(picker().selectItem.get(), &mirror);
}

class BuiltMirrorTest : public PickerSceneTest {
protected:
    void PrepareRecord(fh::UserData& record) override { record.unlockItemInfo = {fh::ItemUnlockInfo{2, 1, 0}}; }
};

// The test picks a point that misses the mirror's own area and hits the frame's. The press can
// then reach the mirror through the frame alone, and itemPress on the mirror proves that it did.
TEST_F(BuiltMirrorTest, TheMirrorsFrameIsAPressAreaOfTheMirror) {
    Step(Frames(1));
    fh::ItemAnim& mirror = ItemAt(1, 0);
    host::Object* frame = mirror.object().Find("Frame");
    ASSERT_NE(frame, nullptr);
    // The camera looks at the mirror; a point on the frame beside the glass.
    camera->object().SetPosition(camera->object().position() + (mirror.object().position() - camera->cam->ScreenToWorld({360, 640, 0})));
    // One frame with the camera in its new place before the point is worked out from it.
    Step();
    const host::Vec2 side = host::Camera::Main()->WorldToCanvas(mirror.object().TransformPoint({0.24f, 0, 0}));
    EXPECT_FALSE(mirror.object().Get<host::PressArea>()->Contains(side));
    EXPECT_TRUE(frame->Get<host::PressArea>()->Contains(side));
    host::PressAt(side);
    Step();
    EXPECT_TRUE(mirror.itemPress);
    host::ReleaseAt(side);
    Step();
}

}  // namespace
