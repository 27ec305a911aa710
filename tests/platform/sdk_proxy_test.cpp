// The facade over the SDK client: the answers without a client, forwarding, and the client's
// listener callbacks arriving as the facade's events.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "platform/SdkFixture.h"
#include "platform/sdk/SdkProxyClient.h"

namespace {

using fh::SdkProxy;
using fh::WireArg;

// Drives the SDK facade with a recording fake behind it and checks both directions: requests that
// leave as named bridge calls, and listener callbacks that come back as facade events. A request
// hands the fake a listener; the test then fires a callback on that listener and reads what an
// EventLog attached to the facade has written. The log has to be attached before the callback
// fires, because an event without handlers is dropped and not kept for later. This first fixture
// runs with no fake installed, which is the state in which the facade answers from its defaults.
class NoClientTest : public SdkTest {
protected:
    // The flag is cleared before the base SetUp runs; changed afterwards it would come too late
    // for the setup done there.
    void SetUp() override {
        installFake = false;
        SdkTest::SetUp();
    }
};

TEST_F(NoClientTest, TheFacadeAnswersItsFixedDefaults) {
    SdkProxy& sdk = SdkProxy::Instance();
    EXPECT_FALSE(sdk.HasClient());
    // The second argument is the fallback, handed back as it is when there is no client: "iap"
    // gives "" and "lang" gives "en".
    EXPECT_EQ(sdk.GetAppInfo("iap", ""), "");
    EXPECT_EQ(sdk.GetAppInfo("lang", "en"), "en");
    EXPECT_EQ(sdk.GetConfig(), "");
    EXPECT_EQ(sdk.GetChannel(), "");
    EXPECT_EQ(sdk.GetAppName(), "");
    EXPECT_EQ(sdk.GetPackageName(), "");
    EXPECT_EQ(sdk.GetVersionName(), "");
    EXPECT_EQ(sdk.GetVersionCode(), 0);
    EXPECT_TRUE(sdk.GetPayPoint(3).IsEmpty());
    EXPECT_TRUE(sdk.GetPayPoints().empty());
    EXPECT_FALSE(sdk.IsStartFromGameCenter());
    // Requests go nowhere and do not fail.
    sdk.Pay(1, "coin1", "Coins", 600);
    sdk.Exit();
    sdk.ExCode("X");
    // The controller's static helpers are asked in the same state, so they too must cope with a
    // missing client.
    EXPECT_FALSE(fh::SdkProxyController::IsIAP());
    EXPECT_TRUE(fh::SdkProxyController::GetPayPoint(std::string("coin1")).IsEmpty());
}

class SdkProxyTest : public SdkTest {};

// Cuts the recorded calls down to their names in call order, so one matcher can check names, order
// and count together.
std::vector<std::string> Methods(const fh::test::RecordingSdkBridge& fake) {
    std::vector<std::string> out;
    for (const auto& c : fake.Calls()) out.push_back(c.method);
    return out;
}

TEST_F(SdkProxyTest, EachRequestGoesOutAsItsCallWithinTheTable) {
    SdkProxy& sdk = SdkProxy::Instance();
    // Stops here if the client is missing: the requests would then go nowhere, and the indexed
    // reads of the recorded calls below would run past the end.
    ASSERT_TRUE(sdk.HasClient());
    sdk.Init();
    sdk.Pay(7, "Coins", 600);
    sdk.CheckPay(7);
    sdk.Exit();
    sdk.Login();
    sdk.Logout();
    sdk.LoadUserData();
    sdk.UpdateUserData("{\"No_Ads\":1}");
    sdk.ExCode();
    sdk.ExCode("FERN");
    sdk.OpenTerms();
    sdk.OpenPrivacy();
    sdk.OnMoreGames();
    sdk.LogEvent("e", "{}");
    sdk.ShowToast("hi", 1);
    sdk.SetFloatAdPosition(fh::AdPosition::BottomCenter);
    sdk.HideFloatAd();
    sdk.StartFromGameCenter();
    // ElementsAre wants the exact sequence, so the 18 requests must give 18 calls and nothing in
    // between. Both ExCode forms go out as "excode", and setting the ad position goes out as
    // "showFloatAd". A request added above needs its name at the same place here.
    EXPECT_THAT(Methods(*fake),
                ::testing::ElementsAre("init", "pay", "check_pay", "onExit", "login", "logout", "loadUserData",
                                       "updateUserData", "excode", "excode", "openTerms", "openPrivacy", "onMoreGame",
                                       "logEvent", "showToast", "showFloatAd", "hideFloatAd", "startFromGameCenter"));
    EXPECT_TRUE(fake->Violations().empty()) << ::testing::PrintToString(fake->Violations());
    // The short pay form sends an empty pay code.
    const auto pay = fake->Calls()[1];
    // The int id 7 travels as the text "7", while the price stays an int32_t. Reading an argument
    // with std::get also checks its type, since asking for the wrong alternative throws.
    EXPECT_EQ(std::get<std::string>(pay.args[1]), "7");
    EXPECT_EQ(std::get<std::string>(pay.args[2]), "");
    EXPECT_EQ(std::get<std::string>(pay.args[3]), "Coins");
    EXPECT_EQ(std::get<int32_t>(pay.args[4]), 600);
    // Index 15 is the sixteenth request, "showFloatAd", counted from "init" at 0; a request
    // inserted before it shifts this index. BottomCenter must arrive as the integer 10.
    EXPECT_EQ(fake->Calls()[15].args.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(fake->Calls()[15].args[1]), 10);
}

// Records every facade event with its record.
struct EventLog {
    std::vector<std::string> lines;
    // Filled in step with lines: entry i here is the sender of the event in line i.
    std::vector<const void*> senders;
    // The handlers keep a pointer to this log and nothing is returned to remove them with, so the
    // log must stay where it is and outlive every later raise on these events.
    void Attach(fh::SdkProxyEvents& ev) {
        // Each handler holds its own copy of this lambda, but the copies capture the same log
        // pointer and so append to the same two lists.
        auto add = [this](const void* s, std::string line) {
            senders.push_back(s);
            lines.push_back(std::move(line));
        };
        ev.OnPaySuccess.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "PaySuccess"); });
        // Code and message are joined into the line, so one string comparison covers the event
        // kind and its contents: code 5 with "card declined" reads "PayFailure 5 card declined".
        ev.OnPayFailure.Add([add](const void* s, const fh::FailedEventArgs& a) {
            add(s, "PayFailure " + std::to_string(a.Code) + " " + a.Message);
        });
        ev.OnPayCanceled.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "PayCanceled"); });
        // std::to_string writes a floating-point amount with six decimals, which is why the table
        // expects "0.000000" and not "0".
        ev.OnExcodeSuccess.Add([add](const void* s, const fh::RewardEventArgs& a) {
            add(s, "ExcodeSuccess " + a.Type + " " + std::to_string(a.Amount));
        });
        ev.OnExcodeFailure.Add([add](const void* s, const fh::FailedEventArgs& a) {
            add(s, "ExcodeFailure " + std::to_string(a.Code) + " " + a.Message);
        });
        ev.OnExcodeCanceled.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "ExcodeCanceled"); });
        ev.OnExitConfirm.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "ExitConfirm"); });
        ev.OnExitCancel.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "ExitCancel"); });
        ev.OnInitSuccess.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "InitSuccess"); });
        ev.OnLoginSuccess.Add([add](const void* s, const fh::LoginEventArgs& a) {
            add(s, "LoginSuccess " + std::to_string(a.Code) + " " + a.Message);
        });
        ev.OnLoginFailure.Add([add](const void* s, const fh::FailedEventArgs& a) {
            add(s, "LoginFailure " + std::to_string(a.Code) + " " + a.Message);
        });
        ev.OnLogout.Add([add](const void* s, const fh::EmptyEventArgs&) { add(s, "Logout"); });
        ev.OnUserDataLoaded.Add([add](const void* s, const fh::LoginEventArgs& a) { add(s, "UserDataLoaded " + a.Message); });
        ev.OnUserDataUpdate.Add([add](const void* s, const fh::LoginEventArgs& a) { add(s, "UserDataUpdate " + a.Message); });
    }
};

