/*
 * Wraps a reward video client from the factory, which may be null. The constructor passes on the
 * ad unit id and links the client's eight events to the video's own, so listeners see the video as
 * sender.
 */
#include "platform/ads/RewardVideoAd.h"

#include "platform/sdk/MyAppClientFactory.h"

namespace fh {

RewardVideoAd::RewardVideoAd(const std::string& adUnitId)
    : client_(MyAppClientFactory::RewardVideoAd()), adUnitId_(adUnitId) {
    if (!client_) return;
    client_->Create(adUnitId_);
    ForwardEvent(client_->OnAdLoaded, OnAdLoaded, this);
    ForwardEvent(client_->OnAdFailed, OnAdFailed, this);
    ForwardEvent(client_->OnAdOpened, OnAdOpened, this);
    ForwardEvent(client_->OnAdStarted, OnAdStarted, this);
    // Carries the amount as the client settled it, which can differ from the one the SDK just
    // reported.
    ForwardEvent(client_->OnAdRewarded, OnAdRewarded, this);
    ForwardEvent(client_->OnAdClosed, OnAdClosed, this);
    ForwardEvent(client_->OnAdLeavingApplication, OnAdLeavingApplication, this);
    ForwardEvent(client_->OnAdCompleted, OnAdCompleted, this);
}

// The client goes first: its listener is cut before our events are.
RewardVideoAd::~RewardVideoAd() { client_.reset(); }

RewardVideoAd& RewardVideoAd::Instance() {
    // Built once even if several threads ask at the same time, and destroyed at normal program
    // exit, which also cuts its client's listener.
    static RewardVideoAd shared("");
    return shared;
}

void RewardVideoAd::LoadAd() {
    if (client_) client_->LoadAd();
}
bool RewardVideoAd::IsLoaded() { return client_ && client_->IsLoaded(); }
void RewardVideoAd::ShowAd() {
    if (client_) client_->ShowAd();
}
void RewardVideoAd::SetUserId(const std::string& userId) { (void)userId; }

}  // namespace fh
