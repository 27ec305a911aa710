// The bar's reward flights (the bank's coins after a won level, the chapter reward) and the pulses
// of its icons when goods arrive.
#include <cmath>

#include <nlohmann/json.hpp>

#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "meta/BankDlg.h"
#include "progression/StageRewardDlg.h"
#include "progression/TaskPanelManager.h"

namespace fh {

namespace {

// One coin carries at most this much; the bank's cap keeps a gain within one coin.
constexpr int kCoinAmount = 100000;
// Times are in seconds. The launch delay is counted from the moment the flight is set up, and the
// interval separates one coin's launch from the next.
constexpr float kCoinLaunchDelay = 1.3f;
constexpr float kCoinInterval = 0.1f;
constexpr float kCoinFlightTime = 0.25f;
constexpr float kStageRewardFlightTime = 1.5f;

// State shared by the update callback that launches the coins and by the coins in the air.
// currCount is the number of the next coin, counted from 1, and preBankNum grows as coins land.
// time starts at 1, above the interval, so the first coin waits for the launch delay alone.
struct BankFlight {
    int preBankNum = 0;
    int count = 0;
    int lastNum = 0;
    int currCount = 1;
    float delayStart = 0;
    float time = 1;
};

}  // namespace

// Compares the amount last shown with the saved one and, when the save holds more, sets up coins
// that carry the difference to the counter. Returns whether coins will fly; delay is how long the
// caller should allow for them, and 0 when there are none.
bool CastleSceneUIManager::CheckBankCollectCoin(float& delay, bool& isMoreThan7kOut) {
    isMoreThan7kOut = false;
    auto& data = UserDataManager::Instance();
    if (BankDlg::isInit) {
        // The first look after launch: the counter is filled in, nothing flies.
        BankDlg::isInit = false;
        SetBankNumText(data.GetBankNum());
        delay = 0;
        return false;
    }
    const int saved = data.GetBankNum();
    if (BankDlg::CurrentBankNum >= saved) {
        delay = 0;
        return false;
    }
    auto flight = std::make_shared<BankFlight>();
    // The old amount is copied before RefreshCoin is called, because the gain, the threshold test
    // and the counter all work from it.
    flight->preBankNum = BankDlg::CurrentBankNum;
    const int gain = saved - flight->preBankNum;
    BankDlg::RefreshCoin();
    // The counter goes back to the old amount; the landing coins then raise it to the saved one.
    SetBankNumText(flight->preBankNum);
    // True when this gain crosses a mark, not when the bank already stood above it: 6500 to 7200
    // crosses 7000, whereas 7200 to 7500 does not.
    isMoreThan7kOut = (saved >= 7000 && flight->preBankNum < 7000) || (saved >= kBankCap && flight->preBankNum < kBankCap);
    // Rounded up so that a remainder gets its own coin. A gain of 900 gives one coin of 900; a
    // gain of 250000 would give three, the last carrying 250000 - 200000 = 50000.
    flight->count = static_cast<int>(std::ceil(static_cast<double>(gain) / kCoinAmount));
    // Every coin but the last carries a full share; the last the rest.
    flight->lastNum = gain - (flight->count - 1) * kCoinAmount;
    if (auto* loop = UpdateManager::Instance())
        loop->AddNormalUpdateToManager(MakeAction([self = ref<CastleSceneUIManager>(), flight](float dt) {
            // Returning true ends the updates, here because the bar has gone and below because the
            // coins are all out.
            if (!self) return true;
            if (flight->delayStart > kCoinLaunchDelay && flight->time > kCoinInterval) {
                flight->time = 0;
                if (flight->currCount > flight->count) return true;
                const bool last = flight->currCount == flight->count && flight->lastNum > 0;
                ++flight->currCount;
                // The pointer refers to preBankNum but shares ownership of the whole flight, so
                // the number stays valid for coins still in the air after the callback has been
                // dropped.
                self->LaunchBankCoin(last ? flight->lastNum : kCoinAmount, std::shared_ptr<int>(flight, &flight->preBankNum));
            }
            flight->delayStart += dt;
            flight->time += dt;
            return false;
        }));
    // One coin gives 0.12 + 0.6 + 1.3 = 2.02 s, and three give 2.26 s.
    delay = static_cast<float>(flight->count) * 0.12f + 0.6f + kCoinLaunchDelay;
    return true;
}

// Sends one coin from the play button's position to the bank. The amount is added to the shown
// total on landing, not at launch, so several coins can be under way and each adds its own share.
void CastleSceneUIManager::LaunchBankCoin(int amount, std::shared_ptr<int> shown) {
    if (!BankObjTemplate || !EnterGamePos || !BankPos) return;
    host::Object* coin = host::InstantiateJson(*BankObjTemplate, &object(), "BankObjTemplate");
    if (!coin) return;
    coin->SetLocalScale({1.5f, 1.5f, 1.5f});
    if (tailEffect) host::InstantiateJson(*tailEffect, coin, "tailEffect");
    const host::Vec3 from = EnterGamePos->position(), to = BankPos->position();
    // The middle point is pushed one unit to the left of the straight line, which bends the path.
    const host::Vec3 mid = (from + to) * 0.5f + host::Vec3{-kUnitPixels, 0, 0};
    coin->SetPosition(from);
    auto tween = host::TweenPathWorld(*coin, {mid, to}, kCoinFlightTime);
    tween->Easing(host::Ease::Linear);
    tween->WhenCompleted([self = ref<CastleSceneUIManager>(), amount, shown] {
        if (!self) return;
        if (self->BankTipText) self->BankTipText->text = std::to_string(amount);
        if (self->BankTip) {
            // Switching the tip off and on again activates it afresh even if it is still showing
            // from the coin before.
            self->BankTip->SetActive(false);
            self->BankTip->SetActive(true);
        }
        self->BankImageScale();
        *shown += amount;
        self->SetBankNumText(*shown);
    });
    tween->Finally([r = coin->ref()] {
        // The coin may already be going, or the engine may have stopped, by the time the tween is
        // let go.
        if (r && !r->DestroyPending() && host::Engine::Running()) host::Engine::Get().Destroy(*r);
    });
}

// Answers whether the bank dialog takes its turn now, which depends on isMoreThan7k alone.
bool CastleSceneUIManager::CheckShowBank() {
    if (!isMoreThan7k) return false;
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->OpenBankDlg(0.1f, false, DialogType::None);
    return true;
}

// Opens the chapter-reward dialog and, when both ends are known, flies the reward picture from the
// task panel's button to the dialog's box. The bar's buttons slide away in either case.
void CastleSceneUIManager::StageRewardFly() {
    auto* panel = TaskPanelManager::Instance();
    auto* reward = StageRewardDlg::Instance();
    host::Object* from = panel && panel->rewardBtn ? panel->rewardBtn.get() : nullptr;
    host::Object* box = reward && reward->boxImage ? &reward->boxImage->object() : nullptr;
    // Without either end there is nothing to fly; the dialog still opens.
    if (stageRewardImage && stageRewardMidPosition && from && box) {
        const host::Vec3 p0 = from->position();
        const host::Vec3 mid = stageRewardMidPosition->position();
        // The marker supplies x and y, but the start's depth is kept so that the first leg does
        // not move in z.
        const host::Vec3 p1{mid.x, mid.y, p0.z};
        const host::Vec3 p2 = box->position() + host::Vec3{-0.43f, 0.04f, 0} * kUnitPixels;
        host::Object& image = stageRewardImage->object();
        image.SetActive(true);
        image.SetPosition(p0);
        if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->ShowDialog(DialogType::StageRewardDlg, {}, DialogType::None);
        host::TweenPathWorld(image, {p1, p2}, kStageRewardFlightTime);
        // Growth and flight take the same time, so the picture reaches full size on arrival. It
        // stays at 3.6 until HideStageRewardImage resets it.
        host::TweenScale(image, {3.6f, 3.6f, 1}, kStageRewardFlightTime);
    } else {
        if (!from) ReportBadSetting(*this, "StageRewardFly", "no task panel with a reward button to fly from");
        if (!box) ReportBadSetting(*this, "StageRewardFly", "no chapter-reward dialog with a box image to fly to");
        if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->ShowDialog(DialogType::StageRewardDlg, {}, DialogType::None);
    }
    HideAllBtn();
}

void CastleSceneUIManager::HideStageRewardImage() {
    if (!stageRewardImage) return;
    // The scale goes back to 1 so that the next flight grows from normal size again.
    stageRewardImage->object().SetLocalScale({1, 1, 1});
    stageRewardImage->object().SetActive(false);
}

// Swells the icon to 1.2 and back in 0.4 s. The last target is a fixed 1, not the scale found at
// the start, so a pulse begun during another still ends at normal size. The weak reference and the
// alive token cover an icon destroyed midway.
void CastleSceneUIManager::Pulse(host::Object* o) {
    if (!o) return;
    auto r = o->ref();
    auto get = [r] { return r ? r->localScale() : host::Vec3::One(); };
    auto set = [r](host::Vec3 v) {
        if (r) r->SetLocalScale(v);
    };
    auto seq = host::MakeSequence();
    seq->Append(host::TweenVec3(get, set, {1.2f, 1.2f, 1.2f}, 0.2f));
    seq->Append(host::TweenVec3(get, set, host::Vec3::One(), 0.2f));
    host::Run(seq, o->aliveToken());
}

void CastleSceneUIManager::LifeImageScale() { Pulse(lifeImage ? &lifeImage->object() : nullptr); }
void CastleSceneUIManager::EnterGameBtnScale() { Pulse(enterGameBtn ? &enterGameBtn->object() : nullptr); }
void CastleSceneUIManager::BankImageScale() { Pulse(BankBtn ? &BankBtn->object() : nullptr); }

void CastleSceneUIManager::GoldImageScale() {
    Pulse(goldImage ? &goldImage->object() : nullptr);
    UpdateBtnText();
}

}  // namespace fh
