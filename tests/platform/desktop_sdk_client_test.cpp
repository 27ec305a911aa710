// The desktop SDK side: the sdk.json file, its answers, and the queue of listener calls drained at
// frame start on the main thread, with the overlays a person answers by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "core/config/TestConfig.h"
#include "host/platform.h"
#include "host/ui_build.h"
#include "host/ui_input.h"
#include "platform/sdk/DesktopSdkClient.h"
#include "platform/sdk/SdkBridgeCalls.h"

namespace fs = std::filesystem;
using fh::DesktopSdkClient;
using fh::WireArg;
using fh::WireReply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// What the listeners heard, with the thread and frame of each call.
struct Heard {
    // Guards the three lists, since a listener may be called from any thread. It is mutable so
    // that the const Events() can lock it too.
    mutable std::mutex m;
    // The three lists run in parallel: entry i of each describes the same call.
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<std::uint64_t> frames;

    void Add(std::string event) {
        std::lock_guard g(m);
        events.push_back(std::move(event));
        threads.push_back(std::this_thread::get_id());
        // Without a running engine there is no clock to ask, so the frame is recorded as 0. The
        // test that pumps the client by hand depends on this.
        frames.push_back(host::Engine::Running() ? host::Engine::Get().clock().frameCount : 0);
    }
    std::vector<std::string> Events() const {
        // Returns a copy made under the lock, so the caller can compare it while further calls
        // arrive.
        std::lock_guard g(m);
        return events;
    }
};

// Turns each callback into one line of text, so a test can compare a whole sequence at once. It
// keeps a reference, so the Heard must outlive every call that can still reach the listener. The
// other listeners below work the same way.
struct PayEar final : fh::OnPayListener {
    explicit PayEar(Heard& h) : h(h) {}
    void onPaySuccess() override { h.Add("paid"); }
    void onPayFailure(int32_t code, const std::string& msg) override {
        h.Add("failed " + std::to_string(code) + " " + msg);
    }
    void onPayCanceled() override { h.Add("canceled"); }
    Heard& h;
};
struct ExcodeEar final : fh::OnExcodeListener {
    explicit ExcodeEar(Heard& h) : h(h) {}
    void onSuccess(const std::string& json) override { h.Add("success " + json); }
    void onFailure(const std::string& msg) override { h.Add("failure " + msg); }
    void onCanceled() override { h.Add("canceled"); }
    Heard& h;
};
struct ExitEar final : fh::OnExitListener {
    explicit ExitEar(Heard& h) : h(h) {}
    void onExitConfirm() override { h.Add("confirm"); }
    void onExitCancel() override { h.Add("cancel"); }
    Heard& h;
};
// Login, load and update each have their own prefix, because the same listener type serves all of
// these calls and the text must show which one answered.
struct LoginEar final : fh::OnLoginListener {
    explicit LoginEar(Heard& h) : h(h) {}
    void onSuccess(const std::string& json) override { h.Add("login " + json); }
    void onFailure(const std::string& msg) override { h.Add("failure " + msg); }
    void onLogout() override { h.Add("logout"); }
    void onUserDataLoaded(const std::string& json) override { h.Add("loaded " + json); }
    void onUserDataUpdate(const std::string& json) override { h.Add("updated " + json); }
    Heard& h;
};
struct AdEar final : fh::OnAdListener {
    explicit AdEar(Heard& h) : h(h) {}
    void onAdLoaded() override { h.Add("loaded"); }
    void onAdFailed(const std::string& reason) override { h.Add("failed " + reason); }
    void onAdOpened() override { h.Add("opened"); }
    void onAdClosed() override { h.Add("closed"); }
    void onAdRewarded(const std::string& type, float amount) override {
        // The amount is cut to a whole number, so 3.0 reads "rewarded gem 3" and not a long
        // decimal.
        h.Add("rewarded " + type + " " + std::to_string(static_cast<int>(amount)));
    }
    Heard& h;
};

// Notes, in its per-frame call, how many answers had arrived by then.
struct Watcher final : host::Behaviour {
    const Heard* heard = nullptr;
    std::vector<std::size_t> seen;
    // Dereferences heard without a check, so it must be set before the first step after the
    // watcher is added.
    void OnFrame() override { seen.push_back(heard->Events().size()); }
};

// Hands out the interface pointer, the type in which the call arguments carry a listener.
std::shared_ptr<fh::OnPayListener> Pay(Heard& h) { return std::make_shared<PayEar>(h); }
std::shared_ptr<fh::OnAdListener> Ad(Heard& h) { return std::make_shared<AdEar>(h); }

