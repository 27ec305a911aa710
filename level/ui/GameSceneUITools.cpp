// The level interface's tools, skill meter, +5-moves video and auto-play toggle.
#include <algorithm>
#include <string>

#include "core/audio/AudioManager.h"
#include "core/config/GeneralConfig.h"
#include "core/config/SpriteAsset.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/object.h"
#include "host/object_tweens.h"
#include "host/resources.h"
#include "host/ui_controls.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/SkillManager.h"
#include "platform/ads/AdsController.h"
#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {

namespace {

// The tools' names in the use events, and what one of them costs.
constexpr const char* kAnalyticsName[GameSceneUIManager::kToolCount] = {"Spoon", "Hammer", "Glove"};

// The bar of the skill meter, by the skill's colour (0-based).
constexpr const char* kBarPictures[] = {"Textures/GameScene/lvtiao",     "Textures/GameScene/baitiao",
                                        "Textures/GameScene/lantiao",    "Textures/GameScene/chengtiao",
                                        "Textures/GameScene/hongtiao",   "Textures/GameScene/huangtiao",
                                        "Textures/GameScene/zitiao"};

// Slots 0 to 2 map to entries 3 to 5. GeneralConfig's unlock and price tables below use the same
// offset, so the three must move together.
int UsageIndex(int slot) { return 3 + slot; }

int UnlockLevel(int slot) { return GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(3 + slot)]; }

// Dividing by 3.0 keeps the fraction: a table price of 100 gives about 33.33 for one tool.
double UnitPrice(int slot) { return GeneralConfig::ItemBuyPrice[static_cast<std::size_t>(3 + slot)] / 3.0; }

// Null is accepted here and in the next two helpers, so callers can pass scene objects that were
// not found.
void SetActive(host::Object* o, bool on) {
    if (o) o->SetActive(on);
}

void SetInteractable(host::Selectable* s, bool on) {
    if (s) s->SetInteractable(on);
}

// A picture with no source leaves the present one in place instead of blanking it.
void ApplyPicture(host::Object* o, const SpriteAsset& pic) {
    if (!o || pic.source.empty()) return;
    if (auto* image = o->Get<host::UiImage>()) pic.ApplyTo(*image);
}

}  // namespace

// Returns a reference into the live user data, so a change made through it changes the player's
// stock itself. Any slot other than 0 and 1 ends at the gloves, so the caller must keep the slot
// in range.
int& GameSceneUIManager::Stock(int slot) {
    UserData& user = UserDataManager::Instance().GetService();
    switch (slot) {
        case 0: return user.malletNumber;
        case 1: return user.magicMalletNumber;
        default: return user.gloveNumber;
    }
}

// Gives -1 for a type that is no tool, DropUsed tests for that before it indexes the arrays.
int GameSceneUIManager::SlotOf(DropType type) {
    for (int i = 0; i < kToolCount; ++i)
        if (kToolType[static_cast<std::size_t>(i)] == type) return i;
    return -1;
}

// A tool is usable once its level is reached and there is at least one to spend. The free one
// counts as stock: with 0 owned at the free level and no use yet, n becomes 1; after the first use
// the extra is gone and n is 0 again.
bool GameSceneUIManager::IsUsable(int slot) const {
    if (slot < 0 || slot >= kToolCount) return false;
    UserDataManager& data = UserDataManager::Instance();
    if (data.GetService().curLevel < UnlockLevel(slot)) return false;
    int n = Stock(slot);
    const GameLogic* logic = GameLogic::Instance();
    // Without a GameLogic the use count is taken as 0, so the free one still counts.
    const int used = logic ? logic->boosterUsageData[static_cast<std::size_t>(UsageIndex(slot))] : 0;
    if (data.GetProgress() == kFreeLevel[static_cast<std::size_t>(slot)] && used == 0) n += 1;
    return n > 0;
}

