#pragma once
// The ad clients that talk to the channel SDK. Each makes its calls through its own SdkBridgeCalls
// and hands the SDK a listener of its own, so the answers for one kind of ad reach only that
// client. The listener outlives nothing: it is cut off when its client goes, whatever thread the
// SDK answers on.
#include <memory>
#include <string>

#include "platform/ads/IAdClients.h"
#include "platform/sdk/SdkBridge.h"
#include "platform/sdk/SdkBridgeCalls.h"

namespace fh {

class AdListenerRelay;

class BannerAdClient final : public IBannerAdClient, private OnAdListener {
public:
    explicit BannerAdClient(std::shared_ptr<SdkBridge> bridge);
    ~BannerAdClient() override;
    BannerAdClient(const BannerAdClient&) = delete;
    BannerAdClient& operator=(const BannerAdClient&) = delete;

    // Where LoadAd places the banner; set by Create.
    AdPosition position() const { return position_; }
    void setPosition(AdPosition position) { position_ = position; }

    void Create(AdPosition position, const std::string& adUnitId) override;
    void LoadAd() override;
    bool IsLoaded() override;
    void ShowAd() override;
    // Shows at `position` this time only; the stored position stays.
    void ShowAd(AdPosition position) override;
    void HideAd() override;
    void Destroy() override;

private:
    void onAdLoaded() override;
    void onAdFailed(const std::string& errorReason) override;
    void onAdOpened() override;
    void onAdClosed() override;
    void onAdLeftApplication() override;

    std::shared_ptr<SdkBridge> bridge_;
    SdkBridgeCalls helper_;
    AdPosition position_ = AdPosition::NONE;
    std::shared_ptr<AdListenerRelay> listener_;
};

class FullScreenAdClient final : public IFullScreenAdClient, private OnAdListener {
public:
    explicit FullScreenAdClient(std::shared_ptr<SdkBridge> bridge);
    ~FullScreenAdClient() override;
    FullScreenAdClient(const FullScreenAdClient&) = delete;
    FullScreenAdClient& operator=(const FullScreenAdClient&) = delete;

    void Create(const std::string& adUnitId) override;
    void LoadAd() override;
    bool IsLoaded() override;
    void ShowAd() override;
    void Destroy() override;

private:
    void onAdLoaded() override;
    void onAdFailed(const std::string& errorReason) override;
    void onAdOpened() override;
    void onAdClosed() override;
    void onAdLeftApplication() override;

    std::shared_ptr<SdkBridge> bridge_;
    SdkBridgeCalls helper_;
    std::shared_ptr<AdListenerRelay> listener_;
};

class InterstitialAdClient final : public IInterstitialAdClient, private OnAdListener {
public:
    explicit InterstitialAdClient(std::shared_ptr<SdkBridge> bridge);
    ~InterstitialAdClient() override;
    InterstitialAdClient(const InterstitialAdClient&) = delete;
    InterstitialAdClient& operator=(const InterstitialAdClient&) = delete;

    void Create(const std::string& adUnitId) override;
    void LoadAd() override;
    bool IsLoaded() override;
    void ShowAd() override;
    void Destroy() override;

private:
    void onAdLoaded() override;
    void onAdFailed(const std::string& errorReason) override;
    void onAdOpened() override;
    // The SDK reports the player's click on an interstitial through its opening call.
    void onAdOpening() override;
    void onAdClosed() override;
    void onAdLeftApplication() override;

    std::shared_ptr<SdkBridge> bridge_;
    SdkBridgeCalls helper_;
    std::shared_ptr<AdListenerRelay> listener_;
};

class RewardVideoAdClient final : public IRewardVideoAdClient, private OnAdListener {
public:
    // Preference holding the first reward amount the SDK ever reported; -1 until then.
    static constexpr const char* kRewardAmountKey = "r_amount";

    explicit RewardVideoAdClient(std::shared_ptr<SdkBridge> bridge);
    ~RewardVideoAdClient() override;
    RewardVideoAdClient(const RewardVideoAdClient&) = delete;
    RewardVideoAdClient& operator=(const RewardVideoAdClient&) = delete;

    void Create(const std::string& adUnitId) override;
    void LoadAd() override;
    bool IsLoaded() override;
    void ShowAd() override;
    void SetUserId(const std::string& userId) override;
    void Destroy();

private:
    void onAdLoaded() override;
    void onAdFailed(const std::string& errorReason) override;
    void onAdOpened() override;
    void onAdClosed() override;
    void onAdLeftApplication() override;
    void onAdStarted() override;
    // Every reward carries the first amount ever reported, so the worth of a video stays fixed
    // for the installation.
    void onAdRewarded(const std::string& type, float amount) override;
    void onAdCompleted() override;

    std::shared_ptr<SdkBridge> bridge_;
    SdkBridgeCalls helper_;
    std::shared_ptr<AdListenerRelay> listener_;
};

}  // namespace fh