// Each test gets its own data folder, a running engine and a client built from JSON text. Calls go
// in by method name, as over the bridge, and answers come out through the listeners once frames
// are stepped. TestConfig is global and is reset on both sides, so a developer run switched on in
// one test does not leak into another.
class DesktopSdkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fh::TestConfig::ResetForTests();
        // Process id and test name keep parallel runs apart. Names of parameterised tests contain
        // a slash, so the path can be nested and needs create_directories.
        dir = fs::temp_directory_path() / ("fh_desktop_sdk_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run under the same process id would otherwise supply a stale
        // sdk.json.
        fs::remove_all(dir);
        fs::create_directories(dir);
        host::DataFolder::Set(dir.string());
        host::Prefs::Reload();
    }
    void TearDown() override {
        // The client is released while the engine is still up, before the fixture stops it.
        client.reset();
        EngineTest::TearDown();
        fh::TestConfig::ResetForTests();
        fs::remove_all(dir);
    }

    // Replaces any earlier client. On bad text the test is marked as failed but goes on with an
    // empty configuration, so the returned reference is valid even then.
    DesktopSdkClient& Make(const std::string& json) {
        std::string error;
        client = DesktopSdkClient::FromText(json, "test/sdk.json", &error);
        EXPECT_TRUE(client) << error;
        if (!client) client = DesktopSdkClient::FromText("{}", "test/sdk.json", nullptr);
        return *client;
    }
    WireReply Call(const std::string& method, std::vector<WireArg> args) { return client->CallStatic(method, args); }
    void CallPay(Heard& h, const std::string& payId = "1") {
        // The argument types matter as much as the method name, since calls are matched on both:
        // the pay id is text and the price a 32-bit integer.
        Call("pay", {fh::HostActivity{}, payId, std::string("coin1"), std::string("Coins"), int32_t{99}, Pay(h)});
    }
    void CallExit(Heard& h) {
        Call("onExit", {fh::HostActivity{}, std::shared_ptr<fh::OnExitListener>(std::make_shared<ExitEar>(h))});
    }
    bool OverlayShowing() { return engine().Find(DesktopSdkClient::kOverlayName) != nullptr; }
    // Steps until something was heard or a few seconds of frames ran out.
    void StepUntilHeard(const Heard& h, std::size_t count) {
        // The limit is 640 frames, ten seconds at 1/64 s each. Running out is not reported here,
        // so the caller has to check what was heard.
        engine().StepUntil([&] { return h.Events().size() >= count; }, 64 * 10);
    }

    fs::path dir;
    std::shared_ptr<DesktopSdkClient> client;
};

// ---- the file

TEST_F(DesktopSdkTest, NoFileMeansNoClient) { EXPECT_EQ(DesktopSdkClient::LoadFromDataFolder(), nullptr); }

TEST_F(DesktopSdkTest, TheSampleFileLoadsFromTheDataFolder) {
    fs::copy_file(fs::path(FH_FIXTURES_DIR) / "sdk" / "sdk.json", dir / "sdk.json");
    client = DesktopSdkClient::LoadFromDataFolder();
    ASSERT_TRUE(client);
    fh::SdkBridgeCalls sdk(*client);
    // The bridge wrapper is used from here on, so the sample file is checked through the same
    // calls that read typed answers.
    EXPECT_EQ(sdk.GetPackageName(), "com.tamvo.fernhallow");
    for (const char* key : {"iap", "excode", "help", "privacy", "cadpa"})
        EXPECT_EQ(sdk.GetAppInfo(key, ""), "true") << key;
    EXPECT_EQ(sdk.GetAppInfo("demoAd", ""), "n");
    std::vector<std::string> codes;
    // A pay point without a code becomes "?" instead of throwing, so the checks below fail with a
    // readable list.
    for (const auto& p : sdk.GetPayPoints()) codes.push_back(p.code.value_or("?"));
    for (const char* code : {"coin1", "coin6", "pack1", "pack4", "sale1", "sale3"})
        EXPECT_THAT(codes, ::testing::Contains(code));
    // Its pay answers with the overlay, so in a developer run a payment waits for a person.
    fh::TestConfig::active = true;
    Heard h;
    CallPay(h);
    Step();
    EXPECT_TRUE(OverlayShowing());
    EXPECT_THAT(h.Events(), IsEmpty());
}

struct BadFile {
    std::string label;
    std::string text;
    std::string member;  // what the message must name
};

class DesktopSdkBadFileTest : public DesktopSdkTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DesktopSdkBadFileTest, GivesNoClientAndNamesTheMember) {
    std::string error;
    ::testing::internal::CaptureStderr();
    auto made = DesktopSdkClient::FromText(GetParam().text, "data/sdk.json", &error);
    // Ends the capture before the first expectation, so that a failure message is not swallowed
    // with it.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(made, nullptr);
    EXPECT_THAT(error, HasSubstr("data/sdk.json"));
    EXPECT_THAT(error, HasSubstr(GetParam().member));
    // The reason goes both to the error argument and to standard error, each with the file and the
    // member.
    EXPECT_THAT(printed, HasSubstr("data/sdk.json"));
    EXPECT_THAT(printed, HasSubstr(GetParam().member));
}