// The toggles' handlers are added straight to valueChanged, so they test the alive reference
// before touching this object. Clicks go through OnClick, which is given the owner.
void GameSceneUIManager::BindControls() {
    auto alive = ref();
    auto click = [this](host::Object* o, std::function<void()> f) {
        if (o) OnClick(o, *this, std::move(f));
    };
    click(btnSetting, [this] { BtnSettingClicked(); });
    for (int i = 0; i < kToolCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // The slot is captured by value; a reference to the loop variable would dangle once the
        // loop ends.
        if (host::Toggle* t = itemToggleArray[at])
            t->valueChanged.Add([alive, this, i](bool on) {
                if (alive) ToggleSelected(i, on);
            });
        const DropType type = kToolType[at];
        click(itemBuyImageArray[at], [this, type] { ShowBuyItemDlg(type); });
        click(itemUnlockImageArray[at], [this, i] { LockButtonClick(i); });
    }
    if (BombTip) click(&BombTip->object(), [this] { SkillTipBtnClicked(); });
    if (Book) click(Book, [this] { SkillTipBtnClicked(); });
    if (watchVideo) click(&watchVideo->object(), [this] { BtnWatchVideoClick(); });
    if (AutoMatch)
        AutoMatch->valueChanged.Add([alive, this](bool on) {
            if (alive) AutoMatchOpen(on);
        });
    click(btnPass, [this] { BtnPassClicked(); });
    click(btnFail, [this] { BtnFailClicked(); });
}

// ---- Slots.

void GameSceneUIManager::ShowCount(int slot, int stock) {
    // At zero or below the text is emptied instead of showing a 0.
    if (host::UiText* t = itemNumTextArray[static_cast<std::size_t>(slot)]) t->text = stock > 0 ? std::to_string(stock) : std::string();
}

void GameSceneUIManager::ShowEmpty(int slot) {
    const std::size_t at = static_cast<std::size_t>(slot);
    // An empty slot can't be selected; its buy button takes over until ShowItem finds stock again.
    SetInteractable(itemToggleArray[at], false);
    SetActive(itemBuyImageArray[at], true);
    ApplyPicture(itemNumImageArray[at], Green);
}

// Redraws every slot from the user data and the use counts. It keeps nothing from the last
// drawing, so it can be called again whenever stock, level or guide has changed.
void GameSceneUIManager::ShowItem() {
    UserDataManager& data = UserDataManager::Instance();
    const GameLogic* logic = GameLogic::Instance();
    for (int i = 0; i < kToolCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        SetActive(ParticalArray[at], false);
        SetActive(FreeArray[at], false);
        // The lock button's parent is switched, so that what sits beside the button in the group
        // goes with it.
        host::Object* lockGroup = itemUnlockImageArray[at] ? itemUnlockImageArray[at]->parent() : nullptr;
        if (data.GetService().curLevel < UnlockLevel(i)) {
            SetActive(itemNumImageArray[at], false);
            SetActive(lockGroup, true);
            SetActive(itemBuyImageArray[at], false);
            SetInteractable(itemToggleArray[at], false);
            // A locked slot ends here: its count, free sign and stock are not looked at, whatever
            // the player owns.
            continue;
        }
        SetActive(lockGroup, false);
        SetActive(itemNumImageArray[at], true);
        int n = Stock(i);
        ShowCount(i, n);
        const int used = logic ? logic->boosterUsageData[static_cast<std::size_t>(UsageIndex(i))] : 0;
        // The free sign stands in for the count. Raising n keeps the slot open even with nothing
        // owned: stock 0 gives n = 1 and the toggle branch below, not ShowEmpty. The count text
        // was written earlier, so it doesn't include the free one.
        if (data.GetProgress() == kFreeLevel[at] && used == 0) {
            SetActive(itemNumImageArray[at], false);
            SetActive(FreeArray[at], true);
            n += 1;
        }
        if (n <= 0) {
            ShowEmpty(i);
        } else {
            // Only while the board takes taps, and the guide allows this one.
            const bool open = logic && logic->isUserCanPlay && !logic->isFinish && (guideSlot_ < 0 || guideSlot_ == i);
            SetInteractable(itemToggleArray[at], open);
            SetActive(itemBuyImageArray[at], false);
            ApplyPicture(itemNumImageArray[at], yellow);
        }
    }
}

