// The ad orchestration: what it loads at start, when it shows, the reward-video outcomes, demo
// ads, removing ads, and the dialogs' ad manager.
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AdsTestSupport.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "platform/ads/AdsController.h"
#include "platform/ads/QuillfenAdManager.h"
#include "platform/sdk/Toast.h"

using fh::AdPosition;
using fh::AdsController;
using fh::FailedEventArgs;

namespace {

class AdsControllerTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The log listener captures this fixture, so TearDown has to remove it before the fixture
        // is gone.
        fh::DebugUtils::SetListener([this](const std::string& message, const std::string&, fh::LogType) {
            logLines.push_back(message);
        });
    }
    void TearDown() override {
        fh::DebugUtils::SetListener(nullptr);
        // This global outlives a test, and the ad manager sets it to false when it shows a video.
        // Putting it back keeps one test from changing the next.
        fh::GlobalVariables::ResumeFromDesktop = true;
        AdsTest::TearDown();
    }

    // A started controller.
    AdsController& Start() {
        // Adding the component is not enough: the frame that follows lets it start, and its loads
        // are made by then. Replies and prefs that affect the start must be set before this call.
        AdsController& c = engine().CreateObject("Ads").Add<AdsController>();
        Step();
        return c;
    }
    // A reward request whose outcomes go to `outcomes`.
    void RequestReward(AdsController& c) {
        // Both callbacks write into one list, so tests can check the order as well as the outcome.
        // A reward reads "reward 0", a failure "fail 1 " with code, space and message; an empty
        // message leaves the space at the end.
        c.ShowRewardVideo([this](int32_t amount) { outcomes.push_back("reward " + std::to_string(amount)); },
                          [this](const FailedEventArgs& f) {
                              outcomes.push_back("fail " + std::to_string(f.Code) + " " + f.Message);
                          });
    }
    // Closes are listed only in tests that call this; elsewhere a missing "closed" in `outcomes`
    // says nothing about whether the event was raised.
    void CountCloses(AdsController& c) {
        c.OnRewardVideoAdClosed.Add([this] { outcomes.push_back("closed"); });
    }
    // Matches a whole logged line, not a part of it.
    bool Logged(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    std::vector<std::string> outcomes;
    std::vector<std::string> logLines;
};

// ---- start ----

TEST_F(AdsControllerTest, AtStartItLoadsEveryKindInOrder) {
    AdsController& c = Start();
    std::vector<std::string> methods;
    for (const auto& call : sdk->Calls())
        if (call.method.rfind("load", 0) == 0) methods.push_back(call.method);
    // The order matters here, not just the set: banner, interstitial, full screen, then reward
    // video, with one load for each.
    EXPECT_EQ(methods, (std::vector<std::string>{"loadBannerAd", "loadInterstitialAd", "loadFullScreenAd",
                                                 "loadRewardVideoAd"}));
    EXPECT_EQ(std::get<fh::AdPositionConstant>(CallsTo("loadBannerAd")[0].args[1]).name, "BOTTOM");
    EXPECT_EQ(AdsController::Instance(), &c);
    // The controller's object is kept across scenes, so the ads loaded here do not have to be
    // loaded again for each scene.
    EXPECT_TRUE(c.object().survivesSceneSwitch());
    EXPECT_FALSE(c.IsAdRemoved());
}

TEST_F(AdsControllerTest, ASecondControllerRemovesItsOwnObject) {
    AdsController& first = Start();
    // Held through a Ref because the object is expected to be destroyed: the Ref then tests false,
    // where a plain reference would dangle.
    host::Ref<host::Object> second = engine().CreateObject("Ads2").Add<AdsController>().object().ref();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(AdsController::Instance(), &first);
}

