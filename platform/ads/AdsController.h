#pragma once
// The game's one advertising component: makes an ad of each kind at start, shows banners,
// interstitials and full-screen ads, runs the reward-video flow and keeps the remove-ads mark.
// Reward videos are simulated when the distribution asks for demo ads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/object.h"
#include "host/routine.h"
#include "platform/ads/BannerAd.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardVideoAd.h"
#include "platform/sdk/SdkEvent.h"

namespace fh {

// Settings of one ad network, kept with the controller for the scene's sake; nothing reads them.
struct PangleConfig {
    std::string appid;
    std::string banner_slotid;
    std::string splash_slotid;
    std::string interstitial_slotid;
    std::string rewardvideo_slotid;
};

// A notification without arguments for listeners of the whole game.
class AdNotice final {
public:
    int Add(std::function<void()> handler) {
        if (!handler) return 0;
        return event_.Add([h = std::move(handler)](const void*, const EmptyEventArgs&) { h(); });
    }
    void Remove(int id) { event_.Remove(id); }
    bool HasHandlers() const { return event_.HasHandlers(); }
    void Invoke() const { event_.Raise(nullptr, {}); }

private:
    SdkEvent<EmptyEventArgs> event_;
};

class AdsController final : public host::Behaviour {
public:
    // The reward amount is always 0; callers decide what a reward is worth.
    using onReward = std::function<void(int32_t amount)>;
    using onFail = std::function<void(const FailedEventArgs&)>;
    using Action = std::function<void()>;

    static constexpr const char* kNoAdsKey = "No_Ads";
    // The simulated video: reward after this much real time, the close this much later.
    static constexpr double kDemoRewardDelay = 0.1;
    static constexpr double kDemoCloseDelay = 0.5;

    // The controller of the running game; null before the first scene woke it.
    static AdsController* Instance() { return instance_.get(); }

    std::unique_ptr<BannerAd> banner;              // absent when ads were removed at start
    std::unique_ptr<InterstitialAd> interstitial;  // likewise
    std::unique_ptr<FullScreenAd> fullscreen;      // likewise
    std::unique_ptr<RewardVideoAd> rewardVideo;    // always made at start
    std::string ironsrc_appkey;
    std::string adtiming_appkey;
    PangleConfig pangle;
    bool isAdsPurchased = false;

    // The current reward video's callbacks. The reward callback is dropped once called, so one
    // show grants at most once; the failure callback stays until the next show.
    onReward _cbReward;
    onFail _cbFail;

    AdNotice OnInterstitialAdOpened, OnInterstitialAdClosed, OnFullScreenAdOpened, OnFullScreenAdClosed,
        OnRewardVideoAdOpened, OnRewardVideoAdClosed;
    Action _OnInterstitialAdClosed, _OnFullScreenAdClosed;  // of the last show; kept until the next
    AdNotice OnInterstitialAdClicked;
    Action _OnInterstitialAdClicked;
    bool _IsVideoReward = false;
    bool _IsVideoFailed = false;

    void OnWake() override;
    void OnStart() override;

    void RequestBanner();
    void RequestInterstitial();
    void RequestFullScreen();
    void InitRewardedVideo();
    void RequestRewardVideo();

    // With ads removed these hide the banner instead.
    void ShowBanner();
    void ShowBanner(AdPosition position);
    void HideBanner();
    bool IsBannerLoaded();

    // When nothing is shown (ads removed, not loaded) onClose runs at once, so a caller waiting
    // for the close always goes on.
    void ShowInterstitial(Action onClose = nullptr, Action onClick = nullptr);
    bool IsInterstitialLoaded();
    void ShowFullScreen(Action onClose = nullptr);
    bool IsFullScreenLoaded();

    bool IsRewardVideoLoaded();
    // Ends in cbreward (the video rewarded before it closed) or in onfail: code 1 when no video
    // was ready, -1 "Skipped" when it closed without a reward, or the SDK's record when it failed.
    void ShowRewardVideo(onReward cbreward, onFail onfail);
    // A reward video for a dialog's button: `reward` runs once the video has rewarded, while `owner`
    // lives; a video that fails gives nothing. Without a controller nothing happens.
    static void ShowRewardVideoFor(host::Behaviour& owner, std::function<void()> reward);
    static void ShowRewardVideoNotReadyToast();
    static void ShowRewardVideoRewardedToast();

    void RemoveAds();
    bool IsAdRemoved() const { return isAdsPurchased; }

    bool IsReady() const { return false; }
    static void ShowFloatAd(AdPosition position);
    static void HideFloatAd();

    // Re-requests after `delay` seconds of unscaled time; start them with StartRoutine.
    host::Routine CRRequestBanner(float delay);
    host::Routine CRRequestInterstitial(float delay);
    host::Routine CRRequestFullScreen(float delay);
    host::Routine CRRequestRewardVideo(float delay);

    // The device's system language is one of the Chinese ones.
    static bool IsChinese();

private:
    void HandleInterstitialClosed();
    void HandleInterstitialClicked();
    void HandleFullScreenClosed();
    void HandleRewardVideoRewarded(const RewardEventArgs& args);
    void HandleRewardVideoClosed();
    void HandleRewardVideoFailed(const FailedEventArgs& args);
    void HandleRewardVideoOpened();
    // Calls and drops the stored reward callback; answers whether there was one.
    bool GiveStoredReward();

    host::Routine RewardAtEndOfFrame();
    host::Routine CloseAtEndOfFrame();
    host::Routine DemoRewardVideo();

    // Runs an ad event's work on the main thread (at once when already there), while we live.
    template <class F>
    static void OnMain(const host::Ref<AdsController>& self, F work);

    // Set when this show's reward callback was called, so a repeated reward stays silent.
    bool rewardGiven_ = false;
    static inline host::Ref<AdsController> instance_;
};

}  // namespace fh