void GameSceneUIManager::ToggleSelected(int slot, bool on) {
    GameLogic* logic = GameLogic::Instance();
    const std::size_t at = static_cast<std::size_t>(slot);
    if (on) {
        // One tool at a time: the others give way.
        for (int j = 0; j < kToolCount; ++j)
            if (j != slot) {
                // Switched off without notice, because a notification would come back into this
                // method's off branch and set the drop type to None.
                if (host::Toggle* t = itemToggleArray[static_cast<std::size_t>(j)]; t && t->isOn()) t->SetIsOnWithoutNotify(false);
                SetActive(ParticalArray[static_cast<std::size_t>(j)], false);
            }
        if (logic) logic->setDropType(kToolType[at]);
        SetActive(ParticalArray[at], true);
    } else {
        // Reached when the player taps the selected tool again: the choice is withdrawn and
        // nothing is spent.
        if (logic) logic->setDropType(DropType::None);
        SetActive(ParticalArray[at], false);
    }
}

// Settles a tool after it was tried. A success spends one from its slot, a failure only clears the
// selection, and in both cases the drop type ends as None.
void GameSceneUIManager::DropUsed(DropType type, bool success) {
    GameLogic* logic = GameLogic::Instance();
    const int slot = SlotOf(type);
    if (success && slot >= 0) {
        const std::size_t at = static_cast<std::size_t>(slot);
        int used = 1;
        if (logic) {
            logic->DropUseNum += 1;
            // The count is raised before anything is drawn, so the first use gives used == 1 here,
            // and ShowItem no longer sees a use count of 0 and takes the free sign away.
            used = ++logic->boosterUsageData[static_cast<std::size_t>(UsageIndex(slot))];
        }
        int& stock = Stock(slot);
        // The first use at the free level costs nothing: the stock stays as it is and no use event
        // is recorded.
        if (UserDataManager::Instance().GetProgress() == kFreeLevel[at] && used == 1) {
            ShowItem();
        } else {
            // stock is a reference, so this lowers the user data. From 1 it falls to 0, and the
            // lines below blank the count and bring up the buy button.
            stock -= 1;
            AnalyticsRecorder::Use(kAnalyticsName[at], 1, UnitPrice(slot));
        }
        ShowCount(slot, stock);
        if (host::Toggle* t = itemToggleArray[at]) t->SetIsOnWithoutNotify(false);
        SetActive(ParticalArray[at], false);
        if (stock <= 0) ShowEmpty(slot);
    } else if (!success) {
        // All slots are cleared, not just the one tried, because the type may be None and then
        // names no slot.
        for (int i = 0; i < kToolCount; ++i) {
            if (host::Toggle* t = itemToggleArray[static_cast<std::size_t>(i)]) t->SetIsOnWithoutNotify(false);
            SetActive(ParticalArray[static_cast<std::size_t>(i)], false);
        }
    }
    if (logic) logic->setDropType(DropType::None);
}

// Handles the message that opens or closes the board for the player. The payload must hold exactly
// a bool; with any other type nothing happens.
void GameSceneUIManager::EnableOrDeEnablePlayerControll(std::uint32_t, const std::any& arg) {
    const bool* allowed = std::any_cast<bool>(&arg);
    if (!allowed) return;
    GameLogic* logic = GameLogic::Instance();
    // While a guide runs, the toggles stay as DropGuide has set them.
    if (!(logic && logic->isGuiding)) {
        const bool open = *allowed && !(logic && logic->isFinish);
        for (int i = 0; i < kToolCount; ++i)
            SetInteractable(itemToggleArray[static_cast<std::size_t>(i)], open && IsUsable(i));
    }
    // Passing false withdraws the selected tool without spending it, whether the board opens or
    // closes.
    DropUsed(logic ? logic->dropType() : DropType::None, false);
    // No slot is -1, so this shrinks every lock tip.
    HideOtherTips(-1);
}

