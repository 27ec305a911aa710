/*
 * Runs the castle bar's life cycle, counters, arrival sequence and button handlers. OnWake turns
 * the stored settings into references and binds the clicks, OnStart starts the arrow's tween and
 * makes sure the slot positions are recorded, and Destroy takes back the handlers those two
 * registered. ShowUI blocks input, refreshes the counters, then asks the arrival dialogs, at once
 * or after the bank's coin flight; the block is lifted there only if nothing opens. Clicks work on
 * the record held by UserDataManager and hand over to the dialog manager. OnFrame works the life
 * timer out afresh from the clock, so the bar keeps no countdown of its own.
 */
#include "castle/scene/CastleSceneUIManager.h"

#include <algorithm>
#include <climits>
#include <limits>

#include <nlohmann/json.hpp>

#include "castle/items/SelectItemLoading.h"
#include "castle/items/SelectItemUIManager.h"
#include "castle/scene/CastleSceneManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/config/GeneralConfig.h"
#include "core/content/HotFixScript.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "core/lang/LanguageConfig.h"
#include "core/time/TimeHelper.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/resources.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_settings.h"
#include "level/controller/LevelFile.h"
#include "level/tutorial/TutorialManager.h"
#include "meta/BankDlg.h"
#include "platform/ads/AdsController.h"
#include "platform/purchase/Purchaser.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/shop/ShopConfig.h"
#include "progression/TaskAndRoleDlg.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleSceneUIManager);

namespace {

// Looked up on each use and not kept, so every caller has to test the result for null.
DialogManagerTemp* Dialogs() { return DialogManagerTemp::Instance(); }

// Without a dialog manager the request is dropped silently; the caller is not told.
void Open(DialogType type, const std::any& arg = {}) {
    if (auto* dialogs = Dialogs()) dialogs->ShowDialog(type, arg, DialogType::None);
}

// An unset counter is skipped, so a scene may leave out any of the texts.
void SetText(const host::Ref<host::UiText>& t, const std::string& text) {
    if (t) t->text = text;
}

// Pads 0 to 9 only: 7 gives "07" and 12 gives "12". A negative number keeps its plain form, so -5
// gives "-5".
std::string TwoDigits(int n) { return n < 10 && n >= 0 ? "0" + std::to_string(n) : std::to_string(n); }

// What a setting names: an object below the bar, a control on it, or a template.
template <class T>
void Take(const CastleSceneUIManager& bar, const nlohmann::json& s, host::Ref<T>& field, const char* key, const char* kind) {
    const std::string path = host::SettingOr(s, key, std::string());
    T* t = SettingComponent<T>(bar, key, path, kind);
    // The field is written in both cases, so resolving again clears a reference whose path no
    // longer leads anywhere instead of keeping the old one.
    field = t ? t->template ref<T>() : host::Ref<T>();
}

void TakeObject(const CastleSceneUIManager& bar, const nlohmann::json& s, host::Ref<host::Object>& field, const char* key) {
    host::Object* o = SettingObject(bar, key, host::SettingOr(s, key, std::string()));
    field = o ? o->ref() : host::Ref<host::Object>();
}

void TakeTemplate(const CastleSceneUIManager& bar, const nlohmann::json& s, std::shared_ptr<const nlohmann::json>& field,
                  const char* key) {
    field = SettingTemplate(bar, key, host::SettingOr(s, key, std::string()));
}

}  // namespace

// Only keeps a copy. The paths are looked up in OnWake, so settings that arrive later change no
// field until ResolveSettings runs again.
void CastleSceneUIManager::Configure(const nlohmann::json& s) { settings_ = std::make_shared<const nlohmann::json>(s); }

