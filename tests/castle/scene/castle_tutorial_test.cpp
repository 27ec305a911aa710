// The castle's first steps taught by the tutorial overlays, in the real castle: the Tasks overlay at
// a castle start, the task dialog's overlay that follows it, and the long-press overlay over a castle
// item, with what each of them presses for the player.
#include <gtest/gtest.h>

#include <string>

#include "castle/CastleBarFixture.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleManager.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "host/input.h"
#include "host/render.h"
#include "level/tutorial/OverlayQueries.h"
#include "level/tutorial/TutorialManager.h"
#include "level/tutorial/TutorialOverlays.h"
#include "progression/TaskAndRoleDlg.h"
#include "progression/TaskPanelManager.h"
#include "progression/TaskSonPanel.h"

namespace {

// Starts the castle with a save at a chosen tutorial stage, then presses what the overlays show
// and checks three things together: the overlay's name, the saved tutorialProgress and the
// ShowingTutorial flag. The stage field feeds PrepareRecord, so a subclass that wants another step
// must set it before the base SetUp runs. Stage 3 shows overlay "1", pressing it moves the save to
// 4 and opens the task dialog, and overlay "2" follows when that dialog is open. Overlay "3"
// belongs to stage 7 and is asked for with ShowTutorial. Subclasses add a task row, or the castle
// item to restyle.
class CastleTutorialTest : public CastleBarTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        d.tutorialProgress = stage;
        d.level = 2;
    }
    fh::TutorialManager& tutorial() { return *fh::TutorialManager::Instance(); }
    fh::UserData& data() { return fh::UserDataManager::Instance().GetService(); }
    static std::string ShownName() { return ShownOverlayName(); }
    // With no overlay button the expectation fails but the test runs on, so the bar's own object
    // stands in to keep the returned reference valid.
    host::Object& OverlayButton() {
        host::Object* b = ShownOverlayButton();
        EXPECT_NE(b, nullptr);
        return b ? *b : bar().object();
    }
    static host::Vec2 Centre(host::Object& o) { return CanvasCentre(o); }
    // The result of the cast is dereferenced unchecked, so the dialog must already be there when
    // this is called.
    fh::TaskAndRoleDlg& tasks() {
        return *dynamic_cast<fh::TaskAndRoleDlg*>(dialogs().Get(fh::DialogType::TaskAndRoleDlg));
    }
    // Presses the Tasks overlay and lets the task dialog open.
    void ThroughTheTasksOverlay() {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers check for overlay "2" themselves afterwards.
        ASSERT_EQ(ShownName(), "1");
        ASSERT_TRUE(host::Click(OverlayButton()));
        // The row overlay waits for the dialog's opening transition, and two more frames give it
        // time to appear.
        Step(Frames(tasks().TransitionLength()) + 2);
    }
    int stage = 3;
};

TEST_F(CastleTutorialTest, ACastleStartAtTheTasksStepShowsTheTasksOverlayOverTheTasksButton) {
    EXPECT_EQ(ShownName(), "1");
    EXPECT_TRUE(fh::GlobalVariables::ShowingTutorial);
    host::Object& taskBtn = Part("LeftGrid/TaskBtn");
    const host::Vec2 over = Centre(OverlayButton()), under = Centre(taskBtn);
    EXPECT_NEAR(over.x, under.x, 0.5f);
    EXPECT_NEAR(over.y, under.y, 0.5f);
    // The overlay is what a press there reaches.
    EXPECT_EQ(host::PickUiElement(engine(), over)->object().parent(), tutorial().Shown());
}

// Brackets the moment the second overlay appears: nothing three frames before the transition ends,
// then five more steps reach two frames past it. The stage is already 4 while no overlay shows, so
// the save made in between holds the new stage.
TEST_F(CastleTutorialTest, PressingTheTasksOverlayOpensTheTaskDialogAndTheTaskRowOverlayFollowsOnceItHasOpened) {
    ASSERT_TRUE(host::Click(OverlayButton()));
    EXPECT_TRUE(Open(fh::DialogType::TaskAndRoleDlg));
    EXPECT_EQ(data().tutorialProgress, 4);
    EXPECT_EQ(ShownName(), "");
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    fh::UserDataManager::Instance().Save();
    Step(Frames(tasks().TransitionLength()) - 3);
    EXPECT_EQ(ShownName(), "");
    Step(5);
    EXPECT_EQ(ShownName(), "2");
    EXPECT_TRUE(fh::GlobalVariables::ShowingTutorial);
    // One child means the first overlay was removed and not left under the second.
    EXPECT_EQ(tutorial().object().ChildCount(), 1u);
}

