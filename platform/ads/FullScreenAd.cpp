/*
 * Wraps a full-screen client from the factory, which may be null. The constructor passes on the ad
 * unit id and links the client's events to the ad's own; later calls go straight to the client.
 */
#include "platform/ads/FullScreenAd.h"

#include "platform/sdk/MyAppClientFactory.h"

namespace fh {

FullScreenAd::FullScreenAd(const std::string& adUnitId)
    : client_(MyAppClientFactory::FullScreenAd()), adUnitId_(adUnitId) {
    // With no client there is nothing to link, and the methods below check for it again.
    if (!client_) return;
    client_->Create(adUnitId_);
    ForwardEvent(client_->OnAdLoaded, OnAdLoaded, this);
    ForwardEvent(client_->OnAdFailed, OnAdFailed, this);
    ForwardEvent(client_->OnAdOpened, OnAdOpened, this);
    ForwardEvent(client_->OnAdClosed, OnAdClosed, this);
    ForwardEvent(client_->OnAdLeavingApplication, OnAdLeavingApplication, this);
}

// The client goes first: its listener is cut before our events are.
FullScreenAd::~FullScreenAd() { client_.reset(); }

void FullScreenAd::LoadAd() {
    if (client_) client_->LoadAd();
}
bool FullScreenAd::IsLoaded() { return client_ && client_->IsLoaded(); }
void FullScreenAd::ShowAd() {
    if (client_) client_->ShowAd();
}
// Leaves client_ and the event links in place; only the destructor drops them.
void FullScreenAd::Destroy() {
    if (client_) client_->Destroy();
}

}  // namespace fh