void CastleSceneUIManager::ResolveSettings() {
    // Stands in when Configure was never called: every key is then missing and the fields end up
    // empty, with no null pointer to read through.
    static const nlohmann::json kNone = nlohmann::json::object();
    const nlohmann::json& s = settings_ ? *settings_ : kNone;
    Take(*this, s, scrollNumText, "scrollNumText", "UiText");
    Take(*this, s, coinNumText, "coinNumText", "UiText");
    Take(*this, s, levelNumText, "levelNumText", "UiText");
    Take(*this, s, lifeText, "lifeText", "UiText");
    Take(*this, s, lifeRecoveTimeText, "lifeRecoveTimeText", "UiText");
    Take(*this, s, unlimitLifeImage, "unlimitLifeImage", "UiImage");
    // Holds pointers to the members, so the loop below fills the fields themselves and not copies.
    // A new bar button needs a row here and a bind call in BindButtons.
    struct ButtonField {
        host::Ref<host::Button>* field;
        const char* key;
    };
    const ButtonField buttons[] = {{&lifeBtn, "lifeBtn"},         {&glodBtn, "glodBtn"},
                                   {&scrollBtn, "scrollBtn"},     {&settingBtn, "settingBtn"},
                                   {&inboxBtn, "inboxBtn"},       {&taskBtn, "taskBtn"},
                                   {&enterGameBtn, "enterGameBtn"}, {&dailyBonusBtn, "dailyBonusBtn"},
                                   {&limitOfferBtn, "limitOfferBtn"}, {&dailyOfferBtn, "dailyOfferBtn"},
                                   {&SaleBtn, "SaleBtn"},         {&BankBtn, "BankBtn"},
                                   {&ComboBtn, "ComboBtn"},       {&skipButton, "skipButton"}};
    for (const auto& b : buttons) Take(*this, s, *b.field, b.key, "Button");
    TakeObject(*this, s, LeftGrid, "LeftGrid");
    TakeObject(*this, s, RightGrid, "RightGrid");
    Take(*this, s, topMask, "topMask", "UiImage");
    Take(*this, s, bottomMask, "bottomMask", "UiImage");
    TakeObject(*this, s, upStartPosition, "upStartPosition");
    TakeObject(*this, s, upEndPosition, "upEndPosition");
    TakeObject(*this, s, downStartPosition, "downStartPosition");
    TakeObject(*this, s, downEndPosition, "downEndPosition");
    TakeObject(*this, s, Mask, "Mask");
    TakeTemplate(*this, s, plotBubble, "plotBubble");
    TakeTemplate(*this, s, bubble, "bubble");
    TakeObject(*this, s, taskArrow, "taskArrow");
    TakeObject(*this, s, transArrow, "transArrow");
    Take(*this, s, SelectItemUI, "SelectItemUI", "SelectItemUIManager");
    TakeObject(*this, s, comingTip, "comingTip");
    TakeObject(*this, s, flyScrollStartPos, "flyScrollStartPos");
    TakeTemplate(*this, s, flyImage, "flyImage");
    TakeObject(*this, s, flyCoinEndPos, "flyCoinEndPos");
    TakeObject(*this, s, stageRewardMidPosition, "stageRewardMidPosition");
    Take(*this, s, stageRewardImage, "stageRewardImage", "UiImage");
    Take(*this, s, lifeImage, "lifeImage", "UiImage");
    Take(*this, s, goldImage, "goldImage", "UiImage");
    Take(*this, s, BankNum, "BankNum", "UiText");
    TakeObject(*this, s, BankTip, "BankTip");
    Take(*this, s, BankTipText, "BankTipText", "UiText");
    TakeTemplate(*this, s, BankObjTemplate, "BankObjTemplate");
    TakeTemplate(*this, s, tailEffect, "tailEffect");
    TakeObject(*this, s, BankPos, "BankPos");
    TakeObject(*this, s, EnterGamePos, "EnterGamePos");
    Take(*this, s, BankTime, "BankTime", "UiText");
    Take(*this, s, ComboTime, "ComboTime", "UiText");
}

