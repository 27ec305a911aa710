// The immediate-mode layer: the interface pass runs only with a window, and presses that land on an
// overlay window stay with it instead of reaching the game.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/engine.h"
#include "host/imgui_layer.h"

namespace host {
namespace {

// A window at a fixed place: top-left (100, 100), 300 x 200 on the canvas.
class Panel final : public Behaviour {
public:
    // Sets the place anew on each pass, so a drag cannot move the window away from where the tests
    // press. The pass is counted before the possible throw, so a failing pass counts too.
    void OnInterface() override {
        ++passes;
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        // Without this flag ImGui could restore and save the window's state through its settings
        // file, carrying it from one run to another.
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("overlay");
        // Leaves between Begin and End, so the window stays open on ImGui's stack and the layer
        // has to close it before the next frame.
        if (throwInside) throw std::runtime_error("panel broke");
        ImGui::End();
    }
    int passes = 0;
    bool throwInside = false;
};

// What the game saw of the pointer in each frame.
class PointerLog final : public Behaviour {
public:
    // Tests both flags separately, because a press and its release can arrive in the same frame.
    void OnFrame() override {
        const auto& p = Engine::Get().input().pointer;
        if (p.wentDown) downs.push_back(p.position);
        if (p.wentUp) ups.push_back(p.position);
    }
    std::vector<Vec2> downs, ups;
};

// Stands outside the fixture below, which opens a window. With default options there is no layer
// at all, so Current() is null and callers have to check it.
TEST(ImGuiLayerHeadless, TheInterfacePassNeverRuns) {
    Engine::Start({});
    auto& panel = Engine::Get().CreateObject("Panel").Add<Panel>();
    Engine::Get().Step(3);
    EXPECT_EQ(panel.passes, 0);
    EXPECT_EQ(ImGuiLayer::Current(), nullptr);
    Engine::Stop();
}

class ImGuiLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the backend is made, since SDL reads the variable when its video part
        // starts. The offscreen driver lets the test run without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EngineOptions o;
        o.headless = false;
        o.backend = MakeSdlBackend("overlay layer", true);
        ASSERT_NE(o.backend, nullptr);
        Engine::Start(std::move(o));
        ASSERT_NE(ImGuiLayer::Current(), nullptr);
        panel = &Engine::Get().CreateObject("Panel").Add<Panel>();
        log = &Engine::Get().CreateObject("Log").Add<PointerLog>();
        // The sink keeps a pointer to this fixture, so the engine has to be stopped in TearDown,
        // before the fixture goes away.
        Engine::Get().SetExceptionSink([this](const std::string& what, const std::string&) { errors.push_back(what); });
        // HitTest knows windows from what has been drawn, so the tests need these frames before
        // their first press.
        Engine::Get().Step(2);  // the panel has been drawn once
    }
    void TearDown() override {
        // Stopping destroys the objects as well, so panel and log must not be used after this.
        Engine::Stop();
        EXPECT_EQ(ImGuiLayer::Current(), nullptr);
    }
    // Mouse positions are top-left canvas pixels on the offscreen window (which is the canvas).
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Marks a real mouse. SDL gives mouse events it makes from touches a different id.
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        // The event is just queued; the engine sees it in the next Step.
        SDL_PushEvent(&e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        // SDL reports touches as fractions of the window from 0 to 1, so canvas pixels are divided
        // by the canvas size.
        e.tfinger.x = x / kCanvasWidth;
        e.tfinger.y = y / kCanvasHeight;
        SDL_PushEvent(&e);
    }
    Panel* panel = nullptr;
    PointerLog* log = nullptr;
    std::vector<std::string> errors;
};

TEST_F(ImGuiLayerTest, TheInterfacePassRunsOnceAFrame) {
    int before = panel->passes;
    Engine::Get().Step(3);
    EXPECT_EQ(panel->passes, before + 3);
}

TEST_F(ImGuiLayerTest, APressOnAnOverlayWindowAndItsReleaseDoNotReachTheGame) {
    // The panel covers x 100 to 400 and y 100 to 300, so the first point is on it and the second
    // well off it.
    EXPECT_TRUE(ImGuiLayer::Current()->HitTest(150, 150));
    EXPECT_FALSE(ImGuiLayer::Current()->HitTest(600, 1000));
    // Where the press lands decides who owns the release. If the release were judged by its own
    // place, the game would get an "up" without a "down".
    Mouse(SDL_MOUSEBUTTONDOWN, 150, 150);
    Engine::Get().Step(1);
    // Released off the window: still the window's drag.
    Mouse(SDL_MOUSEBUTTONUP, 600, 1000);
    Engine::Get().Step(1);
    EXPECT_TRUE(log->downs.empty());
    EXPECT_TRUE(log->ups.empty());
    // A press elsewhere is the game's.
    Mouse(SDL_MOUSEBUTTONDOWN, 600, 1000);
    Mouse(SDL_MOUSEBUTTONUP, 600, 1000);
    Engine::Get().Step(1);
    ASSERT_EQ(log->downs.size(), 1u);
    ASSERT_EQ(log->ups.size(), 1u);
    // The game gets the middle of the pixel, hence the extra half, with y counted from the bottom:
    // the event's 1000 from the top becomes the height minus 1000.5.
    EXPECT_NEAR(log->downs[0].x, 600.5f, 1e-3);
    EXPECT_NEAR(log->downs[0].y, kCanvasHeight - 1000 - 0.5f, 1e-3);
}

TEST_F(ImGuiLayerTest, ATouchOnAnOverlayWindowDoesNotReachTheGame) {
    Finger(SDL_FINGERDOWN, 7, 200, 200);
    Finger(SDL_FINGERUP, 7, 200, 200);
    Engine::Get().Step(1);
    EXPECT_TRUE(log->downs.empty());
    EXPECT_TRUE(log->ups.empty());
    // A second finger, with its own id, outside the panel: the touch that the panel took must not
    // block later ones.
    Finger(SDL_FINGERDOWN, 8, 500, 900);
    Finger(SDL_FINGERUP, 8, 500, 900);
    Engine::Get().Step(1);
    EXPECT_EQ(log->downs.size(), 1u);
    EXPECT_EQ(log->ups.size(), 1u);
}

TEST_F(ImGuiLayerTest, AWindowThatIsGoneNoLongerTakesPresses) {
    Engine::Get().Destroy(panel->object());
    // One frame is enough for the object to go and for its window to drop out of the hit test; the
    // same spot then belongs to the game.
    Engine::Get().Step(1);
    EXPECT_FALSE(ImGuiLayer::Current()->HitTest(150, 150));
    Mouse(SDL_MOUSEBUTTONDOWN, 150, 150);
    Engine::Get().Step(1);
    EXPECT_EQ(log->downs.size(), 1u);
}

TEST_F(ImGuiLayerTest, AnOverlayThatThrowsIsReportedAndTheNextFramesStillDraw) {
    panel->throwInside = true;
    Engine::Get().Step(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "panel broke");
    panel->throwInside = false;
    // Read after the failing pass, so the two passes expected next are both good ones. They show
    // that the error neither turned the panel off nor left ImGui in a state that breaks the
    // following frames.
    int before = panel->passes;
    Engine::Get().Step(2);
    EXPECT_EQ(panel->passes, before + 2);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(ImGuiLayer::Current()->HitTest(150, 150));
}

}  // namespace
}  // namespace host
