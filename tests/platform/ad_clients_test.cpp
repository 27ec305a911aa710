// The ad objects and their SDK clients: the calls they make, which SDK answer raises which event,
// the fixed reward amount, and what happens without an SDK.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "platform/ads/AndroidAdClients.h"
#include "platform/ads/BannerAd.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardVideoAd.h"

using fh::AdPosition;
using fh::AdPositionConstant;
using fh::EmptyEventArgs;
using fh::FailedEventArgs;
using fh::RewardEventArgs;
using fh::SdkEvent;

namespace {

// What the ad object's events reported, in order.
struct Heard {
    // Names and senders grow together, so events[2] was raised by senders[2].
    std::vector<std::string> events;
    std::vector<const void*> senders;
    // Only the latest failure and reward are kept; a test that needs every amount has to subscribe
    // by itself.
    FailedEventArgs failure;
    RewardEventArgs reward;

    template <class Args>
    void Listen(SdkEvent<Args>& event, const std::string& name) {
        // The callback holds the address of this Heard, so a Heard must stay in place and outlive
        // the ad it listens to. The tests declare it before the ad, which makes the ad go first at
        // the end of the scope.
        event.Add([this, name](const void* sender, const Args& args) {
            events.push_back(name);
            senders.push_back(sender);
            // With `if constexpr` the assignment is compiled only for the matching argument type;
            // a plain `if` would have to compile it for every event.
            if constexpr (std::is_same_v<Args, FailedEventArgs>) failure = args;
            if constexpr (std::is_same_v<Args, RewardEventArgs>) reward = args;
        });
    }
};

// One overload per ad type lets MakeLoaded use a single name for all kinds. An event left out here
// would look like "" in the listener table, as if the SDK answer had raised nothing.
void ListenAll(fh::BannerAd& ad, Heard& h) {
    h.Listen(ad.OnAdLoaded, "OnAdLoaded");
    h.Listen(ad.OnAdFailed, "OnAdFailed");
    h.Listen(ad.OnAdOpened, "OnAdOpened");
    h.Listen(ad.OnAdClosed, "OnAdClosed");
    h.Listen(ad.OnAdLeavingApplication, "OnAdLeavingApplication");
}
void ListenAll(fh::FullScreenAd& ad, Heard& h) {
    h.Listen(ad.OnAdLoaded, "OnAdLoaded");
    h.Listen(ad.OnAdFailed, "OnAdFailed");
    h.Listen(ad.OnAdOpened, "OnAdOpened");
    h.Listen(ad.OnAdClosed, "OnAdClosed");
    h.Listen(ad.OnAdLeavingApplication, "OnAdLeavingApplication");
}
// Of the four kinds, only this one has OnAdClicked to subscribe to.
void ListenAll(fh::InterstitialAd& ad, Heard& h) {
    h.Listen(ad.OnAdLoaded, "OnAdLoaded");
    h.Listen(ad.OnAdFailed, "OnAdFailed");
    h.Listen(ad.OnAdOpened, "OnAdOpened");
    h.Listen(ad.OnAdClicked, "OnAdClicked");
    h.Listen(ad.OnAdClosed, "OnAdClosed");
    h.Listen(ad.OnAdLeavingApplication, "OnAdLeavingApplication");
}
// Started, rewarded and completed are subscribed for the reward video alone.
void ListenAll(fh::RewardVideoAd& ad, Heard& h) {
    h.Listen(ad.OnAdLoaded, "OnAdLoaded");
    h.Listen(ad.OnAdFailed, "OnAdFailed");
    h.Listen(ad.OnAdOpened, "OnAdOpened");
    h.Listen(ad.OnAdStarted, "OnAdStarted");
    h.Listen(ad.OnAdClosed, "OnAdClosed");
    h.Listen(ad.OnAdRewarded, "OnAdRewarded");
    h.Listen(ad.OnAdLeavingApplication, "OnAdLeavingApplication");
    h.Listen(ad.OnAdCompleted, "OnAdCompleted");
}

// One ad of any kind, listened to and loaded, so the SDK holds its listener.
struct LoadedAd {
    // A shared_ptr<void> made from a shared_ptr<Ad> keeps the original deleter, so the ad is
    // destroyed as its real type even though this holder does not know the kind.
    std::shared_ptr<void> ad;
    // The ad's address, used only to compare with the sender of an event; it owns nothing.
    const void* sender = nullptr;
};

template <class Ad, class... CtorArgs>
LoadedAd MakeLoaded(Heard& h, CtorArgs... args) {
    auto ad = std::make_shared<Ad>(args...);
    // Subscribing comes before loading, so an answer given while LoadAd still runs would be heard
    // as well.
    ListenAll(*ad, h);
    // The load call carries the ad's listener to the recording SDK. Without it ListenerOf would
    // have no listener to return.
    ad->LoadAd();
    return {ad, ad.get()};
}

enum class Kind { Banner, FullScreen, Interstitial, RewardVideo };

// Turns the Kind of a table row, known only at run time, into the ad type the template needs. The
// banner also takes a position, the others just a unit.
LoadedAd Make(Kind kind, Heard& h) {
    switch (kind) {
        case Kind::Banner: return MakeLoaded<fh::BannerAd>(h, AdPosition::Bottom, std::string("unit"));
        case Kind::FullScreen: return MakeLoaded<fh::FullScreenAd>(h, std::string("unit"));
        case Kind::Interstitial: return MakeLoaded<fh::InterstitialAd>(h, std::string("unit"));
        case Kind::RewardVideo: return MakeLoaded<fh::RewardVideoAd>(h, std::string("unit"));
    }
    // Reached only with a value outside the enum; the result then holds a null ad.
    return {};
}

// The SDK's listener calls, in a fixed order, each with the event it should raise ("" for none).
struct ListenerCase {
    std::string name;
    Kind kind;
    // The SDK method whose recorded call carries the listener for this kind.
    std::string loadMethod;
    std::vector<std::string> raised;  // for loaded, failed, opened, opening, closed, left, started, rewarded, completed
};
void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }

// The position in this list ties a call to its expected event: entry 3 is onAdOpening, so
// `raised[3]` tells what an opening raises. A call added or moved here needs the same change in
// every ListenerCase.
const std::vector<std::function<void(fh::OnAdListener&)>>& ListenerCalls() {
    static const std::vector<std::function<void(fh::OnAdListener&)>> calls = {
        [](fh::OnAdListener& l) { l.onAdLoaded(); },
        [](fh::OnAdListener& l) { l.onAdFailed("no fill"); },
        [](fh::OnAdListener& l) { l.onAdOpened(); },
        [](fh::OnAdListener& l) { l.onAdOpening(); },
        [](fh::OnAdListener& l) { l.onAdClosed(); },
        [](fh::OnAdListener& l) { l.onAdLeftApplication(); },
        [](fh::OnAdListener& l) { l.onAdStarted(); },
        [](fh::OnAdListener& l) { l.onAdRewarded("coin", 20.0f); },
        [](fh::OnAdListener& l) { l.onAdCompleted(); },
    };
    return calls;
}

class AdListenerTableTest : public AdsTest, public ::testing::WithParamInterface<ListenerCase> {};

TEST_P(AdListenerTableTest, EachSdkAnswerRaisesItsEventWithTheAdAsSender) {
    const ListenerCase& k = GetParam();
    Heard heard;
    LoadedAd ad = Make(k.kind, heard);
    std::shared_ptr<fh::OnAdListener> listener = ListenerOf(k.loadMethod);
    ASSERT_NE(listener, nullptr);

    std::vector<std::string> raised;
    for (const auto& call : ListenerCalls()) {
        // The size before the call shows whether it raised something: if it goes from 2 to 3, the
        // last name is the answer's event; if it stays, "" is noted. More than one event for one
        // answer fails the test.
        const std::size_t before = heard.events.size();
        call(*listener);
        ASSERT_LE(heard.events.size(), before + 1);
        raised.push_back(heard.events.size() > before ? heard.events.back() : "");
    }
    EXPECT_EQ(raised, k.raised);
    // Subscribers get the ad object itself as sender, not the client or the listener behind it.
    for (const void* sender : heard.senders) EXPECT_EQ(sender, ad.sender);
    // The SDK's failure carries only a text, and the event reports it with code 0.
    EXPECT_EQ(heard.failure.Code, 0);
    EXPECT_EQ(heard.failure.Message, "no fill");
}