// Needs the references from ResolveSettings, since a button still unset is passed over and gets no
// handler. skipButton is not in this list; OnStart gives it its handler.
void CastleSceneUIManager::BindButtons() {
    auto bind = [this](const host::Ref<host::Button>& b, void (CastleSceneUIManager::*handler)()) {
        // The member pointer is captured by value because the click comes long after this helper
        // has returned.
        if (b) OnClick(&b->object(), *this, [this, handler] { (this->*handler)(); });
    };
    bind(lifeBtn, &CastleSceneUIManager::LifeBtnClick);
    bind(glodBtn, &CastleSceneUIManager::GoldBtnClick);
    bind(scrollBtn, &CastleSceneUIManager::ScrollBtnClick);
    bind(settingBtn, &CastleSceneUIManager::SettingBtnClick);
    bind(inboxBtn, &CastleSceneUIManager::InboxBtnClick);
    bind(dailyBonusBtn, &CastleSceneUIManager::DailyBonusBtnClick);
    bind(SaleBtn, &CastleSceneUIManager::SaleBtnClick);
    bind(BankBtn, &CastleSceneUIManager::BankBtnClick);
    bind(ComboBtn, &CastleSceneUIManager::ComboBtnClick);
    bind(dailyOfferBtn, &CastleSceneUIManager::DailyOfferBtnClick);
    bind(limitOfferBtn, &CastleSceneUIManager::LimitOfferBtnClick);
    bind(taskBtn, &CastleSceneUIManager::TaskBtnClick);
    bind(enterGameBtn, &CastleSceneUIManager::TransBtnClick);
}

void CastleSceneUIManager::OnWake() {
    SceneSingleton::OnWake();
    ResolveSettings();
    BindButtons();
    // Both arrows' rest positions are read before OnStart sets transArrow bobbing; a later reading
    // could catch it in mid-swing and shift its rest for good.
    if (taskArrow) taskArrowStartPosition = taskArrow->localPosition();
    if (transArrow) transArrowStartPosition = transArrow->localPosition();
    if (flyScrollStartPos)
        if (host::Object* image = flyScrollStartPos->Find("Image")) scrollStartPos = image->localPosition();
    PlaceUnderInterfaceRoot();
    ShopConfig::Load();
    // Destroy unregisters with the same owner and name but a null function, so the name here and
    // the name there must stay the same.
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::CloseAllDialogs,
        MessageHandler(*this, "CloseAllDialogs", [this](std::uint32_t id, const std::any& a) { CloseAllDialogs(id, a); }));
    // Set here as well as in OnStart, so a bar destroyed before its start still takes this handler
    // back.
    registered_ = true;
    BtnDisable();
    // Read now, not in the frame of the first long press.
    if (host::Resources::Exists(SelectItemLoading::kTemplatePath)) ringTemplate_ = host::LoadTemplate(SelectItemLoading::kTemplatePath);
}

// The flag pairs each registration with one removal: enabling twice in a row does not register the
// purchase handler twice.
void CastleSceneUIManager::OnEnable() {
    if (enabledHandler_) return;
    enabledHandler_ = true;
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::ProcessPurchaseSuccess,
        MessageHandler(*this, "ProcessPurchaseSuccess", [this](std::uint32_t, const std::any&) { UpdateBtnText(); }));
}

// OnDestroy calls this directly as well; if the bar was already disabled, the flag makes that
// second call do nothing.
void CastleSceneUIManager::OnDisable() {
    if (!enabledHandler_) return;
    enabledHandler_ = false;
    MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::ProcessPurchaseSuccess,
                                                           MessageHandler(this, "ProcessPurchaseSuccess", nullptr));
}

