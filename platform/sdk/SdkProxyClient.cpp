/*
 * Sends requests through the bridge calls and turns the SDK's listener callbacks into client
 * events. A request that expects an answer hands over a new listener object. The listeners hold no
 * client; when called back they look up the current one and raise the matching event there, so an
 * answer can reach a different client than the one that asked. The constructor makes a client
 * current and the destructor withdraws it. Plain queries return their result directly and involve
 * no listener.
 */
#include "platform/sdk/SdkProxyClient.h"

#include "host/engine.h"
#include "host/main_thread.h"

namespace fh {
namespace {

// Raises one event of the client callbacks are delivered to; a callback with no client is dropped.
template <class Args>
void RaiseOnCurrent(SdkEvent<Args> SdkProxyEvents::*event, const Args& args) {
    // The pointer is read once, so the null test and the raise use the same client. The pointer to
    // member names the event without needing a client in advance.
    if (SdkProxyClient* client = SdkProxyClient::Current()) (client->Events().*event).Raise(client, args);
}

// Hands the quit to the main thread, since the callback may come on another one. Whether the
// engine runs is tested there, at the moment of the quit.
void QuitApplication() {
    host::MainThread::Run([] {
        if (host::Engine::Running()) host::Engine::Get().RequestQuit();
    });
}

// Serves both Pay and CheckPay, so the two kinds of answer raise the same events and subscribers
// cannot tell them apart by the event.
class PayListener final : public OnPayListener {
public:
    void onPaySuccess() override { RaiseOnCurrent(&SdkProxyEvents::OnPaySuccess, EmptyEventArgs{}); }
    void onPayFailure(int32_t code, const std::string& msg) override {
        RaiseOnCurrent(&SdkProxyEvents::OnPayFailure, FailedEventArgs{code, msg});
    }
    void onPayCanceled() override { RaiseOnCurrent(&SdkProxyEvents::OnPayCanceled, EmptyEventArgs{}); }
};

class ExcodeListener final : public OnExcodeListener {
public:
    void onSuccess(const std::string& jsonText) override {
        RaiseOnCurrent(&SdkProxyEvents::OnExcodeSuccess, RewardEventArgs{jsonText, 0});
    }
    void onFailure(const std::string& msg) override {
        // This callback brings no error code, so the record's code is 0.
        RaiseOnCurrent(&SdkProxyEvents::OnExcodeFailure, FailedEventArgs{0, msg});
    }
    void onCanceled() override { RaiseOnCurrent(&SdkProxyEvents::OnExcodeCanceled, EmptyEventArgs{}); }
};

class ExitListener final : public OnExitListener {
public:
    void onExitConfirm() override {
        // With nobody to tell, the player's choice still holds.
        if (!SdkProxyClient::Current()) {
            QuitApplication();
            return;
        }
        RaiseOnCurrent(&SdkProxyEvents::OnExitConfirm, EmptyEventArgs{});
    }
    void onExitCancel() override { RaiseOnCurrent(&SdkProxyEvents::OnExitCancel, EmptyEventArgs{}); }
};

// Serves login, logout and both user data requests. onFailure does not know which of them failed
// and raises OnLoginFailure for each.
class LoginListener final : public OnLoginListener {
public:
    void onSuccess(const std::string& jsonText) override {
        RaiseOnCurrent(&SdkProxyEvents::OnLoginSuccess, LoginEventArgs{0, jsonText});
    }
    void onFailure(const std::string& msg) override {
        RaiseOnCurrent(&SdkProxyEvents::OnLoginFailure, FailedEventArgs{0, msg});
    }
    void onLogout() override { RaiseOnCurrent(&SdkProxyEvents::OnLogout, EmptyEventArgs{}); }
    void onUserDataLoaded(const std::string& jsonText) override {
        RaiseOnCurrent(&SdkProxyEvents::OnUserDataLoaded, LoginEventArgs{0, jsonText});
    }
    void onUserDataUpdate(const std::string& jsonText) override {
        RaiseOnCurrent(&SdkProxyEvents::OnUserDataUpdate, LoginEventArgs{0, jsonText});
    }
};

template <class Args>
void GiveDoNothingHandler(SdkEvent<Args>& event) {
    // With this in place HasHandlers() is true for the event from the start, even with no outside
    // subscriber.
    event.Add([](const void*, const Args&) {});
}

}  // namespace

// The bridge must not be null, as it is dereferenced at once. `this->bridge` is needed because the
// parameter of the same name has been moved from by then. The header must keep `bridge` declared
// before `calls`, since members are set up in that order.
SdkProxyClient::SdkProxyClient(std::shared_ptr<SdkBridge> bridge) : bridge(std::move(bridge)), calls(*this->bridge) {
    GiveDoNothingHandler(events.OnPaySuccess);
    GiveDoNothingHandler(events.OnPayFailure);
    GiveDoNothingHandler(events.OnPayCanceled);
    GiveDoNothingHandler(events.OnExcodeSuccess);
    GiveDoNothingHandler(events.OnExcodeFailure);
    GiveDoNothingHandler(events.OnExcodeCanceled);
    GiveDoNothingHandler(events.OnExitConfirm);
    GiveDoNothingHandler(events.OnExitCancel);
    GiveDoNothingHandler(events.OnInitSuccess);
    GiveDoNothingHandler(events.OnLoginSuccess);
    GiveDoNothingHandler(events.OnLoginFailure);
    GiveDoNothingHandler(events.OnLogout);
    GiveDoNothingHandler(events.OnUserDataLoaded);
    GiveDoNothingHandler(events.OnUserDataUpdate);
    // Comes last, so callbacks cannot reach this client before its events are set up. It replaces
    // an earlier client as the target.
    instance.store(this);
}

SdkProxyClient::~SdkProxyClient() {
    SdkProxyClient* self = this;
    // Withdraws only itself: if A is made, then B, and A is destroyed, the value found is B and B
    // stays current. On a mismatch the call writes the found value into `self`, hence the local
    // copy.
    instance.compare_exchange_strong(self, nullptr);
}

void SdkProxyClient::Init() { calls.Init(); }
std::string SdkProxyClient::GetConfig() { return calls.GetConfig(); }
std::string SdkProxyClient::GetChannel() { return calls.GetChannel(); }

void SdkProxyClient::Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice) {
    calls.Pay(payId, payCode, payName, payPrice, std::make_shared<PayListener>());
}

