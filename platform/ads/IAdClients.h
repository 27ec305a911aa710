/*
 * Abstract clients that separate the ad objects from the SDK. An ad object owns one through a
 * unique_ptr, calls Create, links itself to the public events and then loads and shows.
 * Implementations raise those events as answers come in, on whatever thread that happens.
 */
#pragma once
// The ad clients behind the ad objects: one interface per kind of ad, each with its events first.
#include <string>

#include "platform/sdk/SdkBridge.h"
#include "platform/sdk/SdkEvent.h"

namespace fh {

// The only kind with a screen position and a way to hide; the others take just an ad unit id.
class IBannerAdClient {
public:
    // Has to be virtual, since the ad objects delete their clients through the interface; the same
    // goes for the interfaces below.
    virtual ~IBannerAdClient() = default;
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;

    // Call before LoadAd, as the position given here is where the loaded banner goes.
    virtual void Create(AdPosition position, const std::string& adUnitId) = 0;
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() = 0;
    virtual void ShowAd() = 0;
    virtual void ShowAd(AdPosition position) = 0;
    virtual void HideAd() = 0;
    virtual void Destroy() = 0;
};

class IFullScreenAdClient {
public:
    virtual ~IFullScreenAdClient() = default;
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;

    virtual void Create(const std::string& adUnitId) = 0;
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() = 0;
    virtual void ShowAd() = 0;
    virtual void Destroy() = 0;
};

class IInterstitialAdClient {
public:
    virtual ~IInterstitialAdClient() = default;
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    // Only interstitials report clicks as an event of their own.
    SdkEvent<EmptyEventArgs> OnAdClicked;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;

    virtual void Create(const std::string& adUnitId) = 0;
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() = 0;
    virtual void ShowAd() = 0;
    virtual void Destroy() = 0;
};

// Offers no Destroy, unlike the other kinds, so an owner ends it by deleting the client.
class IRewardVideoAdClient {
public:
    virtual ~IRewardVideoAdClient() = default;
    SdkEvent<EmptyEventArgs> OnAdLoaded;
    SdkEvent<FailedEventArgs> OnAdFailed;
    SdkEvent<EmptyEventArgs> OnAdOpened;
    SdkEvent<EmptyEventArgs> OnAdStarted;
    // The signal that a reward is due, apart from OnAdCompleted and OnAdClosed; its arguments
    // carry the type and amount.
    SdkEvent<RewardEventArgs> OnAdRewarded;
    SdkEvent<EmptyEventArgs> OnAdClosed;
    SdkEvent<EmptyEventArgs> OnAdLeavingApplication;
    SdkEvent<EmptyEventArgs> OnAdCompleted;

    virtual void Create(const std::string& adUnitId) = 0;
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() = 0;
    virtual void ShowAd() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
};

}  // namespace fh