// Limits the tools to the one a guide is teaching. A payload of 1 leaves only slot 1 selectable;
// -1, 3 or any other number outside the slots lifts the limit.
void GameSceneUIManager::DropGuide(std::uint32_t, const std::any& arg) {
    const int* g = std::any_cast<int>(&arg);
    if (!g) return;
    // The slot is kept, since ShowItem must hold to the same limit when it redraws during the
    // guide.
    guideSlot_ = *g >= 0 && *g < kToolCount ? *g : -1;
    for (int i = 0; i < kToolCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const bool chosen = guideSlot_ < 0 || guideSlot_ == i;
        SetInteractable(itemToggleArray[at], chosen && IsUsable(i));
        // Lock buttons follow the guide alone; stock and level don't matter for them.
        if (host::Object* lock = itemUnlockImageArray[at]) SetInteractable(lock->Get<host::Button>(), chosen);
    }
    SetInteractable(BtnSet, guideSlot_ < 0);
}

// ---- Buying and the lock tips.

void GameSceneUIManager::ShowBuyItemDlg(DropType type) {
    if (type == DropType::Spoon) DebugUtils::Log(DebugType::Other, "BuySomeThing");
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
        dialogs->ShowDialog(DialogType::BuyInGameDlg, type, DialogType::None);
}

// ShowItem reads the stock at once, so the bought tools must be in the user data before this
// message is sent.
void GameSceneUIManager::PurchaseSuccess(std::uint32_t, const std::any&) { ShowItem(); }

// Shrinks the tip and deactivates it at the end. The animator is stopped first, as it could
// otherwise go on writing to the tip during the tween.
void GameSceneUIManager::HideTip(host::Object* tip) {
    if (!tip || !tip->activeSelf()) return;
    if (host::Animator* anim = tip->Get<host::Animator>()) anim->Stop();
    // The tween outlives this call, so it holds a reference that can be tested, not the bare
    // pointer.
    auto r = tip->ref();
    host::TweenScale(*tip, {0, 0, 0}, kTipShrinkTime)->WhenCompleted([r] {
        if (r) r->SetActive(false);
    });
}

void GameSceneUIManager::HideOtherTips(int except) {
    for (int i = 0; i < kToolCount; ++i)
        if (i != except) HideTip(lockTextArray[static_cast<std::size_t>(i)]);
}

// The timer is the caller's own member: the lock tips share one and the skill tip has another, so
// neither replaces the other's.
void GameSceneUIManager::StartHideTimer(host::Object* panel, std::shared_ptr<host::AliveToken>& timer) {
    // A new timer replaces the one running: the tip stays its full time from the last tap.
    timer = std::make_shared<host::AliveToken>();
    if (!panel) return;
    auto r = panel->ref();
    UpdateManager::AfterLevelTime(kTipTime, timer, [r] {
        if (r) r->SetActive(false);
    });
}

void GameSceneUIManager::LockButtonClick(int slot) {
    if (slot < 0 || slot >= kToolCount) return;
    // The shared timer is about to be replaced and will no longer close the tip of another slot,
    // so that one is closed here.
    HideOtherTips(slot);
    host::Object* tip = lockTextArray[static_cast<std::size_t>(slot)];
    if (!tip) return;
    // Off and on again starts the tip afresh even if it is still showing; then it grows from
    // nothing.
    tip->SetActive(false);
    tip->SetActive(true);
    tip->SetLocalScale({0, 0, 0});
    host::TweenScale(*tip, host::Vec3::One(), kTipShrinkTime);
    StartHideTimer(tip, lockTextShowCor);
}

void GameSceneUIManager::SkillTipBtnClicked() {
    if (!skillTipPanel) return;
    skillTipPanel->SetActive(false);
    skillTipPanel->SetActive(true);
    StartHideTimer(skillTipPanel, SkillTipShowCor);
}

// ---- The skill meter.

