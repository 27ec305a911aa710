// The login state holder and the screenshot helper of the server kit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/debug/DebugUtils.h"
#include "host/backend.h"
#include "host/engine.h"
#include "host/platform.h"
#include "platform/server/PlayFabManager.h"
#include "platform/server/SendEmail.h"

namespace {

namespace fs = std::filesystem;
using fh::Utils::PlayFabManager;

// Checks the login state holder, which is made when first asked for, and the helper that saves a
// picture of the window. This fixture clears the static instance before the engine is torn down,
// so that each test begins with a newly made one. The second fixture gives its tests a data folder
// and a log sink of their own but leaves starting the engine to them, because one test needs a
// window and the other must have none.
class PlayFabManagerTest : public EngineTest {
protected:
    void TearDown() override {
        PlayFabManager::SetInstance(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(PlayFabManagerTest, MadeOnFirstAskWithItsStartingState) {
    PlayFabManager* m = PlayFabManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PlayFabManager::Instance(), m);
    EXPECT_TRUE(m->object().survivesSceneSwitch());
    EXPECT_FALSE(m->isLoggedIn);
    EXPECT_TRUE(m->isNewPlayer);
    EXPECT_EQ(m->MaxTry, 1);
    EXPECT_TRUE(m->customeIDPlus.empty());
    // Only the form of the id is fixed: 16 characters, each a digit or a capital letter from A to
    // F.
    ASSERT_EQ(m->AllPlayersSegmentId.size(), 16u);
    EXPECT_TRUE(std::all_of(m->AllPlayersSegmentId.begin(), m->AllPlayersSegmentId.end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }));
    EXPECT_EQ(static_cast<int>(PlayFabManager::LoginType::CustomID), 1);
    EXPECT_EQ(static_cast<int>(PlayFabManager::CustomIDType::EveryInstall), 1);
}

TEST_F(PlayFabManagerTest, LoginActionsAreKeptInOrderAndNotRun) {
    PlayFabManager* m = PlayFabManager::Instance();
    std::vector<int> ran;
    m->AddEventWhenLoginSuccess([&] { ran.push_back(1); });
    m->AddEventWhenLoginSuccess([&] { ran.push_back(2); });
    m->AddEventWhenLoginFail([&] { ran.push_back(3); });
    // Three frames pass to show that time alone does not run the stored actions.
    Step(3);
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(m->eventsWhenLogInSuccess.size(), 2u);
    ASSERT_EQ(m->eventsWhenLogInFail.size(), 1u);
    // Calling the list by hand gives 1, 2, the order of adding; the failure action sits in its own
    // list and stays unrun.
    for (auto& a : m->eventsWhenLogInSuccess) a();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

class SendEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs side by side out of each other's folder; whatever an
        // earlier run left under the same name is removed first.
        dir = fs::temp_directory_path() / ("fh_send_email_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        host::DataFolder::Set(dir.string());
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The engine stops while the sink and the folder still exist. The sink captures this
        // fixture, so it has to be taken out before the fixture is destroyed.
        host::Engine::Stop();
        fh::DebugUtils::SetSink(nullptr);
        std::error_code ec;
        // The error_code form reports a failed delete through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir, ec);
    }
    bool Logged(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    fs::path dir;
    std::vector<std::string> lines;
};

TEST_F(SendEmailTest, SavesTheWindowPictureAsScreenPngInTheDataFolder) {
    // Has to be set before the backend is made, so that SDL picks its offscreen driver and the
    // test needs no display. The last argument replaces a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::EngineOptions o;
    o.headless = false;
    o.fixedFrameTime = 1.0 / 60.0;
    o.backend = host::MakeSdlBackend("screenshot", true);
    ASSERT_NE(o.backend, nullptr);
    host::Engine::Start(std::move(o));
    host::Engine::Get().Step(2);
    fh::SendEmail::SendEmails("ignored");
    EXPECT_TRUE(Logged("Capture Screenshot"));
    EXPECT_TRUE(fs::exists(dir / "screen.png"));
    // An existing file is not enough; it could have been opened and never written.
    EXPECT_GT(fs::file_size(dir / "screen.png"), 0u);
}

TEST_F(SendEmailTest, WithoutAWindowItOnlyWarns) {
    host::EngineOptions o;
    o.fixedFrameTime = 1.0 / 60.0;
    host::Engine::Start(std::move(o));
    fh::SendEmail::SendEmails("");
    // This line is logged with and without a window, so only the absence of the file tells the two
    // cases apart.
    EXPECT_TRUE(Logged("Capture Screenshot"));
    EXPECT_FALSE(fs::exists(dir / "screen.png"));
}

}  // namespace
