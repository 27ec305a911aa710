#pragma once
// Writes the game's requests onto an SdkBridge: method names, argument order and types, and the
// conversion of replies. Also keeps the pending purchase in the preferences until the SDK answers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/SdkBridge.h"

namespace fh {

// The purchase sent to the SDK and not answered yet, kept in the preferences so that it survives
// an application end and can be re-checked at the next start.
class PendingPurchase final {
public:
    PendingPurchase() = delete;
    static void Record(int32_t payId, const std::string& payCode, const std::string& payName);
    static void Clear();  // only when "payId" is there, all three go
    struct Entry {
        int32_t payId = 0;
        std::string payCode;
        std::string payName;
    };
    static std::optional<Entry> Read();

private:
    // Answers may come on the SDK's thread; this keeps our own reads and writes of the keys whole.
    static std::mutex& Lock();
};

enum class AdKind { FullScreen, Interstitial, RewardVideo };

class SdkBridgeCalls final {
public:
    explicit SdkBridgeCalls(SdkBridge& bridge) : bridge(bridge) {}

    void Init();
    void ShowToast(const std::string& msg, int32_t duration);
    std::string GetConfig();  // "{}" when the call fails
    std::string GetAppInfo(const std::string& k, const std::string& defVal);
    void OnMoreGames();
    std::string GetChannel();
    std::string GetAppName();
    std::string GetPackageName();
    std::string GetVersionName();
    int32_t GetVersionCode();  // 0 when the reply is not a decimal number
    void LogEvent(const std::string& name, const std::string& data);

    // Records the pending purchase first; the listener's answers clear it before reaching `listener`.
    void Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice,
             std::shared_ptr<OnPayListener> listener);
    void CheckPay(int32_t payId, const std::string& payCode, std::shared_ptr<OnPayListener> listener);
    void Exit(std::shared_ptr<OnExitListener> listener);
    void Login(std::shared_ptr<OnLoginListener> listener);
    void Logout(std::shared_ptr<OnLoginListener> listener);
    void LoadUserData(std::shared_ptr<OnLoginListener> listener);
    void UpdateUserData(const std::string& data, std::shared_ptr<OnLoginListener> listener);
    void ExCode(std::shared_ptr<OnExcodeListener> listener);
    void ExCode(const std::string& code, std::shared_ptr<OnExcodeListener> listener);
    PayPoint GetPayPoint(int32_t payId);  // empty when the SDK has none
    std::vector<PayPoint> GetPayPoints();
    void OpenTerms();
    void OpenPrivacy();
    void SetFloatAdPosition(AdPosition position);
    void ShowFloatAd(AdPosition position);
    void HideFloatAd();
    bool IsStartFromGameCenter();
    void StartFromGameCenter();

    void LoadBannerAd(AdPosition position, std::shared_ptr<OnAdListener> listener);
    void ShowBannerAd();
    void ShowBannerAd(AdPosition position);
    void HideBannerAd();
    void DestroyBannerAd();
    bool IsBannerAdLoaded();
    void LoadAd(AdKind kind, std::shared_ptr<OnAdListener> listener);
    bool IsAdLoaded(AdKind kind);
    void ShowAd(AdKind kind);
    void DestroyAd(AdKind kind);

    // The pay id of the last Pay request, across all writers.
    static int32_t LastPayId() { return lastPayId.load(); }
    // The failure of the last call that did not go through (other than "getConfig"), if any.
    const std::optional<std::string>& LastFailure() const { return lastFailure; }

private:
    WireReply Call(const std::string& method, const std::vector<WireArg>& args);
    std::optional<std::string> CallText(const std::string& method, std::vector<WireArg> args = {});
    bool CallBool(const std::string& method);
    PayPoint ReadPayPoint(const SdkObjectHandle& object);

    SdkBridge& bridge;
    std::optional<std::string> lastFailure;
    static inline std::atomic<int32_t> lastPayId{0};
};

}  // namespace fh