TEST_F(AdsControllerTest, WithAdsRemovedBeforeStartOnlyTheVideoIsMadeAndNothingLoads) {
    // Set before Start, because the controller decides at its start which ads to make.
    host::Prefs::SetInt("No_Ads", 1);
    AdsController& c = Start();
    EXPECT_TRUE(c.IsAdRemoved());
    EXPECT_EQ(c.banner, nullptr);
    EXPECT_EQ(c.interstitial, nullptr);
    EXPECT_EQ(c.fullscreen, nullptr);
    // The reward video is still made after ads were removed, but it is not loaded at start.
    ASSERT_NE(c.rewardVideo, nullptr);
    // rfind("load", 0) looks only at position 0, so it gives 0 exactly for methods that begin with
    // "load". "isBannerAdLoaded" would pass.
    for (const auto& call : sdk->Calls()) EXPECT_NE(call.method.rfind("load", 0), 0u) << call.method;
}

// ---- banner ----

TEST_F(AdsControllerTest, TheBannerShowsWhereAskedAndHides) {
    AdsController& c = Start();
    c.ShowBanner();
    c.ShowBanner(AdPosition::TopCenter);
    c.HideBanner();
    const auto shows = CallsTo("showBannerAd");
    ASSERT_EQ(shows.size(), 2u);
    // Without a position the controller sends the activity alone and leaves the place to the one
    // given at loading.
    EXPECT_EQ(shows[0].args.size(), 1u);
    EXPECT_EQ(std::get<fh::AdPositionConstant>(shows[1].args.at(1)).name, "TOPCENTER");
    EXPECT_EQ(CallsTo("hideBannerAd").size(), 1u);
}

// RemoveAds hides the banner once, and each later request to show it, with or without a position,
// turns into another hide: 1 + 2 = 3 hides and no show.
TEST_F(AdsControllerTest, AfterRemovingAdsAskingForTheBannerHidesIt) {
    AdsController& c = Start();
    c.RemoveAds();
    EXPECT_EQ(CallsTo("hideBannerAd").size(), 1u);
    c.ShowBanner();
    c.ShowBanner(AdPosition::Top);
    EXPECT_THAT(CallsTo("showBannerAd"), ::testing::IsEmpty());
    EXPECT_EQ(CallsTo("hideBannerAd").size(), 3u);
    EXPECT_TRUE(c.IsAdRemoved());
    // The choice is written to the prefs under the same key the start reads, so it holds for the
    // next run.
    EXPECT_EQ(host::Prefs::GetInt("No_Ads"), 1);
}

// ---- interstitial and full screen ----

TEST_F(AdsControllerTest, AShownInterstitialReportsClickAndCloseToTheCallerThenToEveryone) {
    // The controller asks the SDK whether the ad is loaded before it shows it; with the default
    // reply of false the show would be refused.
    sdk->Reply("isInterstitialAdLoaded", true);
    AdsController& c = Start();
    c.OnInterstitialAdOpened.Add([this] { outcomes.push_back("everyone: opened"); });
    c.OnInterstitialAdClicked.Add([this] { outcomes.push_back("everyone: clicked"); });
    c.OnInterstitialAdClosed.Add([this] { outcomes.push_back("everyone: closed"); });
    // The close callback is the first argument and the click callback the second.
    c.ShowInterstitial([this] { outcomes.push_back("caller: closed"); }, [this] { outcomes.push_back("caller: clicked"); });
    EXPECT_EQ(CallsTo("showInterstitialAd").size(), 1u);
    // Nothing runs when the ad is shown. The callbacks wait for the SDK's answers, unlike a
    // refused show, where the close callback runs at once.
    EXPECT_THAT(outcomes, ::testing::IsEmpty());

    auto listener = ListenerOf("loadInterstitialAd");
    listener->onAdOpening();
    listener->onAdOpened();
    listener->onAdClosed();
    listener->onAdClosed();  // the callbacks stay until the next show
    // The caller comes before the common event for both click and close. The opening has no caller
    // callback, so it appears once, and the second close repeats both of its lines.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"caller: clicked", "everyone: clicked", "everyone: opened",
                                                  "caller: closed", "everyone: closed", "caller: closed",
                                                  "everyone: closed"}));
    EXPECT_TRUE(Logged("HandleInterstitialClosed event received"));
    EXPECT_TRUE(Logged("HandleInterstitialClicked event received"));
}

