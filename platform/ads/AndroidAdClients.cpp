/*
 * Four ad clients pass the game's requests to the SDK and turn its answers into events. Requests
 * go straight through the client's helper_; each LoadAd also hands over the client's relay instead
 * of the client itself. An answer enters the relay, which forwards it to the client's private
 * listener method, and that raises the matching event on the answering thread. Each destructor
 * cuts the relay before the client's events and members go. The reward client also settles the
 * amount it reports through a stored preference.
 */
#include "platform/ads/AndroidAdClients.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "host/platform.h"

namespace fh {

// What the SDK holds on to. It forwards to its client until the client cuts it off; the lock makes
// the cut wait for an answer in flight on the SDK's thread. Recursive, so a handler on the
// answering thread may still drop the ad.
class AdListenerRelay final : public OnAdListener {
public:
    // Holds a bare pointer without owning it, so whoever passes itself as target has to call Cut
    // before it is destroyed.
    explicit AdListenerRelay(OnAdListener& target) : target_(&target) {}

    // After this no call reaches the client; waits for calls still running on other threads.
    void Cut() {
        // Clearing target_ before the wait turns later calls back at the null check, so inFlight_
        // can only fall from here on.
        std::unique_lock lock(mutex_);
        target_ = nullptr;
        // The wait gives up the lock, so running calls can count themselves off. Outside any relay
        // call OwnCalls() is 0 and the wait lasts until inFlight_ is 0; a client cut from its own
        // answer while a second thread is also answering sees 2 against 1 and waits only for that
        // second call.
        done_.wait(lock, [this] { return inFlight_ <= OwnCalls(); });
    }

    void onAdLoaded() override { Forward([](OnAdListener& t) { t.onAdLoaded(); }); }
    void onAdFailed(const std::string& errorReason) override {
        // Capturing by reference is enough, since Forward runs the call before it returns.
        Forward([&errorReason](OnAdListener& t) { t.onAdFailed(errorReason); });
    }
    void onAdOpened() override { Forward([](OnAdListener& t) { t.onAdOpened(); }); }
    void onAdOpening() override { Forward([](OnAdListener& t) { t.onAdOpening(); }); }
    void onAdClosed() override { Forward([](OnAdListener& t) { t.onAdClosed(); }); }
    void onAdLeftApplication() override { Forward([](OnAdListener& t) { t.onAdLeftApplication(); }); }
    void onAdStarted() override { Forward([](OnAdListener& t) { t.onAdStarted(); }); }
    void onAdRewarded(const std::string& type, float amount) override {
        Forward([&type, amount](OnAdListener& t) { t.onAdRewarded(type, amount); });
    }
    void onAdCompleted() override { Forward([](OnAdListener& t) { t.onAdCompleted(); }); }

private:
    // Game code runs outside the lock, so an answer on another thread never waits for it.
    template <class F>
    void Forward(F call) {
        OnAdListener* target = nullptr;
        {
            // Reading target_ and raising inFlight_ under one lock leaves no gap: Cut either finds
            // the call counted and waits for it, or has already cleared the pointer and the answer
            // is dropped.
            std::lock_guard lock(mutex_);
            target = target_;
            if (!target) return;
            ++inFlight_;
        }
        ++OwnCalls();
        // Counting down in a destructor keeps both counts right even when a handler throws; a
        // missed count would leave a later Cut waiting forever.
        struct Done {
            AdListenerRelay& relay;
            ~Done() {
                --OwnCalls();
                std::lock_guard lock(relay.mutex_);
                --relay.inFlight_;
                // Notified with the lock still held, so a waiting Cut cannot return before this
                // call is done with the condition variable.
                relay.done_.notify_all();
            }
        } done{*this};
        call(*target);
    }
    // Relay calls running on this thread: a client cut from inside its own answer must not wait for it.
    static int& OwnCalls() {
        thread_local int calls = 0;
        return calls;
    }

