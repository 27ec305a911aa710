/*
 * Creates the ads, brings their SDK events to the main thread through OnMain, and passes the
 * results to the callbacks of the current show and to game-wide listeners. OnStart reads the
 * remove-ads mark first, because the request methods depend on it. For a reward video,
 * ShowRewardVideo stores the callbacks and clears the outcome marks; the rewarded and closed
 * events then each finish at the end of the frame, where the reward is paid through
 * GiveStoredReward or a skip is reported.
 */
#include "platform/ads/AdsController.h"

#include <charconv>
#include <utility>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/main_thread.h"
#include "host/platform.h"
#include "host/templates.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/sdk/Toast.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(AdsController);

namespace {

void SystemLog(const std::string& line) { DebugUtils::PlatformLog(LogType::Log, line); }

// Shortest text that reads back as the same number: 20 stays "20", 0.5 stays "0.5".
std::string AmountText(double amount) {
    // to_chars writes no terminating zero, so the string is built from the range it returns. A
    // failed conversion gives "0".
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

// The controller is looked up when the work runs, not when the event arrives, so an event that
// outlives the controller is dropped. Work receives the live controller as its argument and need
// not capture a raw pointer.
template <class F>
void AdsController::OnMain(const host::Ref<AdsController>& self, F work) {
    host::MainThread::Run([self, work]() {
        if (AdsController* controller = self.get()) work(*controller);
    });
}

void AdsController::OnWake() {
    // Only the first controller survives. A later one, for instance from a scene loaded again,
    // removes its own object and leaves instance_ alone.
    if (instance_ && instance_.get() != this) {
        host::Engine::Get().Destroy(object());
        return;
    }
    instance_ = ref<AdsController>();
    host::Engine::Get().KeepAcrossScenes(object());
}

void AdsController::OnStart() {
    // A surplus controller must not request a second set of ads, should its start still run.
    if (instance_.get() != this) return;
    // Has to come before the requests, each of which checks this flag.
    isAdsPurchased = host::Prefs::GetInt(kNoAdsKey, 0) == 1;
    RequestBanner();
    RequestInterstitial();
    RequestFullScreen();
    // Must precede RequestRewardVideo, which does nothing without the object. The object is made
    // even when ads are removed, but then it is not loaded.
    InitRewardedVideo();
    RequestRewardVideo();
}

// ---- requests ----

void AdsController::RequestBanner() {
    if (isAdsPurchased) return;
    // Nothing in the game reacts to the banner's own events.
    banner = std::make_unique<BannerAd>(AdPosition::Bottom, "");
    banner->LoadAd();
}

// Each request builds a new ad object that replaces the previous one, so the handlers are attached
// afresh. They go on before LoadAd so that no early event is missed. The callbacks of a show live
// in the controller and survive the replacement.
void AdsController::RequestInterstitial() {
    if (isAdsPurchased) return;
    interstitial = std::make_unique<InterstitialAd>("");
    const auto self = ref<AdsController>();
    interstitial->OnAdOpened.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) {
            if (c.OnInterstitialAdOpened.HasHandlers()) c.OnInterstitialAdOpened.Invoke();
        });
    });
    interstitial->OnAdClosed.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) { c.HandleInterstitialClosed(); });
    });
    interstitial->OnAdClicked.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) { c.HandleInterstitialClicked(); });
    });
    interstitial->LoadAd();
}

// Built like the interstitial, but only opening and closing are listened to; there is no click
// callback for this kind.
void AdsController::RequestFullScreen() {
    if (isAdsPurchased) return;
    fullscreen = std::make_unique<FullScreenAd>("");
    const auto self = ref<AdsController>();
    fullscreen->OnAdOpened.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) {
            if (c.OnFullScreenAdOpened.HasHandlers()) c.OnFullScreenAdOpened.Invoke();
        });
    });
    fullscreen->OnAdClosed.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) { c.HandleFullScreenClosed(); });
    });
    fullscreen->LoadAd();
}