void CastleSceneUIManager::OnStart() {
    UpdateOfferBtnState();
    // The handler holds a reference it tests before use, not a bare this, because the button's
    // click list is not owned by the bar.
    if (skipButton) skipButton->clicked.Add([self = ref<CastleSceneUIManager>()] {
        if (self) self->HideMask();
    });
    if (transArrow) {
        // The arrow bobs over Play while it shows.
        auto r = transArrow->ref();
        const host::Vec3 rest = transArrowStartPosition;
        // The target is counted from the recorded rest position: with a rest y of 100 the arrow
        // swings between 100 and 118, taking 0.45 s each way, without end. Both functions test the
        // reference, so a missing arrow is neither read nor moved.
        transArrowTweener = host::TweenVec3([r] { return r ? r->localPosition() : host::Vec3{}; },
                                            [r](host::Vec3 v) { if (r) r->SetLocalPosition(v); },
                                            {rest.x, rest.y + 18, rest.z}, 0.45f);
        transArrowTweener->Easing(host::Ease::InOutQuad).Loop(-1, host::LoopMode::Yoyo);
        // The alive token is the arrow's, which ties the tween to the arrow and not to the bar.
        host::Run(transArrowTweener, transArrow->aliveToken());
    }
    HideArrow();
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::PressEsc, MessageHandler(*this, "PressEsc", [this](std::uint32_t id, const std::any& a) { PressEsc(id, a); }));
    registered_ = true;
    // ShowUI makes the same test, so whichever of the two runs first records the slots. Recording
    // them again later could take a button in mid-slide for its resting place.
    if (!isInitBtnPositionInfo) InitBtnPositionInfo();
    // The banner starts at progress 4; at 3 none is asked for.
    if (UserDataManager::Instance().GetProgress() >= 4)
        if (auto* ads = AdsController::Instance()) ads->ShowBanner();
    // A payment the last run left without an answer is checked again each time the castle shows.
    if (Purchaser* purchaser = Purchaser::Instance()) purchaser->RestorePurchases();
}

// OnDestroy calls this again after an earlier explicit call; the cleared flag makes the second one
// return at once.
void CastleSceneUIManager::Destroy() {
    if (!registered_) return;
    auto& bus = MessageDispatcher::Instance();
    bus.UnRegisterMessageHandler(MessageDispatcherType::PressEsc, MessageHandler(this, "PressEsc", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::CloseAllDialogs, MessageHandler(this, "CloseAllDialogs", nullptr));
    registered_ = false;
}

// The bar's own handlers go first, while the object is still whole, and the base class finishes
// last.
void CastleSceneUIManager::OnDestroy() {
    Destroy();
    OnDisable();
    SceneSingleton::OnDestroy();
}

// ---- Arrival.

void CastleSceneUIManager::ShowUI() {
    object().SetActive(true);
    if (!isInitBtnPositionInfo) InitBtnPositionInfo();
    DebugUtils::Log(DebugType::Other, "CastleScene ShowUI");
    UpdateBtnText();
    UpdateBtnSprite();
    SetBankNumText(BankDlg::CurrentBankNum);
    // Dialogs and bar are both blocked before anything is asked. Each of the three branches below
    // must end in AskArrivalDialogs, which can lift both blocks; a new branch that skips it would
    // leave the castle without input.
    if (auto* dialogs = Dialogs()) dialogs->MaskAllDlg();
    MaskCastleUI();
    BankCollectDelay = 0;
    CheckBankActive();
    if (!UserDataManager::Instance().GetIsBanking()) {
        BankCollectDelay = 0;
        if (BankBtn) BankBtn->object().SetActive(false);
        AskArrivalDialogs(false);
    } else if (CheckBankCollectCoin(BankCollectDelay, isMoreThan7k)) {
        // BankCollectDelay was filled in by CheckBankCollectCoin through its reference parameter.
        // The dialogs wait that long, so they do not open over the flying coins.
        Timer::Schedule(this, BankCollectDelay, [this] { AfterBankFlight(); });
    } else {
        BankCollectDelay = 0;
        AskArrivalDialogs(false);
    }
    object().SetActive(true);
    ShowLevelDialog();
}

void CastleSceneUIManager::AfterBankFlight() {
    BankCollectDelay = 0;
    // CheckShowBank is evaluated before the call, so the bank is asked ahead of the daily bonus
    // and the unlocks, and a true answer keeps the input block up.
    AskArrivalDialogs(CheckShowBank());
}

void CastleSceneUIManager::AskArrivalDialogs(bool alreadyOpened) {
    auto* manager = CastleSceneManager::Instance();
    // Both are asked whatever the first answers.
    const bool bonus = manager && manager->ShowDailyBonus();
    const bool unlock = ShowUnLockDrop();
    // One dialog is enough to leave both blocks standing here; they are lifted only when all three
    // answers are false.
    if (alreadyOpened || bonus || unlock) return;
    CancelMaskCastleUI();
    if (auto* dialogs = Dialogs()) dialogs->CancelMaskAllDlg();
}

// Asks the kinds in order and stops at the first that answers true, so when two are due the higher
// kind waits for a later call.
bool CastleSceneUIManager::ShowUnLockDrop() {
    auto& data = UserDataManager::Instance();
    const int level = data.GetProgress();
    for (int kind = 1; kind <= 6; ++kind) {
        // Kinds count from 1 and the table from 0: kind 1 reads entry 0 and kind 6 reads entry 5,
        // so the table needs at least six entries. A kind still locked is passed on too, with
        // false.
        const bool unlocked = level >= GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(kind - 1)];
        if (data.UnlockDrop(static_cast<DropType>(kind), unlocked)) return true;
    }
    return false;
}

