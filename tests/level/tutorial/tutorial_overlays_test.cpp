// The overlays themselves: the booster overlays of the pre-level dialog and the Play overlay that
// follows them, and the restyle overlay's arrow, text and hand.
#include <gtest/gtest.h>

#include "core/config/GameConfig.h"
#include "core/config/UIConfig.h"
#include "core/lang/LocalizationText.h"
#include "core/scene/SceneTransManager.h"
#include "host/render.h"
#include "host/ui_input.h"
#include "level/tutorial/OverlayQueries.h"
#include "level/tutorial/TutorialFixture.h"
#include "level/tutorial/TutorialOverlays.h"
#include "level/ui/PreLevelFixture.h"

namespace {

// The pre-level dialog as the castle opens it, with the tutorial manager under the interface canvas.
class BoosterTutorialTest : public PreLevelTest {
protected:
    // Adds the tutorial manager to the pre-level setup before any dialog is opened, because the
    // overlays are shown through its instance. The three unlock levels get small 3 by 3 boards,
    // and each booster has stock, so a slot can be chosen without buying first.
    void SetUp() override {
        PreLevelTest::SetUp();
        host::Object& ui = engine().CreateObject("UI");
        ui.Add<host::Canvas>().sortingOrder = 100;
        ASSERT_NE(host::Instantiate("Prefabs/UI/Tutorials/TutorialManager", &ui), nullptr);
        for (int level : {14, 25, 34}) Override(level, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
        data().bombNumber = 3;
        data().rainBowBallNumber = 3;
        data().doubleBeesNumber = 3;
        data().boosterTutorialShow = {false, false, false};
        Step();
    }
    fh::TutorialManager& manager() { return *fh::TutorialManager::Instance(); }
    static std::string ShownName() { return ShownOverlayName(); }
    // When no button is found the failure is recorded and the dialog's own object is returned, so
    // the caller still gets a valid reference and the test can run on.
    host::Object& OverlayButton() {
        host::Object* b = ShownOverlayButton();
        EXPECT_NE(b, nullptr);
        return b ? *b : pre().object();
    }
    static host::Vec2 Centre(host::Object& o) { return CanvasCentre(o); }
    // Compares centres only, within half a unit on each axis; the sizes of the two controls may
    // differ.
    void ExpectOver(host::Object& overlayButton, host::Object& control) {
        const host::Vec2 a = Centre(overlayButton), b = Centre(control);
        EXPECT_NEAR(a.x, b.x, 0.5f);
        EXPECT_NEAR(a.y, b.y, 0.5f);
    }
    // Enters `entered` from the castle with `newest` as the newest level and lets the dialog open.
    void Enter(int entered, int newest) {
        // `level` is the newest level reached and `curLevel` the one being entered; the cases
        // depend on setting them apart.
        data().level = newest;
        data().curLevel = entered;
        OpenPreLevel();
        // OpenPreLevel has already stepped 0.3 seconds. The full transition length on top makes
        // sure the opening has ended, since the overlay does not come up before that.
        Step(Frames(pre().TransitionLength()));
    }
};

TEST_F(BoosterTutorialTest, TheAreaBombOverlayLeadsThroughChoosingTheBombToPlayingWithIt) {
    data().level = 14;
    data().curLevel = 14;
    // Opened directly, because OpenPreLevel would step 19 frames of its own and spoil the count
    // that follows.
    dialogs->ShowDialog(fh::DialogType::EnterGameDlg, {});
    // Stops two frames short of the end of the opening, where no overlay may show yet. The four
    // frames after that cross the end, so the overlay has to appear within about two frames of it.
    Step(Frames(pre().TransitionLength()) - 2);
    EXPECT_EQ(ShownName(), "");  // not during the opening animation
    Step(4);
    ASSERT_EQ(ShownName(), "4");
    EXPECT_TRUE(fh::GlobalVariables::ShowingTutorial);
    Step();
    ExpectOver(OverlayButton(), PrePart(Slot(0)));
    // Drawn over the dialog: a press on the slot reaches the overlay first.
    EXPECT_EQ(&host::PickUiElement(engine(), Centre(PrePart(Slot(0))))->object(), &OverlayButton());

    // The press lands on the overlay, not on the slot, so the overlay itself has to choose the
    // bomb in slot 0 and then hand over to overlay 7.
    ASSERT_TRUE(host::Click(OverlayButton()));
    // A slot with nothing chosen holds -1.
    EXPECT_NE(pre().selectIndex[0], -1);
    EXPECT_EQ(ShownName(), "7");
    Step();
    EXPECT_EQ(manager().object().ChildCount(), 1u);  // swapped, not stacked
    ExpectOver(OverlayButton(), PrePart("StartBtn"));

    // Pressing the second overlay starts play: the chosen bomb becomes a flag in GameConfig, one
    // of the five lives is spent, and the tutorial flag is cleared.
    ASSERT_TRUE(host::Click(OverlayButton()));
    EXPECT_TRUE(fh::GameConfig::CreateOneAreaBoom);
    EXPECT_EQ(data().life, 4);
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    Step();
    EXPECT_EQ(manager().object().ChildCount(), 0u);
    fh::SceneTransManager::Instance()->isReadySwitch = false;
    // Drops the user data in memory, so the next data() loads it from the folder and the first
    // entry must have been saved to read true.
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(data().boosterTutorialShow, (std::vector<bool>{true, false, false}));
}

TEST_F(BoosterTutorialTest, TheOverlayShownFollowsTheNewestLevelNotTheEnteredOne) {
    struct Case {
        int entered, newest;
        const char* shown;
    };
    // Entering 14 with 25 as the newest gives overlay 5, not 4, so the newest level picks which
    // one. The last case enters 13 while 14 is the newest and gets none, so the level entered
    // still matters to whether an overlay comes at all.
    for (Case c : {Case{14, 14, "4"}, Case{14, 15, ""}, Case{14, 20, ""}, Case{14, 24, ""}, Case{14, 25, "5"},
                   Case{25, 34, "6"}, Case{13, 14, ""}}) {
        SCOPED_TRACE(std::to_string(c.entered) + " " + std::to_string(c.newest));
        Enter(c.entered, c.newest);
        EXPECT_EQ(ShownName(), c.shown);
        // Ends the overlay without FinishBoosterTutorial, so nothing may be recorded for the
        // level, and the next case starts with none on show.
        manager().FinishTutorial();
        dialogs->CloseAllDialogs();
        Step(Frames(0.5));
        EXPECT_EQ(data().boosterTutorialShow, (std::vector<bool>{false, false, false}));
    }
}

TEST_F(BoosterTutorialTest, ARetryOfAnUnlockLevelShowsNoOverlay) {
    data().level = 14;
    data().curLevel = 14;
    // The value passed makes this a retry. Both levels are 14, which on a normal entry would bring
    // overlay 4.
    OpenPreLevel(std::any{1});
    Step(Frames(1));
    EXPECT_EQ(ShownName(), "");
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
}

// The restyle overlay with no castle around it: no item to point at, the rest as ever.
class RestyleOverlayTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        data().tutorialProgress = 7;
        manager().ShowTutorial();
        // The arrow and the timers begin in this frame, so the tests below start one frame into
        // the overlay.
        Step();  // it starts
        overlay = manager().Shown()->Get<fh::Tutorial3>();
        ASSERT_NE(overlay, nullptr);
    }
    // Measured from the start position the overlay stored for itself, so it reads 0 at rest and
    // grows as the arrow goes up.
    float ArrowRise() const { return overlay->arrow->localPosition().y - overlay->arrowStartPosition.y; }
    fh::Tutorial3* overlay = nullptr;
};

