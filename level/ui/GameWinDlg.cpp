/*
 * Settles the coins won in a level, shows them flying to the purse and leads back to the castle
 * scene. OnWake looks up the objects once; each showing then starts in Open, where CountCoins
 * writes the coins into the user data. StartCollect launches the coins one by one through FlyCoin,
 * Landed counts them on screen, and BtnCloseClicked leaves after the last. The flight is only
 * display, so closing early loses nothing. isCanCollect gates the collection and isSliderEnable
 * the moving multiplier; a video holds both back until it pays or fails.
 */
#include "level/ui/GameWinDlg.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "castle/scene/CastleSceneUIManager.h"
#include "core/audio/AudioManager.h"
#include "core/config/GeneralConfig.h"
#include "core/config/PlayGameData.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/Timer.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "core/time/TimeHelper.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/resources.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/ui/LevelEndDialogs.h"
#include "meta/lives/LifeManager.h"
#include "platform/ads/AdsController.h"
#include "platform/ads/QuillfenAdManager.h"
#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameWinDlg);

namespace {

const DemoConfig& Tuning() { return PlayGameData::Instance().gameConfig; }

// False without an ad manager too, so the handlers below may use its instance directly once this
// has returned true.
bool VideoLoaded() {
    QuillfenAdManager* ads = QuillfenAdManager::Instance();
    return ads && ads->IsRewardVideoLoaded();
}


}  // namespace

// Five bands, symmetrical about the middle and measured in 249ths: below 62 and above 187 give 2,
// 112 to 137 gives 4, the rest 3. So 0.1 gives 2, 0.3 (about 75) gives 3 and 0.5 (124.5) gives 4.
int GameWinDlg::Multiple(float v) {
    if (v < 62.0f / 249.0f || v > 187.0f / 249.0f) return 2;
    if (v >= 112.0f / 249.0f && v <= 137.0f / 249.0f) return 4;
    return 3;
}

void GameWinDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    // A copy of its own, because OnWake reads the settings after this call has returned. Configure
    // must therefore run first, or no object is found.
    settings_ = std::make_shared<const nlohmann::json>(s);
}

void GameWinDlg::OnWake() {
    BaseDialog::OnWake();
    instance_ = this;
    host::Object& self = object();
    const nlohmann::json none = nlohmann::json::object();
    // Missing settings act as an empty object: every lookup gives null, and the rest of the dialog
    // tests its members before use.
    const nlohmann::json& s = settings_ && settings_->is_object() ? *settings_ : none;
    auto find = [&](const char* key) -> host::Object* {
        const auto it = s.find(key);
        return it != s.end() && it->is_string() ? self.Find(it->get<std::string>()) : nullptr;
    };
    auto text = [&](const char* key) -> host::UiText* {
        host::Object* o = find(key);
        return o ? o->Get<host::UiText>() : nullptr;
    };
    coinNumText = text("coinNumText");
    coinNumTipText = text("coinNumTipText");
    coinStartPos = find("coinStartPos");
    coinMidPoint = find("coinMidPoint");
    coinEndPos = find("coinEndPos");
    GoldIcon = find("GoldIcon");
    Cat = find("Cat");
    CatText = text("CatText");
    FireBall = find("FireBall");
    DoubleReward = find("DoubleReward");
    WatchVideo = find("WatchVideo");
    if (host::Object* slider = find("WatchVideoSlider")) WatchVideoSlider = slider->Get<host::Slider>();
    WatchVideoLevel = text("WatchVideoLevel");
    WatchVideoEarn = text("WatchVideoEarn");
    LiftNum = text("LiftNum");
    UnLimited = find("UnLimited");
    LifeTime = text("LifeTime");
    OnClick(find("collectBtn"), *this, [this] { StartCollect(); });
    // Closing skips the flight; the coins are already in the user data by then.
    OnClick(find("closeBtn"), *this, [this] { BtnCloseClicked(); });
    OnClick(WatchVideo, *this, [this] { OnWatchVideoClick(); });
    OnClick(DoubleReward, *this, [this] { ClickDoubleReward(); });
    // The colours the collection fades from, as the template gives them.
    for (host::UiText* t : {coinNumText, CatText})
        if (t) textColours_.emplace_back(t, t->color);
    // The start picture may sit on a child, so it is looked up by ImageOf, the same way
    // StartCollect finds it to hide it.
    for (host::UiImage* image : {ImageOf(coinStartPos), Cat ? Cat->Get<host::UiImage>() : nullptr})
        if (image) imageColours_.emplace_back(image, image->color);
    const std::string coin = s.value("coin", std::string());
    if (!coin.empty() && host::Resources::Exists(coin)) coinTemplate_ = host::LoadTemplate(coin);
}