bool CastleSceneUIManager::ShowLevelDialog() {
    if (GlobalVariables::LevelFirstPass && UserDataManager::Instance().GetService().rateVersion != UserDataManager::AppVersionText())
        GlobalVariables::LevelFirstPass = false;
    return false;
}

bool CastleSceneUIManager::CheckBankActive() { return false; }

void CastleSceneUIManager::UpdateBtnSprite() {
    isNoMap = false;
    auto& data = UserDataManager::Instance();
    // The level Play offers (the one reached, see TransBtnClick), also in a developer run whose
    // progress is another. Only whether it has a file counts here; the level checks it when it starts.
    const int level = data.GetService().level;
    // Either source is enough: a level supplied by the hot-fix script counts without a resource
    // file. Only when both are lacking does Play turn into a notice.
    if (!HotFixScript::LoadLevelData(level) && !host::Resources::Exists(LevelFile::ResourcePath(level))) {
        isNoMap = true;
        return;
    }
    // Reached only when the level exists; the early return above leaves the record unsaved.
    data.Save();
}

void CastleSceneUIManager::UpdateBtnText() {
    auto& data = UserDataManager::Instance();
    SetText(scrollNumText, std::to_string(data.GetScrollNum()));
    SetText(coinNumText, std::to_string(data.GetCoin()));
    SetText(levelNumText, std::to_string(data.GetProgress()));
    // While lives are unlimited this number does not last: the next OnFrame blanks lifeText again.
    SetText(lifeText, std::to_string(data.GetService().life));
}

void CastleSceneUIManager::UpdateLifeNumberText() { SetText(lifeText, std::to_string(UserDataManager::Instance().GetService().life)); }

void CastleSceneUIManager::UpdateOfferBtnState() {
    const bool iap = SdkProxyController::IsIAP();
    // The limited offer goes for good once its reward is recorded, while the daily one depends on
    // purchases being available alone.
    if (limitOfferBtn) limitOfferBtn->object().SetActive(iap && !UserDataManager::Instance().GetService().limitOfferReward);
    if (dailyOfferBtn) dailyOfferBtn->object().SetActive(iap);
}

// The flag and the object change together: the object covers the bar, and the flag is what
// PressEsc reads to refuse the back key.
void CastleSceneUIManager::MaskCastleUI() {
    GlobalVariables::IsMaskCastleUI = true;
    if (Mask) Mask->SetActive(true);
}

void CastleSceneUIManager::CancelMaskCastleUI() {
    GlobalVariables::IsMaskCastleUI = false;
    if (Mask) Mask->SetActive(false);
}

// 11999 is shown as a number; 12000 and anything above it gives the "UI_Full" text.
std::string CastleSceneUIManager::BankText(int amount) {
    return amount < kBankCap ? std::to_string(amount) : LanguageConfig::GetString("UI_Full");
}

void CastleSceneUIManager::SetBankNumText(int amount) { SetText(BankNum, BankText(amount)); }

// ---- The life timer.