struct RefusedShowCase {
    std::string name;
    bool loaded;
    // Ads are removed after the start, so the ad objects exist and are loaded when the show is
    // refused.
    bool removeAds;
};
void PrintTo(const RefusedShowCase& c, std::ostream* os) { *os << c.name; }

class RefusedShowTest : public AdsControllerTest, public ::testing::WithParamInterface<RefusedShowCase> {};

// A caller usually goes on with the game from its close callback, so a refused show has to run it
// too. No frame is stepped before the check, so it runs inside the show call.
TEST_P(RefusedShowTest, TheCloseCallbackRunsAtOnceAndNothingIsShown) {
    const RefusedShowCase& k = GetParam();
    sdk->Reply("isInterstitialAdLoaded", k.loaded);
    sdk->Reply("isFullScreenAdLoaded", k.loaded);
    AdsController& c = Start();
    if (k.removeAds) c.RemoveAds();
    c.ShowInterstitial([this] { outcomes.push_back("interstitial closed"); }, nullptr);
    c.ShowFullScreen([this] { outcomes.push_back("full screen closed"); });
    EXPECT_EQ(outcomes, (std::vector<std::string>{"interstitial closed", "full screen closed"}));
    EXPECT_THAT(CallsTo("showInterstitialAd"), ::testing::IsEmpty());
    EXPECT_THAT(CallsTo("showFullScreenAd"), ::testing::IsEmpty());
    // Null callbacks are allowed on the refused path; the count stays at 2.
    c.ShowInterstitial(nullptr, nullptr);  // no callback: nothing to run
    EXPECT_EQ(outcomes.size(), 2u);
}

// The second row has the ads loaded, so only the removal can be the reason for refusing. The first
// row covers an ad that is not loaded.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedShowTest,
                         ::testing::Values(RefusedShowCase{"NotLoaded", false, false},
                                           RefusedShowCase{"AdsRemoved", true, true}),
                         [](const ::testing::TestParamInfo<RefusedShowCase>& info) { return info.param.name; });

// The full screen show takes only a close callback. As with the interstitial, the caller hears the
// close before the common event does.
TEST_F(AdsControllerTest, AShownFullScreenAdReportsItsClose) {
    sdk->Reply("isFullScreenAdLoaded", true);
    AdsController& c = Start();
    c.OnFullScreenAdOpened.Add([this] { outcomes.push_back("everyone: opened"); });
    c.OnFullScreenAdClosed.Add([this] { outcomes.push_back("everyone: closed"); });
    c.ShowFullScreen([this] { outcomes.push_back("caller: closed"); });
    EXPECT_EQ(CallsTo("showFullScreenAd").size(), 1u);
    auto listener = ListenerOf("loadFullScreenAd");
    listener->onAdOpened();
    listener->onAdClosed();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"everyone: opened", "caller: closed", "everyone: closed"}));
    EXPECT_TRUE(Logged("HandleFullScreenClosed event received"));
}

// ---- reward video ----

struct NotReadyCase {
    std::string language;
    std::string toast;
};
void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.language; }

class NotReadyTest : public AdsControllerTest, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(NotReadyTest, ARequestWithoutAVideoToastsAndFailsWithCodeOne) {
    // The toast follows the device language, not a language setting of the game.
    host::Device::Mutable().language = GetParam().language;
    AdsController& c = Start();
    RequestReward(c);
    // Code 1 with an empty message, hence the space at the end. It arrives within the request,
    // without a frame passing.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"fail 1 "}));
    EXPECT_EQ(fh::Toast::Showing(), GetParam().toast);
    EXPECT_TRUE(Logged("Reward video ad is not ready yet"));
    EXPECT_THAT(CallsTo("showRewardVideoAd"), ::testing::IsEmpty());
}

