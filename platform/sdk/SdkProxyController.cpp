/*
 * Lets game code make SDK requests with callbacks and get the answers on the main thread. A
 * request stores its callbacks and calls the SdkProxy facade; the facade's event is moved to the
 * main thread, and most answers then go through Later() and Deliver(), which wait kAnswerDelay
 * before calling back. Cancellations are passed on without that wait. One controller is kept at a
 * time, and login answers maintain UID, which decides whether user data requests reach the SDK.
 * The controller also answers questions about app and channel and stores the time of the last
 * pause or quit.
 */
#include "platform/sdk/SdkProxyController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/main_thread.h"
#include "host/platform.h"
#include "host/templates.h"
#include "platform/sdk/SdkProxy.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(SdkProxyController);

namespace {

host::Ref<SdkProxyController> g_instance;

void Log(const std::string& line) { DebugUtils::PlatformLog(LogType::Log, line); }

// SDK texts are outside input: anything that is not JSON reads as null.
nlohmann::json ParseJson(const std::string& text) {
    // The arguments after the text mean no parser callback and no exceptions: bad input, empty
    // text included, gives a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log("SdkProxyController: the SDK sent text that is not JSON");
        return nullptr;
    }
    return j;
}

std::string Lower(std::string s) {
    // std::tolower is undefined for most negative values, so the bytes go through unsigned char;
    // SDK text may hold bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool AppInfoIs(const char* key, const char* expected) {
    return SdkProxy::Instance().GetAppInfo(key, "") == expected;
}

bool ChannelIs(std::initializer_list<const char*> channels) {
    const std::string channel = SdkProxy::Instance().GetChannel();
    return std::any_of(channels.begin(), channels.end(), [&](const char* c) { return channel == c; });
}

// Takes the callback out before calling it, so a request made inside the callback keeps its own.
template <class F, class... A>
void CallOnce(F& callback, A&&... args) {
    F taken = std::move(callback);
    // A moved-from std::function may still hold something, so it is emptied by hand. Without this
    // the test of _OnExitConfirm in Deliver() could see a callback that was already used.
    callback = nullptr;
    if (taken) taken(std::forward<A>(args)...);
}

// Subscribes and returns the function that unsubscribes. That function refers to the event, so the
// event must outlive it; the events used here belong to an SdkProxy facade, which Reset() retires
// rather than destroys.
template <class Args, class H>
std::function<void()> Listen(SdkEvent<Args>& event, H handler) {
    const int id = event.Add([handler](const void*, const Args& args) { handler(args); });
    return [&event, id] { event.Remove(id); };
}

}  // namespace

SdkProxyController* SdkProxyController::Instance() { return g_instance.get(); }

// The first controller to wake is kept; a later one destroys its own object and leaves g_instance
// alone. Once the kept one is gone, the next to wake takes its place.
void SdkProxyController::OnWake() {
    if (g_instance && g_instance.get() != this) {
        host::Engine::Get().Destroy(object());
        return;
    }
    g_instance = ref<SdkProxyController>();
}

void SdkProxyController::OnStart() {
    if (g_instance.get() != this) return;
    StartRoutine(HideSplash());
    Initialize();
    IsTalkingData = false;
    IsStart = true;
}

// Unsubscribing does not stop a raise already walking its copy of the handler list, so a handler
// can still run after this; the weak handle taken in Subscribe() covers that case.
void SdkProxyController::OnDestroy() {
    for (auto& off : unsubscribe_) off();
    unsubscribe_.clear();
    if (g_instance.get() == this) g_instance = {};
}

void SdkProxyController::OnAppPause(bool paused) {
    // Before OnStart has run, a pause saves nothing, so the time stored by the previous run is not
    // overwritten that early.
    if (paused && IsStart) SaveLastTime();
}

void SdkProxyController::OnAppQuit() { SaveLastTime(); }

host::Routine SdkProxyController::HideSplash() {
    co_await host::RealSeconds(kAnswerDelay);
    CallAndroid("HideSplash");
    co_return;
}

