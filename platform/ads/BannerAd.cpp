/*
 * Wraps a banner client from the factory so the game can hold and listen to one object whether or
 * not a client exists. The constructor creates the banner and links the client's events to its
 * own; later calls pass straight through.
 */
#include "platform/ads/BannerAd.h"

#include "platform/sdk/MyAppClientFactory.h"

namespace fh {

BannerAd::BannerAd(AdPosition position, const std::string& adUnitId)
    : client_(MyAppClientFactory::BannerAd()), adUnitId_(adUnitId), position_(position) {
    // The position and id stay readable without a client, but no event is ever linked.
    if (!client_) return;
    // Create comes before any LoadAd, which uses the position stored here.
    client_->Create(position_, adUnitId_);
    ForwardEvent(client_->OnAdLoaded, OnAdLoaded, this);
    ForwardEvent(client_->OnAdFailed, OnAdFailed, this);
    ForwardEvent(client_->OnAdOpened, OnAdOpened, this);
    ForwardEvent(client_->OnAdClosed, OnAdClosed, this);
    ForwardEvent(client_->OnAdLeavingApplication, OnAdLeavingApplication, this);
}

// The client goes first: its listener is cut before our events are.
BannerAd::~BannerAd() { client_.reset(); }

void BannerAd::LoadAd() {
    if (client_) client_->LoadAd();
}
bool BannerAd::IsLoaded() { return client_ && client_->IsLoaded(); }
void BannerAd::ShowAd() {
    if (client_) client_->ShowAd();
}
void BannerAd::ShowAd(AdPosition position) {
    if (client_) client_->ShowAd(position);
}
void BannerAd::HideAd() {
    if (client_) client_->HideAd();
}
// The client is kept, so HasClient stays true and the events stay linked.
void BannerAd::Destroy() {
    if (client_) client_->Destroy();
}

}  // namespace fh
