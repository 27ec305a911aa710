#pragma once
// Makes the SDK clients. Every read makes a new client over the process's SDK side; with no SDK
// side (no channel SDK on this machine, no sdk.json in the data folder) it makes none.
#include <memory>

#include "platform/ads/IAdClients.h"
#include "platform/sdk/ISdkProxyClient.h"
#include "platform/sdk/SdkBridge.h"

namespace fh {

class MyAppClientFactory final {
public:
    MyAppClientFactory() = delete;
    static std::unique_ptr<ISdkProxyClient> SdkProxy();
    static std::unique_ptr<IBannerAdClient> BannerAd();
    static std::unique_ptr<IFullScreenAdClient> FullScreenAd();
    static std::unique_ptr<IInterstitialAdClient> InterstitialAd();
    static std::unique_ptr<IRewardVideoAdClient> RewardVideoAd();

    // The SDK side the clients talk to: the desktop client when sdk.json is in the data folder,
    // read once; null when there is none.
    static std::shared_ptr<SdkBridge> Bridge();
    // Start-up and tests: replaces the SDK side (null: none). Clients made before keep theirs.
    static void SetBridge(std::shared_ptr<SdkBridge> bridge);
    // Forgets the SDK side, so the next Bridge() looks for sdk.json again.
    static void Reset();
};

}  // namespace fh