void SdkProxyController::Initialize() {
    // A second subscription would run the user data callbacks twice for one answer, as they are
    // not used up by the first.
    if (IsInitialized) return;
    Subscribe();
    IsInitialized = true;
}

void SdkProxyController::Subscribe() {
    SdkProxyEvents& ev = SdkProxy::Instance().events;
    // Answers may come on the SDK's thread, even while this controller goes: the handlers hold
    // only a weak handle, and everything that touches the controller runs on the main thread.
    const host::Ref<SdkProxyController> self = ref<SdkProxyController>();
    // Wraps work so that it runs on the main thread with a live controller. The handle is resolved
    // when the work runs, not when the answer comes, so a controller destroyed in between drops
    // the answer.
    auto onMain = [self](std::function<void(SdkProxyController&)> work) {
        host::MainThread::Run([self, work = std::move(work)] {
            if (SdkProxyController* c = self.get()) work(*c);
        });
    };
    unsubscribe_.push_back(Listen(ev.OnExcodeSuccess, [onMain](const RewardEventArgs& r) {
        // Type carries the reply's JSON text here, copied because the record may be gone when the
        // work runs. Only the "award" member goes on: {"award":{"gold":5}} delivers {"gold":5},
        // while a reply that is not an object or lacks the member delivers null.
        onMain([text = r.Type](SdkProxyController& c) {
            Log("HandleExcodeSuccess");
            nlohmann::json reply = ParseJson(text);
            nlohmann::json award = reply.is_object() && reply.contains("award") ? reply["award"] : nlohmann::json();
            c.Later({Answer::ExcodeSuccess, std::move(award), {}});
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnExcodeFailure, [onMain](const FailedEventArgs& f) {
        onMain([f](SdkProxyController& c) { c.Later({Answer::ExcodeFailure, nullptr, f}); });
    }));
    unsubscribe_.push_back(Listen(ev.OnExcodeCanceled, [onMain](const EmptyEventArgs&) {
        // Cancels skip Later() and call back as soon as the main thread gets here.
        onMain([](SdkProxyController& c) { CallOnce(c._OnExcodeCanceled); });
    }));
    unsubscribe_.push_back(Listen(ev.OnExitConfirm, [onMain](const EmptyEventArgs&) {
        onMain([](SdkProxyController& c) {
            Log("HandleExitConfirm");
            c.Later({Answer::ExitConfirm, nullptr, {}});
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnExitCancel, [onMain](const EmptyEventArgs&) {
        onMain([](SdkProxyController& c) {
            Log("HandleExitCancel");
            CallOnce(c._OnExitCancel);
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnPaySuccess, [onMain](const EmptyEventArgs&) {
        onMain([](SdkProxyController& c) { c.Later({Answer::PaySuccess, nullptr, {}}); });
    }));
    unsubscribe_.push_back(Listen(ev.OnPayFailure, [onMain](const FailedEventArgs& f) {
        onMain([f](SdkProxyController& c) {
            Log("HandlePayFailed " + f.Message);
            c.Later({Answer::PayFailure, nullptr, f});
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnPayCanceled, [onMain](const EmptyEventArgs&) {
        onMain([](SdkProxyController& c) {
            Log("HandlePayCanceled");
            CallOnce(c._OnPayCanceled);
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnInitSuccess, [onMain](const EmptyEventArgs&) {
        onMain([](SdkProxyController& c) {
            Log("HandleInitSuccess");
            c.OnInitSuccess.Raise(&c, EmptyEventArgs{});
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnLoginSuccess, [onMain](const LoginEventArgs& a) {
        onMain([text = a.Message](SdkProxyController& c) {
            Log("HandleLoginSuccess");
            c.Later({Answer::LoginSuccess, ParseJson(text), {}});
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnLoginFailure, [onMain](const FailedEventArgs& f) {
        onMain([f](SdkProxyController& c) { c.Later({Answer::LoginFailure, nullptr, f}); });
    }));
    unsubscribe_.push_back(Listen(ev.OnLogout, [onMain](const EmptyEventArgs&) {
        onMain([](SdkProxyController& c) { c.Later({Answer::Logout, nullptr, {}}); });
    }));
    unsubscribe_.push_back(Listen(ev.OnUserDataLoaded, [onMain](const LoginEventArgs& a) {
        onMain([text = a.Message](SdkProxyController& c) {
            Log("HandleUserDataLoaded");
            c.Later({Answer::UserDataLoaded, ParseJson(text), {}});
        });
    }));
    unsubscribe_.push_back(Listen(ev.OnUserDataUpdate, [onMain](const LoginEventArgs& a) {
        onMain([text = a.Message](SdkProxyController& c) {
            Log("HandleUserDataUpdate");
            c.Later({Answer::UserDataUpdate, ParseJson(text), {}});
        });
    }));
}

void SdkProxyController::Later(Carried carried) {
    // The login state changes at once; the callback waits.
    switch (carried.kind) {
        case Answer::LoginSuccess:
            if (carried.value.is_object() && carried.value.contains("uid")) {
                const nlohmann::json& uid = carried.value["uid"];
                // A number is turned into text: {"uid":1234} gives "1234". Other types give empty
                // text. That, or the word false in any letter case, leaves UID as it was, so a
                // login success without a usable uid does not clear an earlier one.
                std::string text = uid.is_string() ? uid.get<std::string>() : uid.is_number() ? uid.dump() : "";
                if (!text.empty() && Lower(text) != "false") UID = text;
            }
            break;
        case Answer::LoginFailure:
        case Answer::Logout: UID.clear(); break;
        default: break;
    }
    StartRoutine(Deliver(std::move(carried)));
}

// Takes its argument by value so that it lives in the coroutine frame across the wait; a reference
// to the caller's object would dangle. The callbacks are looked up after the wait, so the one
// stored at that moment gets the answer.
host::Routine SdkProxyController::Deliver(Carried carried) {
    co_await host::RealSeconds(kAnswerDelay);
    switch (carried.kind) {
        case Answer::PaySuccess: CallOnce(_OnPaySuccess); break;
        case Answer::PayFailure: CallOnce(_OnPayFailure, carried.failure); break;
        case Answer::ExcodeSuccess: CallOnce(_OnExcodeSuccess, carried.value); break;
        case Answer::ExcodeFailure: CallOnce(_OnExcodeFailure, carried.failure); break;
        case Answer::ExitConfirm:
            if (_OnExitConfirm) CallOnce(_OnExitConfirm);
            else host::Engine::Get().RequestQuit();
            break;
        case Answer::LoginSuccess: CallOnce(_OnLoginSuccess, carried.value); break;
        case Answer::LoginFailure: CallOnce(_OnLoginFailure, carried.failure); break;
        case Answer::Logout: CallOnce(_OnLogout); break;
        case Answer::UserDataLoaded:
            // User data callbacks stay stored after use, unlike the others, so a further answer
            // from the SDK reaches the same one.
            if (_OnUserDataLoaded) {
                JsonAction keep = _OnUserDataLoaded;  // a copy: the callback may replace itself
                keep(carried.value);
            }
            break;
        case Answer::UserDataUpdate:
            if (_OnUserDataUpdate) {
                JsonAction keep = _OnUserDataUpdate;
                keep(carried.value);
            }
            break;
    }
    co_return;
}

// ---- requests ----

void SdkProxyController::Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice,
                             Action onPaySuccess, FailAction onPayFailure, Action onPayCanceled) {
    // The callbacks are stored before the request goes out, so they are in place however soon the
    // answer comes. One set is kept, so a second Pay replaces the callbacks of the first.
    _OnPaySuccess = std::move(onPaySuccess);
    _OnPayFailure = std::move(onPayFailure);
    _OnPayCanceled = std::move(onPayCanceled);
    SdkProxy::Instance().Pay(payId, payCode, payName, payPrice);
}

void SdkProxyController::Pay(int32_t payId, const std::string& payName, int32_t payPrice, Action onPaySuccess,
                             FailAction onPayFailure, Action onPayCanceled) {
    Pay(payId, "", payName, payPrice, std::move(onPaySuccess), std::move(onPayFailure), std::move(onPayCanceled));
}

void SdkProxyController::Pay(const std::string& productId, Action onPaySuccess, FailAction onPayFailure,
                             Action onPayCanceled) {
    // The product id is matched against the codes of the pay points. Code and name are optional
    // there and go out as empty text when absent.
    PayPoint point = GetPayPoint(productId);
    Pay(point.id, point.code.value_or(""), point.name.value_or(""), point.price, std::move(onPaySuccess),
        std::move(onPayFailure), std::move(onPayCanceled));
}

void SdkProxyController::CheckPay(int32_t payId, const std::string& payCode, Action onPaySuccess,
                                  FailAction onPayFailure) {
    _OnPaySuccess = std::move(onPaySuccess);
    _OnPayFailure = std::move(onPayFailure);
    SdkProxy::Instance().CheckPay(payId, payCode);
}

void SdkProxyController::CheckPay(int32_t payId, Action onPaySuccess, FailAction onPayFailure) {
    CheckPay(payId, "", std::move(onPaySuccess), std::move(onPayFailure));
}

void SdkProxyController::CheckPay(const std::string& productId, Action onPaySuccess, FailAction onPayFailure) {
    CheckPay(GetPayPoint(productId).id, "", std::move(onPaySuccess), std::move(onPayFailure));
}

void SdkProxyController::Exit(Action onExitConfirm, Action onExitCancel) {
    _OnExitConfirm = std::move(onExitConfirm);
    _OnExitCancel = std::move(onExitCancel);
    SdkProxy::Instance().Exit();
}

void SdkProxyController::Excode(const std::string& code, JsonAction onExcodeSuccess, FailAction onExcodeFailure,
                                Action onExcodeCanceled) {
    _OnExcodeSuccess = std::move(onExcodeSuccess);
    _OnExcodeFailure = std::move(onExcodeFailure);
    _OnExcodeCanceled = std::move(onExcodeCanceled);
    if (code.empty()) SdkProxy::Instance().ExCode();
    else SdkProxy::Instance().ExCode(code);
}

void SdkProxyController::Login(JsonAction onLoginSuccess, FailAction onLoginFailure) {
    _OnLoginSuccess = std::move(onLoginSuccess);
    _OnLoginFailure = std::move(onLoginFailure);
    SdkProxy::Instance().Login();
}

void SdkProxyController::Logout(Action onLogout) {
    _OnLogout = std::move(onLogout);
    SdkProxy::Instance().Logout();
}

void SdkProxyController::LoadUserData(JsonAction onUserDataLoaded) {
    _OnUserDataLoaded = std::move(onUserDataLoaded);
    // With no user logged in the SDK is not asked: an empty object comes back through Later(),
    // after the same wait as a real answer.
    if (!UID.empty()) SdkProxy::Instance().LoadUserData();
    else Later({Answer::UserDataLoaded, nlohmann::json::object(), {}});
}

void SdkProxyController::UpdateUserData(const std::string& data, JsonAction onUserDataUpdate) {
    _OnUserDataUpdate = std::move(onUserDataUpdate);
    if (!UID.empty()) SdkProxy::Instance().UpdateUserData(data);
    else Later({Answer::UserDataUpdate, nlohmann::json::object(), {}});
}

void SdkProxyController::UpdateUserData(const std::string& key, const std::string& value,
                                        JsonAction onUserDataUpdate) {
    nlohmann::json data = nlohmann::json::object();
    data[key] = value;
    // Compact output, and invalid UTF-8 in the key or value is replaced instead of making dump()
    // throw. Key "level" with value "3" sends {"level":"3"}; the integer overload sends
    // {"level":3}.
    UpdateUserData(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), std::move(onUserDataUpdate));
}

void SdkProxyController::UpdateUserData(const std::string& key, int32_t value, JsonAction onUserDataUpdate) {
    nlohmann::json data = nlohmann::json::object();
    data[key] = value;
    UpdateUserData(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), std::move(onUserDataUpdate));
}

// ---- app information ----

bool SdkProxyController::IsCADPA() { return AppInfoIs("cadpa", "true"); }
// The two demo flags are compared with "y", where the neighbouring ones use "true".
bool SdkProxyController::IsDemo() { return AppInfoIs("demo", "y"); }
bool SdkProxyController::IsDemoAd() { return AppInfoIs("demoAd", "y"); }
bool SdkProxyController::IsMoreAd() { return AppInfoIs("moreAd", "true"); }
bool SdkProxyController::IsRewardVideo() { return AppInfoIs("reward_video", "true"); }
bool SdkProxyController::IsAdFlag() { return AppInfoIs("ad_flag", "true"); }
bool SdkProxyController::IsIAP() { return AppInfoIs("iap", "true"); }
bool SdkProxyController::IsExcode() { return AppInfoIs("excode", "true"); }
bool SdkProxyController::IsHelp() { return AppInfoIs("help", "true"); }
bool SdkProxyController::IsPrivacy() { return AppInfoIs("privacy", "true"); }
bool SdkProxyController::IsProtocol() { return AppInfoIs("protocol", "true"); }
bool SdkProxyController::IsMore() { return AppInfoIs("more", "true"); }
// Looks for the part anywhere in the text, ignoring case, so a value such as "IAP_IAA" makes this
// and HasIAA() both true.
bool SdkProxyController::HasIAP() {
    return Lower(SdkProxy::Instance().GetAppInfo("mtz_type", "")).find("iap") != std::string::npos;
}
bool SdkProxyController::HasIAA() {
    return Lower(SdkProxy::Instance().GetAppInfo("mtz_type", "")).find("iaa") != std::string::npos;
}
std::string SdkProxyController::Lang() { return SdkProxy::Instance().GetAppInfo("lang", ""); }
std::string SdkProxyController::GetAppInfo(const std::string& key, const std::string& defVal) {
    return SdkProxy::Instance().GetAppInfo(key, defVal);
}

bool SdkProxyController::IsTranssion() { return ChannelIs({"cy", "cy1"}); }
bool SdkProxyController::IsOppo() { return ChannelIs({"oppo"}); }
bool SdkProxyController::IsVivo() { return ChannelIs({"vivo"}); }
bool SdkProxyController::IsGP() { return ChannelIs({"google"}); }
// A list of exclusions: a channel not named here counts as yes, and so does the empty channel
// given when there is no client.
bool SdkProxyController::IsInGameBannerAd() { return !ChannelIs({"google", "cy", "cyGP", "apple"}); }

// ---- pay points ----

std::vector<PayPoint> SdkProxyController::GetPayPoints() { return SdkProxy::Instance().GetPayPoints(); }

// The product id is compared with the code, not the id, and the first match wins. Points without a
// code are skipped; no match gives a default PayPoint.
PayPoint SdkProxyController::GetPayPoint(const std::string& productId) {
    for (const PayPoint& point : SdkProxy::Instance().GetPayPoints())
        if (point.code && *point.code == productId) return point;
    return PayPoint{};
}

nlohmann::json SdkProxyController::GetPayPoint(int32_t payId) {
    return ParseJson(SdkProxy::Instance().GetPayPoint(payId).ToJsonString());
}

// Goes from the id to a code and from there to the entry of the full list with that code. The
// result is a default PayPoint when either step finds nothing.
PayPoint SdkProxyController::GetPayPointById(int32_t payId) {
    nlohmann::json point = GetPayPoint(payId);
    if (!point.is_object() || !point.contains("code") || !point["code"].is_string()) return PayPoint{};
    return GetPayPoint(point["code"].get<std::string>());
}

std::string SdkProxyController::FormatPrice(int32_t payId) {
    PayPoint point = SdkProxy::Instance().GetPayPoint(payId);
    Log(fmt::format("FormatPrice payId={0}, price={1}", point.id, point.price));
    // The price counts hundredths of the unit shown, and integer division drops the rest: 600
    // gives "6元" and 1250 gives "12元".
    return std::to_string(point.price / 100) + "元";
}

void SdkProxyController::CallAndroid(const std::string& method, const std::vector<std::string>& args) {
    // No host activity on this platform: nothing to call.
    DebugUtils::Log(DebugType::SDK, "CallAndroid " + method + " (" + std::to_string(args.size()) +
                                        " arguments): no host activity here");
}

// ---- forwarding ----

std::string SdkProxyController::GetConfig() { return SdkProxy::Instance().GetConfig(); }
std::string SdkProxyController::GetChannel() { return SdkProxy::Instance().GetChannel(); }
std::string SdkProxyController::GetAppName() { return SdkProxy::Instance().GetAppName(); }
std::string SdkProxyController::GetPackageName() { return SdkProxy::Instance().GetPackageName(); }
std::string SdkProxyController::GetVersionName() { return SdkProxy::Instance().GetVersionName(); }
int32_t SdkProxyController::GetVersionCode() { return SdkProxy::Instance().GetVersionCode(); }
void SdkProxyController::ShowToast(const std::string& msg, int32_t duration) {
    SdkProxy::Instance().ShowToast(msg, duration);
}
void SdkProxyController::OnMoreGames() { SdkProxy::Instance().OnMoreGames(); }
void SdkProxyController::SetFloatAdPosition(AdPosition position) { SdkProxy::Instance().SetFloatAdPosition(position); }
bool SdkProxyController::IsStartFromGameCenter() { return SdkProxy::Instance().IsStartFromGameCenter(); }
void SdkProxyController::StartFromGameCenter() { SdkProxy::Instance().StartFromGameCenter(); }
void SdkProxyController::LogEvent(const std::string& name, const std::string& data) {
    SdkProxy::Instance().LogEvent(name, data);
}
// std::map walks its keys in sorted order and ordered_json keeps the order of insertion, so the
// same data gives the same text every time.
void SdkProxyController::LogEvent(const std::string& name, const std::map<std::string, std::string>& data) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : data) j[k] = v;
    LogEvent(name, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// ---- the last pause or quit ----

int64_t SdkProxyController::NowFileTime() {
    constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns since 1601
    const double utc = host::Engine::Running() ? host::Time().NowUtcSeconds() : host::Clock().NowUtcSeconds();
    // Seconds become 100 ns steps: 1.5 s after the epoch adds 15000000 to the base.
    return kUnixEpochAsFileTime + static_cast<int64_t>(std::llround(utc * 1e7));
}

void SdkProxyController::SaveLastTime() { host::Prefs::SetString(kLastTimeKey, std::to_string(NowFileTime())); }

int64_t SdkProxyController::GetLastTime() {
    const std::string text = host::Prefs::GetString(kLastTimeKey, "");
    // With nothing stored, the current time is the answer, so GetOfflineTimeSpan() comes out near
    // zero on a first run.
    if (text.empty()) return NowFileTime();
    try {
        std::size_t used = 0;
        // stoll throws on text without a leading number or out of range, and stops at the first
        // character that does not fit: "123abc" gives 123 with `used` 3 of 6, so it is refused.
        // Each bad case falls through to the current time.
        const long long value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return NowFileTime();
}

void SdkProxyController::RemoveLastTime() { host::Prefs::DeleteKey(kLastTimeKey); }

// Counted in 100 ns steps: a minute away is 600000000. The span is negative when the clock was set
// back after the save.
int64_t SdkProxyController::GetOfflineTimeSpan() { return NowFileTime() - GetLastTime(); }

}  // namespace fh
