#pragma once
// The shape of an ad manager for the game's dialogs. Kept as the common contract; the game's
// managers do not derive from it.
#include "host/object.h"

namespace fh {

class BaseAdManager : public host::Behaviour {
public:
    virtual void RequestBanner() = 0;
    virtual void RequestRewardVideo() = 0;
    virtual void RequestInterstitial() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void ShowRewardVideo() = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual bool IsRewardVideoLoaded() = 0;
    virtual bool IsBannerLoaded() = 0;

    // Rewards are handed out by the callers of the reward video.
    void GiveVideoReward() {}
};

}  // namespace fh
