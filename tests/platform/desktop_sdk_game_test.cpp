// The game's SDK objects over the desktop client read from the sample sdk.json, as a player's
// data folder would hold it: reward videos through the ad manager and a pay outside a developer run.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "core/config/TestConfig.h"
#include "host/platform.h"
#include "platform/ads/AdsController.h"
#include "platform/ads/QuillfenAdManager.h"
#include "platform/sdk/DesktopSdkClient.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/sdk/SdkProxyController.h"

namespace {

namespace fs = std::filesystem;

// Parsing runs without exceptions: text that is not JSON, or a file that cannot be opened and so
// reads as empty, gives a discarded value and a failure here. Each call reads the file anew, so
// the caller may change its copy freely.
nlohmann::json SampleSdkFile() {
    std::ifstream in(std::string(FH_FIXTURES_DIR) + "/sdk/sdk.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "the sample sdk.json must be JSON";
    return j;
}

// The client, the proxy and the developer-run flag are static, so they outlive a test: the fixture
// puts them back and gives each test a data folder of its own.
class DesktopSdkGameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test name keep test processes running side by side out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("fh_desktop_sdk_game_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        host::DataFolder::Set(dir.string());
        host::Prefs::Reload();
        fh::TestConfig::active = false;
    }
    void TearDown() override {
        // The engine goes down first, while the SDK statics and the data folder are still there;
        // the folder is deleted last.
        EngineTest::TearDown();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::TestConfig::active = false;
        fs::remove_all(dir);
    }
    // Writes the sample with `change` applied into the data folder and starts the SDK objects the
    // first scene holds.
    void StartWith(const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json file = SampleSdkFile();
        change(file);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the objects below start.
        std::ofstream(dir / "sdk.json") << file.dump(2);
        // Both are reset on every call, because the pay test calls this once per policy and each
        // round needs a client made from its own file.
        fh::MyAppClientFactory::Reset();
        fh::SdkProxy::Reset();
        host::Object& o = engine().CreateObject("SDK");
        engine().KeepAcrossScenes(o);
        o.Add<fh::SdkProxyController>();
        o.Add<fh::AdsController>();
        o.Add<fh::QuillfenAdManager>();
        Step();
        // A failed ASSERT leaves only this helper; the calling test still runs on.
        ASSERT_TRUE(fh::SdkProxy::Instance().HasClient()) << "sdk.json in the data folder makes the client";
    }
    // Steps until the reward video reports loaded.
    void WaitForVideo() {
        ASSERT_TRUE(engine().StepUntil([] { return fh::QuillfenAdManager::Instance()->IsRewardVideoLoaded(); }, 600));
    }
    fs::path dir;
};

TEST_F(DesktopSdkGameTest, AWatchedVideoCallsTheFinishActionOnce) {
    StartWith([](nlohmann::json& f) { f["ads"]["rewardVideo"]["policy"] = "succeed"; });
    WaitForVideo();
    int finished = 0, errors = 0;
    fh::QuillfenAdManager::Instance()->ShowRewardVideo([&] { ++finished; }, [&] { ++errors; });
    // The wait ends at the first call or after 600 steps. A second call during the 120 steps that
    // follow would make the count 2 and fail the test.
    engine().StepUntil([&] { return finished > 0; }, 600);
    Step(120);  // the close and anything late
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(errors, 0);
}

TEST_F(DesktopSdkGameTest, AVideoClosedBeforeItsEndCallsTheFailureAction) {
    StartWith([](nlohmann::json& f) { f["ads"]["rewardVideo"]["policy"] = "cancel"; });
    WaitForVideo();
    int finished = 0, errors = 0;
    fh::QuillfenAdManager::Instance()->ShowRewardVideo([&] { ++finished; }, [&] { ++errors; });
    // Waits on the error count, since with "cancel" the finish action must stay at 0; the extra
    // steps would show a late reward.
    engine().StepUntil([&] { return errors > 0; }, 600);
    Step(120);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(errors, 1);
}

TEST_F(DesktopSdkGameTest, APayOutsideADeveloperRunFailsWhateverThePolicy) {
    // "succeed" would otherwise end in success and "ask" in an overlay, so the two together show
    // that the developer-run flag, left false by SetUp, decides before the policy does.
    for (const char* policy : {"succeed", "ask"}) {
        SCOPED_TRACE(policy);
        StartWith([policy](nlohmann::json& f) { f["pay"]["policy"] = policy; });
        auto* sdk = fh::SdkProxyController::Instance();
        ASSERT_NE(sdk, nullptr);
        int successes = 0, failures = 0, cancels = 0;
        sdk->Pay(std::string("coin1"), [&] { ++successes; }, [&](const fh::FailedEventArgs&) { ++failures; },
                 [&] { ++cancels; });
        engine().StepUntil([&] { return failures > 0; }, 300);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(cancels, 0);
        EXPECT_EQ(engine().Find(fh::DesktopSdkClient::kOverlayName), nullptr) << "no payment overlay may show";
        EXPECT_FALSE(host::Prefs::HasKey("payId")) << "the answer clears the pending purchase";
        // The object is kept across scenes and would still be there in the next round, next to the
        // one StartWith creates; the step lets the engine finish the removal.
        engine().Destroy(*engine().Find("SDK"));
        Step();
    }
}

TEST_F(DesktopSdkGameTest, APayInADeveloperRunWithTheSucceedPolicySucceeds) {
    // Set before StartWith, so the flag is already on when the SDK objects start. Together with
    // the "succeed" round above, this shows the flag alone turning a failure into a success.
    fh::TestConfig::active = true;
    StartWith([](nlohmann::json& f) { f["pay"]["policy"] = "succeed"; });
    int successes = 0;
    fh::SdkProxyController::Instance()->Pay(std::string("coin1"), [&] { ++successes; }, nullptr, nullptr);
    EXPECT_TRUE(engine().StepUntil([&] { return successes > 0; }, 300));
    EXPECT_EQ(successes, 1);
}

}  // namespace