    std::mutex mutex_;
    std::condition_variable done_;
    // Calls past the null check and not yet finished, over all threads; guarded by mutex_, as is
    // target_.
    int inFlight_ = 0;
    // Null once cut, and never set again.
    OnAdListener* target_;
};

namespace {

// The banner, full-screen and interstitial clients start with no handlers and skip an empty event.
template <class Args>
void RaiseIfHeard(const SdkEvent<Args>& event, const void* sender, const Args& args) {
    if (event.HasHandlers()) event.Raise(sender, args);
}

// The listener is given only a text, so the first field is 0 for every failure.
FailedEventArgs AdFailure(const std::string& errorReason) { return FailedEventArgs{0, errorReason}; }

// Keeps the amount's read and first write one step, when two answers race.
std::mutex& RewardAmountLock() {
    // One lock for all reward clients, because they share a single preference key; a lock per
    // client would not keep two of them apart.
    static std::mutex lock;
    return lock;
}

}  // namespace

// ---- banner ----

BannerAdClient::BannerAdClient(std::shared_ptr<SdkBridge> bridge)
    : bridge_(std::move(bridge)), helper_(*bridge_), listener_(std::make_shared<AdListenerRelay>(static_cast<OnAdListener&>(*this))) {}

// Runs in the destructor body, while the members and the events in the interface base still exist,
// so an answer being waited for can finish raising its event.
BannerAdClient::~BannerAdClient() { listener_->Cut(); }

void BannerAdClient::Create(AdPosition position, const std::string& adUnitId) {
    (void)adUnitId;  // the SDK picks its own ad units
    position_ = position;
}

// Reads position_ at the time of the call, so Create or setPosition has to come first; until then
// it is NONE.
void BannerAdClient::LoadAd() { helper_.LoadBannerAd(position_, listener_); }
bool BannerAdClient::IsLoaded() { return helper_.IsBannerAdLoaded(); }
void BannerAdClient::ShowAd() { helper_.ShowBannerAd(); }
void BannerAdClient::ShowAd(AdPosition position) { helper_.ShowBannerAd(position); }
void BannerAdClient::HideAd() { helper_.HideBannerAd(); }
// The relay is not cut here but only in the destructor, so answers that arrive after Destroy still
// raise events.
void BannerAdClient::Destroy() { helper_.DestroyBannerAd(); }

// The sender travels as an untyped pointer and the client has two bases, so the cast settles which
// address handlers receive: that of the interface. The other listener methods do the same.
void BannerAdClient::onAdLoaded() { RaiseIfHeard(OnAdLoaded, static_cast<IBannerAdClient*>(this), {}); }
void BannerAdClient::onAdFailed(const std::string& errorReason) {
    RaiseIfHeard(OnAdFailed, static_cast<IBannerAdClient*>(this), AdFailure(errorReason));
}
void BannerAdClient::onAdOpened() { RaiseIfHeard(OnAdOpened, static_cast<IBannerAdClient*>(this), {}); }
void BannerAdClient::onAdClosed() { RaiseIfHeard(OnAdClosed, static_cast<IBannerAdClient*>(this), {}); }
void BannerAdClient::onAdLeftApplication() {
    RaiseIfHeard(OnAdLeavingApplication, static_cast<IBannerAdClient*>(this), {});
}

// ---- full screen ----

FullScreenAdClient::FullScreenAdClient(std::shared_ptr<SdkBridge> bridge)
    : bridge_(std::move(bridge)), helper_(*bridge_), listener_(std::make_shared<AdListenerRelay>(static_cast<OnAdListener&>(*this))) {}

FullScreenAdClient::~FullScreenAdClient() { listener_->Cut(); }

void FullScreenAdClient::Create(const std::string& adUnitId) { (void)adUnitId; }
// Full-screen, interstitial and reward clients share the same helper calls; only the AdKind tells
// the SDK side which ad is meant.
void FullScreenAdClient::LoadAd() { helper_.LoadAd(AdKind::FullScreen, listener_); }
bool FullScreenAdClient::IsLoaded() { return helper_.IsAdLoaded(AdKind::FullScreen); }
void FullScreenAdClient::ShowAd() { helper_.ShowAd(AdKind::FullScreen); }
void FullScreenAdClient::Destroy() { helper_.DestroyAd(AdKind::FullScreen); }

void FullScreenAdClient::onAdLoaded() { RaiseIfHeard(OnAdLoaded, static_cast<IFullScreenAdClient*>(this), {}); }
void FullScreenAdClient::onAdFailed(const std::string& errorReason) {
    RaiseIfHeard(OnAdFailed, static_cast<IFullScreenAdClient*>(this), AdFailure(errorReason));
}
void FullScreenAdClient::onAdOpened() { RaiseIfHeard(OnAdOpened, static_cast<IFullScreenAdClient*>(this), {}); }
void FullScreenAdClient::onAdClosed() { RaiseIfHeard(OnAdClosed, static_cast<IFullScreenAdClient*>(this), {}); }
void FullScreenAdClient::onAdLeftApplication() {
    RaiseIfHeard(OnAdLeavingApplication, static_cast<IFullScreenAdClient*>(this), {});
}

// ---- interstitial ----

InterstitialAdClient::InterstitialAdClient(std::shared_ptr<SdkBridge> bridge)
    : bridge_(std::move(bridge)), helper_(*bridge_), listener_(std::make_shared<AdListenerRelay>(static_cast<OnAdListener&>(*this))) {}

InterstitialAdClient::~InterstitialAdClient() { listener_->Cut(); }

void InterstitialAdClient::Create(const std::string& adUnitId) { (void)adUnitId; }
void InterstitialAdClient::LoadAd() { helper_.LoadAd(AdKind::Interstitial, listener_); }
bool InterstitialAdClient::IsLoaded() { return helper_.IsAdLoaded(AdKind::Interstitial); }
void InterstitialAdClient::ShowAd() { helper_.ShowAd(AdKind::Interstitial); }
void InterstitialAdClient::Destroy() { helper_.DestroyAd(AdKind::Interstitial); }

void InterstitialAdClient::onAdLoaded() {
    RaiseIfHeard(OnAdLoaded, static_cast<IInterstitialAdClient*>(this), {});
}
void InterstitialAdClient::onAdFailed(const std::string& errorReason) {
    RaiseIfHeard(OnAdFailed, static_cast<IInterstitialAdClient*>(this), AdFailure(errorReason));
}
void InterstitialAdClient::onAdOpened() {
    RaiseIfHeard(OnAdOpened, static_cast<IInterstitialAdClient*>(this), {});
}
// Not to be confused with onAdOpened above: this one raises OnAdClicked, and no other client here
// overrides it.
void InterstitialAdClient::onAdOpening() {
    RaiseIfHeard(OnAdClicked, static_cast<IInterstitialAdClient*>(this), {});
}
void InterstitialAdClient::onAdClosed() {
    RaiseIfHeard(OnAdClosed, static_cast<IInterstitialAdClient*>(this), {});
}
void InterstitialAdClient::onAdLeftApplication() {
    RaiseIfHeard(OnAdLeavingApplication, static_cast<IInterstitialAdClient*>(this), {});
}

// ---- reward video ----

RewardVideoAdClient::RewardVideoAdClient(std::shared_ptr<SdkBridge> bridge)
    : bridge_(std::move(bridge)), helper_(*bridge_), listener_(std::make_shared<AdListenerRelay>(static_cast<OnAdListener&>(*this))) {
    // Never empty, so raising needs no check.
    auto nothing = [](const void*, const EmptyEventArgs&) {};
    OnAdLoaded.Add(nothing);
    // Needs its own lambda, as does OnAdRewarded, because their argument types differ from
    // EmptyEventArgs.
    OnAdFailed.Add([](const void*, const FailedEventArgs&) {});
    OnAdOpened.Add(nothing);
    OnAdStarted.Add(nothing);
    OnAdRewarded.Add([](const void*, const RewardEventArgs&) {});
    OnAdClosed.Add(nothing);
    OnAdLeavingApplication.Add(nothing);
    OnAdCompleted.Add(nothing);
}

RewardVideoAdClient::~RewardVideoAdClient() { listener_->Cut(); }

void RewardVideoAdClient::Create(const std::string& adUnitId) { (void)adUnitId; }
void RewardVideoAdClient::LoadAd() { helper_.LoadAd(AdKind::RewardVideo, listener_); }
bool RewardVideoAdClient::IsLoaded() { return helper_.IsAdLoaded(AdKind::RewardVideo); }
void RewardVideoAdClient::ShowAd() { helper_.ShowAd(AdKind::RewardVideo); }
void RewardVideoAdClient::SetUserId(const std::string& userId) { (void)userId; }  // the SDK knows its user
// Not part of IRewardVideoAdClient, so it can be called only through the concrete type.
void RewardVideoAdClient::Destroy() { helper_.DestroyAd(AdKind::RewardVideo); }

void RewardVideoAdClient::onAdLoaded() { OnAdLoaded.Raise(static_cast<IRewardVideoAdClient*>(this), {}); }
void RewardVideoAdClient::onAdFailed(const std::string& errorReason) {
    OnAdFailed.Raise(static_cast<IRewardVideoAdClient*>(this), AdFailure(errorReason));
}
void RewardVideoAdClient::onAdOpened() { OnAdOpened.Raise(static_cast<IRewardVideoAdClient*>(this), {}); }
void RewardVideoAdClient::onAdClosed() { OnAdClosed.Raise(static_cast<IRewardVideoAdClient*>(this), {}); }
void RewardVideoAdClient::onAdLeftApplication() {
    OnAdLeavingApplication.Raise(static_cast<IRewardVideoAdClient*>(this), {});
}
void RewardVideoAdClient::onAdStarted() { OnAdStarted.Raise(static_cast<IRewardVideoAdClient*>(this), {}); }
void RewardVideoAdClient::onAdCompleted() { OnAdCompleted.Raise(static_cast<IRewardVideoAdClient*>(this), {}); }

// With nothing stored, a first amount of 5 is saved and raised as 5; a later answer of 8 finds the
// 5 and is raised as 5 too. A stored 0 counts as an amount and is kept as well.
void RewardVideoAdClient::onAdRewarded(const std::string& type, float amount) {
    // The constructor's empty handler satisfies this check, so the first amount is stored even if
    // nobody else listens yet.
    if (!OnAdRewarded.HasHandlers()) return;
    float used = amount;
    {
        // Covers just the preference; it is released before the event is raised, so handlers never
        // run under it.
        std::lock_guard lock(RewardAmountLock());
        const float stored = host::Prefs::GetFloat(kRewardAmountKey, -1.0f);
        if (stored == -1.0f) {
            host::Prefs::SetFloat(kRewardAmountKey, amount);
        } else {
            used = stored;
        }
    }
    OnAdRewarded.Raise(static_cast<IRewardVideoAdClient*>(this), RewardEventArgs{type, static_cast<double>(used)});
}

}  // namespace fh
