// The SDK controller: one-shot callbacks per request, answers handed to the main thread 0.1 s
// later, cancels at once, the app-information flags, pay points and the login state.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "host/main_thread.h"
#include "platform/SdkFixture.h"
#include "platform/sdk/SdkProxyClient.h"

namespace {

using fh::FailedEventArgs;
using fh::PayPoint;
using fh::SdkProxyController;
using fh::test::RecordingSdkBridge;

// The delay is counted in frames, and a frame passes only when a test calls Step(). An expectation
// placed right after an answer, with no Step() between them, therefore shows that the controller
// acted at once, while one placed after some frames covers the delayed hand-over to the main
// thread.
class SdkControllerTest : public SdkTest {
protected:
    // Frames until `done` holds, at most `limit`; -1 when it never did.
    int FramesUntil(const std::function<bool()>& done, int limit = 40) {
        // The condition is tested before each frame, so 0 means it already held on entry, and a
        // result of n means it first held after n frames.
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            Step();
        }
        return -1;
    }
    // There must have been a pay request already, because back() on an empty list is undefined.
    // Returning the shared pointer by value lets a test keep the listener and answer through it
    // again later.
    std::shared_ptr<fh::OnPayListener> LastPay() { return fake->PayListeners().back(); }
};

TEST_F(SdkControllerTest, APaySuccessRunsOnTheMainThreadATenthOfASecondLaterAndOnlyOnce) {
    auto& c = Controller();
    int successes = 0;
    bool onMain = false;
    c.Pay(3, "coin3", "Coins", 1200, [&] { ++successes; onMain = host::MainThread::IsCurrent(); }, nullptr, nullptr);
    auto listener = LastPay();
    // The answer comes from a thread other than the main one, so the onMain check below shows that
    // the controller moved the callback across rather than running it where the answer arrived.
    RecordingSdkBridge::AnswerFromOtherThread([&] { listener->onPaySuccess(); });
    Step(6);
    EXPECT_EQ(successes, 0) << "ran before 0.1 s had passed";
    // Six frames have passed already, so the callback runs in the eighth. That is one frame more
    // than in the exit test below, where the confirm comes straight from the test body and takes
    // effect in the seventh.
    EXPECT_EQ(FramesUntil([&] { return successes == 1; }), 2);
    EXPECT_TRUE(onMain);
    // The callback was cleared: a second answer finds nothing to call.
    listener->onPaySuccess();
    // Twelve frames is longer than the eight the first answer needed, so a second call would have
    // shown up by now.
    Step(12);
    EXPECT_EQ(successes, 1);
}

// Callbacks belong to the controller and not to the single request, and a delayed answer looks its
// callback up when the delay ends. The first request's success is answered first but waits. The
// cancel of the second request overtakes it, and the waiting success then runs the second
// request's callback. The text "success" must never appear in the list.
TEST_F(SdkControllerTest, ACancelRunsAtOnceBeforeAnEarlierSuccessStillWaiting) {
    auto& c = Controller();
    std::vector<std::string> order;
    c.Pay(1, "a", "A", 100, [&] { order.push_back("success"); }, nullptr, [&] { order.push_back("cancel"); });
    auto listener = LastPay();
    listener->onPaySuccess();
    Step(2);
    // A new request in the meantime replaces the callbacks the waiting success will find.
    c.Pay(2, "b", "B", 200, [&] { order.push_back("second success"); }, nullptr, [&] { order.push_back("cancel"); });
    LastPay()->onPayCanceled();
    EXPECT_EQ(order, (std::vector<std::string>{"cancel"}));
    // With the two frames stepped earlier this makes ten since the success was answered, which is
    // past the delay. The cancel in between did not clear the success callback.
    Step(8);
    EXPECT_EQ(order, (std::vector<std::string>{"cancel", "second success"}));
}

TEST_F(SdkControllerTest, APayFailureCarriesTheSdksRecordAndTheCheckLeavesTheCancelCallback) {
    auto& c = Controller();
    FailedEventArgs got{};
    int cancels = 0;
    c.Pay(4, "pack1", "Pack", 600, nullptr, nullptr, [&] { ++cancels; });
    // CheckPay puts in its own success and failure callbacks but leaves the cancel callback set by
    // Pay. The failure below therefore lands in got, and the cancel after it still reaches the
    // lambda given to Pay.
    c.CheckPay(4, "pack1", nullptr, [&](const FailedEventArgs& f) { got = f; });
    LastPay()->onPayFailure(7, "declined");
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(got.Code, 7);
    EXPECT_EQ(got.Message, "declined");
    LastPay()->onPayCanceled();
    EXPECT_EQ(cancels, 1);
}

