// Screens seen through an unturned camera look exactly as they always have: the title, and level 3
// as the developer path enters it, pixel for pixel against the reference pictures in
// fixtures/screens. After a deliberate change of how these screens look, run the test once with
// FH_UPDATE_SCREENS=1 to write new references, look at them, and commit them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "EngineLevels.h"
#include "ScreenshotReader.h"
#include "core/data/UserDataManager.h"
#include "core/scene/SceneTransManager.h"
#include "level/controller/GameLogic.h"
#include "host/components.h"
#include "host/resources.h"
#include "platform/TitleWindowFixture.h"

namespace {

namespace fs = std::filesystem;

class UnturnedScreensTest : public TitleWindowTest {
protected:
    // Compares the frame with the reference `name`.png; a difference leaves the frame beside the
    // test's data folder, to look at.
    void ExpectLooksAsBefore(const std::string& name) {
        const fs::path reference = fs::path(FH_FIXTURES_DIR) / "screens" / (name + ".png");
        const char* update = std::getenv("FH_UPDATE_SCREENS");
        if (update && *update) {
            ASSERT_TRUE(host::Engine::Get().backend().SaveScreenshot(reference.string()));
            return;
        }
        // The process id keeps two runs of the suite at once from writing over each other's frame.
        const std::string actualPath =
            fs::temp_directory_path() / ("fh_screen_" + std::to_string(::getpid()) + "_" + name + ".png");
        ASSERT_TRUE(host::Engine::Get().backend().SaveScreenshot(actualPath));
        const ::Shot want = LoadShot(reference.string()), got = LoadShot(actualPath);
        ASSERT_GT(want.w, 0) << "no reference " << reference;
        ASSERT_EQ(got.w, want.w);
        ASSERT_EQ(got.h, want.h);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < want.h; ++y)
            for (int x = 0; x < want.w; ++x) {
                SDL_Color a = want.At(x, y), b = got.At(x, y);
                if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
                if (differing++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(differing, 0) << name << ": first difference at (" << firstX << ", " << firstY << "); the frame is "
                                << actualPath;
        if (differing == 0) fs::remove(actualPath);
    }
};

TEST_F(UnturnedScreensTest, TheTitleLooksAsBefore) {
    ASSERT_NE(host::Camera::Main(), nullptr);
    host::Engine::Get().Step(30);
    ExpectLooksAsBefore("title");
}

TEST_F(UnturnedScreensTest, ALevelLooksAsBefore) {
    auto& engine = host::Engine::Get();
    // The two-area level the reference was taken of, whatever the shipped level 3 is.
    const std::string oldRoot = host::Resources::Root();
    host::Resources::SetRoot(engine_levels::Dir());
    fh::UserDataManager::Instance().GetService().curLevel = 3;
    ASSERT_NE(fh::SceneTransManager::Instance(), nullptr);
    fh::SceneTransManager::Instance()->TransToSwitch(fh::SceneType::GameScene);
    ASSERT_TRUE(engine.StepUntil([&] { return engine.activeScene().name() == "GameScene"; }, 600));
    // The curtain has opened, the start tour has scrolled by and the target notice has gone.
    ASSERT_TRUE(engine.StepUntil([] { return fh::GameLogic::Instance() && fh::GameLogic::Instance()->isUserCanPlay; }, 900));
    engine.Step(10);
    ExpectLooksAsBefore("level3");
    host::Resources::SetRoot(oldRoot);
}

}  // namespace
