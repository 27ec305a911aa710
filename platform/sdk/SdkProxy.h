#pragma once
// The process-wide facade over the one SDK client: forwards every request, re-raises the client's
// events as its own, and answers fixed defaults when there is no client.
#include <memory>

#include "platform/sdk/ISdkProxyClient.h"

namespace fh {

class SdkProxy final {
public:
    // Made on first use, from one read of the client factory.
    static SdkProxy& Instance();
    // Start-up and tests: forgets the facade and its client; the next Instance() makes them anew.
    // Handlers subscribed to the old facade are dropped with it.
    static void Reset();

    SdkProxy(const SdkProxy&) = delete;
    SdkProxy& operator=(const SdkProxy&) = delete;
    ~SdkProxy();

    bool HasClient() const { return client != nullptr; }
    // The facade's events, raised only by re-raising the client's.
    SdkProxyEvents events;

    void Init();
    std::string GetConfig();
    std::string GetChannel();
    void Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice);
    void Pay(int32_t payId, const std::string& payName, int32_t payPrice);
    void CheckPay(int32_t payId, const std::string& payCode);
    void CheckPay(int32_t payId);
    void Exit();
    void Login();
    void Logout();
    void LoadUserData();
    void UpdateUserData(const std::string& data);
    void ExCode();
    void ExCode(const std::string& code);
    PayPoint GetPayPoint(int32_t payId);
    std::vector<PayPoint> GetPayPoints();
    void OpenTerms();
    void OpenPrivacy();
    std::string GetAppInfo(const std::string& k, const std::string& defVal);
    void OnMoreGames();
    std::string GetAppName();
    std::string GetPackageName();
    std::string GetVersionName();
    int32_t GetVersionCode();
    void LogEvent(const std::string& name, const std::string& data);
    void ShowToast(const std::string& msg, int32_t duration);
    void SetFloatAdPosition(AdPosition position);
    void ShowFloatAd(AdPosition position);
    void HideFloatAd();
    bool IsStartFromGameCenter();
    void StartFromGameCenter();

private:
    explicit SdkProxy(std::unique_ptr<ISdkProxyClient> client);
    void ForwardEvents();

    std::unique_ptr<ISdkProxyClient> client;
};

}  // namespace fh
