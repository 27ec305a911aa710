/*
 * Offers a player who has run out of moves more of them or the way out, and carries the choice
 * back into the running level. OnWake finds the parts by path and binds the buttons, and the first
 * Show resets the give-up step and builds the row of missing targets. Buying and the video both
 * close the dialog first, then raise the move budget in GameLogic through AddMoves, which also
 * hands input back. Giving up takes two presses counted in quitNum and hands over to EnterGameDlg.
 * The coins are read afresh from the user data at each showing and after a purchase.
 */
#include "level/ui/GameLoseDlg.h"

#include <nlohmann/json.hpp>

#include "core/audio/AudioManager.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/resources.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/ui/LevelEndDialogs.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "meta/lives/LifeManager.h"
#include "platform/ads/AdsController.h"
#include "platform/analytics/SdkManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameLoseDlg);

// A setting that is absent leaves the default path from the class in place.
void GameLoseDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    gridPath_ = host::SettingOr(s, "Grid", gridPath_);
    goldPath_ = host::SettingOr(s, "totalGold", goldPath_);
    comboPath_ = host::SettingOr(s, "Combo", comboPath_);
    videoPath_ = host::SettingOr(s, "WatchVideo", videoPath_);
    retryPath_ = host::SettingOr(s, "retry", retryPath_);
    buyPath_ = host::SettingOr(s, "buyBtn", buyPath_);
    giveUpPaths_ = host::SettingOr(s, "giveUpBtns", giveUpPaths_);
}

void GameLoseDlg::OnWake() {
    BaseDialog::OnWake();
    instance_ = this;
    host::Object& self = object();
    Grid = self.Find(gridPath_);
    if (host::Object* gold = self.Find(goldPath_)) totalGold = gold->Get<host::UiText>();
    Combo = self.Find(comboPath_);
    WatchVideo = self.Find(videoPath_);
    retry = self.Find(retryPath_);
    OnClick(self.Find(buyPath_), *this, [this] { BtnConfirmClicked(); });
    OnClick(WatchVideo, *this, [this] { BtnWatchVideoClick(); });
    for (const std::string& path : giveUpPaths_) OnClick(self.Find(path), *this, [this] { BtnCloseClicked(); });
    if (host::Resources::Exists(kTargetTemplate)) targetTemplate_ = host::LoadTemplate(kTargetTemplate);
    // The flag keeps a repeated wake from registering the purchase handler twice.
    if (!registered_) {
        registered_ = true;
        MessageDispatcher::Instance().RegisterMessageHandler(
            MessageDispatcherType::ProcessPurchaseSuccess,
            MessageHandler(*this, "LosePurchaseSuccess", [this](std::uint32_t id, const std::any& a) { PurchaseSuccess(id, a); }));
    }
}

// The handler built here carries just the owner and the name, with no callback; both must match
// the ones used in OnWake. The instance pointer is cleared only while it still points here, so a
// newer dialog that took it over keeps it.
void GameLoseDlg::OnDestroy() {
    if (registered_)
        MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::ProcessPurchaseSuccess,
                                                               MessageHandler(this, "LosePurchaseSuccess", nullptr));
    registered_ = false;
    if (instance_ == this) instance_ = nullptr;
}

host::Object* GameLoseDlg::CoinPanel() const { return totalGold ? totalGold->object().parent() : nullptr; }

void GameLoseDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    if (retry) retry->SetActive(false);
    // A fresh showing starts at the first give-up step, so the confirmation has to be passed
    // again.
    quitNum = 0;
    const GameLogic* logic = GameLogic::Instance();
    // One video an attempt: BtnWatchVideoClick raises watchVideoContinue, and GameSceneUIManager
    // sets it back to 0 when the level scene starts.
    if (WatchVideo) WatchVideo->SetActive(!logic || logic->watchVideoContinue == 0);
    ShowStreakBadge(Combo, kComboMaskTime);
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayAudioEffect("level_fail", false, 1.0f);
        audio->ChangeMusicVolume(kMusicLow, kMusicRampTime);
        // The music drops to 0.3 while the fail sound plays and climbs back after 2.612 s. The
        // audio manager is looked up again then, as it may be gone by that time.
        AfterAlwaysRunning(kMusicBackAfter, *this, [] {
            if (AudioManager* a = AudioManager::Instance()) a->ChangeMusicVolume(1.0f, kMusicRampTime);
        });
    }
    PopCoinPanel();
    ShowTargets();
}

// Unlike the first showing this leaves quitNum and the target row alone, so a confirmation already
// on screen stays valid; the coins are read again because the covering dialog may have changed
// them.
void GameLoseDlg::Show() {
    BaseDialog::Show();
    PopCoinPanel();
}

