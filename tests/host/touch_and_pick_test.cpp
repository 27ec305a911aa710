// Fingers in the input state, and the hit test of one canvas.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/input.h"
#include "host/render.h"
#include "host/ui_build.h"

namespace {

using namespace host;

TEST(TouchInput, FingersBeginMoveStayAndEndOnceEach) {
    InputState in;
    in.TouchDown(0, {100, 200});
    in.TouchDown(1, {300, 400});
    ASSERT_EQ(in.touches.size(), 2u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    in.BeginFrame();
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Stationary);
    in.TouchMove(0, {120, 200});
    in.TouchMove(1, {300, 400});  // not moved
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches[0].position, (Vec2{120, 200}));
    EXPECT_EQ(in.touches[1].phase, TouchPhase::Stationary);
    in.TouchUp(0, {125, 205});
    // A finger lifted in this frame is still listed, ended, and gone the next frame.
    ASSERT_EQ(in.touches.size(), 2u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    in.BeginFrame();
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].fingerId, 1);
    in.TouchUp(1, {300, 400}, true);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Canceled);
    in.BeginFrame();
    EXPECT_TRUE(in.touches.empty());
}

TEST(TouchInput, WithMultiTouchOffOnlyTheFirstFingerIsReported) {
    InputState in;
    in.multiTouchEnabled = false;
    in.TouchDown(3, {10, 10});
    in.TouchDown(4, {50, 50});
    in.TouchMove(4, {60, 60});
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].fingerId, 3);
    in.TouchUp(3, {10, 10});
    in.BeginFrame();
    in.TouchDown(4, {70, 70});  // once the first is gone, the next finger counts
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].fingerId, 4);
}

class CanvasPickTest : public EngineTest {};

TEST_F(CanvasPickTest, OneCanvasIsHitOnlyByItsOwnElements) {
    Object& dialogs = MakeUiCanvas("Dialogs", 10);
    Object& bar = MakeUiCanvas("Bar", 0);
    MakeImage(dialogs, "Panel", {0, 0}, {200, 200}, Color::White());
    MakeImage(bar, "Button", {0, -500}, {200, 100}, Color::White());
    // A canvas nested in the bar sorts and hits on its own.
    Object& nested = MakeUiCanvas("Overlay", 5);
    nested.SetParent(&bar, false);
    MakeImage(nested, "Badge", {300, 500}, {50, 50}, Color::White());
    const Vec2 centre{360, 640}, button{360, 140}, badge{660, 1140}, empty{100, 1000};
    const Canvas& d = *dialogs.Get<Canvas>();
    const Canvas& b = *bar.Get<Canvas>();
    EXPECT_NE(PickUiElementIn(d, centre), nullptr);
    EXPECT_EQ(PickUiElementIn(b, centre), nullptr);
    EXPECT_NE(PickUiElementIn(b, button), nullptr);
    EXPECT_EQ(PickUiElementIn(d, button), nullptr);
    EXPECT_EQ(PickUiElementIn(b, badge), nullptr);
    EXPECT_NE(PickUiElementIn(*nested.Get<Canvas>(), badge), nullptr);
    EXPECT_EQ(PickUiElementIn(b, empty), nullptr);
    // A canvas that is not shown is hit by nothing.
    dialogs.SetActive(false);
    EXPECT_EQ(PickUiElementIn(d, centre), nullptr);
}

}  // namespace