// Members are named by their path with indexes from zero: a fraction in the second price is
// payPoints[1].price, and of two equal ids the second is blamed. A policy is checked per section,
// so "succeed" is refused for exit although pay accepts it. The huge delay, 99999999999, does not
// fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    DesktopSdkFiles, DesktopSdkBadFileTest,
    ::testing::Values(
        BadFile{"NotJson", "{\"channel\": ", "not JSON"}, BadFile{"NotAnObject", "[1, 2]", "top level"},
        BadFile{"ChannelNumber", R"({"channel": 5})", "\"channel\": expected a string"},
        BadFile{"AppInfoFlag", R"({"appInfo": {"iap": true}})", "appInfo.iap"},
        BadFile{"ConfigText", R"({"config": "{}"})", "\"config\": expected an object"},
        BadFile{"VersionCodeText", R"({"versionCode": "100"})", "versionCode"},
        BadFile{"PayPointsObject", R"({"payPoints": {}})", "payPoints\": expected an array"},
        BadFile{"PriceWithFraction",
                R"({"payPoints": [{"id": 1, "code": "a"}, {"id": 2, "code": "b", "price": 1.99}]})",
                "payPoints[1].price"},
        BadFile{"PayPointWithoutCode", R"({"payPoints": [{"id": 1}]})", "payPoints[0].code"},
        BadFile{"PayPointIdTwice", R"({"payPoints": [{"id": 3, "code": "a"}, {"id": 3, "code": "b"}]})",
                "payPoints[1].id"},
        BadFile{"RedeemAwardText", R"({"redeemCodes": {"GIFT": {"Coin": "lots"}}})", "redeemCodes.GIFT.Coin"},
        BadFile{"PayPolicyUnknown", R"({"pay": {"policy": "maybe"}})", "pay.policy"},
        BadFile{"ExitPolicyOfPay", R"({"exit": {"policy": "succeed"}})", "exit.policy"},
        BadFile{"NegativeDelay", R"({"ads": {"rewardVideo": {"delayMs": -5}}})", "ads.rewardVideo.delayMs"},
        BadFile{"HugeDelay", R"({"pay": {"delayMs": 99999999999}})", "pay.delayMs"}),
    [](const auto& info) { return info.param.label; });

TEST_F(DesktopSdkTest, UnknownMembersAreIgnored) {
    // Unknown members pass at the top level and inside a known section alike, so a file may carry
    // more than this build reads.
    Make(R"({"channel": "desktop", "futureFeature": {"x": [1, 2]}, "pay": {"policy": "fail", "colour": "red"}})");
    EXPECT_EQ(std::get<std::string>(Call("getChannel", {})), "desktop");
}

// ---- plain answers

struct PlainCall {
    std::string label;
    std::string method;
    std::vector<WireArg> args;
    WireReply reply;
};

TEST_F(DesktopSdkTest, PlainCallsAnswerFromTheFileOrNull) {
    // The version code is a number here but is answered as text. The config is answered as compact
    // JSON with its keys sorted, which is why level comes before shop below.
    Make(R"({"channel": "desktop", "appName": "Fernhallow", "packageName": "com.tamvo.fernhallow",
             "versionName": "1.2.3", "versionCode": 123, "startFromGameCenter": true,
             "appInfo": {"iap": "true", "excode": ""}, "config": {"shop": {"sale": true}, "level": 3}})");
    // An empty app info text is an answer of its own, while a missing one gives null. Calls with
    // nothing to return, unknown pay points and ids that are not numbers also give null rather
    // than a failure.
    const std::vector<PlainCall> cases{
        {"app info", "getAppInfo", {std::string("."), std::string("iap")}, std::string("true")},
        {"empty app info", "getAppInfo", {std::string("."), std::string("excode")}, std::string("")},
        {"missing app info", "getAppInfo", {std::string("."), std::string("help")}, fh::WireNull{}},
        {"channel", "getChannel", {}, std::string("desktop")},
        {"app name", "getAppName", {}, std::string("Fernhallow")},
        {"package", "getPackageName", {}, std::string("com.tamvo.fernhallow")},
        {"version name", "getAppVersionName", {}, std::string("1.2.3")},
        {"version code", "getAppVersionCode", {}, std::string("123")},
        {"config", "getConfig", {}, std::string(R"({"level":3,"shop":{"sale":true}})")},
        {"game center", "isStartFromGameCenter", {}, true},
        {"nothing to answer", "logEvent", {std::string("start"), std::string("{}")}, fh::WireNull{}},
        {"toast", "showToast", {fh::HostActivity{}, std::string("hi"), int32_t{0}}, fh::WireNull{}},
        {"ad never loaded", "isRewardVideoAdLoaded", {fh::HostActivity{}}, false},
        {"unknown pay point", "getPayPoint", {std::string("7")}, fh::WireNull{}},
        {"pay id not a number", "getPayPoint", {std::string("seven")}, fh::WireNull{}},
    };
    // Replies compare by type as well as by value, so the flag true would not match the text
    // "true".
    for (const auto& c : cases) EXPECT_EQ(Call(c.method, c.args), c.reply) << c.label;
    // None of these calls takes a listener, so nothing may be left in the queue.
    EXPECT_EQ(client->PendingCount(), 0u);
}

