/*
 * Checks how SdkBridgeCalls turns game requests into static SDK calls, and how the answers come
 * back. A RecordingSdkBridge stands in for the SDK: it records each call with its arguments,
 * returns replies set by the test and keeps the listeners it was handed, so a test can answer a
 * request later or from another thread. The listener classes here write each answer as a line into
 * one AnswerLog. Purchases have extra state: a pay request stores its id, code and name in the
 * preferences before it goes out, and a pay answer removes them before the game's listener runs.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/platform.h"
#include "platform/RecordingSdkBridge.h"
#include "platform/sdk/SdkBridge.h"
#include "platform/sdk/SdkBridgeCalls.h"

namespace {

namespace fs = std::filesystem;
using fh::AdKind;
using fh::AdPosition;
using fh::WireArg;
using fh::WireType;
using fh::test::RecordingSdkBridge;
using T = WireType;

// Collects what the SDK answered, in order, from any thread.
class AnswerLog {
public:
    // Takes the line by value and moves it in under the lock, so several SDK threads can add at
    // once without mixing their entries.
    void Add(std::string line) {
        std::lock_guard guard(mutex);
        lines.push_back(std::move(line));
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still add lines.
    std::vector<std::string> Lines() const {
        std::lock_guard guard(mutex);
        return lines;
    }

private:
    // Mutable because `Lines` is const and still has to lock.
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// The log is held by reference, here and in the listeners below, so it has to outlive the last
// answer.
struct PayLog final : fh::OnPayListener {
    explicit PayLog(AnswerLog& log) : log(log) {}
    void onPaySuccess() override { log.Add("paySuccess"); }
    // Code and message go into one line, for example "payFailure 4 declined", so a test can check
    // that both belong to the same answer.
    void onPayFailure(int32_t code, const std::string& msg) override {
        log.Add("payFailure " + std::to_string(code) + " " + msg);
    }
    void onPayCanceled() override { log.Add("payCanceled"); }
    AnswerLog& log;
};

// Redeem codes answer with JSON on success and plain text on failure; the prefix keeps these apart
// from the login events, whose methods have the same names.
struct ExcodeLog final : fh::OnExcodeListener {
    explicit ExcodeLog(AnswerLog& log) : log(log) {}
    void onSuccess(const std::string& json) override { log.Add("excodeSuccess " + json); }
    void onFailure(const std::string& msg) override { log.Add("excodeFailure " + msg); }
    void onCanceled() override { log.Add("excodeCanceled"); }
    AnswerLog& log;
};

struct ExitLog final : fh::OnExitListener {
    explicit ExitLog(AnswerLog& log) : log(log) {}
    void onExitConfirm() override { log.Add("exitConfirm"); }
    void onExitCancel() override { log.Add("exitCancel"); }
    AnswerLog& log;
};

// One listener type serves four requests: login, logout, loading and updating user data. The line
// therefore names the event and not the request that led to it.
struct LoginLog final : fh::OnLoginListener {
    explicit LoginLog(AnswerLog& log) : log(log) {}
    void onSuccess(const std::string& json) override { log.Add("loginSuccess " + json); }
    void onFailure(const std::string& msg) override { log.Add("loginFailure " + msg); }
    void onLogout() override { log.Add("logout"); }
    void onUserDataLoaded(const std::string& json) override { log.Add("userDataLoaded " + json); }
    void onUserDataUpdate(const std::string& json) override { log.Add("userDataUpdate " + json); }
    AnswerLog& log;
};

struct AdLog final : fh::OnAdListener {
    explicit AdLog(AnswerLog& log) : log(log) {}
    void onAdLoaded() override { log.Add("adLoaded"); }
    void onAdFailed(const std::string& reason) override { log.Add("adFailed " + reason); }
    void onAdOpened() override { log.Add("adOpened"); }
    void onAdOpening() override { log.Add("adOpening"); }
    void onAdClosed() override { log.Add("adClosed"); }
    void onAdLeftApplication() override { log.Add("adLeftApplication"); }
    void onAdStarted() override { log.Add("adStarted"); }
    void onAdRewarded(const std::string& type, float amount) override {
        // The amount is cut to an integer because `std::to_string` of a float would print six
        // decimals: 20.0f is logged as "20" instead of "20.000000".
        log.Add("adRewarded " + type + " " + std::to_string(static_cast<int>(amount)));
    }
    void onAdCompleted() override { log.Add("adCompleted"); }
    AnswerLog& log;
};

// One remaining key is enough for true, so a false result proves that all three are gone and not
// merely the id.
bool HasPendingKeys() {
    return host::Prefs::HasKey("payId") || host::Prefs::HasKey("payCode") || host::Prefs::HasKey("payName");
}

// Holds the recording bridge, the calls object that talks to it and a log for the answers. The
// preferences live in a folder of this test alone.
class SdkBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fh_sdk_bridge_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        host::DataFolder::Set(dir.string());
        // The preferences are static and may still hold the previous test's keys in memory.
        // Reloading after the folder change makes them start from the new, empty folder.
        host::Prefs::Reload();
    }
    void TearDown() override {
        // Runs after each test, so a call whose method or argument types are not in the tables
        // fails the test even if it did not look for that.
        EXPECT_THAT(bridge.Violations(), ::testing::IsEmpty());
        fs::remove_all(dir);
    }

    // Returns a marker instead of throwing when the argument has another type, so a wrong type
    // shows up as a readable mismatch in the comparison.
    std::string Text(const WireArg& arg) const {
        const auto* text = std::get_if<std::string>(&arg);
        return text ? *text : "<not a String>";
    }

    fs::path dir;
    // Must stay above `sdk`, which is built from it: members are initialised in the order of their
    // declaration.
    RecordingSdkBridge bridge;
    fh::SdkBridgeCalls sdk{bridge};
    // Destroyed before the bridge that keeps the listeners, so no answer may be delivered once the
    // test body and TearDown are over.
    AnswerLog log;
};

// One request as the game makes it, together with the single wire call expected from it. `label`
// names the row in a failure, since several rows share a method.
struct CallCase {
    std::string label;
    std::function<void(fh::SdkBridgeCalls&, AnswerLog&)> request;
    std::string method;
    std::vector<WireType> types;
};

// Lists the requests with the method and argument types each must produce. Two tests share it: one
// checks the calls themselves, the other compares the rows with the wire table, so a new request
// needs a row here. Some methods appear twice because their overloads send different types, such
// as `excode` with and without a code.
std::vector<CallCase> AllCalls() {
    using C = fh::SdkBridgeCalls;
    using L = AnswerLog;
    // These helpers build a new listener for each request. The rows that use them capture by
    // value, because the returned functions run after this one has ended and its locals are gone.
    auto pay = [](L& l) { return std::make_shared<PayLog>(l); };
    auto login = [](L& l) { return std::make_shared<LoginLog>(l); };
    auto excode = [](L& l) { return std::make_shared<ExcodeLog>(l); };
    auto ad = [](L& l) { return std::make_shared<AdLog>(l); };
    return {
        {"Init", [](C& s, L&) { s.Init(); }, "init", {T::Activity}},
        {"ShowToast", [](C& s, L&) { s.ShowToast("hi", 2); }, "showToast", {T::Activity, T::String, T::Int}},
        {"GetConfig", [](C& s, L&) { s.GetConfig(); }, "getConfig", {}},
        {"GetAppInfo", [](C& s, L&) { s.GetAppInfo("k", ""); }, "getAppInfo", {T::String, T::String}},
        {"OnMoreGames", [](C& s, L&) { s.OnMoreGames(); }, "onMoreGame", {T::Activity}},
        {"GetChannel", [](C& s, L&) { s.GetChannel(); }, "getChannel", {}},
        {"GetAppName", [](C& s, L&) { s.GetAppName(); }, "getAppName", {}},
        {"GetPackageName", [](C& s, L&) { s.GetPackageName(); }, "getPackageName", {}},
        {"GetVersionName", [](C& s, L&) { s.GetVersionName(); }, "getAppVersionName", {}},
        {"GetVersionCode", [](C& s, L&) { s.GetVersionCode(); }, "getAppVersionCode", {}},
        {"LogEvent", [](C& s, L&) { s.LogEvent("e", "{}"); }, "logEvent", {T::String, T::String}},
        {"Pay", [=](C& s, L& l) { s.Pay(1, "c", "n", 99, pay(l)); }, "pay",
         {T::Activity, T::String, T::String, T::String, T::Int, T::PayListener}},
        {"CheckPay", [=](C& s, L& l) { s.CheckPay(1, "c", pay(l)); }, "check_pay",
         {T::Activity, T::String, T::String, T::PayListener}},
        {"Exit", [](C& s, L& l) { s.Exit(std::make_shared<ExitLog>(l)); }, "onExit", {T::Activity, T::ExitListener}},
        {"Login", [=](C& s, L& l) { s.Login(login(l)); }, "login", {T::Activity, T::LoginListener}},
        {"Logout", [=](C& s, L& l) { s.Logout(login(l)); }, "logout", {T::Activity, T::LoginListener}},
        {"LoadUserData", [=](C& s, L& l) { s.LoadUserData(login(l)); }, "loadUserData", {T::Activity, T::LoginListener}},
        {"UpdateUserData", [=](C& s, L& l) { s.UpdateUserData("{}", login(l)); }, "updateUserData",
         {T::Activity, T::String, T::LoginListener}},
        {"ExCodeAsk", [=](C& s, L& l) { s.ExCode(excode(l)); }, "excode", {T::Activity, T::ExcodeListener}},
        {"ExCodeGiven", [=](C& s, L& l) { s.ExCode("ABC", excode(l)); }, "excode",
         {T::Activity, T::String, T::ExcodeListener}},
        {"GetPayPoint", [](C& s, L&) { s.GetPayPoint(3); }, "getPayPoint", {T::String}},
        {"GetPayPoints", [](C& s, L&) { s.GetPayPoints(); }, "getPayPoints", {}},
        {"OpenTerms", [](C& s, L&) { s.OpenTerms(); }, "openTerms", {T::Activity}},
        {"OpenPrivacy", [](C& s, L&) { s.OpenPrivacy(); }, "openPrivacy", {T::Activity}},
        {"SetFloatAdPosition", [](C& s, L&) { s.SetFloatAdPosition(AdPosition::Top); }, "showFloatAd",
         {T::Activity, T::Int}},
        {"ShowFloatAd", [](C& s, L&) { s.ShowFloatAd(AdPosition::Top); }, "showFloatAd", {T::Activity, T::Int}},
        {"HideFloatAd", [](C& s, L&) { s.HideFloatAd(); }, "hideFloatAd", {T::Activity}},
        {"IsStartFromGameCenter", [](C& s, L&) { s.IsStartFromGameCenter(); }, "isStartFromGameCenter", {}},
        {"StartFromGameCenter", [](C& s, L&) { s.StartFromGameCenter(); }, "startFromGameCenter", {T::Activity}},
        {"LoadBannerAd", [=](C& s, L& l) { s.LoadBannerAd(AdPosition::Top, ad(l)); }, "loadBannerAd",
         {T::Activity, T::AdPositionEnum, T::AdListener}},
        {"ShowBannerAd", [](C& s, L&) { s.ShowBannerAd(); }, "showBannerAd", {T::Activity}},
        {"ShowBannerAdAt", [](C& s, L&) { s.ShowBannerAd(AdPosition::Center); }, "showBannerAd",
         {T::Activity, T::AdPositionEnum}},
        {"HideBannerAd", [](C& s, L&) { s.HideBannerAd(); }, "hideBannerAd", {T::Activity}},
        {"DestroyBannerAd", [](C& s, L&) { s.DestroyBannerAd(); }, "destroyBannerAd", {T::Activity}},
        {"IsBannerAdLoaded", [](C& s, L&) { s.IsBannerAdLoaded(); }, "isBannerAdLoaded", {T::Activity}},
        {"LoadFullScreenAd", [=](C& s, L& l) { s.LoadAd(AdKind::FullScreen, ad(l)); }, "loadFullScreenAd",
         {T::Activity, T::AdListener}},
        {"IsFullScreenAdLoaded", [](C& s, L&) { s.IsAdLoaded(AdKind::FullScreen); }, "isFullScreenAdLoaded", {T::Activity}},
        {"ShowFullScreenAd", [](C& s, L&) { s.ShowAd(AdKind::FullScreen); }, "showFullScreenAd", {T::Activity}},
        {"DestroyFullScreenAd", [](C& s, L&) { s.DestroyAd(AdKind::FullScreen); }, "destroyFullScreenAd", {T::Activity}},
        {"LoadInterstitialAd", [=](C& s, L& l) { s.LoadAd(AdKind::Interstitial, ad(l)); }, "loadInterstitialAd",
         {T::Activity, T::AdListener}},
        {"IsInterstitialAdLoaded", [](C& s, L&) { s.IsAdLoaded(AdKind::Interstitial); }, "isInterstitialAdLoaded",
         {T::Activity}},
        {"ShowInterstitialAd", [](C& s, L&) { s.ShowAd(AdKind::Interstitial); }, "showInterstitialAd", {T::Activity}},
        {"DestroyInterstitialAd", [](C& s, L&) { s.DestroyAd(AdKind::Interstitial); }, "destroyInterstitialAd",
         {T::Activity}},
        {"LoadRewardVideoAd", [=](C& s, L& l) { s.LoadAd(AdKind::RewardVideo, ad(l)); }, "loadRewardVideoAd",
         {T::Activity, T::AdListener}},
        {"IsRewardVideoAdLoaded", [](C& s, L&) { s.IsAdLoaded(AdKind::RewardVideo); }, "isRewardVideoAdLoaded",
         {T::Activity}},
        {"ShowRewardVideoAd", [](C& s, L&) { s.ShowAd(AdKind::RewardVideo); }, "showRewardVideoAd", {T::Activity}},
        {"DestroyRewardVideoAd", [](C& s, L&) { s.DestroyAd(AdKind::RewardVideo); }, "destroyRewardVideoAd",
         {T::Activity}},
    };
}

// The number of calls before the request is compared with the number after it, so a request that
// sends nothing, or sends a second call, fails just like one with the wrong method.
TEST_F(SdkBridgeTest, EveryRequestGoesOutAsExactlyOneCallWithItsMethodAndArgumentTypes) {
    for (const auto& c : AllCalls()) {
        SCOPED_TRACE(c.label);
        const size_t before = bridge.Calls().size();
        c.request(sdk, log);
        const auto calls = bridge.Calls();
        // Fatal, because `back()` would otherwise look at the call of an earlier row.
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().method, c.method);
        EXPECT_EQ(calls.back().types, c.types);
    }
}

// The sets must be equal, so a table row that no request uses fails as well as a request without a
// table row. Duplicates collapse: `SetFloatAdPosition` and `ShowFloatAd` both send `showFloatAd`
// with an activity and an int and count once.
TEST_F(SdkBridgeTest, TheRequestsReachEveryRowOfTheCallTables) {
    std::set<std::pair<std::string, std::vector<WireType>>> reached;
    for (const auto& c : AllCalls()) reached.insert({c.method, c.types});
    std::set<std::pair<std::string, std::vector<WireType>>> table;
    for (const auto& row : fh::SdkWireTable()) table.insert({std::string(row.method), row.args});
    EXPECT_EQ(reached, table);
}

// Ids travel as decimal text, so 1042 becomes "1042" and -7 becomes "-7", while the price and the
// toast's number remain integers. Where a call takes an activity it is argument 0, which is why
// most checks start at index 1.
TEST_F(SdkBridgeTest, ArgumentsCarryTheGameValuesConvertedForTheWire) {
    sdk.Pay(1042, "coins_small", "Coin Pouch", 199, std::make_shared<PayLog>(log));
    sdk.CheckPay(-7, "coins_big", std::make_shared<PayLog>(log));
    sdk.GetAppInfo("isIAP", "false");
    sdk.GetPayPoint(15);
    sdk.ShowToast("saved", 1);
    const auto calls = bridge.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(Text(calls[0].args[1]), "1042");
    EXPECT_EQ(Text(calls[0].args[2]), "coins_small");
    EXPECT_EQ(Text(calls[0].args[3]), "Coin Pouch");
    EXPECT_EQ(std::get<int32_t>(calls[0].args[4]), 199);
    EXPECT_EQ(Text(calls[1].args[1]), "-7");
    EXPECT_EQ(Text(calls[1].args[2]), "coins_big");
    // The app info call has no activity. Its first text is a fixed "." and the key comes second;
    // the default "false" is not sent, since it is used on the game side when the reply is null or
    // empty.
    EXPECT_EQ(Text(calls[2].args[0]), ".");
    EXPECT_EQ(Text(calls[2].args[1]), "isIAP");
    EXPECT_EQ(Text(calls[3].args[0]), "15");
    EXPECT_EQ(Text(calls[4].args[1]), "saved");
    EXPECT_EQ(std::get<int32_t>(calls[4].args[2]), 1);
    // Still the id of the `Pay`, although `CheckPay` ran later with -7: a re-check does not change
    // the last pay id.
    EXPECT_EQ(fh::SdkBridgeCalls::LastPayId(), 1042);
}

// The overload without a code sends a shorter argument list, activity and listener, rather than an
// empty text in the middle. The code, when present, sits between the two.
TEST_F(SdkBridgeTest, RedeemCodeSendsTheCodeOnlyWhenTheGameHasOne) {
    sdk.ExCode(std::make_shared<ExcodeLog>(log));
    sdk.ExCode("SPRING24", std::make_shared<ExcodeLog>(log));
    const auto calls = bridge.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[1].args.size(), 3u);
    EXPECT_EQ(Text(calls[1].args[1]), "SPRING24");
}

// The same position in its three forms: the game's value, the number sent for float ads and the
// constant's name sent for banners.
struct PositionCase {
    AdPosition position;
    int32_t value;
    const char* name;
};

// Checks the full list in both directions, from position to number and name and back again. The
// numbers start at -1 for NONE, so they are not usable as indices.
TEST_F(SdkBridgeTest, AdPositionsTravelAsIntForFloatAdsAndAsNamedConstantForBanners) {
    const std::vector<PositionCase> cases{
        {AdPosition::NONE, -1, "NONE"},           {AdPosition::Top, 0, "TOP"},
        {AdPosition::Bottom, 1, "BOTTOM"},        {AdPosition::TopLeft, 2, "TOPLEFT"},
        {AdPosition::TopRight, 3, "TOPRIGHT"},    {AdPosition::BottomLeft, 4, "BOTTOMLEFT"},
        {AdPosition::BottomRight, 5, "BOTTOMRIGHT"}, {AdPosition::Center, 6, "CENTER"},
        {AdPosition::LeftCenter, 7, "LEFTCENTER"}, {AdPosition::RightCenter, 8, "RIGHTCENTER"},
        {AdPosition::TopCenter, 9, "TOPCENTER"},  {AdPosition::BottomCenter, 10, "BOTTOMCENTER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.ShowFloatAd(c.position);
        sdk.LoadBannerAd(c.position, std::make_shared<AdLog>(log));
        sdk.ShowBannerAd(c.position);
        const auto calls = bridge.Calls();
        // Each pass adds three calls, so the float ad is third from the end, the banner load
        // second and the banner show last. `calls` is a copy, and this reference is valid for the
        // pass only.
        const auto& floatAd = calls[calls.size() - 3];
        EXPECT_EQ(std::get<int32_t>(floatAd.args[1]), c.value);
        EXPECT_EQ(std::get<fh::AdPositionConstant>(calls[calls.size() - 2].args[1]).name, c.name);
        EXPECT_EQ(std::get<fh::AdPositionConstant>(calls.back().args[1]).name, c.name);
        EXPECT_EQ(fh::AdPositionFromWireName(c.name), c.position);
        EXPECT_EQ(fh::AdPositionFromWireValue(c.value), c.position);
    }
    // The lookup is case-sensitive: only the spelling "TOP" is known. The value 11 below is one
    // past the last position. Both give no result instead of some default position.
    EXPECT_EQ(fh::AdPositionFromWireName("Top"), std::nullopt);
    EXPECT_EQ(fh::AdPositionFromWireValue(11), std::nullopt);
}

// Uses a bridge of its own, because the violations it causes on purpose would make TearDown fail
// if they were recorded on the fixture's bridge.
TEST_F(SdkBridgeTest, FakeRejectsCallsOutsideTheTables) {
    RecordingSdkBridge other;
    // The four calls break different rules: too few arguments, an int where a text belongs, a
    // method that is in no table, and a getter on an object handle that this bridge did not give
    // out. Each returns a failure and is recorded once.
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(other.CallStatic("pay", {fh::HostActivity{}, int32_t{5}})));
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(other.CallStatic("getPayPoint", {int32_t{5}})));
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(other.CallStatic("exitGame", {fh::HostActivity{}})));
    EXPECT_TRUE(std::holds_alternative<fh::WireFailure>(other.CallObject(fh::SdkObjectHandle{1}, "getPrice")));
    EXPECT_EQ(other.Violations().size(), 4u);
}

// The configuration is the exception: its failure turns into "{}", which a reader of JSON can use
// directly, and leaves `LastFailure` empty. Other requests, here `getChannel`, return their empty
// value and store a failure text that names the method.
TEST_F(SdkBridgeTest, ConfigFailureGivesAnEmptyObjectWhileOtherFailuresAreReported) {
    bridge.Reply("getConfig", fh::WireFailure{"class not found"});
    EXPECT_EQ(sdk.GetConfig(), "{}");
    EXPECT_EQ(sdk.LastFailure(), std::nullopt);
    bridge.Reply("getConfig", std::string(R"({"ads":1})"));
    EXPECT_EQ(sdk.GetConfig(), R"({"ads":1})");

    bridge.Reply("getChannel", fh::WireFailure{"boom"});
    EXPECT_EQ(sdk.GetChannel(), "");
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(sdk.LastFailure().has_value());
    EXPECT_THAT(*sdk.LastFailure(), ::testing::HasSubstr("getChannel"));
}

// Without a prepared reply the bridge answers null. Null and empty text both lead to the default,
// so an empty result is possible only if the default itself is empty.
TEST_F(SdkBridgeTest, AppInfoFallsBackToTheDefaultOnNullOrEmpty) {
    EXPECT_EQ(sdk.GetAppInfo("isCADPA", "dflt"), "dflt");  // null
    bridge.Reply("getAppInfo", std::string());
    EXPECT_EQ(sdk.GetAppInfo("isCADPA", ""), "");
    EXPECT_EQ(sdk.GetAppInfo("isCADPA", "dflt"), "dflt");
    bridge.Reply("getAppInfo", std::string("true"));
    EXPECT_EQ(sdk.GetAppInfo("isCADPA", "dflt"), "true");
}

// The entire text must be a number that fits: "3.1" is not read as 3, and 99999999999, beyond the
// 32-bit range, gives 0 instead of being capped.
TEST_F(SdkBridgeTest, VersionCodeIsParsedAsDecimalAndBadTextGivesZero) {
    bridge.Reply("getAppVersionCode", std::string("312"));
    EXPECT_EQ(sdk.GetVersionCode(), 312);
    bridge.Reply("getAppVersionCode", std::string("3.1"));
    EXPECT_EQ(sdk.GetVersionCode(), 0);
    bridge.Reply("getAppVersionCode", std::string("99999999999"));
    EXPECT_EQ(sdk.GetVersionCode(), 0);
}

// A pay point arrives as an object handle, and its fields are fetched one by one through getters.
// The test gives them differing values, such as 499 for the price and 4.99 for the localized one,
// so that swapped fields would be noticed.
TEST_F(SdkBridgeTest, PayPointIsReadThroughItsGettersInOrder) {
    const auto object = bridge.AddObject({
        {"getId", int32_t{3}},
        {"getCode", std::string("gems_10")},
        {"getName", std::string("Gem Pile")},
        {"getPrice", int32_t{499}},
        {"getLocalizedPrice", 4.99f},
        {"getLocalizedPriceString", std::string("$4.99")},
        {"getIsoCurrencyCode", std::string("USD")},
        {"getDesc", std::string("ten gems")},
        {"getLocalizedName", std::string("Gem Pile")},
        {"getLocalizedDesc", std::string("ten shiny gems")},
    });
    bridge.Reply("getPayPoint", object);
    const fh::PayPoint point = sdk.GetPayPoint(3);
    EXPECT_EQ(point.id, 3);
    EXPECT_EQ(point.code, "gems_10");
    EXPECT_EQ(point.name, "Gem Pile");
    EXPECT_EQ(point.price, 499);
    EXPECT_FLOAT_EQ(point.localizedPrice, 4.99f);
    EXPECT_EQ(point.localizedPriceString, "$4.99");
    EXPECT_EQ(point.isoCurrencyCode, "USD");
    EXPECT_EQ(point.desc, "ten gems");
    EXPECT_EQ(point.localizedName, "Gem Pile");
    EXPECT_EQ(point.localizedDesc, "ten shiny gems");
    EXPECT_FALSE(point.IsEmpty());

    // Compares the getters actually called with the published getter list, including the order. A
    // getter that is skipped, repeated or called out of turn fails here.
    std::vector<std::string> order;
    for (const auto& g : fh::PayPointGetters()) order.emplace_back(g.method);
    EXPECT_EQ(bridge.ObjectCalls(), order);

    sdk.GetPayPoint(3);  // nothing is cached
    // Counts the static calls only, one for each `GetPayPoint`; getter calls on the object are
    // kept in the separate `ObjectCalls` list.
    EXPECT_EQ(bridge.Calls().size(), 2u);
}

// A null pay point becomes an empty record, and its code is an absent value, not an empty text. In
// an array the empty record keeps its place: the point with id 2 stays at index 2, so positions
// still match those of the SDK. A null array gives an empty list.
TEST_F(SdkBridgeTest, MissingPayPointsAreEmptyRecordsInPlace) {
    bridge.Reply("getPayPoint", fh::WireNull{});
    const fh::PayPoint none = sdk.GetPayPoint(8);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none, fh::PayPoint{});
    EXPECT_EQ(none.code, std::nullopt);

    const auto a = bridge.AddObject({{"getId", int32_t{1}}, {"getCode", std::string("a")}});
    const auto b = bridge.AddObject({{"getId", int32_t{2}}, {"getCode", std::string("b")}});
    bridge.Reply("getPayPoints", fh::WireObjectArray{a, std::nullopt, b});
    const auto points = sdk.GetPayPoints();
    // Stops the test if the null entry was dropped, since index 2 would then be out of range.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].code, "a");
    EXPECT_TRUE(points[1].IsEmpty());
    EXPECT_EQ(points[2].id, 2);

    bridge.Reply("getPayPoints", fh::WireNull{});
    EXPECT_TRUE(sdk.GetPayPoints().empty());
}

// Each kind of listener is registered by a real request and then called through the bridge, so the
// way from the SDK's side to the game's listener is covered, including the numbers and texts
// passed along.
TEST_F(SdkBridgeTest, EveryListenerEventCanBeDelivered) {
    sdk.Pay(1, "c", "n", 1, std::make_shared<PayLog>(log));
    sdk.ExCode(std::make_shared<ExcodeLog>(log));
    sdk.Exit(std::make_shared<ExitLog>(log));
    sdk.Login(std::make_shared<LoginLog>(log));
    sdk.LoadAd(AdKind::RewardVideo, std::make_shared<AdLog>(log));

    // `at` throws if a request did not hand its listener over, which fails the test instead of
    // reading past the end.
    const auto pay = bridge.PayListeners().at(0);
    const auto excode = bridge.ExcodeListeners().at(0);
    const auto exit = bridge.ExitListeners().at(0);
    const auto login = bridge.LoginListeners().at(0);
    const auto ad = bridge.AdListeners().at(0);
    pay->onPaySuccess();
    pay->onPayFailure(4, "declined");
    pay->onPayCanceled();
    excode->onSuccess(R"({"award":{"Coin":50}})");
    excode->onFailure("used");
    excode->onCanceled();
    exit->onExitConfirm();
    exit->onExitCancel();
    login->onSuccess(R"({"uid":"u1"})");
    login->onFailure("offline");
    login->onLogout();
    login->onUserDataLoaded("{}");
    login->onUserDataUpdate(R"({"x":1})");
    ad->onAdLoaded();
    ad->onAdFailed("no fill");
    ad->onAdOpened();
    ad->onAdOpening();
    ad->onAdClosed();
    ad->onAdLeftApplication();
    ad->onAdStarted();
    ad->onAdRewarded("coin", 20.0f);
    ad->onAdCompleted();

    // The order counts too: the answers must reach the log in the order of delivery, without one
    // missing or added.
    EXPECT_THAT(log.Lines(), ::testing::ElementsAre(
        "paySuccess", "payFailure 4 declined", "payCanceled",
        R"(excodeSuccess {"award":{"Coin":50}})", "excodeFailure used", "excodeCanceled",
        "exitConfirm", "exitCancel",
        R"(loginSuccess {"uid":"u1"})", "loginFailure offline", "logout", "userDataLoaded {}",
        R"(userDataUpdate {"x":1})",
        "adLoaded", "adFailed no fill", "adOpened", "adOpening", "adClosed", "adLeftApplication",
        "adStarted", "adRewarded coin 20", "adCompleted"));
}

// The keys must exist before the SDK hears of the purchase, so that an application end during
// payment still leaves a trace of it. The test looks at the preferences from inside the bridge
// call, because a check after `Pay` returns could not tell which came first.
TEST_F(SdkBridgeTest, PendingPurchaseIsWrittenBeforeThePayGoesOut) {
    std::optional<fh::PendingPurchase::Entry> seen;
    // Starts as true so that the check below also fails if the hook did not run for `check_pay`.
    bool seenAtCheckPay = true;
    bridge.OnEachCall([&](const fh::test::RecordedCall& call) {
        if (call.method == "pay") seen = fh::PendingPurchase::Read();
        if (call.method == "check_pay") seenAtCheckPay = HasPendingKeys();
    });
    // Has to come before the `Pay`: afterwards its keys would be present and the test could not
    // see whether the re-check wrote any.
    sdk.CheckPay(5, "gems_10", std::make_shared<PayLog>(log));
    EXPECT_FALSE(seenAtCheckPay);  // a re-check writes nothing
    sdk.Pay(5, "gems_10", "Gem Pile", 499, std::make_shared<PayLog>(log));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->payId, 5);
    EXPECT_EQ(seen->payCode, "gems_10");
    EXPECT_EQ(seen->payName, "Gem Pile");
    // Reading back from the folder shows that the keys were saved to disk and not just held in
    // memory.
    host::Prefs::Reload();  // as after an application end
    EXPECT_EQ(host::Prefs::GetInt("payId"), 5);
    EXPECT_EQ(host::Prefs::GetString("payCode"), "gems_10");
    EXPECT_EQ(host::Prefs::GetString("payName"), "Gem Pile");
}

// Covers success, failure and cancel of a payment, and success and failure of a re-check. In each
// case the keys must already be gone when the game's listener runs, so a listener that looks for a
// pending purchase, or starts a new one, does not meet the old keys.
TEST_F(SdkBridgeTest, AnyPayAnswerClearsThePendingPurchaseBeforeTheGameHearsIt) {
    struct Answer {
        const char* label;
        bool recheck;
        std::function<void(fh::OnPayListener&)> deliver;
    };
    const std::vector<Answer> answers{
        {"success", false, [](fh::OnPayListener& l) { l.onPaySuccess(); }},
        {"failure", false, [](fh::OnPayListener& l) { l.onPayFailure(2, "no"); }},
        {"canceled", false, [](fh::OnPayListener& l) { l.onPayCanceled(); }},
        {"success of a re-check", true, [](fh::OnPayListener& l) { l.onPaySuccess(); }},
        {"failure of a re-check", true, [](fh::OnPayListener& l) { l.onPayFailure(2, "no"); }},
    };
    // Looks at the keys at the moment of the answer. `keysAtAnswer` starts as true, so a probe
    // that is not called fails, and `answers` shows whether an answer was passed on twice.
    struct Probe final : fh::OnPayListener {
        void onPaySuccess() override { keysAtAnswer = HasPendingKeys(), ++answers; }
        void onPayFailure(int32_t, const std::string&) override { keysAtAnswer = HasPendingKeys(), ++answers; }
        void onPayCanceled() override { keysAtAnswer = HasPendingKeys(), ++answers; }
        bool keysAtAnswer = true;
        int answers = 0;
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.label);
        auto probe = std::make_shared<Probe>();
        if (a.recheck) {
            // `CheckPay` writes no keys itself, so they are placed by hand to have something the
            // answer can clear.
            fh::PendingPurchase::Record(9, "gems_10", "Gem Pile");  // left from an earlier run
            sdk.CheckPay(9, "gems_10", probe);
        } else {
            sdk.Pay(9, "gems_10", "Gem Pile", 499, probe);
        }
        // Makes sure there was something to clear; without keys beforehand, their absence after
        // the answer would prove nothing.
        ASSERT_TRUE(HasPendingKeys());
        // The answer goes to the listener the bridge received, not straight to the probe, since
        // the clearing happens on the way between the two.
        a.deliver(*bridge.PayListeners().back());
        EXPECT_EQ(probe->answers, 1);
        EXPECT_FALSE(probe->keysAtAnswer);
        // A second look after reading from disk: the removal must be saved too, or the purchase
        // would be pending again at the next start.
        host::Prefs::Reload();
        EXPECT_FALSE(HasPendingKeys());
    }
}

// There is one set of keys, not one for each purchase. The second `Pay` replaces the first, and an
// answer clears what is there without comparing ids, so the late cancel of purchase 1 removes the
// keys of purchase 2. Both listeners still get their own answer.
TEST_F(SdkBridgeTest, SecondPayOverwritesTheKeysAndTheFirstAnswerClearsThem) {
    sdk.Pay(1, "first", "First", 100, std::make_shared<PayLog>(log));
    sdk.Pay(2, "second", "Second", 200, std::make_shared<PayLog>(log));
    const auto pending = fh::PendingPurchase::Read();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->payId, 2);
    EXPECT_EQ(pending->payCode, "second");
    EXPECT_EQ(fh::SdkBridgeCalls::LastPayId(), 2);

    bridge.PayListeners().at(0)->onPayCanceled();  // the first request answers late
    EXPECT_FALSE(HasPendingKeys());
    bridge.PayListeners().at(1)->onPaySuccess();  // nothing left to clear; still heard
    EXPECT_THAT(log.Lines(), ::testing::ElementsAre("payCanceled", "paySuccess"));
}

// Eight pay answers come in from eight threads at nearly the same time. Each clears the shared
// keys and then writes to the log, and none may be lost or garbled.
TEST_F(SdkBridgeTest, AnswersFromOtherThreadsArriveWhole) {
    constexpr int kPays = 8;
    for (int i = 0; i < kPays; ++i) sdk.Pay(i + 1, "p" + std::to_string(i), "P", 100, std::make_shared<PayLog>(log));
    sdk.Exit(std::make_shared<ExitLog>(log));
    // Taken once before the threads start, so they only read this fixed list and do not ask the
    // bridge for it at the same time.
    const auto listeners = bridge.PayListeners();
    ASSERT_EQ(listeners.size(), static_cast<size_t>(kPays));

    // Holds the threads until all of them exist. Without it the first could be finished before the
    // last is created, and the answers would hardly overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> sdkThreads;
    for (int i = 0; i < kPays; ++i) {
        // `i` is captured by value because the loop changes it while the threads run; the flag and
        // the list are shared by reference and stay alive until the joins.
        sdkThreads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            listeners[static_cast<size_t>(i)]->onPayFailure(i, "t");
        });
    }
    go = true;
    // All pay answers are in the log after this, so the exit answer that follows must be the last
    // line.
    for (auto& t : sdkThreads) t.join();
    RecordingSdkBridge::AnswerFromOtherThread([&] { bridge.ExitListeners().at(0)->onExitCancel(); });

    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kPays + 1));
    EXPECT_EQ(lines.back(), "exitCancel");
    lines.pop_back();
    // The order among the threads is not fixed, so the lines are compared as a set. The codes 0 to
    // 7 make each line different, and with the count checked above, a duplicate would show up as a
    // missing code.
    std::set<std::string> got(lines.begin(), lines.end());
    for (int i = 0; i < kPays; ++i) EXPECT_TRUE(got.count("payFailure " + std::to_string(i) + " t")) << i;
    host::Prefs::Reload();
    // Eight clears of the same keys must end in the same state as one, on disk as well as in
    // memory.
    EXPECT_FALSE(HasPendingKeys());
}

}  // namespace
