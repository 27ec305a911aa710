/*
 * Gives the dialogs simple ad calls and passes them to the AdsController, which is looked up anew
 * at each call because a scene may have none. Without one, showing a video reports an error, the
 * loaded check says false and the rest does nothing.
 */
#include "platform/ads/QuillfenAdManager.h"

#include <string>
#include <utility>

#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/templates.h"
#include "platform/ads/AdsController.h"
#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(QuillfenAdManager);

void QuillfenAdManager::OnWake() {
    // The first manager to wake keeps the place; a later one takes it only if the reference tests
    // empty.
    if (!instance_) instance_ = ref<QuillfenAdManager>();
}

void QuillfenAdManager::ShowRewardVideo(Action onFinish, Action onError) {
    // Recorded before the ad layer is looked up, so the event counts requests, not videos that
    // were really shown.
    AnalyticsRecorder::Event("ShowVideo", {{"ShowVideo", "ShowVideo"}});
    DebugUtils::Log(DebugType::NetWork, "ShowVideo");
    // The video's own screen pauses and resumes the game; that must not schedule or cancel reminders.
    GlobalVariables::ResumeFromDesktop = false;
    AdsController* ads = AdsController::Instance();
    if (!ads) {
        // No ad layer in this scene: the caller still hears that no reward came.
        if (onError) onError();
        return;
    }
    ads->ShowRewardVideo(
        [onFinish = std::move(onFinish)](int32_t) {
            // Checked because calling an empty std::function throws.
            if (onFinish) onFinish();
        },
        [onError = std::move(onError)](const FailedEventArgs&) {
            if (onError) onError();
        });
}

bool QuillfenAdManager::IsRewardVideoLoaded() {
    AdsController* ads = AdsController::Instance();
    return ads && ads->IsRewardVideoLoaded();
}

void QuillfenAdManager::ShowBanner() {
    if (AdsController* ads = AdsController::Instance()) ads->ShowBanner();
}

void QuillfenAdManager::HideBanner() {
    if (AdsController* ads = AdsController::Instance()) ads->HideBanner();
}

// The type is only logged; it has no influence on which interstitial is shown.
void QuillfenAdManager::ShowInterstitial(int32_t adShowType) {
    DebugUtils::Log(DebugType::Other, "show interstitial type: " + std::to_string(adShowType));
    if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
}

}  // namespace fh