// One row of the table: request makes the facade pass a listener to the fake, answer fires one
// callback on it, and event is the exact line the log must then hold.
struct ListenerCase {
    const char* name;
    std::function<void(SdkProxy&)> request;
    std::function<void(fh::test::RecordingSdkBridge&)> answer;
    const char* event;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }

class ListenerEventTest : public SdkProxyTest, public ::testing::WithParamInterface<ListenerCase> {};

TEST_P(ListenerEventTest, EachListenerCallbackArrivesAsItsFacadeEvent) {
    const ListenerCase& c = GetParam();
    SdkProxy& sdk = SdkProxy::Instance();
    EventLog log;
    log.Attach(sdk.events);
    c.request(sdk);
    c.answer(*fake);
    // Exactly one line: a request that raised an event by itself, or a callback that raised two,
    // fails here. It is an ASSERT because the next lines read entry 0.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], c.event);
    // Handlers must see the facade as sender, not the client the callback came through.
    EXPECT_EQ(log.senders[0], &sdk);
}

// These four pick the listener of the newest request of their kind. They call back() on the list,
// so the matching request must have been made first.
auto LastPay = [](fh::test::RecordingSdkBridge& f) { return f.PayListeners().back(); };
auto LastExcode = [](fh::test::RecordingSdkBridge& f) { return f.ExcodeListeners().back(); };
auto LastExit = [](fh::test::RecordingSdkBridge& f) { return f.ExitListeners().back(); };
auto LastLogin = [](fh::test::RecordingSdkBridge& f) { return f.LoginListeners().back(); };