void GameWinDlg::OnDestroy() {
    // Cleared only if it still points here, so a dialog that woke later keeps its place.
    if (instance_ == this) instance_ = nullptr;
}

host::UiImage* GameWinDlg::ImageOf(host::Object* o) {
    if (!o) return nullptr;
    if (auto* image = o->Get<host::UiImage>()) return image;
    return o->GetInChildren<host::UiImage>(true);
}

void GameWinDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    Open();
}

void GameWinDlg::Show() {
    BaseDialog::Show();
    Open();
}

// Both Show variants end here. The dialog can be shown again, so everything a former collection
// changed is set back before the new coins are counted.
void GameWinDlg::Open() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    const DemoConfig& tuning = Tuning();
    leaving_ = false;
    flownCoins = 0;
    // The last collection's fades are undone.
    if (Cat) Cat->SetActive(data.GetIsBanking());
    for (auto& [text, colour] : textColours_) text->color = colour;
    for (auto& [image, colour] : imageColours_) image->color = colour;
    if (auto* group = DoubleReward ? DoubleReward->Get<host::UiGroup>() : nullptr) {
        group->alpha = 1;
        group->interactable = group->blocksRaycasts = true;
    }

    isCanCollect = false;
    if (UpdateManager* loop = UpdateManager::Instance()) {
        loop->ClearLoopData();
        loop->PlayGame();
    }

    if (WatchVideo) {
        // Hidden first and shown only if the player is far enough, today's count allows it and a
        // video is ready; an offer from the last showing can't linger.
        WatchVideo->SetActive(false);
        if (data.GetProgress() >= tuning.ActvieWatchVideoInGameWin &&
            user.watchVideoTimeTodayInGameWin <= tuning.MaxTimeToWinWatchVideo && VideoLoaded())
            WatchVideo->SetActive(true);
    }

    if (anim) anim->SetEnabled(true);
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->ChangeMusicVolume(kMusicLow);
        audio->PlayAudioEffect("music_game_reward", false, 1.0f);
        // The music stays low under the reward sound and then ramps back. The manager is fetched
        // anew, as it may be gone by then.
        AfterAlwaysRunning(kMusicBackAfter, *this, [] {
            if (AudioManager* a = AudioManager::Instance()) a->ChangeMusicVolume(1.0f, kMusicRampTime);
        });
    }

    // Must come before the texts below, which all build on getCoinNum.
    CountCoins();

    if (coinStartPos) coinStartPos->SetActive(getCoinNum > 0);
    // The counter starts at the purse as it was before the level. With 500 then and 40 won, it
    // shows 500, and Landed takes it up to 540.
    coinCounter = GameLogic::Instance() ? GameLogic::Instance()->initCoinsNum : user.coin - getCoinNum;
    if (coinNumTipText) coinNumTipText->text = std::to_string(coinCounter);
    if (coinNumText) coinNumText->text = std::to_string(getCoinNum);
    if (CatText) CatText->text = std::to_string(static_cast<long long>(getCoinNum) * tuning.BankSaleMultiple);

    if (FireBall) FireBall->SetActive(false);
    // The delays add up: collecting opens after the first, and the fireball appears kFireBallDelay
    // after that.
    Timer::Schedule(this, kCollectDelay, [this] {
        isCanCollect = true;
        Timer::Schedule(this, kFireBallDelay, [this] {
            if (FireBall) FireBall->SetActive(true);
        });
    });

    isSliderEnable = true;
    if (data.GetProgress() >= kInterstitialLevel)
        if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    UpdateLifeTime();
    MoveMarker();
}

// Decides what the level earned. If the purse already holds more than start plus collected gold,
// the difference is the gain and nothing is written: start 500, gold 40 and purse 600 give 100.
// Otherwise the gold counts, and purse and bank are set from their starting sums. With a GameLogic
// a second call therefore gives the same 540, not 580.
void GameWinDlg::CountCoins() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    const GameLogic* logic = GameLogic::Instance();
    const GameSceneUIManager* ui = GameSceneUIManager::Instance();
    const int initCoins = logic ? logic->initCoinsNum : user.coin;
    const int initBank = logic ? logic->initBankNum : data.GetBankNum();
    const int collected = ui ? ui->GetCollectGoldNum() : 0;
    // Added as long long, since two large ints could overflow.
    if (static_cast<long long>(initCoins) + collected < user.coin) {
        getCoinNum = user.coin - initCoins;
        return;
    }
    getCoinNum = collected;
    user.coin = initCoins + getCoinNum;
    // The bank share is capped at the largest int before the cast, which could not hold more.
    data.SetBankNum(static_cast<int>(std::min<long long>(
        static_cast<long long>(initBank) + static_cast<long long>(getCoinNum) * Tuning().BankSaleMultiple, INT32_MAX)));
}