// All three Chinese names give the same text, the traditional one included. Every other language
// falls back to English, which the Japanese row stands for.
INSTANTIATE_TEST_SUITE_P(Languages, NotReadyTest,
                         ::testing::Values(NotReadyCase{"ChineseSimplified", "广告暂未准备好"},
                                           NotReadyCase{"ChineseTraditional", "广告暂未准备好"},
                                           NotReadyCase{"Chinese", "广告暂未准备好"},
                                           NotReadyCase{"English", "Reward video ad is not ready yet"},
                                           NotReadyCase{"Japanese", "Reward video ad is not ready yet"}),
                         [](const ::testing::TestParamInfo<NotReadyCase>& info) { return info.param.language; });

// The second request shows that a refused one leaves nothing pending that would block or swallow
// the next.
TEST_F(AdsControllerTest, WithoutAnSdkEveryRewardRequestFails) {
    fh::MyAppClientFactory::SetBridge(nullptr);
    AdsController& c = Start();
    EXPECT_FALSE(c.IsRewardVideoLoaded());
    RequestReward(c);
    RequestReward(c);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"fail 1 ", "fail 1 "}));
}

// What the SDK sends after a shown video: "rewarded", "closed", "failed", or "frame" for a frame
// passing; then frames until everything settled.
struct OutcomeCase {
    std::string name;
    // Steps to play in order. A word the loop does not know also counts as a frame, so a
    // misspelled answer would silently become a Step.
    std::vector<std::string> sdkSends;
    std::vector<std::string> outcomes;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class RewardOutcomeTest : public AdsControllerTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RewardOutcomeTest, TheCallerHearsOneOutcomeInOrder) {
    // Must be true, or the request would fail with code 1 and no video would be shown.
    sdk->Reply("isRewardVideoAdLoaded", true);
    AdsController& c = Start();
    CountCloses(c);
    RequestReward(c);
    ASSERT_EQ(CallsTo("showRewardVideoAd").size(), 1u);
    auto listener = ListenerOf("loadRewardVideoAd");
    for (const std::string& send : GetParam().sdkSends) {
        if (send == "rewarded") listener->onAdRewarded("coin", 20.0f);
        else if (send == "closed") listener->onAdClosed();
        else if (send == "failed") listener->onAdFailed("no fill");
        else Step();
    }
    // Skipping is decided in a later frame than the close, to give a reward that follows it a
    // chance. These frames let that decision and any waiting reward come out before the list is
    // compared.
    Step(3);
    EXPECT_EQ(outcomes, GetParam().outcomes);
}