TEST_F(SdkControllerTest, PendingPurchaseKeysAreWrittenBeforeThePayAndRemovedByTheAnswer) {
    auto& c = Controller();
    bool keysAtCall = false;
    // The hook looks at the stored preferences while the pay call is being made. If the controller
    // wrote the keys only after calling the SDK, keysAtCall would stay false.
    fake->OnEachCall([&](const fh::test::RecordedCall& call) {
        if (call.method == "pay") keysAtCall = host::Prefs::GetInt("payId") == 9 && host::Prefs::GetString("payCode") == "sale2";
    });
    c.Pay(9, "sale2", "Sale", 1800, nullptr, nullptr, nullptr);
    EXPECT_TRUE(keysAtCall);
    LastPay()->onPayCanceled();
    // No frame has run since the cancel, so the keys have to be removed straight away and not
    // after the delay.
    EXPECT_FALSE(host::Prefs::HasKey("payId"));
    EXPECT_FALSE(host::Prefs::HasKey("payCode"));
    EXPECT_FALSE(host::Prefs::HasKey("payName"));
}

TEST_F(SdkControllerTest, PayByProductCodeUsesTheFirstPayPointWithThatCode) {
    // The list holds two pay points with the same code and an empty entry between them. The lookup
    // has to cope with the empty entry and take the first match, so "coin1" gives id 11 and price
    // 600, never id 12.
    fake->Reply("getPayPoints",
                fh::WireObjectArray{fake->AddObject({{"getId", int32_t{11}}, {"getCode", std::string("coin1")},
                                                     {"getName", std::string("Coins")}, {"getPrice", int32_t{600}}}),
                                    std::nullopt,
                                    fake->AddObject({{"getId", int32_t{12}}, {"getCode", std::string("coin1")}})});
    auto& c = Controller();
    c.Pay(std::string("coin1"), nullptr, nullptr, nullptr);
    const auto pay = fake->Calls().back();
    ASSERT_EQ(pay.method, "pay");
    // The id travels as text while the price travels as a 32-bit integer. std::get throws if an
    // argument holds another type, so these lines pin the argument types as well as the values.
    EXPECT_EQ(std::get<std::string>(pay.args[1]), "11");
    EXPECT_EQ(std::get<std::string>(pay.args[2]), "coin1");
    EXPECT_EQ(std::get<int32_t>(pay.args[4]), 600);
    // An unknown code pays id 0.
    c.Pay(std::string("nothing"), nullptr, nullptr, nullptr);
    EXPECT_EQ(std::get<std::string>(fake->Calls().back().args[1]), "0");
    EXPECT_EQ(SdkProxyController::GetPayPoint(std::string("coin1")).id, 11);
}