void GameWinDlg::OnFrame() {
    if (!isOpenning) return;
    UpdateLifeTime();
    if (isSliderEnable) MoveMarker();
}

void GameWinDlg::MoveMarker() {
    if (!WatchVideoSlider) return;
    float v = WatchVideoSlider->value();
    if (isSliderEnable) {
        v += isSliderRight ? kMarkerStep : -kMarkerStep;
        // At either end the direction turns, so the marker swings back and forth.
        if (v >= 1.0f) isSliderRight = false;
        else if (v <= 0.0f) isSliderRight = true;
        WatchVideoSlider->SetValueWithoutNotify(v);
        // Read back, because the slider may hold a different value from the one written, and the
        // multiplier must match what is shown.
        v = WatchVideoSlider->value();
    }
    const int m = Multiple(v);
    if (WatchVideoLevel) WatchVideoLevel->text = "x" + std::to_string(m);
    if (WatchVideoEarn) WatchVideoEarn->text = "+" + std::to_string(static_cast<long long>(getCoinNum) * m);
}

// Refreshes the lives and their countdown. Open calls it once, so the texts are right before the
// first frame, and then OnFrame calls it each frame while the dialog is open.
void GameWinDlg::UpdateLifeTime() {
    const UserData& d = UserDataManager::Instance().GetService();
    const std::int64_t now = LifeManager::Now();
    std::int64_t remaining = 0;
    if (d.unlimitedLife) {
        if (UnLimited) UnLimited->SetActive(true);
        if (LiftNum) LiftNum->text.clear();
        remaining = TimeHelper::SecondsLeft(d.unlimitedLifeStartTM, d.unlimitedLifeTM, now);
    } else {
        if (LiftNum) LiftNum->text = std::to_string(d.life);
        if (UnLimited) UnLimited->SetActive(false);
        // Full lives show a remaining time of 0. With a consume time of -1 no recovery is being
        // timed, and the old text stays.
        if (d.life >= GeneralConfig::LifeTotal) remaining = 0;
        else if (d.lifeConsumeTime == -1) return;
        else remaining = TimeHelper::SecondsLeft(d.lifeConsumeTime, GeneralConfig::LifeRecoverTime, now);
    }
    const std::string text = CastleSceneUIManager::FormatRemainingTime(remaining);
    // Written only on a change, as this runs every frame while the text changes far less often.
    if (LifeTime && LifeTime->text != text) LifeTime->text = text;
}

void GameWinDlg::OnWatchVideoClick() {
    if (!VideoLoaded() || !isSliderEnable) return;
    // The multiplier is fixed at the tap and handed to the callback by value, so the reward
    // matches the band the marker stood in.
    const int m = Multiple(WatchVideoSlider ? WatchVideoSlider->value() : 0.0f);
    // Collecting is closed while the video runs, or the coins could fly before the reward is
    // known. Stopping the slider also makes a second tap return early.
    isCanCollect = false;
    isSliderEnable = false;
    AnalyticsRecorder::Event("ShowVideoType", {{"ShowVideo", "InGameWin"}});
    auto alive = ref<GameWinDlg>();
    QuillfenAdManager::Instance()->ShowRewardVideo(
        [alive, m] {
            if (alive) alive->WatchVideoFinish(m);
        },
        [alive] {
            // A failed video gives both back, so the player can collect or try again.
            if (!alive) return;
            alive->isCanCollect = true;
            alive->isSliderEnable = true;
        });
}

void GameWinDlg::ClickDoubleReward() {
    if (!VideoLoaded()) return;
    isCanCollect = false;
    AnalyticsRecorder::Event("ShowVideoType", {{"ShowVideo", "InGameWin"}});
    auto alive = ref<GameWinDlg>();
    QuillfenAdManager::Instance()->ShowRewardVideo(
        [alive] {
            if (alive) alive->WatchVideoFinish(1);
        },
        nullptr);
    // No failure callback is passed, so this timer opens collecting again even if no reward comes.
    AfterAlwaysRunning(kDoubleRewardCollectAfter, *this, [this] { isCanCollect = true; });
}