void SdkProxyClient::CheckPay(int32_t payId, const std::string& payCode) {
    calls.CheckPay(payId, payCode, std::make_shared<PayListener>());
}

void SdkProxyClient::Exit() { calls.Exit(std::make_shared<ExitListener>()); }
void SdkProxyClient::Login() { calls.Login(std::make_shared<LoginListener>()); }
void SdkProxyClient::Logout() { calls.Logout(std::make_shared<LoginListener>()); }
void SdkProxyClient::LoadUserData() { calls.LoadUserData(std::make_shared<LoginListener>()); }
void SdkProxyClient::UpdateUserData(const std::string& data) {
    calls.UpdateUserData(data, std::make_shared<LoginListener>());
}
void SdkProxyClient::ExCode() { calls.ExCode(std::make_shared<ExcodeListener>()); }
void SdkProxyClient::ExCode(const std::string& code) { calls.ExCode(code, std::make_shared<ExcodeListener>()); }
PayPoint SdkProxyClient::GetPayPoint(int32_t payId) { return calls.GetPayPoint(payId); }
std::vector<PayPoint> SdkProxyClient::GetPayPoints() { return calls.GetPayPoints(); }
void SdkProxyClient::OpenTerms() { calls.OpenTerms(); }
void SdkProxyClient::OpenPrivacy() { calls.OpenPrivacy(); }
std::string SdkProxyClient::GetAppInfo(const std::string& k, const std::string& defVal) {
    return calls.GetAppInfo(k, defVal);
}
void SdkProxyClient::OnMoreGames() { calls.OnMoreGames(); }
std::string SdkProxyClient::GetAppName() { return calls.GetAppName(); }
std::string SdkProxyClient::GetPackageName() { return calls.GetPackageName(); }
std::string SdkProxyClient::GetVersionName() { return calls.GetVersionName(); }
int32_t SdkProxyClient::GetVersionCode() { return calls.GetVersionCode(); }
void SdkProxyClient::LogEvent(const std::string& name, const std::string& data) { calls.LogEvent(name, data); }
void SdkProxyClient::ShowToast(const std::string& msg, int32_t duration) { calls.ShowToast(msg, duration); }
void SdkProxyClient::SetFloatAdPosition(AdPosition position) { calls.SetFloatAdPosition(position); }
void SdkProxyClient::ShowFloatAd(AdPosition position) { calls.ShowFloatAd(position); }
void SdkProxyClient::HideFloatAd() { calls.HideFloatAd(); }
bool SdkProxyClient::IsStartFromGameCenter() { return calls.IsStartFromGameCenter(); }
void SdkProxyClient::StartFromGameCenter() { calls.StartFromGameCenter(); }

}  // namespace fh
