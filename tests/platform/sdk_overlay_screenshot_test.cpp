// The desktop SDK's overlays over the real first scene, drawn by the window back-end on SDL's
// offscreen driver: Escape on the title asks the channel's exit confirmation, whose Exit button
// quits; a reward video shows the stand-in advertisement while it plays. Set FH_SDK_PNG to a
// file name prefix to keep the pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/TitleWindowFixture.h"
#include "core/app/InitGame.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "host/backend.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/ui_input.h"
#include "platform/ads/QuillfenAdManager.h"
#include "platform/sdk/DesktopSdkClient.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

namespace {

namespace fs = std::filesystem;

class SdkOverlayScreenshotTest : public TitleWindowTest {
protected:
    void PrepareDataFolder() override {
        std::filesystem::copy_file(std::string(FH_FIXTURES_DIR) + "/sdk/sdk.json", dir / "sdk.json");
    }
    void SetUp() override {
        TitleWindowTest::SetUp();
        host::Engine::Get().Step(30);
    }
    std::string Shot(const std::string& name) { return TitleWindowTest::Shot(name, "FH_SDK_PNG"); }
};

// Pixels of the picture that are darker than `level` in every channel.
int DarkPixels(const std::string& path, int level) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            n += p[0] < level && p[1] < level && p[2] < level;
        }
    SDL_FreeSurface(s);
    return n;
}

TEST_F(SdkOverlayScreenshotTest, EscapeOnTheTitleAsksTheExitConfirmationAndItsExitButtonQuits) {
    auto& engine = host::Engine::Get();
    const int darkBefore = DarkPixels(Shot("title"), 60);
    engine.input().PressKey(host::Key::Escape);
    engine.Step(3);
    engine.input().ReleaseKey(host::Key::Escape);
    engine.Step(3);
    ASSERT_NE(engine.Find(fh::DesktopSdkClient::kOverlayName), nullptr);
    // The dim layer darkens the whole title behind the panel.
    EXPECT_GT(DarkPixels(Shot("exit"), 60), darkBefore + 720 * 400);
    EXPECT_FALSE(engine.quitRequested());
    ASSERT_TRUE(host::ClickPath(std::string(fh::DesktopSdkClient::kOverlayName) + "/Panel/Exit"));
    EXPECT_TRUE(engine.StepUntil([&] { return engine.quitRequested(); }, 20));
}

TEST_F(SdkOverlayScreenshotTest, TheCancelButtonKeepsTheGameRunning) {
    auto& engine = host::Engine::Get();
    engine.input().PressKey(host::Key::Escape);
    engine.Step(2);
    engine.input().ReleaseKey(host::Key::Escape);
    engine.Step(2);
    ASSERT_TRUE(host::ClickPath(std::string(fh::DesktopSdkClient::kOverlayName) + "/Panel/Cancel"));
    engine.Step(30);
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_EQ(engine.Find(fh::DesktopSdkClient::kOverlayName), nullptr);
}

TEST_F(SdkOverlayScreenshotTest, ARewardVideoShowsTheStandInAdvertisementUntilItEnds) {
    auto& engine = host::Engine::Get();
    auto* ads = fh::QuillfenAdManager::Instance();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(engine.StepUntil([&] { return ads->IsRewardVideoLoaded(); }, 300));
    int finished = 0;
    ads->ShowRewardVideo([&] { ++finished; }, nullptr);
    engine.Step(10);
    ASSERT_NE(engine.Find(fh::DesktopSdkClient::kOverlayName), nullptr);
    Shot("video");
    EXPECT_TRUE(engine.StepUntil([&] { return finished == 1; }, 400));
    engine.Step(10);
    EXPECT_EQ(engine.Find(fh::DesktopSdkClient::kOverlayName), nullptr);
}

}  // namespace