// Pays the video's reward by setting purse and bank from their starting sums, not by adding to
// what CountCoins wrote. Start 500, 40 won and a multiple of 3 give 620, in place of the 540
// already there.
void GameWinDlg::WatchVideoFinish(int multiple) {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    const GameLogic* logic = GameLogic::Instance();
    const long long share = static_cast<long long>(getCoinNum) * Tuning().BankSaleMultiple;
    user.watchVideoTimeTodayInGameWin += 1;
    if (coinNumText) coinNumText->text = std::to_string(static_cast<long long>(multiple) * getCoinNum);
    if (CatText) CatText->text = std::to_string(share);
    // Without a GameLogic the starting sums are worked out by taking the won part off again.
    const int initCoins = logic ? logic->initCoinsNum : user.coin - getCoinNum;
    const int initBank = logic ? logic->initBankNum : data.GetBankNum() - static_cast<int>(share);
    user.coin = static_cast<int>(std::min<long long>(initCoins + static_cast<long long>(multiple) * getCoinNum, INT32_MAX));
    data.SetBankNum(static_cast<int>(std::min<long long>(initBank + share, INT32_MAX)));
    // Coins a video was watched for are on disk at once, whatever happens to the game next.
    data.Save();
    AfterAlwaysRunning(kVideoCollectAfter, *this, [this] {
        // Must be set before the call, since StartCollect returns at once while it is false.
        isCanCollect = true;
        StartCollect();
    });
}

// Starts the coin flight, from the button, the Esc key or a finished video. The flag is cleared on
// entry, so a second press can't start a second flight.
void GameWinDlg::StartCollect() {
    if (!isCanCollect) return;
    // A running animator could write over the fades below. Open switches it on again.
    if (anim) anim->SetEnabled(false);
    isCanCollect = false;
    // The offer ends with the collection: a video now would pay into coins already flying.
    isSliderEnable = false;
    // At least 1, because the next line divides by it.
    const int step = std::max(Tuning().OneCoinNum, 1);
    // Rounded up, so the remainder gets a coin of its own: 25 with a step of 10 gives 3. With
    // nothing won there are 0 coins, and the tick goes straight on to closing.
    const int coins = (getCoinNum + step - 1) / step;
    std::vector<host::Vec3> path;
    // A missing point becomes a default vector, so the path has its three entries, which FlyCoin
    // indexes unchecked.
    for (host::Object* p : {coinStartPos, coinMidPoint, coinEndPos}) path.push_back(p ? p->position() : host::Vec3{});

    if (coinNumText) host::TweenFadeText(*coinNumText, 0, kFadeTime);
    if (host::UiImage* start = ImageOf(coinStartPos)) start->color.a = 0;
    if (CatText) host::TweenFadeText(*CatText, 0, kFadeTime);
    if (Cat)
        if (auto* image = Cat->Get<host::UiImage>()) host::TweenFadeImage(*image, 0, kFadeTime);
    if (DoubleReward && DoubleReward->activeSelf())
        if (auto* group = DoubleReward->Get<host::UiGroup>()) {
            // Switched off at once, so the button can't be pressed while it fades.
            group->interactable = group->blocksRaycasts = false;
            host::TweenFadeGroup(*group, 0, kDoubleRewardFade)->WhenCompleted([r = DoubleReward->ref()] {
                if (r) r->SetActive(false);
            });
        }

    UpdateManager* loop = UpdateManager::Instance();
    // Clock and count are shared pointers, so copies of the tick work on the same state. Starting
    // at 1 lets the first coin go on the first tick, as long as kCoinInterval is below that.
    auto clock = std::make_shared<float>(1.0f);
    auto k = std::make_shared<int>(0);
    auto tick = [alive = ref<GameWinDlg>(), clock, k, coins, path](float dt) {
        if (!alive) return true;
        if (*clock > kCoinInterval) {
            *clock = 0;
            ++*k;
            if (*k > coins) {
                // One interval after the last coin no more are left. The close waits for that
                // coin's flight plus a tenth of a second, so it lands first.
                Timer::Schedule(alive.get(), Tuning().WinCoinFlyTime + 0.1f, [d = alive] {
                    if (d) d->BtnCloseClicked();
                });
                return true;
            }
            alive->FlyCoin(*k, path);
        }
        *clock += dt;
        return false;
    };
    if (loop) loop->AddNormalUpdateToManager(MakeAction(tick));
    else tick(0);
}

