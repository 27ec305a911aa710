/*
 * Gives the process one shared front for the SDK client. Instance() builds the facade on first use
 * around the client the factory returns, and the constructor links the client's events to the
 * facade's own. Requests then pass straight to the client, while answers come back as events
 * raised with the facade as sender. A null client is a normal state: requests do nothing and
 * queries give fixed values. Reset() ends the client but retires the facade, so references handed
 * out earlier stay valid.
 */
#include "platform/sdk/SdkProxy.h"

#include <mutex>

#include "platform/sdk/MyAppClientFactory.h"

namespace fh {
namespace {

// Guards g_instance and g_retired. The mutex is not recursive and the facade is built while it is
// held, so nothing the factory or the constructor runs may call Instance() or Reset().
std::mutex g_lock;
std::shared_ptr<SdkProxy> g_instance;
// Keeps a reset facade alive for callers still holding a reference to it.
std::vector<std::shared_ptr<SdkProxy>> g_retired;

}  // namespace

SdkProxy& SdkProxy::Instance() {
    std::lock_guard lock(g_lock);
    // The constructor is private, so std::make_shared could not reach it.
    if (!g_instance) g_instance.reset(new SdkProxy(MyAppClientFactory::SdkProxy()));
    return *g_instance;
}

void SdkProxy::Reset() {
    std::lock_guard lock(g_lock);
    if (!g_instance) return;
    // The old client goes now, so callbacks stop reaching it; its facade stays for whoever
    // still holds a reference to its events.
    g_instance->client.reset();
    // The move leaves g_instance null, which is what makes the next Instance() build a new facade.
    // A retired facade has no client left and answers like one made without a client.
    g_retired.push_back(std::move(g_instance));
}

SdkProxy::SdkProxy(std::unique_ptr<ISdkProxyClient> c) : client(std::move(c)) {
    if (client) ForwardEvents();
}

// Members go in reverse order of declaration: the client, whose handlers refer to `events` and to
// this facade, goes before `events`.
SdkProxy::~SdkProxy() = default;

// An event left out of this list would never reach subscribers of the facade. The handler ids are
// dropped because the links end with the client, which in SdkProxyClient holds the handler lists.
void SdkProxy::ForwardEvents() {
    SdkProxyEvents& c = client->Events();
    ForwardEvent(c.OnPaySuccess, events.OnPaySuccess, this);
    ForwardEvent(c.OnPayFailure, events.OnPayFailure, this);
    ForwardEvent(c.OnPayCanceled, events.OnPayCanceled, this);
    ForwardEvent(c.OnExcodeSuccess, events.OnExcodeSuccess, this);
    ForwardEvent(c.OnExcodeFailure, events.OnExcodeFailure, this);
    ForwardEvent(c.OnExcodeCanceled, events.OnExcodeCanceled, this);
    ForwardEvent(c.OnExitConfirm, events.OnExitConfirm, this);
    ForwardEvent(c.OnExitCancel, events.OnExitCancel, this);
    ForwardEvent(c.OnInitSuccess, events.OnInitSuccess, this);
    ForwardEvent(c.OnLoginSuccess, events.OnLoginSuccess, this);
    ForwardEvent(c.OnLoginFailure, events.OnLoginFailure, this);
    ForwardEvent(c.OnLogout, events.OnLogout, this);
    ForwardEvent(c.OnUserDataLoaded, events.OnUserDataLoaded, this);
    ForwardEvent(c.OnUserDataUpdate, events.OnUserDataUpdate, this);
}

void SdkProxy::Init() { if (client) client->Init(); }
std::string SdkProxy::GetConfig() { return client ? client->GetConfig() : std::string(); }
std::string SdkProxy::GetChannel() { return client ? client->GetChannel() : std::string(); }
void SdkProxy::Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice) {
    if (client) client->Pay(payId, payCode, payName, payPrice);
}
void SdkProxy::Pay(int32_t payId, const std::string& payName, int32_t payPrice) { Pay(payId, "", payName, payPrice); }
void SdkProxy::CheckPay(int32_t payId, const std::string& payCode) { if (client) client->CheckPay(payId, payCode); }
void SdkProxy::CheckPay(int32_t payId) { CheckPay(payId, ""); }
void SdkProxy::Exit() { if (client) client->Exit(); }
void SdkProxy::Login() { if (client) client->Login(); }
void SdkProxy::Logout() { if (client) client->Logout(); }
void SdkProxy::LoadUserData() { if (client) client->LoadUserData(); }
void SdkProxy::UpdateUserData(const std::string& data) { if (client) client->UpdateUserData(data); }
void SdkProxy::ExCode() { if (client) client->ExCode(); }
void SdkProxy::ExCode(const std::string& code) { if (client) client->ExCode(code); }
PayPoint SdkProxy::GetPayPoint(int32_t payId) { return client ? client->GetPayPoint(payId) : PayPoint{}; }
std::vector<PayPoint> SdkProxy::GetPayPoints() { return client ? client->GetPayPoints() : std::vector<PayPoint>{}; }
void SdkProxy::OpenTerms() { if (client) client->OpenTerms(); }
void SdkProxy::OpenPrivacy() { if (client) client->OpenPrivacy(); }
// Without a client the caller's own default comes back, not empty text.
std::string SdkProxy::GetAppInfo(const std::string& k, const std::string& defVal) {
    return client ? client->GetAppInfo(k, defVal) : defVal;
}
void SdkProxy::OnMoreGames() { if (client) client->OnMoreGames(); }
std::string SdkProxy::GetAppName() { return client ? client->GetAppName() : std::string(); }
std::string SdkProxy::GetPackageName() { return client ? client->GetPackageName() : std::string(); }
std::string SdkProxy::GetVersionName() { return client ? client->GetVersionName() : std::string(); }
int32_t SdkProxy::GetVersionCode() { return client ? client->GetVersionCode() : 0; }
void SdkProxy::LogEvent(const std::string& name, const std::string& data) { if (client) client->LogEvent(name, data); }
void SdkProxy::ShowToast(const std::string& msg, int32_t duration) { if (client) client->ShowToast(msg, duration); }
void SdkProxy::SetFloatAdPosition(AdPosition position) { if (client) client->SetFloatAdPosition(position); }
void SdkProxy::ShowFloatAd(AdPosition position) { if (client) client->ShowFloatAd(position); }
void SdkProxy::HideFloatAd() { if (client) client->HideFloatAd(); }
bool SdkProxy::IsStartFromGameCenter() { return client && client->IsStartFromGameCenter(); }
void SdkProxy::StartFromGameCenter() { if (client) client->StartFromGameCenter(); }

}  // namespace fh