// The rows differ in two places: an opening raises OnAdClicked for the interstitial and nothing
// for the others, and the last three answers raise events only for the reward video.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AdListenerTableTest,
    ::testing::Values(
        ListenerCase{"Banner", Kind::Banner, "loadBannerAd",
                     {"OnAdLoaded", "OnAdFailed", "OnAdOpened", "", "OnAdClosed", "OnAdLeavingApplication", "", "", ""}},
        ListenerCase{"FullScreen", Kind::FullScreen, "loadFullScreenAd",
                     {"OnAdLoaded", "OnAdFailed", "OnAdOpened", "", "OnAdClosed", "OnAdLeavingApplication", "", "", ""}},
        ListenerCase{"Interstitial", Kind::Interstitial, "loadInterstitialAd",
                     {"OnAdLoaded", "OnAdFailed", "OnAdOpened", "OnAdClicked", "OnAdClosed", "OnAdLeavingApplication",
                      "", "", ""}},
        ListenerCase{"RewardVideo", Kind::RewardVideo, "loadRewardVideoAd",
                     {"OnAdLoaded", "OnAdFailed", "OnAdOpened", "", "OnAdClosed", "OnAdLeavingApplication",
                      "OnAdStarted", "OnAdRewarded", "OnAdCompleted"}}),
    [](const ::testing::TestParamInfo<ListenerCase>& info) { return info.param.name; });

// Operations and the one SDK call each makes.
struct CallCase {
    std::string name;
    std::function<void()> run;
    std::string method;
    // The whole argument list, so an extra or missing argument fails the comparison too.
    std::vector<fh::WireArg> args;
};

class AdCallTest : public AdsTest {};

// The ads are constructed before the first count is taken, so the counts cover the operations
// alone.
TEST_F(AdCallTest, EachOperationMakesItsSdkCall) {
    fh::BannerAd banner(AdPosition::Bottom, "unit");
    fh::FullScreenAd fullscreen("unit");
    fh::InterstitialAd interstitial("unit");
    fh::RewardVideoAd video("unit");
    const fh::WireArg activity = fh::HostActivity{};
    const std::vector<CallCase> cases = {
        {"banner show", [&] { banner.ShowAd(); }, "showBannerAd", {activity}},
        {"banner hide", [&] { banner.HideAd(); }, "hideBannerAd", {activity}},
        {"banner destroy", [&] { banner.Destroy(); }, "destroyBannerAd", {activity}},
        {"banner loaded?", [&] { banner.IsLoaded(); }, "isBannerAdLoaded", {activity}},
        {"full screen show", [&] { fullscreen.ShowAd(); }, "showFullScreenAd", {activity}},
        {"full screen destroy", [&] { fullscreen.Destroy(); }, "destroyFullScreenAd", {activity}},
        {"full screen loaded?", [&] { fullscreen.IsLoaded(); }, "isFullScreenAdLoaded", {activity}},
        {"interstitial show", [&] { interstitial.ShowAd(); }, "showInterstitialAd", {activity}},
        {"interstitial destroy", [&] { interstitial.Destroy(); }, "destroyInterstitialAd", {activity}},
        {"interstitial loaded?", [&] { interstitial.IsLoaded(); }, "isInterstitialAdLoaded", {activity}},
        {"video show", [&] { video.ShowAd(); }, "showRewardVideoAd", {activity}},
        {"video loaded?", [&] { video.IsLoaded(); }, "isRewardVideoAdLoaded", {activity}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = sdk->Calls().size();
        c.run();
        const auto calls = sdk->Calls();
        // Exactly one new call: an operation that also asked for something else first, such as the
        // loaded state, would fail here.
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().method, c.method);
        EXPECT_EQ(calls.back().args, c.args);
    }
}

// A load sends three arguments: the activity, the position and the listener. Showing at TopCenter
// sends that position with the show only, so the second load still says BOTTOM.
TEST_F(AdCallTest, ABannerLoadsAtItsPositionAndAShowElsewhereKeepsIt) {
    fh::BannerAd banner(AdPosition::Bottom, "unit");
    banner.LoadAd();
    banner.ShowAd(AdPosition::TopCenter);
    banner.LoadAd();
    ASSERT_EQ(CallsTo("loadBannerAd").size(), 2u);
    for (const auto& load : CallsTo("loadBannerAd")) {
        ASSERT_EQ(load.args.size(), 3u);
        EXPECT_EQ(std::get<AdPositionConstant>(load.args[1]).name, "BOTTOM");
    }
    ASSERT_EQ(CallsTo("showBannerAd").size(), 1u);
    // With a position, the show call has a second argument after the activity; the plain ShowAd()
    // sends the activity alone.
    EXPECT_EQ(CallsTo("showBannerAd")[0].args,
              (std::vector<fh::WireArg>{fh::HostActivity{}, AdPositionConstant{"TOPCENTER"}}));
    EXPECT_EQ(banner.position(), AdPosition::Bottom);
}