TEST_F(DesktopSdkTest, AnEmptyFileAnswersNullTextsAndAnEmptyConfig) {
    Make("{}");
    fh::SdkBridgeCalls sdk(*client);
    EXPECT_EQ(Call("getChannel", {}), WireReply(fh::WireNull{}));
    EXPECT_EQ(Call("getConfig", {}), WireReply(std::string("{}")));
    // The raw call answers null. The bridge wrapper turns that into the caller's default, and into
    // 0 for the version code.
    EXPECT_EQ(sdk.GetAppInfo("iap", "default"), "default");
    EXPECT_EQ(sdk.GetVersionCode(), 0);
    EXPECT_TRUE(sdk.GetPayPoints().empty());
}

TEST_F(DesktopSdkTest, CallsOutsideTheTablesFail) {
    Make("{}");
    auto wrongName = Call("buyEverything", {});
    // A refused call comes back as a failure value and does not throw. The type is asserted first
    // because std::get on another alternative would.
    ASSERT_TRUE(std::holds_alternative<fh::WireFailure>(wrongName));
    EXPECT_THAT(std::get<fh::WireFailure>(wrongName).message, HasSubstr("no such method: buyEverything"));
    // Right name, wrong argument types.
    auto wrongTypes = Call("getAppInfo", {std::string("iap")});
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(wrongTypes));
    // The file has no pay points, so handle 1 was never given out and the call on it must fail.
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(client->CallObject(fh::SdkObjectHandle{1}, "getId")));
}

TEST_F(DesktopSdkTest, PayPointsAreReadThroughTheirGetters) {
    Make(R"({"payPoints": [
        {"id": 1, "code": "coin1", "name": "Coins", "price": 99, "desc": "120 coins", "isoCurrencyCode": "USD",
         "localizedPrice": 0.99, "localizedPriceString": "$0.99", "localizedName": "Coins!", "localizedDesc": "120!"},
        {"id": 12, "code": "pack2"}]})");
    fh::SdkBridgeCalls sdk(*client);
    fh::PayPoint full;
    full.id = 1;
    full.code = "coin1";
    full.name = "Coins";
    full.price = 99;
    full.desc = "120 coins";
    full.isoCurrencyCode = "USD";
    // The file's 0.99 has to come back as the nearest float. Comparing it with the double 0.99
    // would not be equal.
    full.localizedPrice = 0.99f;
    full.localizedPriceString = "$0.99";
    full.localizedName = "Coins!";
    full.localizedDesc = "120!";
    // Only id and code are given for this one, so every other member must keep the default of a
    // fresh PayPoint.
    fh::PayPoint bare;
    bare.id = 12;
    bare.code = "pack2";
    EXPECT_THAT(sdk.GetPayPoints(), ElementsAre(full, bare));
    EXPECT_EQ(sdk.GetPayPoint(12), bare);
    // An unknown id gives an empty pay point through the wrapper, where the raw call answers null.
    EXPECT_TRUE(sdk.GetPayPoint(2).IsEmpty());
    // Every getter the game calls is answered with the table's type.
    auto handle = std::get<fh::SdkObjectHandle>(Call("getPayPoint", {std::string("1")}));
    // Walks the table itself, so a getter added there but not answered by the client fails here by
    // name.
    for (const auto& getter : fh::PayPointGetters())
        EXPECT_FALSE(std::holds_alternative<fh::WireFailure>(client->CallObject(handle, std::string(getter.method))))
            << getter.method;
    // A valid handle does not open other names: a getter outside the table still fails.
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(client->CallObject(handle, "getSecret")));
}

// ---- redeem codes, login

TEST_F(DesktopSdkTest, RedeemCodesAnswerTheirAwardOrAFailure) {
    Make(R"({"redeemCodes": {"WELCOME": {"Coin": 200, "Goods1": 1}}, "excode": {"failMessage": "No such code."}})");
    Heard h;
    // Each call makes a new listener, but all of them report to the same Heard, so the order of
    // the answers can be compared.
    auto ask = [&](const std::string& code) {
        Call("excode",
             {fh::HostActivity{}, code, std::shared_ptr<fh::OnExcodeListener>(std::make_shared<ExcodeEar>(h))});
    };
    ask("WELCOME");
    ask("welcome");  // players type codes in any case
    ask("NOPE");
    // One step delivers all three answers, because none of them has a delay.
    Step();
    EXPECT_THAT(h.Events(), ElementsAre(R"(success {"award":{"Coin":200,"Goods1":1}})",
                                        R"(success {"award":{"Coin":200,"Goods1":1}})", "failure No such code."));
}

TEST_F(DesktopSdkTest, ARedeemCodeTheSdkAsksForAnswersByItsPolicy) {
    struct Case {
        std::string excode;
        std::string heard;
    };
    // Without a policy the answer is a cancel. An award is wrapped in an "award" object, in the
    // same shape as for a typed code, and a failure without a configured message uses the default
    // text.
    for (const Case& c : std::vector<Case>{
             {R"({"policy": "succeed", "award": {"Coin": 50}})", R"(success {"award":{"Coin":50}})"},
             {R"({"policy": "fail"})", "failure The code is not valid."},
             {R"({"policy": "cancel"})", "canceled"},
             {R"({})", "canceled"},
         }) {
        Make(R"({"excode": )" + c.excode + "}");
        Heard h;
        // No code is passed here. The same method name with one argument fewer is the form in
        // which the SDK asks the player itself.
        Call("excode", {fh::HostActivity{}, std::shared_ptr<fh::OnExcodeListener>(std::make_shared<ExcodeEar>(h))});
        Step();
        EXPECT_THAT(h.Events(), ElementsAre(c.heard)) << c.excode;
    }
}