// The rows also fix which listener serves which request: CheckPay is answered through a pay
// listener, and Logout, LoadUserData and UpdateUserData through login listeners. Where a callback
// carries only text, the missing number is filled with zero: onFailure("used") becomes code 0, and
// an exchange reward puts its whole JSON text into Type with Amount 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ListenerEventTest,
    ::testing::Values(
        ListenerCase{"PaySuccess", [](SdkProxy& s) { s.Pay(1, "c", "n", 1); },
                     [](auto& f) { LastPay(f)->onPaySuccess(); }, "PaySuccess"},
        ListenerCase{"PayFailure", [](SdkProxy& s) { s.Pay(1, "c", "n", 1); },
                     [](auto& f) { LastPay(f)->onPayFailure(5, "card declined"); }, "PayFailure 5 card declined"},
        ListenerCase{"PayCanceled", [](SdkProxy& s) { s.CheckPay(1, "c"); },
                     [](auto& f) { LastPay(f)->onPayCanceled(); }, "PayCanceled"},
        ListenerCase{"ExcodeSuccess", [](SdkProxy& s) { s.ExCode("A"); },
                     [](auto& f) { LastExcode(f)->onSuccess("{\"award\":{\"Coin\":5}}"); },
                     "ExcodeSuccess {\"award\":{\"Coin\":5}} 0.000000"},
        ListenerCase{"ExcodeFailure", [](SdkProxy& s) { s.ExCode(); },
                     [](auto& f) { LastExcode(f)->onFailure("used"); }, "ExcodeFailure 0 used"},
        ListenerCase{"ExcodeCanceled", [](SdkProxy& s) { s.ExCode(); },
                     [](auto& f) { LastExcode(f)->onCanceled(); }, "ExcodeCanceled"},
        ListenerCase{"ExitConfirm", [](SdkProxy& s) { s.Exit(); },
                     [](auto& f) { LastExit(f)->onExitConfirm(); }, "ExitConfirm"},
        ListenerCase{"ExitCancel", [](SdkProxy& s) { s.Exit(); },
                     [](auto& f) { LastExit(f)->onExitCancel(); }, "ExitCancel"},
        ListenerCase{"LoginSuccess", [](SdkProxy& s) { s.Login(); },
                     [](auto& f) { LastLogin(f)->onSuccess("{\"uid\":\"u1\"}"); }, "LoginSuccess 0 {\"uid\":\"u1\"}"},
        ListenerCase{"LoginFailure", [](SdkProxy& s) { s.Login(); },
                     [](auto& f) { LastLogin(f)->onFailure("offline"); }, "LoginFailure 0 offline"},
        ListenerCase{"Logout", [](SdkProxy& s) { s.Logout(); }, [](auto& f) { LastLogin(f)->onLogout(); }, "Logout"},
        ListenerCase{"UserDataLoaded", [](SdkProxy& s) { s.LoadUserData(); },
                     [](auto& f) { LastLogin(f)->onUserDataLoaded("{\"a\":1}"); }, "UserDataLoaded {\"a\":1}"},
        ListenerCase{"UserDataUpdate", [](SdkProxy& s) { s.UpdateUserData("{}"); },
                     [](auto& f) { LastLogin(f)->onUserDataUpdate("{\"b\":2}"); }, "UserDataUpdate {\"b\":2}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdkProxyTest, AnyListenerReachesTheNewestClientAndAnEventWithoutHandlersIsDropped) {
    SdkProxy& sdk = SdkProxy::Instance();
    sdk.Pay(1, "c", "n", 1);
    auto first = fake->PayListeners().back();
    first->onPaySuccess();  // nobody listens yet: dropped without harm
    EventLog log;
    log.Attach(sdk.events);
    // Makes a newer listener, so that the callback below really comes from one that is no longer
    // the latest.
    sdk.Pay(2, "c", "n", 1);
    first->onPaySuccess();  // an old listener object still delivers
    // One line, not two: the success raised before the log was attached is not delivered
    // afterwards.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"PaySuccess"}));
}

TEST_F(SdkProxyTest, InitSuccessIsRaisedThroughTheSameEvents) {
    // No request passes an init listener; the SDK may still report its start.
    SdkProxy& sdk = SdkProxy::Instance();
    EventLog log;
    log.Attach(sdk.events);
    // Raised on the client's own events while the log listens on the facade's, so the line shows
    // that the one is passed on to the other.
    fh::SdkProxyClient::Current()->Events().OnInitSuccess.Raise(fh::SdkProxyClient::Current(), {});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"InitSuccess"}));
}

