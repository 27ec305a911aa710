/*
 * Draws the lives dialog from the save record, which it only reads, and keeps the countdown
 * current. OnWake finds the widgets once; later methods skip those that are missing. Show fills
 * the lines through ShowDetail and the clock through UpdateTimeText, which then runs every frame
 * and calls ShowDetail again when the time runs out. A return argument set before the opening
 * moves from returnTo_ to returning_ in Show, and Close spends it on reopening EnterGameDlg.
 */
#include "meta/lives/GetLifeDlg.h"

#include "castle/scene/CastleSceneUIManager.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/lang/LocalizationText.h"
#include "core/time/TimeHelper.h"
#include "host/components.h"
#include "host/templates.h"
#include "meta/lives/LifeManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GetLifeDlg);

namespace {

// Ignores null and objects already in the wanted state, so ShowDetail can pass optional widgets
// and run repeatedly without switching anything needlessly.
void SetActive(host::Object* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

void GetLifeDlg::OnWake() {
    SceneSingleton::OnWake();
    host::Object& root = object();
    auto find = [&root](const char* path) {
        host::Object* o = root.Find(path);
        if (!o) DebugUtils::ContentError("Prefabs/Dialogs/GetLifeDlg", std::string("no \"") + path + "\"");
        return o;
    };
    if (host::Object* o = find("Panel/UpContent")) upContent = o->Get<LocalizationText>();
    if (host::Object* o = find("Panel/DownContent")) downContent = o->Get<LocalizationText>();
    if (host::Object* o = find("Panel/Time")) timeContent = o->Get<host::UiText>();
    if (host::Object* o = find("Panel/Heart/Num")) HeartNum = o->Get<host::UiText>();
    wuxian = find("Panel/Heart/Unlimited");
    lifeEffect = find("Panel/Heart/Glow");
    // The two buttons are looked up without find, so a prefab that lacks them raises no content
    // error.
    buyLifeBtn = root.Find("Panel/BuyLifeBtn");
    askForLifeBtn = root.Find("Panel/AskForLifeBtn");
    SetActive(lifeEffect, false);
    OnClick(find("Panel/CloseButton"), *this, [this] { Close(true); });
}

void GetLifeDlg::Show(const std::any& obj) {
    // Moving out of an optional leaves it engaged, so without the reset the next opening would
    // also count as having a way back.
    returning_ = std::move(returnTo_);
    returnTo_.reset();
    BaseDialog::Show(obj);
    SetActive(lifeEffect, true);
    ShowDetail();
    UpdateTimeText();
}

// Restores the counted layout first and then picks one of four cases, so it can run after any
// change. If the cap were 5, 3 lives would show the time to the next life, 5 would hide the upper
// line, and 0 would offer to ask or buy.
void GetLifeDlg::ShowDetail() {
    const UserData& d = UserDataManager::Instance().GetService();
    if (HeartNum) HeartNum->text = std::to_string(d.life);
    SetActive(wuxian, false);
    if (HeartNum) SetActive(&HeartNum->object(), true);
    auto up = [this](const char* key) {
        if (!upContent) return;
        SetActive(&upContent->object(), true);
        if (key) upContent->SetKeyString(key);
    };
    auto down = [this](const char* key) {
        if (downContent) downContent->SetKeyString(key);
    };
    bool refill = false;
    if (d.unlimitedLife) {
        if (HeartNum) SetActive(&HeartNum->object(), false);
        SetActive(wuxian, true);
        up("GetLifeDlg_UnlimitedLives");
        down("GetLifeDlg_YouHaveUnlimitedLives");
    } else if (d.life > 0 && d.life < GeneralConfig::LifeTotal) {
        up("GetLifeDlg_TimeToNextLife");
        down("GetLifeDlg_YouHaveLives");
        refill = true;
    } else if (d.life >= GeneralConfig::LifeTotal) {
        // At the cap no next life is due. The other cases switch this line on again through up.
        if (upContent) SetActive(&upContent->object(), false);
        down("GetLifeDlg_YouHaveLives");
    } else {
        up("GetLifeDlg_TimeToNextLife");
        down("GetLifeDlg_AskOrBuyLives");
        refill = true;
    }
    // The lower line gives way to the refill button, once the dialog has one.
    SetActive(buyLifeBtn, refill);
    // Without a refill button in the prefab the lower line stays visible, even when a refill is
    // due.
    if (downContent) SetActive(&downContent->object(), !(refill && buyLifeBtn));
    SetActive(askForLifeBtn, askForLifeBtn && d.AskLifeLevel <= 2 && d.life < GeneralConfig::LifeTotal && !d.unlimitedLife);
}

std::string GetLifeDlg::TimeText(std::int64_t remaining) {
    return remaining >= 1 ? CastleSceneUIManager::FormatRemainingTime(remaining) : std::string(" ");
}

// Also false when the label is missing, in which case UpdateTimeText never triggers the refresh at
// expiry.
bool GetLifeDlg::SetTime(const std::string& text) {
    if (!timeContent || timeContent->text == text) return false;
    timeContent->text = text;
    return true;
}

void GetLifeDlg::UpdateTimeText() {
    const UserData& d = UserDataManager::Instance().GetService();
    const std::int64_t now = LifeManager::Now();
    std::int64_t remaining = 0;
    if (d.unlimitedLife) {
        remaining = TimeHelper::SecondsLeft(d.unlimitedLifeStartTM, d.unlimitedLifeTM, now);
    } else if (d.life >= GeneralConfig::LifeTotal) {
        SetTime(" ");
        return;
    } else if (d.lifeConsumeTime == -1) {
        // -1 means the recovery clock is stopped, so there is no start to count from and the label
        // keeps its text.
        return;
    } else {
        remaining = TimeHelper::SecondsLeft(d.lifeConsumeTime, GeneralConfig::LifeRecoverTime, now);
    }
    // The lines refresh once as the clock runs out, not every frame it stays out.
    if (SetTime(TimeText(remaining)) && remaining < 1) ShowDetail();
}

// Close ignores its flag, so Escape and the close button take the same path, including the return
// to the pre-level dialog.
void GetLifeDlg::PressEsc(std::uint32_t, const std::any&) { Close(false); }

void GetLifeDlg::Close(bool) {
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    if (!dialogs) return;
    if (!isOpenning) return;
    dialogs->CloseDialog(DialogType::GetLifeDlg, true, true);
    // A close refused during the opening leaves it open, and the way back for later.
    const BaseDialog* self = dialogs->Get(DialogType::GetLifeDlg);
    if ((self && self->isOpenning) || !returning_) return;
    std::any back = std::move(*returning_);
    // Cleared before the other dialog opens, so one request leads back once. The test above asks
    // whether a return was requested, not whether its argument is empty, because an empty argument
    // is a valid one.
    returning_.reset();
    dialogs->ShowDialog(DialogType::EnterGameDlg, back, DialogType::None);
}

}  // namespace fh
