// Both developer overlays over the first scene, drawn by the window back-end on SDL's offscreen
// driver. Set FH_DIAG_PNG to a file name to keep the picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/InitGame.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugToScreen.h"
#include "core/debug/DebugUtils.h"
#include "core/debug/FPS.h"
#include "host/backend.h"
#include "host/engine.h"
#include "host/imgui_layer.h"
#include "host/platform.h"

namespace {

namespace fs = std::filesystem;

class OverlayScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        dir = fs::temp_directory_path() / ("fh_overlay_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        host::DataFolder::Set(dir.string());
        host::Device::Reload();
        fh::TestConfig::ResetForTests();
        fh::DebugUtils::ResetForTests();
        fh::DebugToScreen::ResetForTests();
        fh::UserDataManager::ResetForTests();
        fh::InitGame::startupFailed = false;
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
        host::EngineOptions o;
        o.headless = false;
        o.fixedFrameTime = 1.0 / 60.0;
        o.backend = host::MakeSdlBackend("overlays", true);
        ASSERT_NE(o.backend, nullptr);
        host::Engine::Start(std::move(o));
    }
    void TearDown() override {
        host::Engine::Stop();
        fh::DebugUtils::SetListener(nullptr);
        fh::DebugUtils::SetSink(nullptr);
        fh::DebugUtils::DebugMode = true;
        fh::DebugToScreen::ResetForTests();
        fh::UserDataManager::ResetForTests();
        fh::TestConfig::ResetForTests();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

struct Picture {
    SDL_Surface* s = nullptr;
    explicit Picture(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (s) SDL_FreeSurface(s);
    }
    // Top-left origin, like the overlays.
    SDL_Color At(int x, int y) const {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    int Count(int x0, int y0, int x1, int y1, bool (*pred)(SDL_Color)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(At(x, y));
        return n;
    }
};

TEST_F(OverlayScreenshotTest, TheDebugWindowAndTheRateOverlayDrawOverTheFirstScene) {
    auto& engine = host::Engine::Get();
    ASSERT_NE(host::ImGuiLayer::Current(), nullptr);
    fh::TestConfig::active = true;
    fh::TestConfig::isShowBugWindow = true;
    fh::TestConfig::isEnableFrameAndMemoryInfo = true;
    ASSERT_TRUE(engine.LoadScene("_Scenes/LogoScene"));
    ASSERT_FALSE(fh::InitGame::startupFailed);
    // What start-up does with the switches on.
    host::Object* start = engine.Find("InitGame");
    ASSERT_NE(start, nullptr);
    fh::DebugUtils::Init(*start);
    start->Add<fh::FPS>();
    ASSERT_TRUE(fh::DebugToScreen::instance);

    fh::DebugUtils::PlatformLog(fh::LogType::Error, "Picture UI/Castle missing", "SpriteAsset.Load");
    fh::DebugUtils::PlatformLog(fh::LogType::Exception, "Index was outside the bounds of the array.",
                                "Board.GetCell (row 9, column 2)");
    EXPECT_EQ(fh::DebugToScreen::msgList.Count(), 2u);
    engine.Step(40);  // fonts join the atlas after their first frame; the rate shows after 0.5 s

    const char* keep = std::getenv("FH_DIAG_PNG");
    std::string path = keep && *keep ? std::string(keep) : (dir / "diag.png").string();
    ASSERT_TRUE(engine.backend().SaveScreenshot(path));
    Picture pic(path);
    ASSERT_NE(pic.s, nullptr);
    ASSERT_EQ(pic.s->w, 720);
    ASSERT_EQ(pic.s->h, 1280);
    // The rate overlay: red text in its rectangle near the top-left corner.
    int red = pic.Count(10, 70, 200, 190, [](SDL_Color c) { return c.r > 180 && c.g < 80 && c.b < 80; });
    EXPECT_GT(red, 150);
    // The debug window covers the canvas: its title bar across the top, its dark body below.
    int title = pic.Count(0, 0, 720, 40, [](SDL_Color c) { return c.b > c.r + 40; });
    EXPECT_GT(title, 720 * 20);
    // The three buttons at the bottom, each 70 x h high and as wide as the window.
    int buttons = pic.Count(0, 900, 720, 1280, [](SDL_Color c) { return c.b > c.r + 60 && c.b > 100; });
    EXPECT_GT(buttons, 720 * 200);
}

TEST_F(OverlayScreenshotTest, WithoutEntriesTheDebugWindowIsNotDrawn) {
    auto& engine = host::Engine::Get();
    fh::TestConfig::isShowBugWindow = true;
    auto& go = engine.CreateObject("Start");
    fh::DebugToScreen::Init(go);
    engine.Step(3);
    std::string path = (dir / "empty.png").string();
    fs::create_directories(dir);
    ASSERT_TRUE(engine.backend().SaveScreenshot(path));
    Picture pic(path);
    ASSERT_NE(pic.s, nullptr);
    int title = pic.Count(0, 0, 720, 40, [](SDL_Color c) { return c.b > c.r + 40; });
    EXPECT_EQ(title, 0);
}

}  // namespace