TEST_F(RestyleOverlayTest, TheTextShowsAfterAMomentAndTheHandJustAfterIt) {
    EXPECT_TRUE(overlay->maskImage->activeSelf());
    EXPECT_FALSE(overlay->dialog->activeSelf());
    EXPECT_FALSE(overlay->hand->activeSelf());
    EXPECT_FALSE(overlay->currItemAnim);
    // The delay is bracketed: two frames short of it the text is still hidden, and three frames
    // later it must be there, which leaves room for a frame either way.
    Step(Frames(fh::Tutorial3::kDialogDelay) - 2);
    EXPECT_FALSE(overlay->dialog->activeSelf());
    Step(3);
    EXPECT_TRUE(overlay->dialog->activeSelf());
    EXPECT_FALSE(overlay->hand->activeSelf());
    // The hand's delay runs from the moment the text appears, not from the start of the overlay,
    // so the same bracket is counted again from here.
    Step(Frames(fh::Tutorial3::kHandDelay) - 2);
    EXPECT_FALSE(overlay->hand->activeSelf());
    Step(3);
    EXPECT_TRUE(overlay->hand->activeSelf());
    EXPECT_TRUE(overlay->maskImage->activeSelf());
}

TEST_F(RestyleOverlayTest, TheArrowBobsTwentyUpAndBackEveryHalfSecondForEver) {
    const host::Vec3 start = overlay->arrowStartPosition;
    EXPECT_FLOAT_EQ(start.y, 190);  // where the template puts it
    // The frame it started in has moved it once already.
    EXPECT_GT(ArrowRise(), 0.0f);
    // One frame less than a full half, because the frame stepped in SetUp has already moved the
    // arrow. This lands on the first top.
    Step(Frames(fh::Tutorial3::kArrowTime) - 1);
    for (int halves = 1; halves <= 8; ++halves) {
        SCOPED_TRACE(halves);
        if (halves > 1) Step(Frames(fh::Tutorial3::kArrowTime));
        // Odd halves end at the top and even ones back at the start: half 1 expects the full rise,
        // half 2 expects 0, and so on through four complete bobs.
        EXPECT_NEAR(ArrowRise(), halves % 2 ? fh::Tutorial3::kArrowRise : 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(overlay->arrow->localPosition().x, start.x);
    }
    // After the eighth half the arrow is at the bottom. Half of the next rise must leave it clear
    // of both ends, which a jump from one end to the other would not.
    Step(Frames(fh::Tutorial3::kArrowTime / 2));
    EXPECT_GT(ArrowRise(), 2.0f);
    EXPECT_LT(ArrowRise(), fh::Tutorial3::kArrowRise - 2.0f);
}

TEST_F(TutorialTest, EveryOverlayIsDrawnOverTheDialogsWithItsButtonAndAText) {
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        host::Object* overlay = host::Instantiate(fh::TutorialManager::TemplatePath(kind), ui);
        ASSERT_NE(overlay, nullptr);
        auto* canvas = overlay->Get<host::Canvas>();
        ASSERT_NE(canvas, nullptr);
        // Strictly greater: on an equal order the overlay would not be certain to lie over a
        // dialog.
        EXPECT_GT(canvas->sortingOrder, fh::UIConfig::DialogSortingOrder);
        // Overlay 3 is left out because it is finished by a long press in the castle, not by a
        // button of its own.
        if (kind != 3) {
            host::Object* button = overlay->Find("Button");
            ASSERT_NE(button, nullptr);
            EXPECT_NE(button->Get<host::Button>(), nullptr);
        }
        std::vector<fh::LocalizationText*> texts;
        overlay->GetAllInChildren<fh::LocalizationText>(texts, true);
        // Exactly one text is required, and the test stops here otherwise, since the next lines
        // index the first entry.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_FALSE(fh::LanguageConfig::GetString(texts[0]->KeyString).empty()) << texts[0]->KeyString;
        // A key handed back in place of its text counts as missing, just as an empty string does.
        EXPECT_NE(fh::LanguageConfig::GetString(texts[0]->KeyString), texts[0]->KeyString);
        // Removed and stepped before the next kind is made, so the overlays do not pile up on the
        // canvas.
        engine().Destroy(*overlay);
        Step();
    }
}

}  // namespace
