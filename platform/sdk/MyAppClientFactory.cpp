/*
 * Holds one process-wide SDK side and builds clients on top of it. The first Bridge() call loads
 * it from the data folder and remembers the outcome, even when nothing was found; SetBridge and
 * Reset override or forget that outcome. Each client factory method takes its own share of the
 * bridge, or returns null when there is none.
 */
#include "platform/sdk/MyAppClientFactory.h"

#include <mutex>

#include "platform/ads/AndroidAdClients.h"
#include "platform/sdk/DesktopSdkClient.h"
#include "platform/sdk/SdkProxyClient.h"

namespace fh {
namespace {

// Guards both variables below, which must change together.
std::mutex g_lock;
std::shared_ptr<SdkBridge> g_bridge;
// Tells "not looked for yet" from "looked and found none", since g_bridge is null in both cases.
bool g_resolved = false;

}  // namespace

std::shared_ptr<SdkBridge> MyAppClientFactory::Bridge() {
    // The lock is held during the load, so two threads asking first cannot load twice. The mutex
    // is not recursive, so the load must not call back into this class.
    std::lock_guard lock(g_lock);
    if (!g_resolved) {
        g_bridge = DesktopSdkClient::LoadFromDataFolder();
        g_resolved = true;
    }
    return g_bridge;
}

void MyAppClientFactory::SetBridge(std::shared_ptr<SdkBridge> bridge) {
    std::lock_guard lock(g_lock);
    g_bridge = std::move(bridge);
    // Marks even a null bridge as settled, so Bridge() will not search the data folder afterwards.
    g_resolved = true;
}

void MyAppClientFactory::Reset() {
    std::lock_guard lock(g_lock);
    g_bridge.reset();
    g_resolved = false;
}

// Bridge() takes the lock itself, so g_lock must not be held here. Callers must check for null.
std::unique_ptr<ISdkProxyClient> MyAppClientFactory::SdkProxy() {
    auto bridge = Bridge();
    if (!bridge) return nullptr;
    return std::make_unique<SdkProxyClient>(std::move(bridge));
}

std::unique_ptr<IBannerAdClient> MyAppClientFactory::BannerAd() {
    auto bridge = Bridge();
    if (!bridge) return nullptr;
    return std::make_unique<BannerAdClient>(std::move(bridge));
}

std::unique_ptr<IFullScreenAdClient> MyAppClientFactory::FullScreenAd() {
    auto bridge = Bridge();
    if (!bridge) return nullptr;
    return std::make_unique<FullScreenAdClient>(std::move(bridge));
}

std::unique_ptr<IInterstitialAdClient> MyAppClientFactory::InterstitialAd() {
    auto bridge = Bridge();
    if (!bridge) return nullptr;
    return std::make_unique<InterstitialAdClient>(std::move(bridge));
}

std::unique_ptr<IRewardVideoAdClient> MyAppClientFactory::RewardVideoAd() {
    auto bridge = Bridge();
    if (!bridge) return nullptr;
    return std::make_unique<RewardVideoAdClient>(std::move(bridge));
}

}  // namespace fh
