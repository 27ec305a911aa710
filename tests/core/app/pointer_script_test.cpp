// The scripted pointer of a developer run: its steps reach the game at the start of their frames,
// so a run without a hand on the mouse can click and hold.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "core/app/PointerScript.h"
#include "host/ui_build.h"
#include "host/ui_controls.h"

namespace {

class PointerScriptTest : public EngineTest {};

TEST_F(PointerScriptTest, AScriptedPressAndReleaseClicksAButtonInTheirFrames) {
    host::Object& ui = host::MakeUiCanvas("UI");
    int clicks = 0;
    // A button at the canvas centre: (360, 640) from the top-left too.
    host::MakeButton(ui, "Play", "Play", {0, 0}, {200, 100}).clicked.Add([&] { ++clicks; });
    std::string error;
    auto steps = fh::PointerScript::Parse("3:down:360,640 6:up", error);
    ASSERT_TRUE(steps.has_value()) << error;
    fh::PointerScript::Install(engine(), *steps);
    Step(2);
    EXPECT_FALSE(engine().input().pointer.down);
    Step();  // frame 3
    EXPECT_TRUE(engine().input().pointer.down);
    EXPECT_EQ(engine().input().pointer.position, (host::Vec2{360, 640}));
    Step(2);
    EXPECT_EQ(clicks, 0);
    Step();  // frame 6
    EXPECT_FALSE(engine().input().pointer.down);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerScriptTest, AMoveCarriesTheHeldPointerAndAReleaseWithoutAPlaceLetsGoWhereItIs) {
    std::string error;
    auto steps = fh::PointerScript::Parse("2:down:100,100 4:move:150,300 5:up", error);
    ASSERT_TRUE(steps.has_value()) << error;
    fh::PointerScript::Install(engine(), *steps);
    Step(4);
    EXPECT_TRUE(engine().input().pointer.down);
    EXPECT_EQ(engine().input().pointer.position, (host::Vec2{150, 980}));
    Step();
    EXPECT_FALSE(engine().input().pointer.down);
    EXPECT_EQ(engine().input().pointer.position, (host::Vec2{150, 980}));
}

}  // namespace