TEST_F(SdkProxyTest, AnExitConfirmArrivingWhenNoClientIsLeftStillQuits) {
    auto client = std::make_unique<fh::SdkProxyClient>(fake);
    client->Exit();
    // The listener is fetched while the client is alive and used after it is gone, like an exit
    // dialog answered late.
    auto listener = fake->ExitListeners().back();
    client.reset();
    ASSERT_EQ(fh::SdkProxyClient::Current(), nullptr);
    listener->onExitCancel();  // dropped
    EXPECT_FALSE(engine().quitRequested());
    // Confirm comes after cancel on purpose: once a quit is requested, the check that cancel asks
    // for none could no longer tell.
    listener->onExitConfirm();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(SdkProxyTest, SubscribingFromManyThreadsLosesNoHandler) {
    fh::SdkEvent<fh::EmptyEventArgs> event;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Each thread leaves 50 of these behind, so 8 threads leave 400 handlers that add
                // 1 each. A handler lost in a race would bring the total below 400.
                int keep = event.Add([&](const void*, const fh::EmptyEventArgs&) { ++calls; });
                // Adds 1000 instead of 1, so a single handler that survives its removal lifts the
                // total far above 400.
                int drop = event.Add([&](const void*, const fh::EmptyEventArgs&) { calls += 1000; });
                event.Remove(drop);
                (void)keep;
            }
        });
    // All threads are joined before the raise, so the count is taken over a finished list of
    // handlers.
    for (auto& th : threads) th.join();
    event.Raise(nullptr, {});
    EXPECT_EQ(calls.load(), 400);
}

}  // namespace
