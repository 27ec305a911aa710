#pragma once
// The real first scene in a window on SDL's offscreen driver, up to the title, in a fresh data
// folder, with the SDK side looked up anew (put sdk.json in `dir` first through PrepareDataFolder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FreshGame.h"
#include "core/app/InitGame.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/backend.h"
#include "host/engine.h"
#include "host/platform.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/shop/ShopConfig.h"

class TitleWindowTest : public ::testing::Test {
protected:
    // Files the data folder holds before the game starts.
    virtual void PrepareDataFolder() {}

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = std::filesystem::temp_directory_path() / ("fh_title_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        PrepareDataFolder();
        ResetForFreshGame(dir.string());
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
        host::EngineOptions o;
        o.headless = false;
        o.fixedFrameTime = 1.0 / 64.0;
        o.backend = host::MakeSdlBackend("title window", true);
        ASSERT_NE(o.backend, nullptr);
        host::Engine::Start(std::move(o));
        ASSERT_TRUE(host::Engine::Get().LoadScene("_Scenes/LogoScene"));
        ASSERT_TRUE(host::Engine::Get().StepUntil([] { return fh::InitGame::Instance()->titleShown; }, 600));
    }
    void TearDown() override {
        host::Engine::Stop();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::DebugUtils::SetSink(nullptr);
        fh::DebugUtils::DebugMode = true;
        fh::UserDataManager::ResetForTests();
        fh::TestConfig::ResetForTests();
        fh::GlobalVariables::ResetForTests();
        fh::ShopConfig::shopConfig.clear();
        fh::ShopConfig::saleConfig.clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Saves the frame as `name`.png, under the prefix in `keepVariable` when that is set.
    std::string Shot(const std::string& name, const char* keepVariable) {
        const char* keep = std::getenv(keepVariable);
        std::string path = keep && *keep ? std::string(keep) + name + ".png" : (dir / (name + ".png")).string();
        EXPECT_TRUE(host::Engine::Get().backend().SaveScreenshot(path));
        return path;
    }
    std::filesystem::path dir;
};
