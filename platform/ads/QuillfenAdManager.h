#pragma once
// The ad manager most dialogs use: reward videos with an analytics event, and the mark that keeps
// the video's own pause and resume from touching the reminders.
#include <cstdint>
#include <functional>

#include "host/object.h"
#include "host/ref.h"

namespace fh {

class QuillfenAdManager final : public host::Behaviour {
public:
    using Action = std::function<void()>;

    // The manager of the running scene; set when it wakes.
    static QuillfenAdManager* Instance() { return instance_.get(); }

    bool bannerActive = false;
    int BannerHeight() const { return 100; }

    void OnWake() override;

    void Init() {}
    void RequestBanner() {}
    void DestroyBanner() {}
    void InterstitialCloseCallback() {}
    void RewardVideoCloseCallback() {}

    // onFinish on a reward, onError on any failure; either may be absent.
    void ShowRewardVideo(Action onFinish, Action onError);
    bool IsRewardVideoLoaded();
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial(int32_t adShowType);

    bool IsShowInterstitial() const { return false; }
    bool IsShowBanner() const { return false; }
    bool IsShowRewardVideo() const { return true; }

private:
    static inline host::Ref<QuillfenAdManager> instance_;
};

}  // namespace fh
