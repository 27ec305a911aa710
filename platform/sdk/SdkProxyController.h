#pragma once
// The one object through which the game uses the channel SDK. It keeps the callbacks of each kind
// of request, subscribes once to the facade's events and hands every answer back to the main
// thread: successes, failures and exit confirms 0.1 s of real time later, cancels at once.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/object.h"
#include "host/ref.h"
#include "host/routine.h"
#include "platform/sdk/SdkBridge.h"
#include "platform/sdk/SdkEvent.h"

namespace fh {

class SdkProxyController final : public host::Behaviour {
public:
    using Action = std::function<void()>;
    using FailAction = std::function<void(const FailedEventArgs&)>;
    using JsonAction = std::function<void(const nlohmann::json&)>;

    // How long an answer waits before its callback runs, in real seconds.
    static constexpr double kAnswerDelay = 0.1;

    // The controller of the running game; null before the first scene woke it.
    static SdkProxyController* Instance();

    bool IsInitialized = false;
    Action _OnExitConfirm, _OnExitCancel;
    Action _OnPaySuccess;
    FailAction _OnPayFailure;
    Action _OnPayCanceled;
    JsonAction _OnExcodeSuccess;  // gets the reply's "award" (null when it has none)
    FailAction _OnExcodeFailure;
    Action _OnExcodeCanceled;
    SdkEvent<EmptyEventArgs> OnInitSuccess;
    JsonAction _OnLoginSuccess;
    FailAction _OnLoginFailure;
    Action _OnLogout;
    JsonAction _OnUserDataLoaded, _OnUserDataUpdate;  // kept after a call, unlike the others
    std::string UID;  // the logged-in SDK user; empty when nobody is
    bool IsStart = false;
    bool IsTalkingData = false;

    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    // Subscribes to the facade's events, once.
    void Initialize();

    // Requests. Each replaces the stored callbacks of its kind, absent ones included.
    void Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice,
             Action onPaySuccess, FailAction onPayFailure, Action onPayCanceled);
    void Pay(int32_t payId, const std::string& payName, int32_t payPrice, Action onPaySuccess, FailAction onPayFailure,
             Action onPayCanceled);
    void Pay(const std::string& productId, Action onPaySuccess, FailAction onPayFailure, Action onPayCanceled);
    // The cancel callback is left as it was.
    void CheckPay(int32_t payId, const std::string& payCode, Action onPaySuccess, FailAction onPayFailure);
    void CheckPay(int32_t payId, Action onPaySuccess, FailAction onPayFailure);
    void CheckPay(const std::string& productId, Action onPaySuccess, FailAction onPayFailure);
    // A confirm with no callback stored quits the application.
    void Exit(Action onExitConfirm, Action onExitCancel);
    // An empty code lets the SDK ask the player for one.
    void Excode(const std::string& code, JsonAction onExcodeSuccess, FailAction onExcodeFailure,
                Action onExcodeCanceled);
    void Login(JsonAction onLoginSuccess, FailAction onLoginFailure);
    void Logout(Action onLogout);
    // Without a logged-in user nothing is sent and the callback gets {} 0.1 s later.
    void LoadUserData(JsonAction onUserDataLoaded);
    void UpdateUserData(const std::string& data, JsonAction onUserDataUpdate);
    void UpdateUserData(const std::string& key, const std::string& value, JsonAction onUserDataUpdate);
    void UpdateUserData(const std::string& key, int32_t value, JsonAction onUserDataUpdate);

    // App-information flags of the distribution, asked anew at every read.
    static bool IsCADPA();
    static bool IsDemo();
    static bool IsDemoAd();
    static bool IsMoreAd();
    static bool IsRewardVideo();
    static bool IsAdFlag();
    static bool IsIAP();
    static bool IsExcode();
    static bool IsHelp();
    static bool IsPrivacy();
    static bool IsProtocol();
    static bool IsMore();
    static bool HasIAP();
    static bool HasIAA();
    static std::string Lang();
    static std::string GetAppInfo(const std::string& key, const std::string& defVal);

    // Channel tests.
    static bool IsTranssion();
    static bool IsOppo();
    static bool IsVivo();
    static bool IsGP();
    static bool IsInGameBannerAd();

    // Pay points.
    static std::vector<PayPoint> GetPayPoints();
    static PayPoint GetPayPoint(const std::string& productId);  // the first with that code, else empty
    static nlohmann::json GetPayPoint(int32_t payId);
    static PayPoint GetPayPointById(int32_t payId);
    static std::string FormatPrice(int32_t payId);

    // Host activity methods; there is no host activity on the desktop, so these only log.
    static void CallAndroid(const std::string& method, const std::vector<std::string>& args = {});
    static void OpenTerms() { CallAndroid("OpenTerms"); }
    static void OpenPrivacy() { CallAndroid("OpenPrivacy"); }
    static void OpenHelp() { CallAndroid("OpenHelp"); }

    // Forwarded as they are.
    static std::string GetConfig();
    static std::string GetChannel();
    static std::string GetAppName();
    static std::string GetPackageName();
    static std::string GetVersionName();
    static int32_t GetVersionCode();
    static void ShowToast(const std::string& msg, int32_t duration);
    static void OnMoreGames();
    static void SetFloatAdPosition(AdPosition position);
    static bool IsStartFromGameCenter();
    static void StartFromGameCenter();
    static void LogEvent(const std::string& name, const std::string& data);
    static void LogEvent(const std::string& name, const std::map<std::string, std::string>& data);

    // "__last_time__": the time of the last pause or quit as a Windows file time.
    static constexpr const char* kLastTimeKey = "__last_time__";
    static void SaveLastTime();
    static int64_t GetLastTime();  // now when missing
    static void RemoveLastTime();
    static int64_t GetOfflineTimeSpan();
    // Local time now as a Windows file time (100 ns since 1601-01-01).
    static int64_t NowFileTime();

private:
    enum class Answer { PaySuccess, PayFailure, ExcodeSuccess, ExcodeFailure, ExitConfirm, LoginSuccess,
                        LoginFailure, Logout, UserDataLoaded, UserDataUpdate };
    struct Carried {
        Answer kind;
        nlohmann::json value;
        FailedEventArgs failure;
    };
    // Hands an answer to the main thread and runs its callback 0.1 s of real time later.
    void Later(Carried carried);
    host::Routine Deliver(Carried carried);
    host::Routine HideSplash();
    void Subscribe();

    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace fh