// Reuses a coin that has landed, passing over those destroyed meanwhile, and makes a new one only
// when none is left. Gives null if no template was loaded.
host::Object* GameWinDlg::TakeCoin() {
    while (!idleCoins_.empty()) {
        host::Ref<host::Object> r = idleCoins_.back();
        idleCoins_.pop_back();
        if (r && !r->DestroyPending()) return r.get();
    }
    if (!coinTemplate_) return nullptr;
    return host::InstantiateJson(*coinTemplate_, &object(), "coin");
}

void GameWinDlg::FlyCoin(int k, const std::vector<host::Vec3>& path) {
    // Must be the same step as in StartCollect, or the amounts no longer add up to getCoinNum.
    const int step = std::max(Tuning().OneCoinNum, 1);
    // Every coin carries a step, the last what is left.
    const int left = getCoinNum - k * step;
    // k counts from 1. With 25 won and a step of 10, left is 15, 5 and -5, so the coins carry 10,
    // 10 and 5. With 20 won, the second has left = 0 and still carries a full 10.
    const int amount = left < 0 ? left + step : step;
    host::Object* coin = TakeCoin();
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("coin_fly", false, 1.0f);
    if (!coin) {
        // With no coin to show, the amount lands at once, so the counter still reaches the full
        // sum.
        Landed(nullptr, amount);
        return;
    }
    // Inactive while it is scaled and placed, so a reused coin doesn't flash at the spot where it
    // last landed.
    coin->SetActive(false);
    coin->SetLocalScale({kCoinScale, kCoinScale, kCoinScale});
    coin->SetAsLastSibling();
    coin->SetPosition(path[0]);
    coin->SetActive(true);
    auto tween = host::TweenPathWorld(*coin, {path[1], path[2]}, Tuning().WinCoinFlyTime);
    tween->Easing(host::Ease::InQuad);
    tween->WhenCompleted([alive = ref<GameWinDlg>(), r = coin->ref(), amount] {
        // The coin may be gone by now; Landed accepts null and still counts the amount.
        if (alive) alive->Landed(r.get(), amount);
    });
}

void GameWinDlg::Landed(host::Object* coin, int amount) {
    if (coin) {
        coin->SetActive(false);
        // Only landed coins enter the pool, so TakeCoin can't hand out one still in the air.
        idleCoins_.push_back(coin->ref());
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("coin_collect", false, 1.0f);
    coinCounter += amount;
    ++flownCoins;
    if (coinNumTipText) coinNumTipText->text = std::to_string(coinCounter);
    Pulse();
}

void GameWinDlg::Pulse() {
    if (!GoldIcon) return;
    // Coins may land faster than a pulse lasts. Stopping the old one and resetting the scale gives
    // each pulse the same start.
    if (pulse_) pulse_->Kill();
    GoldIcon->SetLocalScale({1, 1, 1});
    pulse_ = host::TweenScale(*GoldIcon, {kPulseScale, kPulseScale, 1}, kPulseTime);
    pulse_->WhenCompleted([r = GoldIcon->ref()] {
        if (r) host::TweenScale(*r, {1, 1, 1}, kPulseTime);
    });
}

void GameWinDlg::BtnCloseClicked() {
    // One way out: a second press while the curtain closes changes nothing.
    if (leaving_) return;
    leaving_ = true;
    DebugUtils::Log(DebugType::UI, "GameWinDlg hide animation " + std::to_string(TransitionLength()));
    // If a scene change is already under way, no second one is asked for and only the dialog is
    // closed.
    if (SceneTransManager* switcher = SceneTransManager::Instance(); switcher && !switcher->isReadySwitch) {
        // The callback holds just a reference to the fireball and nothing of the dialog, which is
        // told to close below and may be gone when this runs.
        switcher->ChangeSceneWithEffect([fire = FireBall ? FireBall->ref() : host::Ref<host::Object>()] {
            try {
                if (fire) fire->SetActive(false);
            } catch (const std::exception& e) {
                // An error here is only logged, so the switch to the castle scene below still
                // takes place.
                DebugUtils::Log(DebugType::Other, std::string(e.what()) + "  GameWinDlg!");
            }
            if (SceneTransManager* s = SceneTransManager::Instance()) s->TransToSwitch(SceneType::CastleScene);
        });
    }
    Close(true);
}

void GameWinDlg::Close(bool isAnim) {
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::GameWinDlg, isAnim, true);
}

// Esc collects instead of closing, and like the button it does nothing until collecting is open.
void GameWinDlg::PressEsc(std::uint32_t, const std::any&) { StartCollect(); }

}  // namespace fh