TEST_F(DesktopSdkTest, LoginAnswersByItsPolicy) {
    struct Case {
        std::string login;
        std::vector<std::string> heard;  // login, loadUserData, updateUserData, logout
    };
    // With no policy, login, load and update all fail with the same text, yet logout still
    // answers. With "succeed", load returns the userData from the file.
    for (const Case& c : std::vector<Case>{
             {"{}",
              {"failure login is not available on this build", "failure login is not available on this build",
               "failure login is not available on this build", "logout"}},
             {R"({"policy": "succeed", "uid": "u42", "userData": {"level": 7}})",
              {R"(login {"uid":"u42"})", R"(loaded {"level":7})", R"(updated {"level":8})", "logout"}},
         }) {
        Make(R"({"login": )" + c.login + "}");
        Heard h;
        auto ear = [&] { return std::shared_ptr<fh::OnLoginListener>(std::make_shared<LoginEar>(h)); };
        Call("login", {fh::HostActivity{}, ear()});
        Call("loadUserData", {fh::HostActivity{}, ear()});
        // The text sent is the text heard back as updated; the file's level 7 does not replace it.
        Call("updateUserData", {fh::HostActivity{}, std::string(R"({"level":8})"), ear()});
        Call("logout", {fh::HostActivity{}, ear()});
        Step();
        // Four calls and one step: the answers must come in the order of the calls.
        EXPECT_EQ(h.Events(), c.heard) << c.login;
    }
}

// ---- pay

TEST_F(DesktopSdkTest, OutsideDeveloperRunsEveryPayFails) {
    // TestConfig was reset in SetUp, so this is not a developer run. All four policies then end in
    // the same failure, with no overlay even for "ask".
    for (const char* policy : {"succeed", "ask", "fail", "cancel"}) {
        Make(std::string(R"({"pay": {"policy": ")") + policy + R"("}, "checkPay": {"policy": "succeed"}})");
        Heard h;
        CallPay(h);
        Call("check_pay", {fh::HostActivity{}, std::string("1"), std::string("coin1"), Pay(h)});
        Step();
        EXPECT_THAT(h.Events(), ElementsAre("failed 1 Payments are not available on this build.",
                                            "failed 1 Payments are not available on this build."))
            << policy;
        EXPECT_FALSE(OverlayShowing()) << policy;
    }
    // Only the policy is overridden outside developer runs. The configured code 6 and message are
    // still used for the failure.
    Make(R"({"pay": {"policy": "succeed", "failCode": 6, "failMessage": "Store closed"}})");
    Heard h;
    CallPay(h);
    Step();
    EXPECT_THAT(h.Events(), ElementsAre("failed 6 Store closed"));
}

TEST_F(DesktopSdkTest, InDeveloperRunsPayAnswersByItsPolicy) {
    // Needs no clean-up here, since TearDown resets TestConfig.
    fh::TestConfig::active = true;
    struct Case {
        std::string file;
        std::string pay, check;
    };
    // Pay and checkPay have separate settings. In the last case checkPay has no policy of its own
    // and gives the default failure, not pay's code 3.
    for (const Case& c : std::vector<Case>{
             {R"({"pay": {"policy": "succeed"}, "checkPay": {"policy": "succeed"}})", "paid", "paid"},
             {R"({"pay": {"policy": "cancel"}, "checkPay": {"policy": "cancel"}})", "canceled", "canceled"},
             {R"({"pay": {"policy": "fail", "failCode": 3, "failMessage": "declined"}})", "failed 3 declined",
              "failed 1 Payments are not available on this build."},
         }) {
        Make(c.file);
        Heard h;
        CallPay(h);
        Call("check_pay", {fh::HostActivity{}, std::string("1"), std::string("coin1"), Pay(h)});
        Step();
        EXPECT_THAT(h.Events(), ElementsAre(c.pay, c.check)) << c.file;
    }
}

TEST_F(DesktopSdkTest, TheAskOverlayLetsADeveloperPayOrCancel) {
    fh::TestConfig::active = true;
    for (const auto& [button, heard] :
         std::vector<std::pair<std::string, std::string>>{{"Pay", "paid"}, {"Cancel", "canceled"}}) {
        Make(R"({"pay": {"policy": "ask"},
                 "payPoints": [{"id": 1, "code": "coin1", "localizedPriceString": "$0.99"}]})");
        Heard h;
        CallPay(h);
        Step();
        // Asserted, because the lookups below would have nothing to work on without the overlay.
        ASSERT_TRUE(OverlayShowing());
        auto* text = engine().Find("SdkOverlay/Panel/Text");
        ASSERT_TRUE(text);
        EXPECT_THAT(text->Get<host::UiText>()->text, HasSubstr("$0.99"));
        // Thirty frames are almost half a second, long enough for an answer on a timer of a few
        // frames to show up wrongly.
        Step(30);
        EXPECT_THAT(h.Events(), IsEmpty()) << "a payment waits for the person";
        EXPECT_TRUE(host::ClickPath("SdkOverlay/Panel/" + button));
        // The click only settles the answer; the listener is called in the next frame.
        Step();
        EXPECT_THAT(h.Events(), ElementsAre(heard)) << button;
        EXPECT_FALSE(OverlayShowing());
    }
}

