// The level-won banner, opened through the dialog manager from the game's template: it slides in,
// rests, slides out on its own or on a tap, and only a resting banner answers a tap.
#include <string>

#include "CoreFixture.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/components.h"
#include "host/resources.h"
#include "level/ui/CongratulationDlg.h"

namespace {

using fh::CongratulationDlg;
using fh::DialogType;

// Holds one banner on its own canvas. The tests drive it through the manager and read its public
// state and the position of its strip, counting time in frames.
class CongratulationDlgTest : public CoreTest {
protected:
    // The order matters: the base sets up the engine that creates the canvas, and the resource
    // root must point at the game's files before the dialog is created from its template.
    void SetUp() override {
        CoreTest::SetUp();
        // The root is shared by the whole process, so the old one is kept for TearDown to put
        // back.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        host::Object& canvas = engine().CreateObject("DialogCanvas");
        canvas.Add<host::Canvas>();
        manager = &canvas.Add<fh::DialogManagerTemp>();
        manager->CreateDialog(DialogType::CongratulationDlg);
        Step(1);
    }
    void TearDown() override {
        host::Resources::SetRoot(oldRoot);
        CoreTest::TearDown();
    }
    // The cast gives null if the dialog was not created, so this may be used only once the manager
    // holds the banner.
    CongratulationDlg& Banner() { return *dynamic_cast<CongratulationDlg*>(manager->Get(DialogType::CongratulationDlg)); }
    float X() { return Banner().BG->localPosition().x; }
    // Turns seconds into frames at 64 a second, rounded to the nearest: 0.3 seconds is 19.2 and
    // gives 19.
    static int Frames(float seconds) { return static_cast<int>(seconds * 64.0f + 0.5f); }
    // Takes one frame between press and release. The release itself is not stepped, so its effect
    // may show only in the caller's next step.
    void Tap() {
        engine().input().PointerDown({360, 640});
        Step(1);
        engine().input().PointerUp({360, 640});
    }
    std::string oldRoot;
    fh::DialogManagerTemp* manager = nullptr;
};

TEST_F(CongratulationDlgTest, SlidesInRestsAndStartsSlidingOutOneSecondAfterOpening) {
    ASSERT_NE(manager->Get(DialogType::CongratulationDlg), nullptr);
    ASSERT_NE(Banner().BG, nullptr);
    // The template position is where the slide starts and where the strip has to be again after
    // closing.
    const float offScreen = Banner().pos.x;
    ASSERT_LT(offScreen, -400.0f) << "the strip rests off screen in the template";
    manager->ShowDialog(DialogType::CongratulationDlg);
    EXPECT_TRUE(Banner().isOpenning);
    EXPECT_FALSE(Banner().isCanCheck);
    Step(Frames(CongratulationDlg::SlideTime) + 1);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_TRUE(Banner().isCanCheck);
    // The hide time runs from the opening and not from the end of the slide. One extra frame was
    // spent above and two are held back here, which stops about one frame early.
    Step(Frames(CongratulationDlg::HideTime - CongratulationDlg::SlideTime) - 2);
    EXPECT_FLOAT_EQ(X(), 0.0f) << "still resting just before the second is up";
    EXPECT_TRUE(Banner().isCanCheck);
    // Four frames carry it over the limit. The banner stops answering taps as soon as it starts to
    // leave, though it still counts as open.
    Step(4);
    EXPECT_FALSE(Banner().isCanCheck);
    EXPECT_TRUE(Banner().isOpenning) << "sliding out";
    Step(Frames(CongratulationDlg::SlideTime) + 2);
    EXPECT_FALSE(Banner().isOpenning);
    EXPECT_FALSE(manager->IsDialogShowing());
    EXPECT_FALSE(Banner().object().activeSelf());
    EXPECT_FLOAT_EQ(X(), offScreen);
}

TEST_F(CongratulationDlgTest, OnlyAResestingBannerClosesOnATap) {
    struct Case {
        float tapAt;    // seconds after opening
        float closedBy; // when the banner is gone
    };
    const float slide = CongratulationDlg::SlideTime;
    // A tap at 0.3 seconds falls into the slide and is ignored, so the banner leaves at the hide
    // time. One at 0.8 starts the exit at once, about 13 frames sooner, which is more than the
    // tolerance of the checks below.
    for (const Case c : {Case{0.3f, CongratulationDlg::HideTime + slide}, Case{0.8f, 0.8f + slide}}) {
        manager->ShowDialog(DialogType::CongratulationDlg);
        Step(Frames(c.tapAt));
        Tap();
        // With the frame spent in Tap the first check comes about 3 frames before the expected end
        // and the second about 5 after it.
        Step(Frames(c.closedBy - c.tapAt) - 4);
        EXPECT_TRUE(Banner().isOpenning) << c.tapAt;
        Step(8);
        EXPECT_FALSE(Banner().isOpenning) << c.tapAt;
        // Long enough for the hide wait that the tap overtook to run out as well.
        Step(Frames(2.0f));
        EXPECT_FALSE(Banner().isOpenning) << c.tapAt << ": nothing closes it twice or opens it again";
    }
}

TEST_F(CongratulationDlgTest, ClosedByTheLevelEndMidSlideItOpensCleanlyNextTime) {
    manager->ShowDialog(DialogType::CongratulationDlg);
    Step(Frames(0.4f));
    // Closing this way skips the slide out: the strip is back at its start position at once.
    manager->CloseAllDialogs();
    EXPECT_FALSE(Banner().isOpenning);
    EXPECT_FLOAT_EQ(X(), Banner().pos.x);
    // The first opening is now 0.7 seconds old. If its wait were still running, it would close the
    // second banner about 0.3 seconds in, well before the check below.
    Step(Frames(0.3f));
    manager->ShowDialog(DialogType::CongratulationDlg);
    Step(Frames(CongratulationDlg::HideTime) - 2);
    EXPECT_TRUE(Banner().isOpenning) << "the first opening's wait was dropped";
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

}  // namespace
