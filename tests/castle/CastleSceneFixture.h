#pragma once
// The real castle scene, reached as `fernhallow --castle` reaches it: the first scene starts up and
// the developer aid lets the preloaded castle become active. A throw-away data folder.
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "FreshGame.h"
#include "castle/camera/CameraControl.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraMoveLimitManager.h"
#include "core/app/InitGame.h"
#include "core/data/UserDataManager.h"
#include "cutscene/PlotManager.h"
#include "host/platform.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

// The parts of a list written in one string ("a;b;c").
inline std::vector<std::string> SplitList(const std::string& s, char by) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, by);) out.push_back(part);
    return out;
}

class CastleSceneTest : public CoreTest {
protected:
    // Runs before start-up: the save the castle will find.
    virtual void PrepareRecord(fh::UserData&) {}
    // Runs before start-up, after the developer switches of a castle run are set.
    virtual void PrepareRun() {}

    void SetUp() override {
        CoreTest::SetUp();
        engine().Destroy(*loopObject);  // the first scene brings its own frame loop
        Step();
        dir = std::filesystem::temp_directory_path() /
              ("fh_castlescene_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        ResetForFreshGame(dir.string());
        PrepareRecord(fh::UserDataManager::Instance().GetService());
        fh::UserDataManager::Instance().Save();
        fh::UserDataManager::ResetForTests();  // start-up reads it back
        fh::PlotManager::ResetForTests();
        fh::TestConfig::active = true;
        fh::TestConfig::devEnterCastle = true;
        // A player at the first level: no booster is due for its unlock gift on arrival.
        fh::TestConfig::startLevel = 1;
        PrepareRun();
        ASSERT_TRUE(engine().LoadScene("_Scenes/LogoScene"));
        ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == "CastleScene"; }, 900));
        Step();
        facade = fh::CameraControl::Instance();
        ASSERT_NE(facade, nullptr);
        camera = facade->camera3D.get();
        ASSERT_NE(camera, nullptr);
        limits = fh::CameraMoveLimitManager::Instance();
        ASSERT_NE(limits, nullptr);
    }
    void TearDown() override {
        CoreTest::TearDown();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::UserDataManager::ResetForTests();
        fh::PlotManager::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    host::Vec3 Screen(const host::Vec3& world) const { return camera->cam->WorldToScreen(world); }
    host::Vec3 Screen(const char* path) { return Screen(engine().Find(path)->position()); }

    std::filesystem::path dir;
    fh::CameraControl* facade = nullptr;
    fh::Camera3DManager* camera = nullptr;
    fh::CameraMoveLimitManager* limits = nullptr;
};
