#pragma once
// The SDK client over the bridge: writes the requests as wire calls and turns the listener
// callbacks into its events. Callbacks go to the most recently made client, whichever listener
// object the SDK calls.
#include <atomic>
#include <memory>

#include "platform/sdk/ISdkProxyClient.h"
#include "platform/sdk/SdkBridgeCalls.h"

namespace fh {

class SdkProxyClient final : public ISdkProxyClient {
public:
    explicit SdkProxyClient(std::shared_ptr<SdkBridge> bridge);
    ~SdkProxyClient() override;
    SdkProxyClient(const SdkProxyClient&) = delete;
    SdkProxyClient& operator=(const SdkProxyClient&) = delete;

    // The client that listener callbacks reach; null when none is alive.
    static SdkProxyClient* Current() { return instance.load(); }
    // The pay id of the last pay request.
    static int32_t payId() { return SdkBridgeCalls::LastPayId(); }

    SdkProxyEvents& Events() override { return events; }

    void Init() override;
    std::string GetConfig() override;
    std::string GetChannel() override;
    void Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice) override;
    void CheckPay(int32_t payId, const std::string& payCode) override;
    void Exit() override;
    void Login() override;
    void Logout() override;
    void LoadUserData() override;
    void UpdateUserData(const std::string& data) override;
    void ExCode() override;
    void ExCode(const std::string& code) override;
    PayPoint GetPayPoint(int32_t payId) override;
    std::vector<PayPoint> GetPayPoints() override;
    void OpenTerms() override;
    void OpenPrivacy() override;
    std::string GetAppInfo(const std::string& k, const std::string& defVal) override;
    void OnMoreGames() override;
    std::string GetAppName() override;
    std::string GetPackageName() override;
    std::string GetVersionName() override;
    int32_t GetVersionCode() override;
    void LogEvent(const std::string& name, const std::string& data) override;
    void ShowToast(const std::string& msg, int32_t duration) override;
    void SetFloatAdPosition(AdPosition position) override;
    void ShowFloatAd(AdPosition position) override;
    void HideFloatAd() override;
    bool IsStartFromGameCenter() override;
    void StartFromGameCenter() override;

private:
    std::shared_ptr<SdkBridge> bridge;
    SdkBridgeCalls calls;
    SdkProxyEvents events;
    static inline std::atomic<SdkProxyClient*> instance{nullptr};
};

}  // namespace fh
