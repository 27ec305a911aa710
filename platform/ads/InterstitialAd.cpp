/*
 * Wraps an interstitial client from the factory, which may be null. The constructor passes on the
 * ad unit id and links six client events, clicks included, to the ad's own; later calls go
 * straight to the client.
 */
#include "platform/ads/InterstitialAd.h"

#include "platform/sdk/MyAppClientFactory.h"

namespace fh {

InterstitialAd::InterstitialAd(const std::string& adUnitId)
    : client_(MyAppClientFactory::InterstitialAd()), adUnitId_(adUnitId) {
    // Leaves the ad usable but silent: its events exist, yet nothing raises them.
    if (!client_) return;
    client_->Create(adUnitId_);
    ForwardEvent(client_->OnAdLoaded, OnAdLoaded, this);
    ForwardEvent(client_->OnAdFailed, OnAdFailed, this);
    ForwardEvent(client_->OnAdOpened, OnAdOpened, this);
    ForwardEvent(client_->OnAdClicked, OnAdClicked, this);
    ForwardEvent(client_->OnAdClosed, OnAdClosed, this);
    ForwardEvent(client_->OnAdLeavingApplication, OnAdLeavingApplication, this);
}

// The client goes first: its listener is cut before our events are.
InterstitialAd::~InterstitialAd() { client_.reset(); }

void InterstitialAd::LoadAd() {
    if (client_) client_->LoadAd();
}
bool InterstitialAd::IsLoaded() { return client_ && client_->IsLoaded(); }
void InterstitialAd::ShowAd() {
    if (client_) client_->ShowAd();
}
// Reaches only the SDK's ad; the client and its event links last until the destructor.
void InterstitialAd::Destroy() {
    if (client_) client_->Destroy();
}

}  // namespace fh