void GameSceneUIManager::InitSkillPanel() {
    const GameLogic* logic = GameLogic::Instance();
    if (!logic) return;
    const std::vector<int>& list = logic->levelData.skillProbabilityList;
    // The first positive entry decides the level's skill, and later ones are ignored. {0, 0, 12,
    // 0} gives k = 2: the third bar, the pictures under key 3 and the number 12.
    auto it = std::find_if(list.begin(), list.end(), [](int v) { return v > 0; });
    if (it == list.end()) {
        SetActive(SkillRoot, false);
        return;
    }
    const int k = static_cast<int>(it - list.begin());
    // The bar table has seven entries, so a larger k keeps the bar's present picture.
    if (k <= 6 && PowerImage)
        if (auto bar = SpriteAsset::FromTemplate(kBarPictures[k])) bar->ApplyTo(*PowerImage);
    if (PowerCircle) PowerCircle->SetValueWithoutNotify(0);
    // Both picture tables count colours from 1, while k counts from 0.
    if (const SpriteAsset* piece = GeneralConfig::ElementPicture(k + 1)) {
        if (ButtonTip) piece->ApplyTo(*ButtonTip);
        if (Button2Tip) piece->ApplyTo(*Button2Tip);
    }
    if (auto skill = GeneralConfig::SkillPictures.find(k + 1); skill != GeneralConfig::SkillPictures.end() && BombTip)
        skill->second.ApplyTo(*BombTip);
    if (ElementNum) ElementNum->text = std::to_string(*it);
    SetActive(SkillRoot, true);
}

// Collects power until the meter is full. The payload must be a float; a double or an int is
// ignored.
void GameSceneUIManager::AddSkillPower(std::uint32_t, const std::any& arg) {
    const float* a = std::any_cast<float>(&arg);
    if (!a) return;
    powerValue += *a;
    const SkillManager* skills = SkillManager::Instance();
    // A glow already showing is left to its own timer, so power arriving in quick succession
    // doesn't prolong it. None starts while a skill is running.
    if (ShuShowEff && !ShuShowEff->activeSelf() && !(skills && skills->isSkilling)) {
        ShuShowEff->SetActive(true);
        glowTimer_ = std::make_shared<host::AliveToken>();
        auto r = ShuShowEff->ref();
        UpdateManager::AfterLevelTime(kSkillGlowTime, glowTimer_, [r] {
            if (r) r->SetActive(false);
        });
    }
    // A sum of 1.25 leaves -0.25, so the next fill takes 1.25 in all; exactly 1 leaves 0.
    if (powerValue >= 1.0f) {
        // An overshoot is owed: it must be made up before the next fill.
        powerValue = 1.0f - powerValue;
        // Sent last, so whatever runs on this message finds the meter already reset.
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
    }
}

// ---- The video and auto-play.

void GameSceneUIManager::BtnWatchVideoClick() {
    // The flag is set only when the reward arrives, so after a failed video the button can be
    // tried again.
    if (videoUsed_) return;
    AdsController* ads = AdsController::Instance();
    if (!ads) return;
    auto alive = ref();
    ads->ShowRewardVideo(
        [alive, this](std::int32_t) {
            if (alive) VideoAddMoves();
        },
        [](const FailedEventArgs&) {});
}

void GameSceneUIManager::VideoAddMoves() {
    // Tested again here, because two videos may have been asked for before the first one paid.
    if (videoUsed_) return;
    videoUsed_ = true;
    GlobalVariables::UseAddStep = true;
    UserDataManager::Instance().Save();
    if (GameLogic* logic = GameLogic::Instance()) {
        // The limit is raised and the moves made stay as they are. With kVideoMoves at 5, a limit
        // of 20 and 18 made, the text goes from 2 to 25 - 18 = 7.
        logic->levelData.move += kVideoMoves;
        SetMoveText(logic->levelData.move - logic->TotleMoveCount());
        logic->watchVideoAddMoves += 1;
    }
    if (watchVideo) {
        watchVideo->SetInteractable(false);
        std::vector<host::UiImage*> images;
        watchVideo->object().GetAllInChildren<host::UiImage>(images, true);
        for (host::UiImage* img : images) img->color.a = 0.5f;
    }
}

void GameSceneUIManager::AutoMatchOpen(bool on) {
    if (!TestConfig::active) return;
    // Set before the board is called, so that call already runs under the new setting. Outside
    // test mode the toggle does nothing.
    TestConfig::isAutoMatch = on;
    if (GameLogic* logic = GameLogic::Instance())
        if (logic->currentBoard) logic->IsRefeshElement(*logic->currentBoard);
}

}  // namespace fh