TEST_F(AdCallTest, TheBannerClientKeepsOnlyThePositionOfCreate) {
    // The client is used directly on the recording SDK, without an ad object around it.
    fh::BannerAdClient client(sdk);
    client.Create(AdPosition::BottomCenter, "ignored-unit");
    EXPECT_EQ(client.position(), AdPosition::BottomCenter);
    client.LoadAd();
    EXPECT_EQ(std::get<AdPositionConstant>(CallsTo("loadBannerAd").at(0).args.at(1)).name, "BOTTOMCENTER");
    // Looks through the string arguments of every call, since the unit could turn up anywhere;
    // get_if gives null for arguments of other types.
    for (const auto& call : sdk->Calls()) {
        for (const auto& arg : call.args) {
            if (auto* text = std::get_if<std::string>(&arg)) {
                EXPECT_NE(*text, "ignored-unit");
            }
        }
    }
}

// Only the interstitial has a scripted reply. The full screen ad gets the default false, which
// also shows that each kind asks its own method.
TEST_F(AdCallTest, LoadedAnswersTheSdkReply) {
    sdk->Reply("isInterstitialAdLoaded", true);
    fh::InterstitialAd interstitial("");
    fh::FullScreenAd fullscreen("");
    EXPECT_TRUE(interstitial.IsLoaded());
    EXPECT_FALSE(fullscreen.IsLoaded());
}

TEST_F(AdCallTest, TheRewardVideoUserIdDoesNotReachTheSdk) {
    fh::RewardVideoAd video("");
    video.SetUserId("player-7");
    // The list is empty altogether, so neither constructing the video nor setting the id makes an
    // SDK call.
    EXPECT_THAT(sdk->Calls(), ::testing::IsEmpty());
}

TEST_F(AdCallTest, WithoutAnSdkNothingIsCalledAndNothingIsLoaded) {
    // Cleared before the ads are constructed. `sdk` still exists as a recorder, so the last check
    // can show that no call reached it.
    fh::MyAppClientFactory::SetBridge(nullptr);
    fh::BannerAd banner(AdPosition::Bottom, "");
    fh::FullScreenAd fullscreen("");
    fh::InterstitialAd interstitial("");
    fh::RewardVideoAd video("");
    banner.LoadAd();
    banner.ShowAd();
    banner.ShowAd(AdPosition::Top);
    banner.HideAd();
    banner.Destroy();
    fullscreen.LoadAd();
    fullscreen.ShowAd();
    fullscreen.Destroy();
    interstitial.LoadAd();
    interstitial.ShowAd();
    interstitial.Destroy();
    video.LoadAd();
    video.ShowAd();
    EXPECT_FALSE(banner.IsLoaded() || fullscreen.IsLoaded() || interstitial.IsLoaded() || video.IsLoaded());
    // HasClient is what separates "no SDK" from "an SDK that says not loaded", as IsLoaded is
    // false in both cases.
    EXPECT_FALSE(banner.HasClient() || fullscreen.HasClient() || interstitial.HasClient() || video.HasClient());
    EXPECT_THAT(sdk->Calls(), ::testing::IsEmpty());
}

class AdAnswerTest : public AdsTest {};

// The click comes from onAdOpening and the opening from onAdOpened, so the order of the events is
// simply the order of the SDK's answers.
TEST_F(AdAnswerTest, AnInterstitialReportsTheClickBeforeTheOpening) {
    Heard heard;
    LoadedAd ad = Make(Kind::Interstitial, heard);
    auto listener = ListenerOf("loadInterstitialAd");
    listener->onAdOpening();
    listener->onAdOpened();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"OnAdClicked", "OnAdOpened"}));
}

TEST_F(AdAnswerTest, EveryAdHasAListenerOfItsOwn) {
    Heard first, second;
    LoadedAd a = Make(Kind::Banner, first);
    LoadedAd b = Make(Kind::Banner, second);
    const auto loads = CallsTo("loadBannerAd");
    ASSERT_EQ(loads.size(), 2u);
    // Argument 2 of a load is the listener, after the activity and the position.
    auto firstListener = std::get<std::shared_ptr<fh::OnAdListener>>(loads[0].args[2]);
    auto secondListener = std::get<std::shared_ptr<fh::OnAdListener>>(loads[1].args[2]);
    EXPECT_NE(firstListener, secondListener);
    // Answering only the first listener must leave the second ad silent, although both are banners
    // with the same unit and position.
    firstListener->onAdClosed();
    EXPECT_EQ(first.events, (std::vector<std::string>{"OnAdClosed"}));
    EXPECT_THAT(second.events, ::testing::IsEmpty());
}