// A reward always reaches the caller as amount 0 here, though the SDK reports 20. A close after a
// reward is listed after it, even in the same frame. A close without one gives "closed" and then
// code -1 "Skipped"; a reward after that is still delivered. A failure already told the caller, so
// its close adds no "Skipped". Repeated rewards for one show count once.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RewardOutcomeTest,
    ::testing::Values(
        OutcomeCase{"RewardedThenClosed", {"rewarded", "closed"}, {"reward 0", "closed"}},
        OutcomeCase{"RewardedThenClosedLater", {"rewarded", "frame", "closed"}, {"reward 0", "closed"}},
        OutcomeCase{"ClosedThenLateReward", {"closed", "frame", "rewarded"}, {"closed", "fail -1 Skipped", "reward 0"}},
        OutcomeCase{"ClosedWithoutReward", {"closed"}, {"closed", "fail -1 Skipped"}},
        OutcomeCase{"FailedThenClosed", {"failed", "closed"}, {"fail 0 no fill", "closed"}},
        OutcomeCase{"RewardedTwice", {"rewarded", "frame", "rewarded", "closed"}, {"reward 0", "closed"}},
        OutcomeCase{"RewardedTwiceInOneFrame", {"rewarded", "rewarded", "closed"}, {"reward 0", "closed"}}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

TEST_F(AdsControllerTest, TheRewardComesAtTheEndOfTheFrameAndAFailureAtOnce) {
    sdk->Reply("isRewardVideoAdLoaded", true);
    AdsController& c = Start();
    auto listener = ListenerOf("loadRewardVideoAd");
    RequestReward(c);
    listener->onAdRewarded("coin", 20.0f);
    // The SDK's reward is only noted at first; the caller's callback runs during the next Step.
    EXPECT_THAT(outcomes, ::testing::IsEmpty());
    Step();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0"}));

    RequestReward(c);
    listener->onAdFailed("timeout");
    // No frame was stepped after the failure, so it goes to the caller directly.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0", "fail 0 timeout"}));
}

// The first show ends with a reward. If that were still remembered at the second show, its close
// would count as rewarded and the "Skipped" would be missing. The closes themselves are not
// listed, as CountCloses is not called.
TEST_F(AdsControllerTest, ANewShowStartsAFreshOutcome) {
    sdk->Reply("isRewardVideoAdLoaded", true);
    AdsController& c = Start();
    auto listener = ListenerOf("loadRewardVideoAd");
    RequestReward(c);
    listener->onAdRewarded("coin", 20.0f);
    listener->onAdClosed();
    Step();
    RequestReward(c);
    listener->onAdClosed();
    Step();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0", "fail -1 Skipped"}));
}

TEST_F(AdsControllerTest, AnswersFromTheSdkThreadAreHandledOnTheMainThread) {
    sdk->Reply("isRewardVideoAdLoaded", true);
    AdsController& c = Start();
    auto listener = ListenerOf("loadRewardVideoAd");
    RequestReward(c);
    // Both answers are given before the helper returns, so the empty list below means they were
    // held back for the main thread, not that they are still to come.
    fh::test::RecordingSdkBridge::AnswerFromOtherThread([&] {
        listener->onAdRewarded("coin", 20.0f);
        listener->onAdClosed();
    });
    EXPECT_THAT(outcomes, ::testing::IsEmpty());
    // The reward is delivered in these frames. The close that came with it does not turn into
    // "Skipped", because the reward was given first.
    Step(2);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0"}));
}

TEST_F(AdsControllerTest, ARewardWithoutACallbackToastsInTheSystemLanguage) {
    sdk->Reply("isRewardVideoAdLoaded", true);
    AdsController& c = Start();
    auto listener = ListenerOf("loadRewardVideoAd");
    // With no callbacks there is nobody to hand the reward to, so the controller tells the player
    // with a toast.
    c.ShowRewardVideo(nullptr, nullptr);
    listener->onAdRewarded("coin", 20.0f);
    Step();
    EXPECT_EQ(fh::Toast::Showing(), "Rewarded");
    // Changed between two rewards of the same show: the language is read when the toast is made,
    // not when the controller starts or the video is shown.
    host::Device::Mutable().language = "ChineseSimplified";
    listener->onAdRewarded("coin", 20.0f);
    Step();
    EXPECT_EQ(fh::Toast::Showing(), "恭喜获得奖励");
}

TEST_F(AdsControllerTest, TheVideoEventsAreLogged) {
    sdk->Reply("isRewardVideoAdLoaded", true);
    AdsController& c = Start();
    auto listener = ListenerOf("loadRewardVideoAd");
    int opened = 0;
    c.OnRewardVideoAdOpened.Add([&opened] { ++opened; });
    RequestReward(c);
    listener->onAdLoaded();
    listener->onAdOpened();
    listener->onAdStarted();
    listener->onAdRewarded("coin", 20.0f);
    listener->onAdLeftApplication();
    listener->onAdFailed("oops");
    listener->onAdClosed();
    // The lines are checked only after a frame, so the test does not depend on which of them are
    // written at once and which wait for the main loop.
    Step();
    EXPECT_EQ(opened, 1);
    // The reward line has the SDK's own amount, 20, written without decimals, while the caller's
    // callback gets 0. The failure line has the SDK's message.
    for (const char* line :
         {"HandleRewardVideoLoaded event received", "HandleRewardVideoOpened event received",
          "HandleRewardVideoStarted event received", "HandleRewardVideoRewarded event received for 20 coin",
          "HandleRewardVideoLeftApplication event received", "HandleRewardVideoFailed event received with message: oops",
          "HandleRewardVideoClosed event received"})
        EXPECT_TRUE(Logged(line)) << line;
}

// ---- demo ads ----

class DemoAdTest : public AdsControllerTest, public ::testing::WithParamInterface<bool> {};

// Runs with the SDK saying loaded and not loaded, and expects the same both times: in demo mode
// the video counts as ready, the outcome comes from timers, and the SDK is not asked to show
// anything.
TEST_P(DemoAdTest, ARequestRewardsAfterATenthAndClosesHalfASecondLater) {
    // The controller is in demo mode when the app info "demoAd" is "y"; it is scripted before
    // Start so that it is there from the beginning.
    sdk->ReplyAppInfo("demoAd", "y");
    sdk->Reply("isRewardVideoAdLoaded", GetParam());
    AdsController& c = Start();
    CountCloses(c);
    EXPECT_TRUE(c.IsRewardVideoLoaded());
    RequestReward(c);
    const int toReward = FramesFor(AdsController::kDemoRewardDelay);
    // One frame short of the delay nothing may have happened, and the next frame must bring the
    // reward. Checking both sides catches a timer that is early as well as one that is late.
    Step(toReward - 1);
    EXPECT_THAT(outcomes, ::testing::IsEmpty());
    Step();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0"}));
    // The close delay is counted from the reward, not from the request.
    const int toClose = FramesFor(AdsController::kDemoCloseDelay);
    Step(toClose - 1);
    EXPECT_EQ(outcomes.size(), 1u);
    Step();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0", "closed"}));
    // Further frames bring nothing more: no second reward or close, and no "Skipped" after the
    // demo close.
    Step(64);
    EXPECT_EQ(outcomes.size(), 2u);
    EXPECT_THAT(CallsTo("showRewardVideoAd"), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(LoadedOrNot, DemoAdTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Loaded" : "NotLoaded");
                         });

// The demo reward uses up the show's one reward, so a real one from the loaded video adds nothing.
// The last step runs past the demo close, which is not listed because the test does not subscribe
// to closes.
TEST_F(AdsControllerTest, ADemoRewardIsNotRepeatedByALateSdkReward) {
    sdk->ReplyAppInfo("demoAd", "y");
    AdsController& c = Start();
    RequestReward(c);
    Step(FramesFor(AdsController::kDemoRewardDelay));
    ListenerOf("loadRewardVideoAd")->onAdRewarded("coin", 20.0f);
    Step(FramesFor(AdsController::kDemoCloseDelay) + 1);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward 0"}));
}

// ---- the rest ----

TEST_F(AdsControllerTest, AReRequestWaitsForItsDelay) {
    AdsController& c = Start();
    // The start has already loaded a video, so the test compares with this count instead of with
    // 0.
    const std::size_t loads = CallsTo("loadRewardVideoAd").size();
    // The wait is a coroutine and passes only with engine frames; calling the function without
    // StartRoutine would not load anything.
    c.StartRoutine(c.CRRequestRewardVideo(0.5f));
    Step(FramesFor(0.5) - 1);
    EXPECT_EQ(CallsTo("loadRewardVideoAd").size(), loads);
    Step();
    EXPECT_EQ(CallsTo("loadRewardVideoAd").size(), loads + 1);
}

// Both functions are static and work without a controller in the scene. The position goes out as
// an int32, 10 for BottomCenter, where the banner sends a named position constant.
TEST_F(AdsControllerTest, FloatAdsGoToTheSdkAsNumbers) {
    AdsController::ShowFloatAd(AdPosition::BottomCenter);
    AdsController::HideFloatAd();
    ASSERT_EQ(CallsTo("showFloatAd").size(), 1u);
    EXPECT_EQ(std::get<int32_t>(CallsTo("showFloatAd")[0].args.at(1)), 10);
    EXPECT_EQ(CallsTo("hideFloatAd").size(), 1u);
}

// ---- the dialogs' manager ----

class AdManagerTest : public AdsControllerTest {
protected:
    // The manager passes its requests on to the AdsController, so the tests call Start() first.
    fh::QuillfenAdManager& StartManager() {
        auto& m = engine().CreateObject("AdManager").Add<fh::QuillfenAdManager>();
        Step();
        return m;
    }
    // The analytics events written so far.
    std::vector<nlohmann::json> AnalyticsLines() const {
        // The log has one JSON object per line. A missing file gives an empty list, and with
        // exceptions turned off a broken line becomes a discarded value that fails the comparison
        // instead of ending the test.
        std::vector<nlohmann::json> out;
        std::ifstream in(host::DataFolder::File("analytics.log"));
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line, nullptr, false));
        return out;
    }
};