TEST_F(CastleTutorialTest, EscapeDoesNothingWhileAnOverlayShows) {
    int escapes = 0;
    auto& bus = fh::MessageDispatcher::Instance();
    // The handler is known by its owner and name, so the call at the end can unregister it with a
    // null callback. It counts into a local variable and must not outlive the test.
    bus.RegisterMessageHandler(
        fh::MessageDispatcherType::PressEsc,
        fh::MessageHandler(this, "CountEscapes", [&](std::uint32_t, const std::any&) { ++escapes; }));
    engine().input().PressKey(host::Key::Escape);
    Step(2);
    EXPECT_EQ(escapes, 0);
    ThroughTheTasksOverlay();
    ASSERT_EQ(ShownName(), "2");
    engine().input().PressKey(host::Key::Escape);
    Step(Frames(1));
    // Still zero with the dialog open: the overlay holds the key back from the dialog as well,
    // which therefore stays open.
    EXPECT_EQ(escapes, 0);
    EXPECT_TRUE(Open(fh::DialogType::TaskAndRoleDlg));
    EXPECT_EQ(ShownName(), "2");
    // Without an overlay the key reaches the game again.
    tutorial().FinishTutorial();
    engine().input().PressKey(host::Key::Escape);
    Step(2);
    EXPECT_EQ(escapes, 1);
    bus.UnRegisterMessageHandler(fh::MessageDispatcherType::PressEsc,
                                 fh::MessageHandler(this, "CountEscapes", nullptr));
}

// The task panel's list has no row here, so the press finds nothing to start: overlay and stage
// stay as they were instead of moving on to 5.
TEST_F(CastleTutorialTest, WithNoTaskRowTheTaskRowOverlaysButtonDoesNothing) {
    ThroughTheTasksOverlay();
    ASSERT_EQ(ShownName(), "2");
    ASSERT_TRUE(host::Click(OverlayButton()));
    Step();
    EXPECT_EQ(ShownName(), "2");
    EXPECT_EQ(data().tutorialProgress, 4);
}

// A task row the panel would have made, costing one scroll.
class CastleTaskRowTutorialTest : public CastleTutorialTest {
protected:
    // The base SetUp comes first because the panel exists only once the castle is loaded. Being a
    // child of the panel is not enough for the row: it is also put in taskSonPanelList, as a row
    // made by the panel would be.
    void SetUp() override {
        CastleTutorialTest::SetUp();
        auto* panel = fh::TaskPanelManager::Instance();
        ASSERT_NE(panel, nullptr);
        host::Object& row = engine().CreateObject("Row", &panel->object());
        row.Add<fh::TaskSonPanel>().costScrollNum = 1;
        panel->taskSonPanelList.push_back(row.ref());
    }
};

// The row costs 1 and the player has 0, so the press opens the lack-of-scrolls dialog. The stage
// must stay at 4, or the player would lose the step without having started the task.
TEST_F(CastleTaskRowTutorialTest, WithTooFewScrollsTheTaskRowOverlayAsksForScrollsAndStays) {
    data().scrollNum = 0;
    ThroughTheTasksOverlay();
    ASSERT_EQ(ShownName(), "2");
    ASSERT_TRUE(host::Click(OverlayButton()));
    EXPECT_TRUE(Open(fh::DialogType::LackOfScrollDlg));
    EXPECT_EQ(ShownName(), "2");
    EXPECT_EQ(data().tutorialProgress, 4);
}

// The row's cost is taken from the 3 scrolls, so the bar reads 2, and the stage goes from 4 to 5
// with the overlay gone in the same press.
TEST_F(CastleTaskRowTutorialTest, WithEnoughScrollsTheTaskRowOverlayStartsTheTaskAndMovesTheStageOn) {
    data().scrollNum = 3;
    ThroughTheTasksOverlay();
    ASSERT_EQ(ShownName(), "2");
    ASSERT_TRUE(host::Click(OverlayButton()));
    EXPECT_FALSE(Open(fh::DialogType::LackOfScrollDlg));
    EXPECT_EQ(ShownName(), "");
    EXPECT_EQ(data().tutorialProgress, 5);
    EXPECT_EQ(Text("ScrollBtn/Num"), "2");
}

