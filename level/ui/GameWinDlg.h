#pragma once
// The last screen of a won level: the coins it earned and the piggy bank's share, the lives with
// their timer, and a reward video whose coin multiplier (x2, x3 or x4) is picked by stopping a
// sliding marker. Collecting flies the coins one by one into the counter; then the curtain closes
// and the castle comes back.
//
// Template settings, paths below the dialog's object: "coinNumText", "coinNumTipText",
// "coinStartPos", "coinMidPoint", "coinEndPos", "GoldIcon", "Cat", "CatText", "FireBall",
// "DoubleReward", "WatchVideo", "WatchVideoSlider", "WatchVideoLevel", "WatchVideoEarn", "LiftNum",
// "UnLimited", "LifeTime", "collectBtn", "closeBtn"; and "coin", the template of a flying coin.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"
#include "host/math.h"
#include "host/ref.h"
#include "host/tween.h"

namespace host {
class Slider;
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class GameWinDlg : public BaseDialog {
public:
    static constexpr float kMusicLow = 0.1f;
    static constexpr float kMusicBackAfter = 3.35f;
    static constexpr float kMusicRampTime = 1.0f;
    static constexpr float kCollectDelay = 1.0f;   // after opening, before collecting is allowed
    static constexpr float kFireBallDelay = 1.5f;  // then the celebration
    static constexpr float kMarkerStep = 0.05f;    // a frame
    static constexpr float kCoinInterval = 0.06f;
    static constexpr float kCoinScale = 1.85f;
    static constexpr float kFadeTime = 1.5f;
    static constexpr float kDoubleRewardFade = 1.0f;
    static constexpr float kDoubleRewardCollectAfter = 3.0f;
    static constexpr float kVideoCollectAfter = 1.0f;
    static constexpr float kPulseScale = 1.3f;
    static constexpr float kPulseTime = 0.1f;
    static constexpr int kInterstitialLevel = 4;
    static GameWinDlg* Instance() { return instance_; }

    host::UiText* coinNumText = nullptr;
    host::UiText* coinNumTipText = nullptr;
    host::Object* coinStartPos = nullptr;
    host::Object* coinMidPoint = nullptr;
    host::Object* coinEndPos = nullptr;
    host::Object* GoldIcon = nullptr;
    host::Object* Cat = nullptr;
    host::UiText* CatText = nullptr;
    host::Object* FireBall = nullptr;
    host::Object* DoubleReward = nullptr;
    host::Object* WatchVideo = nullptr;
    host::Slider* WatchVideoSlider = nullptr;
    host::UiText* WatchVideoLevel = nullptr;
    host::UiText* WatchVideoEarn = nullptr;
    host::UiText* LiftNum = nullptr;
    host::Object* UnLimited = nullptr;
    host::UiText* LifeTime = nullptr;

    int getCoinNum = 0;
    bool isCanCollect = false;
    bool isSliderEnable = true;
    bool isSliderRight = true;
    // The counter the coins fly into, kept as a number and only shown as text.
    int coinCounter = 0;
    int flownCoins = 0;  // coins landed in this collection

    // The multiplier under the marker at slider value v.
    static int Multiple(float v);

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnDestroy() override;
    void OnFrame() override;
    void Show(const std::any& obj) override;
    void Show() override;
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    using BaseDialog::Close;
    void Close(bool isAnim);

    void StartCollect();
    void OnWatchVideoClick();
    void ClickDoubleReward();
    void WatchVideoFinish(int multiple);
    void BtnCloseClicked();
    void BtnShareClicked() {}
    void UpdateLifeTime();
    void MoveMarker();

private:
    void Open();
    void CountCoins();
    void FlyCoin(int k, const std::vector<host::Vec3>& path);
    void Landed(host::Object* coin, int amount);
    void Pulse();
    host::Object* TakeCoin();
    static host::UiImage* ImageOf(host::Object* o);
    static inline GameWinDlg* instance_ = nullptr;
    std::shared_ptr<const nlohmann::json> settings_;
    std::shared_ptr<const nlohmann::json> coinTemplate_;
    std::vector<host::Ref<host::Object>> idleCoins_;
    std::vector<std::pair<host::UiText*, host::Color>> textColours_;
    std::vector<std::pair<host::UiImage*, host::Color>> imageColours_;
    host::TweenPtr pulse_;
    bool leaving_ = false;
};

}  // namespace fh