// Only creates the ad and attaches its handlers. Loading is separate, so the same object can be
// loaded again without adding handlers twice. The loaded, started and leaving-application events
// are merely logged.
void AdsController::InitRewardedVideo() {
    rewardVideo = std::make_unique<RewardVideoAd>("");
    const auto self = ref<AdsController>();
    rewardVideo->OnAdLoaded.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController&) { SystemLog("HandleRewardVideoLoaded event received"); });
    });
    rewardVideo->OnAdFailed.Add([self](const void*, const FailedEventArgs& args) {
        // The arguments are captured by value, because the work may run after this handler has
        // returned and the reference has ended.
        OnMain(self, [args](AdsController& c) { c.HandleRewardVideoFailed(args); });
    });
    rewardVideo->OnAdOpened.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) { c.HandleRewardVideoOpened(); });
    });
    rewardVideo->OnAdStarted.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController&) { SystemLog("HandleRewardVideoStarted event received"); });
    });
    rewardVideo->OnAdRewarded.Add([self](const void*, const RewardEventArgs& args) {
        OnMain(self, [args](AdsController& c) { c.HandleRewardVideoRewarded(args); });
    });
    rewardVideo->OnAdClosed.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController& c) { c.HandleRewardVideoClosed(); });
    });
    rewardVideo->OnAdLeavingApplication.Add([self](const void*, const EmptyEventArgs&) {
        OnMain(self, [](AdsController&) { SystemLog("HandleRewardVideoLeftApplication event received"); });
    });
}

void AdsController::RequestRewardVideo() {
    if (isAdsPurchased || !rewardVideo) return;
    rewardVideo->LoadAd();
}

// ---- banner ----

void AdsController::ShowBanner() {
    if (!banner) return;
    // The banner object stays after RemoveAds, so a later request to show it has to become a hide.
    if (isAdsPurchased) banner->HideAd();
    else banner->ShowAd();
}

void AdsController::ShowBanner(AdPosition position) {
    if (!banner) return;
    if (isAdsPurchased) banner->HideAd();
    else banner->ShowAd(position);
}

void AdsController::HideBanner() {
    if (banner) banner->HideAd();
}

bool AdsController::IsBannerLoaded() { return banner && banner->IsLoaded(); }

// ---- interstitial and full screen ----

void AdsController::ShowInterstitial(Action onClose, Action onClick) {
    if (!isAdsPurchased && interstitial && interstitial->IsLoaded()) {
        // Stored before ShowAd, since an event raised on the main thread may be handled at once.
        _OnInterstitialAdClosed = std::move(onClose);
        _OnInterstitialAdClicked = std::move(onClick);
        interstitial->ShowAd();
        return;
    }
    // onClose is moved only in the branch above, so it is still intact here. onClick is not called
    // when nothing was shown.
    if (onClose) onClose();
}

bool AdsController::IsInterstitialLoaded() { return interstitial && interstitial->IsLoaded(); }

void AdsController::ShowFullScreen(Action onClose) {
    if (!isAdsPurchased && fullscreen && fullscreen->IsLoaded()) {
        _OnFullScreenAdClosed = std::move(onClose);
        fullscreen->ShowAd();
        return;
    }
    if (onClose) onClose();
}

bool AdsController::IsFullScreenLoaded() { return fullscreen && fullscreen->IsLoaded(); }

// The callback of the show runs first, then the game-wide listeners. Clicks and full-screen closes
// keep the same order.
void AdsController::HandleInterstitialClosed() {
    SystemLog("HandleInterstitialClosed event received");
    if (_OnInterstitialAdClosed) _OnInterstitialAdClosed();
    if (OnInterstitialAdClosed.HasHandlers()) OnInterstitialAdClosed.Invoke();
}