// The restyle step: the overlay over a castle item to long-press.
class CastleRestyleTutorialTest : public CastleTutorialTest {
protected:
    // The stage is set before the base SetUp, which prepares the record from it. A failed ASSERT
    // here keeps the test body from running, so the tests can use item without checking it.
    void SetUp() override {
        stage = 7;
        CastleTutorialTest::SetUp();
        item = fh::CastleManager::Instance()->GetItem(fh::Tutorial3::kRoomIndex, fh::Tutorial3::kItemIndex);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->specialBoxCollider);
    }
    // True only if every behaviour on the press area is enabled. An object with no behaviours
    // would also give true, so the checks for false after the step ends are what prove there is
    // something to switch.
    bool ColliderOn() {
        for (const auto& b : item->specialBoxCollider->behaviours())
            if (!b->enabled()) return false;
        return true;
    }
    fh::ItemAnim* item = nullptr;
};

TEST_F(CastleRestyleTutorialTest, TheRestyleOverlaySwitchesTheItemsPressAreaAndTheBarsArrowsWhileItShows) {
    EXPECT_EQ(ShownName(), "");  // only the Tasks step shows one at a castle start
    // Switched on by hand first, so that finding it off later shows that the overlay hid it.
    Part("LeftGrid/TaskArrow").SetActive(true);
    tutorial().ShowTutorial();
    Step();
    ASSERT_EQ(ShownName(), "3");
    auto* overlay = tutorial().Shown()->Get<fh::Tutorial3>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->currItemAnim.get(), item);
    EXPECT_TRUE(ColliderOn());
    EXPECT_FALSE(Part("LeftGrid/TaskArrow").activeSelf());
    // The window and the arrow stand where the castle camera shows the item, wherever it goes.
    camera->cam->object().SetPosition(camera->cam->object().position() + host::Vec3{0.5f, 0.25f, 0});
    Step();
    const host::Vec2 itemAt = host::Camera::Main()->WorldToCanvas(item->object().position());
    const host::Vec2 windowAt =
        tutorial().Shown()->Get<host::Canvas>()->ToCanvasPixels(*tutorial().Shown()->Find("Target"));
    EXPECT_NEAR(windowAt.x, itemAt.x, 0.5f);
    EXPECT_NEAR(windowAt.y, itemAt.y, 0.5f);
    // The stage moves from 7 to 8 at once, while the removed overlay and the disabled press area
    // are looked at one step later.
    tutorial().FinishTutorial();
    EXPECT_EQ(data().tutorialProgress, 8);
    Step();
    EXPECT_EQ(tutorial().object().ChildCount(), 0u);
    EXPECT_FALSE(ColliderOn());
}

// The same step with the item built, in the middle of the view, as the cutscene before it leaves it.
class CastleRestylePressTutorialTest : public CastleRestyleTutorialTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        CastleRestyleTutorialTest::PrepareRecord(d);
        // The record counts rooms and items from one, whereas GetItem takes indices from zero,
        // hence the + 1 on both.
        d.unlockItemInfo = {fh::ItemUnlockInfo{fh::Tutorial3::kRoomIndex + 1, fh::Tutorial3::kItemIndex + 1, 0}};
    }
    // Centres the item by moving the camera only within its own view plane. The offset to the item
    // is split along the camera's right and up axes and the part along the line of sight is
    // dropped: an item 3 to the right, 2 up and 10 ahead moves the camera by 3 and 2, and its
    // distance stays 10.
    void LookAtItem() {
        host::Object& eye = camera->object();
        const host::Vec3 to = item->object().position() - eye.position();
        const host::Vec3 right = camera->cam->right(), up = camera->cam->up();
        auto dot = [](host::Vec3 a, host::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        eye.SetPosition(eye.position() + right * dot(to, right) + up * dot(to, up));
        Step(2);
    }
};

// Here the hold itself ends the step, with no call to FinishTutorial: 0.75 seconds on the item
// must open the picker, move the stage from 7 to 8 and switch the press area off again.
TEST_F(CastleRestylePressTutorialTest, HoldingTheItemThroughTheWindowOpensThePickerAndFinishesTheStep) {
    LookAtItem();
    tutorial().ShowTutorial();
    Step(Frames(1.5));
    ASSERT_EQ(ShownName(), "3");
    // Worked out after the camera has moved, since the item's place on the canvas depends on it.
    const host::Vec2 at = camera->cam->WorldToCanvas(item->object().position());
    host::PressAt(at);
    Step(Frames(0.75));
    host::ReleaseAt(at);
    Step(Frames(0.25));
    EXPECT_TRUE(bar().GetSelectItemUIStatu());
    EXPECT_EQ(data().tutorialProgress, 8);
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_EQ(tutorial().object().ChildCount(), 0u);
    EXPECT_FALSE(ColliderOn());
}

}  // namespace