TEST_F(AdManagerTest, AVideoThatRewardsFinishesOnceAndIsRecorded) {
    sdk->Reply("isRewardVideoAdLoaded", true);
    Start();
    fh::QuillfenAdManager& m = StartManager();
    EXPECT_EQ(fh::QuillfenAdManager::Instance(), &m);
    m.ShowRewardVideo([this] { outcomes.push_back("finished"); }, [this] { outcomes.push_back("error"); });
    // Set to false as soon as the video is asked for, before the SDK answers. TearDown sets it
    // back.
    EXPECT_FALSE(fh::GlobalVariables::ResumeFromDesktop);
    auto listener = ListenerOf("loadRewardVideoAd");
    listener->onAdRewarded("coin", 20.0f);
    Step();
    // A second reward in a later frame, then the close: neither may call "finished" again, and the
    // close must not be reported as an error.
    listener->onAdRewarded("coin", 20.0f);
    listener->onAdClosed();
    Step();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"finished"}));
    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 1u);
    // Compared as parsed JSON, so spaces and the order of the keys in the log do not matter.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"event":"ShowVideo","attributes":{"ShowVideo":"ShowVideo"}})"));
}

TEST_F(AdManagerTest, AVideoThatIsNotReadyReportsAnError) {
    Start();
    fh::QuillfenAdManager& m = StartManager();
    EXPECT_FALSE(m.IsRewardVideoLoaded());
    m.ShowRewardVideo([this] { outcomes.push_back("finished"); }, [this] { outcomes.push_back("error"); });
    // Null callbacks are accepted when the video is not ready, and the list keeps its single
    // "error".
    m.ShowRewardVideo(nullptr, nullptr);  // nobody to tell
    EXPECT_EQ(outcomes, (std::vector<std::string>{"error"}));
    // Both requests are recorded although neither showed a video: the event counts requests, not
    // videos seen.
    EXPECT_EQ(AnalyticsLines().size(), 2u);
}

// The manager's banner calls arrive at the SDK as one show and one hide, the same calls the
// controller makes when it is used directly.
TEST_F(AdManagerTest, TheBannerGoesThroughTheController) {
    Start();
    fh::QuillfenAdManager& m = StartManager();
    m.ShowBanner();
    m.HideBanner();
    m.ShowInterstitial(2);
    EXPECT_EQ(CallsTo("showBannerAd").size(), 1u);
    EXPECT_EQ(CallsTo("hideBannerAd").size(), 1u);
    // The manager answers 100 even though the recording SDK was given no height to report.
    EXPECT_EQ(m.BannerHeight(), 100);
}

}  // namespace