TEST_F(AdAnswerTest, AnAnswerFromTheSdkThreadReachesTheAd) {
    Heard heard;
    LoadedAd ad = Make(Kind::RewardVideo, heard);
    auto listener = ListenerOf("loadRewardVideoAd");
    // The helper waits for its thread, so `heard` can be read right after without a lock. No frame
    // is stepped either: at this level the event does not wait for the main loop.
    fh::test::RecordingSdkBridge::AnswerFromOtherThread([&] { listener->onAdClosed(); });
    EXPECT_EQ(heard.events, (std::vector<std::string>{"OnAdClosed"}));
}

TEST_F(AdAnswerTest, AnswersToAnAdThatIsGoneAreDropped) {
    Heard heard;
    // Declared outside the block so that the listener outlives the ad, as it does when an SDK
    // keeps it.
    std::shared_ptr<fh::OnAdListener> listener;
    {
        LoadedAd ad = Make(Kind::RewardVideo, heard);
        listener = ListenerOf("loadRewardVideoAd");
    }
    listener->onAdClosed();
    fh::test::RecordingSdkBridge::AnswerFromOtherThread([&] { listener->onAdRewarded("coin", 5.0f); });
    EXPECT_THAT(heard.events, ::testing::IsEmpty());
    // A dropped reward must not become the stored amount either; it would fix the amount for all
    // later rewards.
    EXPECT_FALSE(host::Prefs::HasKey("r_amount"));
}

// The listener type is shared by all kinds, so a banner's listener can receive a reward. It raises
// no event and stores no amount.
TEST_F(AdAnswerTest, ARewardToABannerChangesNothing) {
    Heard heard;
    LoadedAd ad = Make(Kind::Banner, heard);
    ListenerOf("loadBannerAd")->onAdRewarded("coin", 20.0f);
    EXPECT_THAT(heard.events, ::testing::IsEmpty());
    EXPECT_FALSE(host::Prefs::HasKey("r_amount"));
}

class RewardAmountTest : public AdsTest {
protected:
    // The amounts the video's OnAdRewarded carried for the SDK's amounts.
    std::vector<double> AmountsFor(const std::vector<float>& sdkAmounts) {
        // Each call builds a new video, so whatever carries over from one call to the next comes
        // from the prefs.
        fh::RewardVideoAd video("");
        std::vector<double> amounts;
        std::vector<std::string> types;
        video.OnAdRewarded.Add([&](const void*, const RewardEventArgs& args) {
            amounts.push_back(args.Amount);
            types.push_back(args.Type);
        });
        video.LoadAd();
        auto listener = ListenerOf("loadRewardVideoAd");
        // The answers go to the same listener one after another, which lets a later amount meet
        // the value stored by an earlier one.
        for (float amount : sdkAmounts) listener->onAdRewarded("coin", amount);
        for (const auto& type : types) EXPECT_EQ(type, "coin");
        return amounts;
    }
};

// The first answer stores 20 under "r_amount". The second reports 50 but finds 20 stored, so the
// event carries 20 again and the stored value stays.
TEST_F(RewardAmountTest, TheFirstAmountEverReportedIsKeptAndUsed) {
    EXPECT_EQ(AmountsFor({20.0f, 50.0f}), (std::vector<double>{20.0, 20.0}));
    EXPECT_FLOAT_EQ(host::Prefs::GetFloat("r_amount", -1.0f), 20.0f);
}

TEST_F(RewardAmountTest, TheStoredAmountOutlivesTheRun) {
    // Run only for its effect on the prefs: 12.5 becomes the stored amount. The value is exact in
    // float and double, so the later EXPECT_EQ on doubles holds.
    AmountsFor({12.5f});
    host::Prefs::Reload();  // as at the next start
    EXPECT_EQ(AmountsFor({50.0f}), (std::vector<double>{12.5}));
}

// There is no ad object here, only the client, so storing the amount cannot depend on an event
// subscriber or on RewardVideoAd.
TEST_F(RewardAmountTest, TheAmountIsStoredEvenWithNobodyListening) {
    fh::RewardVideoAdClient client(sdk);
    client.LoadAd();
    ListenerOf("loadRewardVideoAd")->onAdRewarded("coin", 30.0f);
    // The default of -1 makes a missing key visible, since it cannot be mistaken for a stored
    // amount.
    EXPECT_FLOAT_EQ(host::Prefs::GetFloat("r_amount", -1.0f), 30.0f);
}

}  // namespace