// ---- the queue

TEST_F(DesktopSdkTest, AnAnswerArrivesAtFrameStartOnceItsDelayIsOver) {
    fh::TestConfig::active = true;
    Make(R"({"pay": {"policy": "succeed", "delayMs": 100}})");
    Heard h;
    auto& watcher = engine().CreateObject("Watcher").Add<Watcher>();
    watcher.heard = &h;
    // Gives the watcher a frame before the payment, so its list starts with a count of 0.
    Step();
    const std::uint64_t start = engine().clock().frameCount;
    CallPay(h);
    EXPECT_THAT(h.Events(), IsEmpty()) << "never inside the call";
    EXPECT_EQ(client->PendingCount(), 1u);
    // 100 ms at 1/64 s a frame: frame 6 is at 93.75 ms, frame 7 at 109.4 ms.
    Step(6);
    EXPECT_THAT(h.Events(), IsEmpty());
    Step();
    ASSERT_THAT(h.Events(), ElementsAre("paid"));
    EXPECT_EQ(h.frames[0], start + 7);
    EXPECT_EQ(h.threads[0], std::this_thread::get_id());
    EXPECT_EQ(client->PendingCount(), 0u);
    // The per-frame calls of that frame already see the answer.
    EXPECT_EQ(watcher.seen.back(), 1u);
    // The frame before saw nothing, so the answer came between the two per-frame calls and not
    // earlier.
    EXPECT_EQ(watcher.seen[watcher.seen.size() - 2], 0u);
}

TEST_F(DesktopSdkTest, AnswersWithoutDelayWaitForTheNextFrameInCallOrder) {
    Make(R"({"excode": {"policy": "fail"}})");
    Heard h;
    CallPay(h);
    Call("excode", {fh::HostActivity{}, std::shared_ptr<fh::OnExcodeListener>(std::make_shared<ExcodeEar>(h))});
    // Payments and a redeem code share one queue, so the excode answer must stay between the two
    // payments instead of being grouped by kind.
    CallPay(h, "2");
    EXPECT_THAT(h.Events(), IsEmpty());
    Step();
    EXPECT_THAT(h.Events(),
                ElementsAre("failed 1 Payments are not available on this build.", "failure The code is not valid.",
                            "failed 1 Payments are not available on this build."));
}