TEST_F(SdkControllerTest, ExitConfirmRunsTheCallbackOnceThenASecondConfirmQuits) {
    auto& c = Controller();
    int confirms = 0;
    c.Exit([&] { ++confirms; }, nullptr);
    auto listener = fake->ExitListeners().back();
    // The first confirm uses up the callback and does not quit. The second finds none left and
    // falls through to quitting, just as when Exit is given no callbacks at all.
    listener->onExitConfirm();
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(confirms, 1);
    EXPECT_FALSE(engine().quitRequested());
    listener->onExitConfirm();
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(SdkControllerTest, ExitWithNoCallbacksQuitsATenthOfASecondAfterTheConfirm) {
    auto& c = Controller();
    c.Exit(nullptr, nullptr);
    fake->ExitListeners().back()->onExitConfirm();
    // Six frames are still too few and the seventh quits, which pins the delay to a single frame.
    Step(6);
    EXPECT_FALSE(engine().quitRequested());
    Step(1);
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(SdkControllerTest, ExitCancelRunsAtOnce) {
    auto& c = Controller();
    int cancels = 0;
    c.Exit(nullptr, [&] { ++cancels; });
    fake->ExitListeners().back()->onExitCancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(engine().quitRequested());
}

// One redeem reply and its expected result. The name becomes the end of the test's name, so it
// must be unique, not empty, and made of letters and digits.
struct ExcodeCase {
    const char* name;
    const char* reply;
    const char* award;  // dump of what the callback got
};

class ExcodeTest : public SdkControllerTest, public ::testing::WithParamInterface<ExcodeCase> {};

TEST_P(ExcodeTest, TheSuccessHandsOnTheAwardMember) {
    auto& c = Controller();
    // The starting text differs from every expected award, so a callback that never ran cannot be
    // mistaken for one that received a JSON null, which dumps as "null".
    std::string got = "not called";
    c.Excode("FERN2027", [&](const nlohmann::json& award) { got = award.dump(); }, nullptr, nullptr);
    const auto call = fake->Calls().back();
    ASSERT_EQ(call.method, "excode");
    // A code that is not empty adds a third argument; with an empty code the same call has only
    // two.
    EXPECT_EQ(call.args.size(), 3u);
    fake->ExcodeListeners().back()->onSuccess(GetParam().reply);
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(got, GetParam().award);
}

// Only the first reply has an award to hand on. An object without that member, text that is not
// JSON, and an array each give null, yet the success callback still runs. The expected dump is
// compact with its keys in alphabetical order, which is how nlohmann::json writes it by default.
INSTANTIATE_TEST_SUITE_P(Replies, ExcodeTest,
                         ::testing::Values(ExcodeCase{"Award", R"({"award":{"Coin":100,"Goods1":2}})",
                                                      R"({"Coin":100,"Goods1":2})"},
                                           ExcodeCase{"NoAward", R"({"other":1})", "null"},
                                           ExcodeCase{"NotJson", "award: lots", "null"},
                                           ExcodeCase{"NotAnObject", "[1,2]", "null"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdkControllerTest, AnEmptyRedeemCodeLetsTheSdkAskAndFailuresAndCancelsArriveAsTheyShould) {
    auto& c = Controller();
    std::string failure;
    int cancels = 0;
    c.Excode("", nullptr, [&](const FailedEventArgs& f) { failure = f.Message; }, [&] { ++cancels; });
    EXPECT_EQ(fake->Calls().back().args.size(), 2u);
    fake->ExcodeListeners().back()->onFailure("code already used");
    fake->ExcodeListeners().back()->onCanceled();
    // The cancel came after the failure but has already run, while the failure text is still empty
    // because failures wait out the delay.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(failure, "");
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(failure, "code already used");
}

struct UidCase {
    const char* name;
    const char* reply;
    const char* uid;
};

class LoginUidTest : public SdkControllerTest, public ::testing::WithParamInterface<UidCase> {};

// The UID starts as "before", so a case expecting "before" means the reply left it untouched. It
// changes inside the answer itself, before the delayed callback, so code running in that callback
// already sees the new value. The success callback runs even when the reply holds no usable uid.
TEST_P(LoginUidTest, ALoginSuccessSetsTheUidAtOnceUnlessItIsEmptyOrFalse) {
    auto& c = Controller();
    c.UID = "before";
    int successes = 0;
    c.Login([&](const nlohmann::json&) { ++successes; }, nullptr);
    fake->LoginListeners().back()->onSuccess(GetParam().reply);
    EXPECT_EQ(c.UID, GetParam().uid);
    EXPECT_EQ(successes, 0);
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(successes, 1);
}

// The word false is refused in any mix of upper and lower case, as "FaLsE" shows. A missing member
// and text that is not JSON also keep the old UID.
INSTANTIATE_TEST_SUITE_P(Replies, LoginUidTest,
                         ::testing::Values(UidCase{"Text", R"({"uid":"p-77"})", "p-77"},
                                           UidCase{"Empty", R"({"uid":""})", "before"},
                                           UidCase{"FalseWord", R"({"uid":"FaLsE"})", "before"},
                                           UidCase{"Missing", R"({"name":"x"})", "before"},
                                           UidCase{"Garbage", "<<<", "before"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdkControllerTest, ALoginFailureAndALogoutClearTheUid) {
    auto& c = Controller();
    c.UID = "p-1";
    int logouts = 0;
    c.Logout([&] { ++logouts; });
    fake->LoginListeners().back()->onLogout();
    // The UID is cleared inside the answer, before any frame runs; only the logout callback waits
    // for the delay.
    EXPECT_EQ(c.UID, "");
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(logouts, 1);
    c.UID = "p-2";
    c.Login(nullptr, nullptr);
    fake->LoginListeners().back()->onFailure("no network");
    EXPECT_EQ(c.UID, "");
}

TEST_F(SdkControllerTest, WithoutALoggedInUserUserDataIsAnsweredLocallyWithAnEmptyObject) {
    auto& c = Controller();
    // Counted once the controller exists, so anything sent while it starts up is not mistaken for
    // a user data request.
    const auto sentBefore = fake->Calls().size();
    std::vector<std::string> got;
    c.UpdateUserData("No_Ads", 1, [&](const nlohmann::json& v) { got.push_back(v.dump()); });
    c.LoadUserData([&](const nlohmann::json& v) { got.push_back("loaded " + v.dump()); });
    EXPECT_EQ(fake->Calls().size(), sentBefore) << "nothing may reach the SDK";
    Step(6);
    EXPECT_TRUE(got.empty());
    Step(1);
    // Both local answers keep the usual delay, arriving in the seventh frame, and they come in the
    // order of the requests.
    EXPECT_EQ(got, (std::vector<std::string>{"{}", "loaded {}"}));
}

// Unlike the pay callbacks, the user data callback is not cleared after its first answer. Two
// answers given before the same wait both arrive, in order, each with its own reply.
TEST_F(SdkControllerTest, ALoggedInUsersDataGoesOutAndTwoAnswersCallTheSameCallbackTwice) {
    auto& c = Controller();
    c.UID = "p-9";
    std::vector<std::string> got;
    c.UpdateUserData("name", std::string("Ada"), [&](const nlohmann::json& v) { got.push_back(v.dump()); });
    const auto call = fake->Calls().back();
    ASSERT_EQ(call.method, "updateUserData");
    EXPECT_EQ(std::get<std::string>(call.args[1]), R"({"name":"Ada"})");
    fake->LoginListeners().back()->onUserDataUpdate(R"({"ok":1})");
    fake->LoginListeners().back()->onUserDataUpdate(R"({"ok":2})");
    Step(SdkTest::kFramesPastDelay);
    EXPECT_EQ(got, (std::vector<std::string>{R"({"ok":1})", R"({"ok":2})"}));
}

TEST_F(SdkControllerTest, InitSuccessRaisesTheControllersEventAtOnce) {
    auto& c = Controller();
    const void* sender = nullptr;
    c.OnInitSuccess.Add([&](const void* s, const fh::EmptyEventArgs&) { sender = s; });
    // The client's event is raised with no sender and the controller passes it on with itself as
    // sender, which is why the expected pointer is the controller.
    fh::SdkProxyClient::Current()->Events().OnInitSuccess.Raise(nullptr, {});
    EXPECT_EQ(sender, &c);
}

TEST_F(SdkControllerTest, ASecondControllerDestroysItsOwnObject) {
    auto& first = Controller();
    host::Object& other = engine().CreateObject("SDK copy");
    other.Add<SdkProxyController>();
    // The extra object is gone after this frame, so the reference other must not be used below
    // this point; the check looks the object up by name instead.
    Step();
    EXPECT_EQ(SdkProxyController::Instance(), &first);
    EXPECT_EQ(engine().Find("SDK copy"), nullptr);
}

struct FlagCase {
    const char* name;
    const char* key;
    const char* value;
    bool (*flag)();
    bool expected;
};

class FlagTest : public SdkControllerTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTest, AppInformationFlagsCompareTheAnswerExactly) {
    const FlagCase& c = GetParam();
    fake->ReplyAppInfo(c.key, c.value);
    EXPECT_EQ(c.flag(), c.expected);
}

// Most flags want exactly "true", so "True" fails, while the two demo flags want "y" and refuse
// "true". The last three rows work differently: they look for a part of the value and ignore case,
// so "IAP+iAa" satisfies both HasIAP and HasIAA, while "iap" alone does not satisfy HasIAA.
INSTANTIATE_TEST_SUITE_P(
    Table, FlagTest,
    ::testing::Values(FlagCase{"IapTrue", "iap", "true", &SdkProxyController::IsIAP, true},
                      FlagCase{"IapCaseDiffers", "iap", "True", &SdkProxyController::IsIAP, false},
                      FlagCase{"IapEmpty", "iap", "", &SdkProxyController::IsIAP, false},
                      FlagCase{"Cadpa", "cadpa", "true", &SdkProxyController::IsCADPA, true},
                      FlagCase{"DemoAdY", "demoAd", "y", &SdkProxyController::IsDemoAd, true},
                      FlagCase{"DemoAdTrueIsNotY", "demoAd", "true", &SdkProxyController::IsDemoAd, false},
                      FlagCase{"Demo", "demo", "y", &SdkProxyController::IsDemo, true},
                      FlagCase{"Excode", "excode", "true", &SdkProxyController::IsExcode, true},
                      FlagCase{"Help", "help", "true", &SdkProxyController::IsHelp, true},
                      FlagCase{"Privacy", "privacy", "true", &SdkProxyController::IsPrivacy, true},
                      FlagCase{"Protocol", "protocol", "true", &SdkProxyController::IsProtocol, true},
                      FlagCase{"MoreAd", "moreAd", "true", &SdkProxyController::IsMoreAd, true},
                      FlagCase{"RewardVideo", "reward_video", "true", &SdkProxyController::IsRewardVideo, true},
                      FlagCase{"AdFlag", "ad_flag", "true", &SdkProxyController::IsAdFlag, true},
                      FlagCase{"More", "more", "true", &SdkProxyController::IsMore, true},
                      FlagCase{"HasIapMixed", "mtz_type", "IAP+iAa", &SdkProxyController::HasIAP, true},
                      FlagCase{"HasIaaMixed", "mtz_type", "IAP+iAa", &SdkProxyController::HasIAA, true},
                      FlagCase{"HasIaaMissing", "mtz_type", "iap", &SdkProxyController::HasIAA, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChannelCase {
    const char* channel;
    bool transsion, oppo, vivo, gp, inGameBanner;
};

class ChannelTest : public SdkControllerTest, public ::testing::WithParamInterface<ChannelCase> {};

// The channel is compared as a whole and not by its beginning: "cy" and "cy1" count as Transsion
// but "cyGP" does not, nor does "cyGP" count as GP. The banner answer is separate again, being
// false for "cy" and true for "cy1".
TEST_P(ChannelTest, ChannelTestsAskTheChannelAnew) {
    const ChannelCase& c = GetParam();
    fake->Reply("getChannel", std::string(c.channel));
    EXPECT_EQ(SdkProxyController::IsTranssion(), c.transsion);
    EXPECT_EQ(SdkProxyController::IsOppo(), c.oppo);
    EXPECT_EQ(SdkProxyController::IsVivo(), c.vivo);
    EXPECT_EQ(SdkProxyController::IsGP(), c.gp);
    EXPECT_EQ(SdkProxyController::IsInGameBannerAd(), c.inGameBanner);
}

// No name function is given, so the tests are numbered; the empty channel could not serve as a
// test name.
INSTANTIATE_TEST_SUITE_P(Table, ChannelTest,
                         ::testing::Values(ChannelCase{"", false, false, false, false, true},
                                           ChannelCase{"cy", true, false, false, false, false},
                                           ChannelCase{"cy1", true, false, false, false, true},
                                           ChannelCase{"cyGP", false, false, false, false, false},
                                           ChannelCase{"oppo", false, true, false, false, true},
                                           ChannelCase{"vivo", false, false, true, false, true},
                                           ChannelCase{"google", false, false, false, true, false},
                                           ChannelCase{"apple", false, false, false, false, false}));

TEST_F(SdkControllerTest, PayPointTextsAndPrices) {
    // The whole text is compared, so the order of the members counts as well as their values.
    EXPECT_EQ(PayPoint{}.ToJsonString(),
              R"({"id":0,"code":"","name":"","price":0,"priceString":"0","localPriceString":"","isoCurrencyCode":"","desc":"","localizedName":"","localizedDesc":""})");
    PayPoint p;
    p.id = 5;
    p.code = "pack2";
    p.price = 1299;
    p.localizedPrice = 12.99f;
    p.localizedPriceString = "¥12.99";
    EXPECT_EQ(p.ToJsonString(),
              R"({"id":5,"code":"pack2","name":"","price":1299,"priceString":"12.99","localPriceString":"¥12.99","isoCurrencyCode":"","desc":"","localizedName":"","localizedDesc":""})");
    fake->Reply("getPayPoint", fake->AddObject({{"getId", int32_t{5}}, {"getCode", std::string("pack2")},
                                                {"getPrice", int32_t{1299}}}));
    // The price is in hundredths and the fraction is dropped, not rounded: 1299 gives 12, not 13.
    EXPECT_EQ(SdkProxyController::FormatPrice(5), "12元");
    // The argument type picks the overload. An integer id gives JSON that is read by key, while a
    // text code gives a pay point with an id field.
    EXPECT_EQ(SdkProxyController::GetPayPoint(int32_t{5})["code"], "pack2");
}

TEST_F(SdkControllerTest, TheLastPauseOrQuitTimeIsKeptAsAFileTime) {
    engine().clock().SetNowUtc(1'700'000'000.0);
    // Before the controller has started a pause writes nothing.
    host::Object& o = engine().CreateObject("Unstarted");
    auto& unstarted = o.Add<SdkProxyController>();
    // Called directly with no frame since the controller was added, so it has not started yet.
    unstarted.OnAppPause(true);
    EXPECT_FALSE(host::Prefs::HasKey("__last_time__"));
    // The unstarted controller is removed, with a frame for that to take effect, before
    // Controller() is called, since a second controller destroys its own object.
    engine().Destroy(o);
    Step();
    auto& c = Controller();
    engine().SendAppPause(true);
    // A file time counts units of 100 ns from the year 1601, which lies 11,644,473,600 s before
    // the Unix epoch. 1,700,000,000 plus that is 13,344,473,600 s, and times 10,000,000 gives the
    // expected number. It is kept as text.
    EXPECT_EQ(host::Prefs::GetString("__last_time__"), "133444736000000000");
    engine().clock().SetNowUtc(1'700'000'060.0);
    // The clock moved on by 60 s, and 60 times 10,000,000 units is 600,000,000.
    EXPECT_EQ(SdkProxyController::GetOfflineTimeSpan(), 600'000'000);
    SdkProxyController::RemoveLastTime();
    EXPECT_FALSE(host::Prefs::HasKey("__last_time__"));
    // The key was removed just above, so finding it again shows that quitting writes the time too,
    // not only pausing.
    engine().SendAppQuit();
    EXPECT_TRUE(host::Prefs::HasKey("__last_time__"));
    (void)c;
}

}  // namespace

namespace {

TEST_F(SdkControllerTest, AnswersFromAnSdkThreadWhileFramesRunAllArriveOnTheMainThread) {
    auto& c = Controller();
    c.UID = "p-3";
    // Both counters are atomic because a callback that ran on the wrong thread would change them
    // alongside the main thread.
    std::atomic<int> onMain{0}, offMain{0};
    c.UpdateUserData("k", 1, [&](const nlohmann::json&) {
        if (host::MainThread::IsCurrent()) ++onMain;
        else ++offMain;
    });
    auto listener = fake->LoginListeners().back();
    constexpr int kAnswers = 200;
    std::atomic<bool> sent{false};
    std::thread sdk([&] {
        for (int i = 0; i < kAnswers; ++i) {
            listener->onUserDataUpdate(R"({"n":)" + std::to_string(i) + "}");
            if (i % 20 == 0) std::this_thread::yield();
        }
        // Set after the last answer has been handed over, so the loop below cannot finish while
        // the thread is still sending.
        sent = true;
    });
    // Frames keep running while the answers come in. A frame here costs next to nothing, so a frame
    // count alone can run out before a busy machine has even started the thread: bound it by time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool all = false;
    while (!all && std::chrono::steady_clock::now() < giveUp) {
        // Each round runs at most 100 frames before the time limit is looked at again. If an
        // answer were lost, the loop would end at the limit with all still false and the test
        // would fail instead of hanging.
        all = engine().StepUntil([&] { return sent && onMain.load() == kAnswers; }, 100);
        if (!all) std::this_thread::yield();
    }
    // The thread uses locals of this test by reference, and destroying a std::thread that has not
    // been joined ends the program, so the join comes before the results are checked.
    sdk.join();
    EXPECT_TRUE(all);
    EXPECT_EQ(onMain.load(), kAnswers);
    EXPECT_EQ(offMain.load(), 0);
}

}  // namespace