void GameLoseDlg::PopCoinPanel() {
    host::Object* panel = CoinPanel();
    if (panel) {
        panel->SetLocalScale({0, 0, 0});
        // The panel stays at zero scale for 0.4 s and then grows in 0.3 s, overshooting a little.
        // The callback holds a ref, so a panel destroyed during the wait is skipped.
        AfterAlwaysRunning(kPanelDelay, *this, [r = panel->ref()] {
            if (r) host::TweenScale(*r, {1, 1, 1}, kPanelPopTime)->Easing(host::Ease::OutBack);
        });
    }
    ShowCoins();
}

void GameLoseDlg::ShowCoins() {
    if (totalGold) totalGold->text = std::to_string(UserDataManager::Instance().GetCoin());
}

void GameLoseDlg::ShowTargets() {
    // The old row goes first, or a second showing would stack two rows in the grid; objects
    // already on their way out are not destroyed again.
    for (host::Object* o : target)
        if (o && !o->DestroyPending()) host::Engine::Get().Destroy(*o);
    target.clear();
    GameSceneUIManager* ui = GameSceneUIManager::Instance();
    if (!ui || !Grid) return;
    // Without a template of its own the call falls back to the one the level interface uses. Three
    // items land at x -130, 0 and 130, two at -65 and 65.
    target = ui->GetTargetObject(targetTemplate_.get(), Grid);
    // A centred row.
    const float middle = (static_cast<float>(target.size()) - 1) * 0.5f;
    for (std::size_t i = 0; i < target.size(); ++i)
        target[i]->SetLocalPosition({(static_cast<float>(i) - middle) * kTargetSpacing, 0, 0});
}

void GameLoseDlg::Close(bool isAnim) {
    if (host::Object* panel = CoinPanel()) panel->SetLocalScale({0, 0, 0});
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::GameLoseDlg, isAnim, true);
}

// Escape counts as the give-up button: the first press asks, the second leaves.
void GameLoseDlg::PressEsc(std::uint32_t, const std::any&) { BtnCloseClicked(); }

void GameLoseDlg::AddMoves(int moves) {
    if (GameLogic* logic = GameLogic::Instance()) {
        // The budget grows while the used count stays: with 20 moves all used, adding 5 makes it
        // 25 and the heading shows 25 - 20 = 5.
        logic->levelData.move += moves;
        if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->SetMoveText(logic->levelData.move - logic->TotleMoveCount());
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
}

void GameLoseDlg::BtnConfirmClicked() {
    // The dialog cannot close while it opens: nothing is bought that would leave it standing.
    if (!isCanClose || !isOpenning) return;
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    // Exactly 900 coins are enough and leave 0. With fewer the shop opens and this dialog stays,
    // to be refreshed by PurchaseSuccess or Show.
    if (user.coin < kMovesPrice) {
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->OpenShopDlg("BuyInGameSceneMoves", DialogType::None);
        return;
    }
    Close(true);
    user.coin -= kMovesPrice;
    ShowCoins();
    user.boosterPurchaseData[kMovesPurchaseSlot] += 1;
    GlobalVariables::UseAddStep = true;
    // Saved once the coins and the purchase count have both changed, so the stored data holds the
    // two together.
    data.Save();
    SdkManager::SendNoGoldLevelOnce();
    AddMoves(kBoughtMoves);
}

void GameLoseDlg::BtnWatchVideoClick() {
    // The body runs as the reward callback, so nothing is granted at the click itself.
    AdsController::ShowRewardVideoFor(*this, [this] {
        Close(true);
        GlobalVariables::UseAddStep = true;
        UserDataManager::Instance().Save();
        if (GameLogic* logic = GameLogic::Instance()) logic->watchVideoContinue += 1;
        AddMoves(kVideoMoves);
    });
}

void GameLoseDlg::BtnCloseClicked() {
    // quitNum moves on even without a confirmation object, so the second press still leads out.
    if (quitNum == 0) {
        quitNum = 1;
        if (retry) {
            retry->SetLocalScale({0, 0, 0});
            retry->SetActive(true);
            host::TweenScale(*retry, {1, 1, 1}, kRetryPopTime);
        }
        return;
    }
    if (host::Object* panel = CoinPanel()) panel->SetLocalScale({0, 0, 0});
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
        dialogs->ShowDialog(DialogType::EnterGameDlg, 1, DialogType::GameLoseDlg);
    UserData& user = UserDataManager::Instance().GetService();
    // The stamp moves to now when at most one life is missing; with two or more missing the
    // earlier stamp stays and the time counted from it is kept.
    if (user.life >= GeneralConfig::LifeTotal - 1) user.lifeConsumeTime = LifeManager::Now();
}

void GameLoseDlg::PurchaseSuccess(std::uint32_t, const std::any&) { ShowCoins(); }

}  // namespace fh