TEST_F(DesktopSdkTest, CallsFromAnotherThreadAreAnsweredOnTheMainThread) {
    fh::TestConfig::active = true;
    Make(R"({"pay": {"policy": "succeed", "delayMs": 50}, "ads": {"interstitial": {"loadDelayMs": 0}}})");
    Heard h;
    std::thread sdkThread([&] {
        CallPay(h);
        Call("loadInterstitialAd", {fh::HostActivity{}, Ad(h)});
    });
    // Joined before any frame runs, so both requests are complete and the check that nothing was
    // heard covers the whole of the other thread's work.
    sdkThread.join();
    EXPECT_THAT(h.Events(), IsEmpty());
    StepUntilHeard(h, 2);
    // The ad was asked for second but has no delay, so it comes before the payment with 50 ms. Due
    // time decides first, not the order of the calls.
    EXPECT_THAT(h.Events(), ElementsAre("loaded", "paid"));
    for (const auto& id : h.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(DesktopSdkTest, TheQueueSurvivesASceneSwitch) {
    fh::TestConfig::active = true;
    // 200 ms are 12.8 frames, so after the single step below the payment is still waiting when the
    // scene changes.
    Make(R"({"pay": {"policy": "succeed", "delayMs": 200}})");
    Heard h;
    CallPay(h);
    Step();
    engine().NewScene("Other");
    StepUntilHeard(h, 1);
    EXPECT_THAT(h.Events(), ElementsAre("paid"));
}

TEST_F(DesktopSdkTest, DelaysStartedUnderAStoppedEngineStartAgainUnderTheNextOne) {
    fh::TestConfig::active = true;
    Make(R"({"pay": {"policy": "succeed", "delayMs": 100}})");
    // 640 frames put this clock at 10 s. A due time kept as 10.1 s would be far out of reach of
    // the seven frames stepped under the next engine.
    Step(64 * 10);  // this engine's clock is far ahead of the next one's
    Heard h;
    CallPay(h);
    host::Engine::Stop();
    // Calls the base set-up only. The full one would reset TestConfig and the data folder, while
    // this test needs just a new engine with the old client still alive.
    EngineTest::SetUp();
    EXPECT_THAT(h.Events(), IsEmpty());
    CallPay(h);  // the first call under the new engine brings the frame-start drain back
    Step(7);
    // Seven frames are 109.4 ms, so the delay of the older payment runs again in full from the new
    // start and both are due together.
    EXPECT_THAT(h.Events(), ElementsAre("paid", "paid"));
}

// Uses no fixture, so no engine runs and TestConfig has to be reset by hand. The payment therefore
// takes its failure path.
TEST(DesktopSdkWithoutEngine, AnswersAreQueuedAndDeliveredWhenPumped) {
    fh::TestConfig::ResetForTests();
    auto client = DesktopSdkClient::FromText(R"({"pay": {"delayMs": 5000}})", "sdk.json", nullptr);
    ASSERT_TRUE(client);
    Heard h;
    client->CallStatic(
        "pay", {fh::HostActivity{}, std::string("1"), std::string("coin1"), std::string("Coins"), int32_t{99}, Pay(h)});
    EXPECT_THAT(h.Events(), IsEmpty());
    EXPECT_EQ(client->PendingCount(), 1u);
    // Without an engine there is no frame clock to wait on, so one pump delivers the answer at
    // once despite the delay of 5000 ms.
    client->Pump();
    EXPECT_THAT(h.Events(), ElementsAre("failed 1 Payments are not available on this build."));
    EXPECT_EQ(client->PendingCount(), 0u);
}

// ---- exit

TEST_F(DesktopSdkTest, TheExitConfirmationIsAnsweredByItsButtons) {
    for (const auto& [button, heard] :
         std::vector<std::pair<std::string, std::string>>{{"Exit", "confirm"}, {"Cancel", "cancel"}}) {
        // Each round starts from a new client, so the overlay and answer of the round before
        // cannot be mistaken for this one's.
        Make("{}");  // "ask" by default
        Heard h;
        CallExit(h);
        Step();
        ASSERT_TRUE(OverlayShowing());
        EXPECT_EQ(engine().Find("SdkOverlay/Panel/Text")->Get<host::UiText>()->text, "Exit Fernhallow?");
        EXPECT_TRUE(host::ClickPath("SdkOverlay/Panel/" + button));
        Step();
        EXPECT_THAT(h.Events(), ElementsAre(heard)) << button;
        EXPECT_FALSE(OverlayShowing());
    }
}

TEST_F(DesktopSdkTest, TheExitConfirmationKeepsPressesFromTheGameBelow) {
    Make("{}");
    host::Object& ui = host::MakeUiCanvas("UI");
    host::Button& play = host::MakeButton(ui, "Play", "Play", {0, -560}, {240, 90});
    int clicks = 0;
    // Counts real clicks, so the test sees both whether ClickPath reports success and whether the
    // button's handler ran.
    play.clicked.Add([&] { ++clicks; });
    Heard h;
    CallExit(h);
    Step();
    // The overlay covers the button, so the click is refused and the count stays at 0.
    EXPECT_FALSE(host::ClickPath("UI/Play"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(host::ClickPath("SdkOverlay/Panel/Cancel"));
    // The overlay needs this frame to go away; only then does the button below take clicks again.
    Step();
    EXPECT_TRUE(host::ClickPath("UI/Play"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopSdkTest, ASecondExitRequestGetsTheSameAnswer) {
    Make("{}");
    Heard h;
    CallExit(h);
    Step();
    // The first request is already on screen, so this one joins it. A single click then answers
    // both listeners, and no second overlay follows.
    CallExit(h);
    Step();
    EXPECT_TRUE(host::ClickPath("SdkOverlay/Panel/Exit"));
    Step();
    EXPECT_THAT(h.Events(), ElementsAre("confirm", "confirm"));
    EXPECT_FALSE(OverlayShowing());
}

TEST_F(DesktopSdkTest, AnExitRequestWaitsForTheOverlayOnScreen) {
    fh::TestConfig::active = true;
    Make(R"({"pay": {"policy": "ask"}})");
    Heard h;
    CallPay(h);
    Step();
    // The payment's overlay is still up, so this request has to wait. The click on Cancel
    // therefore answers the payment, though both overlays have a button of that name.
    CallExit(h);
    Step();
    EXPECT_TRUE(host::ClickPath("SdkOverlay/Panel/Cancel"));  // the payment's
    // Two frames leave room for the payment's answer and for the exit overlay to take its place.
    Step(2);
    EXPECT_THAT(h.Events(), ElementsAre("canceled"));
    // The payment's overlay offers Pay and Cancel, so finding Exit proves that the other overlay
    // is now showing.
    ASSERT_TRUE(engine().Find("SdkOverlay/Panel/Exit"));
    EXPECT_TRUE(host::ClickPath("SdkOverlay/Panel/Exit"));
    Step();
    EXPECT_THAT(h.Events(), ElementsAre("canceled", "confirm"));
}

TEST_F(DesktopSdkTest, ExitPoliciesThatDoNotAsk) {
    // Both policies answer in the next frame with no overlay and need no developer run, unlike
    // payments.
    for (const auto& [policy, heard] :
         std::vector<std::pair<std::string, std::string>>{{"confirm", "confirm"}, {"cancel", "cancel"}}) {
        Make(R"({"exit": {"policy": ")" + policy + R"("}})");
        Heard h;
        CallExit(h);
        Step();
        EXPECT_THAT(h.Events(), ElementsAre(heard));
        EXPECT_FALSE(OverlayShowing());
    }
}

// ---- ads

struct AdCase {
    std::string label;
    std::string kind;  // as in the call names
    std::string policy;
    std::vector<std::string> heard;  // after the load
};

class DesktopSdkAdTest : public DesktopSdkTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(DesktopSdkAdTest, AShownAdAnswersByItsPolicyBehindAStandIn) {
    const AdCase& c = GetParam();
    // The file names a slot with a small first letter, while the method names carry the kind with
    // a capital: "RewardVideo" is read from rewardVideo but called as loadRewardVideoAd.
    const std::string slot = c.kind == "RewardVideo"  ? "rewardVideo"
                             : c.kind == "FullScreen" ? "fullScreen"
                                                      : "interstitial";
    // Loading takes 250 ms, which is 16 frames, and the show 500 ms, which is 32. Both delays are
    // long enough to check the state in between.
    Make(R"({"ads": {")" + slot + R"(": {"policy": ")" + c.policy +
         R"(", "loadDelayMs": 250, "delayMs": 500, "rewardType": "gem", "rewardAmount": 3}}})");
    Heard h;
    Call("load" + c.kind + "Ad", {fh::HostActivity{}, Ad(h)});
    // Asking for the ad is not enough: it counts as loaded only once the listener has been told.
    EXPECT_EQ(Call("is" + c.kind + "AdLoaded", {fh::HostActivity{}}), WireReply(false));
    StepUntilHeard(h, 1);
    EXPECT_THAT(h.Events(), ElementsAre("loaded"));
    EXPECT_EQ(Call("is" + c.kind + "AdLoaded", {fh::HostActivity{}}), WireReply(true));

    Call("show" + c.kind + "Ad", {fh::HostActivity{}});
    Step();
    EXPECT_TRUE(OverlayShowing()) << "the stand-in plays";
    // Stops as soon as a second event is heard. A finished video gives two events, so the full
    // comparison below also requires "rewarded" and "closed" to arrive in the same frame.
    StepUntilHeard(h, 2);
    std::vector<std::string> expected{"loaded"};
    expected.insert(expected.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(h.Events(), expected);
    EXPECT_FALSE(OverlayShowing());
}

// The ending depends on kind and policy. A cancelled video closes without a reward, a cancelled
// interstitial closes without "opened", and a failure reports "no fill" and no close.
INSTANTIATE_TEST_SUITE_P(
    DesktopSdkAds, DesktopSdkAdTest,
    ::testing::Values(AdCase{"VideoSucceeds", "RewardVideo", "succeed", {"rewarded gem 3", "closed"}},
                      AdCase{"VideoCanceled", "RewardVideo", "cancel", {"closed"}},
                      AdCase{"VideoFails", "RewardVideo", "fail", {"failed no fill"}},
                      AdCase{"InterstitialSucceeds", "Interstitial", "succeed", {"opened", "closed"}},
                      AdCase{"InterstitialCanceled", "Interstitial", "cancel", {"closed"}},
                      AdCase{"FullScreenFails", "FullScreen", "fail", {"failed no fill"}}),
    [](const auto& info) { return info.param.label; });

TEST_F(DesktopSdkTest, AnAdShownBeforeItLoadedFails) {
    Make(R"({"ads": {"rewardVideo": {"loadDelayMs": 1000}}})");
    Heard h;
    Call("loadRewardVideoAd", {fh::HostActivity{}, Ad(h)});
    Call("showRewardVideoAd", {fh::HostActivity{}});
    Step();
    EXPECT_THAT(h.Events(), ElementsAre("failed not loaded"));
    EXPECT_FALSE(OverlayShowing());
}

TEST_F(DesktopSdkTest, TheBannerOnlyRecordsWhetherItShows) {
    Make("{}");
    Heard h;
    // A banner needs no section in the file: with an empty one it is loaded after a single frame.
    Call("loadBannerAd", {fh::HostActivity{}, fh::AdPositionConstant{"BOTTOM"}, Ad(h)});
    Step();
    EXPECT_EQ(Call("isBannerAdLoaded", {fh::HostActivity{}}), WireReply(true));
    Call("showBannerAd", {fh::HostActivity{}});
    EXPECT_TRUE(client->BannerShowing());
    Call("hideBannerAd", {fh::HostActivity{}});
    EXPECT_FALSE(client->BannerShowing());
    // Showing works with or without a position argument, and can follow a hide without loading
    // again.
    Call("showBannerAd", {fh::HostActivity{}, fh::AdPositionConstant{"TOP"}});
    EXPECT_TRUE(client->BannerShowing());
    Call("destroyBannerAd", {fh::HostActivity{}});
    EXPECT_FALSE(client->BannerShowing());
    // Hiding keeps the banner loaded, as the show after it proves, but destroying also drops the
    // loaded state.
    EXPECT_EQ(Call("isBannerAdLoaded", {fh::HostActivity{}}), WireReply(false));
    Step();
    // Show, hide and destroy tell the listener nothing; the load is the only event.
    EXPECT_THAT(h.Events(), ElementsAre("loaded"));
    EXPECT_FALSE(OverlayShowing());
}

}  // namespace