void AdsController::HandleInterstitialClicked() {
    SystemLog("HandleInterstitialClicked event received");
    if (_OnInterstitialAdClicked) _OnInterstitialAdClicked();
    if (OnInterstitialAdClicked.HasHandlers()) OnInterstitialAdClicked.Invoke();
}

void AdsController::HandleFullScreenClosed() {
    SystemLog("HandleFullScreenClosed event received");
    if (_OnFullScreenAdClosed) _OnFullScreenAdClosed();
    if (OnFullScreenAdClosed.HasHandlers()) OnFullScreenAdClosed.Invoke();
}

// ---- reward video ----

bool AdsController::IsRewardVideoLoaded() {
    // The simulated video needs no loaded ad, so demo mode is always ready.
    if (SdkProxyController::IsDemoAd()) return true;
    return rewardVideo && rewardVideo->IsLoaded();
}

void AdsController::ShowRewardVideoFor(host::Behaviour& owner, std::function<void()> reward) {
    AdsController* ads = Instance();
    if (!ads) return;
    // The owner may be gone by the time the video pays out, so the lambda tests this reference
    // before calling reward. No failure callback is passed, but the not-ready toast still appears.
    auto alive = owner.ref();
    ads->ShowRewardVideo(
        [alive, reward = std::move(reward)](int32_t) {
            if (alive && reward) reward();
        },
        nullptr);
}

void AdsController::ShowRewardVideo(onReward cbreward, onFail onfail) {
    if (SdkProxyController::IsDemoAd()) {
        // The failure callback and the outcome marks stay as they are.
        _cbReward = std::move(cbreward);
        rewardGiven_ = false;
        StartRoutine(DemoRewardVideo());
        return;
    }
    if (rewardVideo && rewardVideo->IsLoaded()) {
        // All state of the new show is set before ShowAd, because the event handlers read and
        // write these same fields. Clearing both marks lets CloseAtEndOfFrame judge this show
        // alone.
        _cbReward = std::move(cbreward);
        _cbFail = std::move(onfail);
        rewardGiven_ = false;
        _IsVideoReward = false;
        _IsVideoFailed = false;
        rewardVideo->ShowAd();
        return;
    }
    ShowRewardVideoNotReadyToast();
    SystemLog("Reward video ad is not ready yet");
    // Answered directly from the parameter. The stored callbacks and marks of an earlier show are
    // left as they were.
    if (onfail) onfail(FailedEventArgs{1, ""});
}

void AdsController::ShowRewardVideoNotReadyToast() {
    Toast::ShowMessage(IsChinese() ? "广告暂未准备好" : "Reward video ad is not ready yet");
}

void AdsController::ShowRewardVideoRewardedToast() { Toast::ShowMessage(IsChinese() ? "恭喜获得奖励" : "Rewarded"); }

bool AdsController::GiveStoredReward() {
    if (!_cbReward) return false;
    // Dropped before the call, so a callback that starts the next video keeps the new one.
    onReward reward = std::move(_cbReward);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; the check
    // at the top relies on that.
    _cbReward = nullptr;
    // Set before the call. If the callback starts another video, that show resets the flag, and
    // setting it afterwards would mark the new show as already paid.
    rewardGiven_ = true;
    reward(0);
    return true;
}

void AdsController::HandleRewardVideoRewarded(const RewardEventArgs& args) {
    // Set at once, not with the payout, so the close step sees it whichever of the two routines
    // resumes first.
    _IsVideoReward = true;
    SystemLog("HandleRewardVideoRewarded event received for " + AmountText(args.Amount) + " " + args.Type);
    StartRoutine(RewardAtEndOfFrame());
}

// With a stored callback the reward is paid without a toast. If the show was started with an empty
// callback, GiveStoredReward returns false while rewardGiven_ is still false, and the toast is the
// player's only sign of the reward.
host::Routine AdsController::RewardAtEndOfFrame() {
    co_await host::EndOfFrame();
    // A repeated reward of a show that already paid out says nothing.
    if (!GiveStoredReward() && !rewardGiven_) ShowRewardVideoRewardedToast();
    co_return;
}

