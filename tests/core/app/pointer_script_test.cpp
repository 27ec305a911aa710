// The scripted pointer of a developer run: its steps reach the game at the start of their frames,
// so a run without a hand on the mouse can click and hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST_F(PointerScriptTest, AScriptedKeyGoesDownInItsFrameAndUpInTheNextAndTheWheelTurnsInItsOwn) {
    std::string error;
    auto steps = fh::PointerScript::Parse("3:key:U 3:wheel:-5 5:wheel:2", error);
    ASSERT_TRUE(steps.has_value()) << error;
    fh::PointerScript::Install(engine(), *steps);
    // What each frame's behaviours see of the keyboard and the wheel.
    struct Watch : host::Behaviour {
        std::vector<std::string> seen;
        void OnFrame() override {
            const auto& in = host::Engine::Get().input();
            seen.push_back(std::string(in.KeyDown(host::Key::U) ? "down" : "") + (in.KeyUp(host::Key::U) ? "up" : "") +
                           (in.KeyHeld(host::Key::U) ? "held" : "") + std::to_string(static_cast<int>(in.wheel)));
        }
    };
    auto& watch = engine().CreateObject("Watch").Add<Watch>();
    Step(5);
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"0", "0", "downheld-5", "up0", "2"}));
}

}  // namespace
