// Notices: shown at once, gone after the short length, drawn over the scene.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/sdk/Toast.h"

using fh::Toast;

namespace {

// Durations are cut down to whole frames: 1.5 seconds are 96 frames and 0.25 seconds are 16.
class ToastTest : public EngineTest {
protected:
    // Frames of 1/64 s covering `seconds` of real time.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 64)); }
};

// An empty text means that no notice is showing, and drawing then adds no command to the list.
TEST_F(ToastTest, NothingShowsBeforeANotice) {
    EXPECT_EQ(Toast::Showing(), "");
    host::DrawList list;
    Toast::DrawShowing(list);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(ToastTest, ANoticeShowsAtOnceAndGoesAfterTheShortLength) {
    Toast::ShowMessage("Saved");
    EXPECT_EQ(Toast::Showing(), "Saved");
    // Stops a quarter of a second early, then steps the rest: the notice is already gone when its
    // full length has passed.
    StepSeconds(Toast::kShortSeconds - 0.25);
    EXPECT_EQ(Toast::Showing(), "Saved");
    StepSeconds(0.25);
    EXPECT_EQ(Toast::Showing(), "");
}

TEST_F(ToastTest, GameTimeScaleDoesNotHoldTheNotice) {
    // A scale of zero stops game time, so the notice can end only if it counts real time.
    engine().clock().timeScale = 0;  // a paused game
    Toast::ShowMessage("Paused");
    StepSeconds(Toast::kShortSeconds);
    EXPECT_EQ(Toast::Showing(), "");
}

TEST_F(ToastTest, ANewerNoticeReplacesTheOneOnScreenAndRestartsItsTime) {
    Toast::ShowMessage("first");
    StepSeconds(1.5);
    Toast::ShowMessage("second");
    // Three seconds after the first notice but 1.5 after the second, which has its own full
    // length.
    StepSeconds(1.5);
    EXPECT_EQ(Toast::Showing(), "second");
}

TEST_F(ToastTest, TheNoticeSurvivesASceneSwitch) {
    Toast::ShowMessage("kept");
    engine().NewScene("Other");
    Step();
    EXPECT_EQ(Toast::Showing(), "kept");
}

TEST_F(ToastTest, ThePanelIsDrawnLastWithTheText) {
    host::DrawList list;
    list.commands.push_back({});  // what the scene drew
    Toast::ShowMessage("再按一次退出");
    Toast::DrawShowing(list);
    // The indexes below rely on this count: the scene's command stays first, then the panel, then
    // the text over it.
    ASSERT_EQ(list.commands.size(), 3u);
    const host::DrawCommand& panel = list.commands[1];
    const host::DrawCommand& text = list.commands[2];
    EXPECT_EQ(panel.kind, host::DrawKind::Rect);
    EXPECT_EQ(text.kind, host::DrawKind::Text);
    EXPECT_EQ(text.text, "再按一次退出");
    // Inside the canvas, and the text inside its panel.
    EXPECT_GE(panel.rect.x, 0);
    EXPECT_LE(panel.rect.x + panel.rect.w, host::kCanvasWidth);
    EXPECT_TRUE(panel.rect.Contains({text.rect.x, text.rect.y}));
    // With the top left corner checked above, this puts the whole text rectangle inside the panel.
    EXPECT_TRUE(panel.rect.Contains({text.rect.x + text.rect.w, text.rect.y + text.rect.h}));
}

TEST_F(ToastTest, ANoticeOfAnEarlierRunIsGoneWithIt) {
    Toast::ShowMessage("old run");
    // Ends one engine run and starts another in the same process, so a notice kept in static state
    // would show here if it were not cleared.
    TearDown();
    SetUp();
    EXPECT_EQ(Toast::Showing(), "");
}

}  // namespace
