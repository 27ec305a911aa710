#pragma once
// An interstitial ad. Without an SDK client every operation does nothing.
#include <memory>
#include <string>

#include "platform/ads/IAdClients.h"

namespace fh {

class InterstitialAd final {
public:
    explicit InterstitialAd(const std::string& adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd();
    bool IsLoaded();
    void ShowAd();
    void Destroy();

    const std::string& adUnitId() const { return adUnitId_; }
    bool HasClient() const { return client_ != nullptr; }

    // Raised with the ad as sender, on the thread the SDK answered on.
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    SdkEvent<EmptyEventArgs> OnAdClicked;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;

private:
    std::unique_ptr<IInterstitialAdClient> client_;
    std::string adUnitId_;
};

}  // namespace fh
