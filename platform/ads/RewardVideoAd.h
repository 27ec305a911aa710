#pragma once
// A reward video. Without an SDK client every operation does nothing and it is never loaded.
#include <memory>
#include <string>

#include "platform/ads/IAdClients.h"

namespace fh {

class RewardVideoAd final {
public:
    explicit RewardVideoAd(const std::string& adUnitId);
    ~RewardVideoAd();
    RewardVideoAd(const RewardVideoAd&) = delete;
    RewardVideoAd& operator=(const RewardVideoAd&) = delete;

    // A shared video made on first use; the ads controller makes its own instead.
    static RewardVideoAd& Instance();

    void LoadAd();
    bool IsLoaded();
    void ShowAd();
    // The SDK knows its user; this does not reach it.
    void SetUserId(const std::string& userId);

    const std::string& adUnitId() const { return adUnitId_; }
    bool HasClient() const { return client_ != nullptr; }

    // Raised with the video as sender, on the thread the SDK answered on.
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    SdkEvent<EmptyEventArgs> OnAdStarted;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<RewardEventArgs> OnAdRewarded;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;
    SdkEvent<EmptyEventArgs> OnAdCompleted;

private:
    std::unique_ptr<IRewardVideoAdClient> client_;
    std::string adUnitId_;
};

}  // namespace fh
