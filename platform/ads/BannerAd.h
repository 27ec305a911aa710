#pragma once
// The banner the game shows. Without an SDK client every operation does nothing.
#include <memory>
#include <string>

#include "platform/ads/IAdClients.h"

namespace fh {

class BannerAd final {
public:
    BannerAd(AdPosition position, const std::string& adUnitId);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    void LoadAd();
    bool IsLoaded();
    void ShowAd();
    void ShowAd(AdPosition position);
    void HideAd();
    void Destroy();

    AdPosition position() const { return position_; }
    const std::string& adUnitId() const { return adUnitId_; }
    bool HasClient() const { return client_ != nullptr; }

    // Raised with the banner as sender, on the thread the SDK answered on.
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;

private:
    std::unique_ptr<IBannerAdClient> client_;
    std::string adUnitId_;
    AdPosition position_;
};

}  // namespace fh