std::string CastleSceneUIManager::FormatRemainingTime(std::int64_t remaining) {
    // Clamped before the cast, so a difference too large for 32 bits stops at the limit instead of
    // wrapping round to a wrong sign.
    const auto t = static_cast<std::int32_t>(std::clamp<std::int64_t>(remaining, INT32_MIN, INT32_MAX));
    const std::int32_t h = t / 3600, r = t % 3600, m = r / 60, s = r % 60;
    // For 3725 seconds h is 1, r is 125, m is 2 and s is 5, so the text is "01:02" and the seconds
    // are dropped. For 125 seconds this test fails and the next line gives "02:05".
    if (t >= 3600) return TwoDigits(h) + ":" + TwoDigits(m);
    if (r >= 60) return TwoDigits(m) + ":" + TwoDigits(s);
    if (s >= 1) return "00:" + TwoDigits(s);
    // Zero and negative values both end here: for -5 the remainders are negative too and fail each
    // test above, so an overdue timer never shows a minus sign.
    return LanguageConfig::GetString("UI_Full");
}

// Called from every frame, so it writes only when the text differs; the formatted time changes
// once a second at most.
void CastleSceneUIManager::SetLifeTimeText(const std::string& text) {
    if (lifeRecoveTimeText && lifeRecoveTimeText->text != text) lifeRecoveTimeText->text = text;
}

void CastleSceneUIManager::UpdateTimeText() {
    const UserData& d = UserDataManager::Instance().GetService();
    const std::int64_t now = TimeHelper::LocalSeconds();
    if (d.unlimitedLife) {
        // The state is tested first so that SetActive is called on a change and not in each frame.
        if (unlimitLifeImage && !unlimitLifeImage->object().activeSelf()) unlimitLifeImage->object().SetActive(true);
        if (lifeText && !lifeText->text.empty()) lifeText->text.clear();
        SetLifeTimeText(FormatRemainingTime(TimeHelper::SecondsLeft(d.unlimitedLifeStartTM, d.unlimitedLifeTM, now)));
    } else {
        if (unlimitLifeImage && unlimitLifeImage->object().activeSelf()) unlimitLifeImage->object().SetActive(false);
        // Full lives are tested before the timer, so a start time left in the record cannot show a
        // countdown over a full count.
        if (d.life >= GeneralConfig::LifeTotal) SetLifeTimeText(LanguageConfig::GetString("UI_Full"));
        else if (d.lifeConsumeTime != -1)
            SetLifeTimeText(FormatRemainingTime(TimeHelper::SecondsLeft(d.lifeConsumeTime, GeneralConfig::LifeRecoverTime, now)));
    }
}

void CastleSceneUIManager::OnFrame() {
    UpdateTimeText();
    // The sale button never shows in this version.
    if (SaleBtn && SaleBtn->object().activeSelf()) SaleBtn->object().SetActive(false);
}

// ---- Level entry and the buttons.

void CastleSceneUIManager::OpenPreLevel() {
    // Both callers have just set curLevel, so saving first puts the chosen level in the saved
    // record before the dialog opens.
    UserDataManager::Instance().Save();
    Open(DialogType::EnterGameDlg);
}

void CastleSceneUIManager::TransBtnClick() {
    // UpdateBtnSprite sets this flag, so it is only as fresh as that method's last run.
    if (isNoMap) {
        if (comingTip) {
            // Switched off first so that a tip still showing starts afresh; activating an object
            // that is already active would change nothing.
            comingTip->SetActive(false);
            comingTip->SetActive(true);
        }
        return;
    }
    UserData& d = UserDataManager::Instance().GetService();
    // Unlimited life lets a player with 0 lives through. No life is taken here.
    if (d.life == 0 && !d.unlimitedLife) {
        Open(DialogType::GetLifeDlg);
        return;
    }
    // There is no level map to choose from: Play always offers the level reached, the next one after a win.
    d.curLevel = d.level;
    OpenPreLevel();
}

// Has the same life check as Play, but the caller names the level. isNoMap is not asked, since it
// speaks only of the level Play offers.
void CastleSceneUIManager::OpenPlayMenu(int level) {
    UserData& d = UserDataManager::Instance().GetService();
    if (d.life == 0 && !d.unlimitedLife) {
        Open(DialogType::GetLifeDlg);
        return;
    }
    d.curLevel = level;
    OpenPreLevel();
}