void AdsController::HandleRewardVideoClosed() {
    SystemLog("HandleRewardVideoClosed event received");
    StartRoutine(CloseAtEndOfFrame());
}

host::Routine AdsController::CloseAtEndOfFrame() {
    // Waiting lets a reward event that arrives later in the same frame set its mark before the
    // skip check.
    co_await host::EndOfFrame();
    // Listeners hear of the close whatever the outcome, and before any skip is reported.
    if (OnRewardVideoAdClosed.HasHandlers()) OnRewardVideoAdClosed.Invoke();
    // Only this step may report a skip; a reward arriving later still finds its callback.
    if (!_IsVideoReward && !_IsVideoFailed) {
        // Marked before the call, so a second close event does not report the skip again, and a
        // show started from the callback keeps its own cleared marks.
        _IsVideoFailed = true;
        if (_cbFail) _cbFail(FailedEventArgs{-1, "Skipped"});
    }
    co_return;
}

void AdsController::HandleRewardVideoFailed(const FailedEventArgs& args) {
    SystemLog("HandleRewardVideoFailed event received with message: " + args.Message);
    // Keeps a close that follows the failure from reporting "Skipped" as well.
    _IsVideoFailed = true;
    if (_cbFail) _cbFail(args);
}

void AdsController::HandleRewardVideoOpened() {
    SystemLog("HandleRewardVideoOpened event received");
    if (OnRewardVideoAdOpened.HasHandlers()) OnRewardVideoAdOpened.Invoke();
}

// The second wait starts after the payout, so the reward comes about 0.1 seconds after the start
// and the close about 0.6 seconds after it. Calling GiveStoredReward directly means no toast is
// shown.
host::Routine AdsController::DemoRewardVideo() {
    co_await host::RealSeconds(kDemoRewardDelay);
    GiveStoredReward();
    co_await host::RealSeconds(kDemoCloseDelay);
    HandleRewardVideoClosed();
    co_return;
}

// ---- remove ads ----

void AdsController::RemoveAds() {
    // The flag takes effect for the running session; the stored key is what OnStart reads next
    // time. Interstitials and full-screen ads already loaded stay in memory, but their show
    // methods check the flag.
    isAdsPurchased = true;
    host::Prefs::SetInt(kNoAdsKey, 1);
    // Without a logged-in user this is answered locally and reaches nobody.
    if (SdkProxyController* sdk = SdkProxyController::Instance()) sdk->UpdateUserData(kNoAdsKey, 1, nullptr);
    if (banner) banner->HideAd();
}

// ---- float ads ----

void AdsController::ShowFloatAd(AdPosition position) { SdkProxy::Instance().ShowFloatAd(position); }
// Both float-ad calls go straight to the SDK proxy; being static, they need no controller.
void AdsController::HideFloatAd() { SdkProxy::Instance().HideFloatAd(); }

// ---- re-requests ----

host::Routine AdsController::CRRequestBanner(float delay) {
    co_await host::RealSeconds(delay);
    RequestBanner();
    co_return;
}

host::Routine AdsController::CRRequestInterstitial(float delay) {
    co_await host::RealSeconds(delay);
    RequestInterstitial();
    co_return;
}

host::Routine AdsController::CRRequestFullScreen(float delay) {
    co_await host::RealSeconds(delay);
    RequestFullScreen();
    co_return;
}

// Loads the existing video object again, where the other three build a new ad.
host::Routine AdsController::CRRequestRewardVideo(float delay) {
    co_await host::RealSeconds(delay);
    RequestRewardVideo();
    co_return;
}

// Compares whole language names, so a name outside these three gets the English toasts.
bool AdsController::IsChinese() {
    const std::string& language = host::Device::Info().language;
    return language == "Chinese" || language == "ChineseSimplified" || language == "ChineseTraditional";
}

}  // namespace fh