// Does nothing unless a tutorial is showing, so the task handlers can call it without a check of
// their own.
static void FinishShowingTutorial() {
    if (!GlobalVariables::ShowingTutorial) return;
    if (auto* tutorial = TutorialManager::Instance()) tutorial->FinishTutorial();
}

void CastleSceneUIManager::TaskBtnClick() {
    // Wrapped in std::string because std::any keeps the exact type: a bare literal would be stored
    // as const char*, and an any_cast to std::string would fail.
    Open(DialogType::TaskAndRoleDlg, std::string("HideDown"));
    FinishShowingTutorial();
}

void CastleSceneUIManager::DoTaskBtnClick(int, host::Vec3, int costScrollNum) {
    // Only the text changes: with 5 scrolls in the record and a cost of 2 it shows 3 while the
    // record still holds 5. The next UpdateBtnText writes whatever the record holds by then.
    SetText(scrollNumText, std::to_string(UserDataManager::Instance().GetScrollNum() - costScrollNum));
    FinishShowingTutorial();
}

void CastleSceneUIManager::ShakeInBoxBtn(bool) {}

void CastleSceneUIManager::HideTaskPanel() {
    // The cast gives null both for a dialog that does not exist and for one of another type, so
    // there is nothing to hide in either case.
    if (auto* dialogs = Dialogs())
        if (auto* tasks = dynamic_cast<TaskAndRoleDlg*>(dialogs->Get(DialogType::TaskAndRoleDlg))) tasks->HideSelf();
}

void CastleSceneUIManager::LifeBtnClick() { Open(DialogType::GetLifeDlg); }
void CastleSceneUIManager::ScrollBtnClick() { Open(DialogType::HelpDlg); }
void CastleSceneUIManager::SettingBtnClick() { Open(DialogType::SettingDlg); }
void CastleSceneUIManager::InboxBtnClick() { Open(DialogType::InboxDlg); }

void CastleSceneUIManager::GoldBtnClick() {
    if (auto* dialogs = Dialogs()) dialogs->OpenShopDlg("BuyInCastleScene", DialogType::None);
}

void CastleSceneUIManager::DailyBonusBtnClick() {
    // The check runs before the dialog is requested, and the dialog is requested whatever came of
    // it, even without a scene manager.
    if (auto* manager = CastleSceneManager::Instance()) manager->CheckDailyBonus();
    Open(DialogType::DailyBonusDlg);
}

void CastleSceneUIManager::SaleBtnClick() {
    if (auto* dialogs = Dialogs()) dialogs->OpenSaleDlg(0, false, DialogType::None);
}
void CastleSceneUIManager::BankBtnClick() {
    if (auto* dialogs = Dialogs()) dialogs->OpenBankDlg(0, true, DialogType::None);
}
void CastleSceneUIManager::ComboBtnClick() {
    if (auto* dialogs = Dialogs()) dialogs->OpenComboDlg(0, true, DialogType::None);
}
void CastleSceneUIManager::DailyOfferBtnClick() {
    if (auto* dialogs = Dialogs()) dialogs->OpenDailyOfferDlg(0, true, DialogType::None);
}
void CastleSceneUIManager::LimitOfferBtnClick() {
    if (auto* dialogs = Dialogs()) dialogs->OpenLimitOfferDlg(0, true, DialogType::None);
}

void CastleSceneUIManager::PressEsc(std::uint32_t, const std::any&) {
    auto* dialogs = Dialogs();
    // The back key is refused while a dialog shows or either block is up, which covers the whole
    // arrival sequence, including the wait for the coin flight.
    if ((dialogs && dialogs->IsDialogShowing()) || GlobalVariables::IsMaskCastleUI || GlobalVariables::IsMaskDialog) return;
    // Quitting is left to the callback given to the SDK's exit call, not done here; without an SDK
    // controller the key does nothing.
    if (auto* sdk = SdkProxyController::Instance()) sdk->Exit([] { host::Engine::Get().RequestQuit(); }, nullptr);
}

}  // namespace fh
