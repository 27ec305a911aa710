/*
 * Asks whether to give up a level and carries out the answer. Staying, by button or back key, only
 * closes the dialog. Quitting closes it, reports the failed level, opens the pre-level dialog and
 * may restamp the time a life was used. The paths read in Configure must be in place before OnWake
 * looks up the controls.
 */
#include "level/ui/QuitLevelDlg.h"

#include <nlohmann/json.hpp>

#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "level/controller/GameLogic.h"
#include "level/ui/LevelEndDialogs.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "meta/lives/LifeManager.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/analytics/SdkManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(QuitLevelDlg);

void QuitLevelDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    comboPath_ = host::SettingOr(s, "Combo", comboPath_);
    quitPath_ = host::SettingOr(s, "quitBtn", quitPath_);
    stayPaths_ = host::SettingOr(s, "stayBtns", stayPaths_);
}

void QuitLevelDlg::OnWake() {
    BaseDialog::OnWake();
    instance_ = this;
    // An empty path means no badge. ShowStreakBadge accepts the null, but still masks the dialogs
    // while a streak runs.
    Combo = comboPath_.empty() ? nullptr : object().Find(comboPath_);
    OnClick(object().Find(quitPath_), *this, [this] { QuitBtnClick(); });
    for (const std::string& path : stayPaths_) OnClick(object().Find(path), *this, [this] { CloseBtnClick(); });
}

void QuitLevelDlg::OnStart() { BaseDialog::OnStart(); }

void QuitLevelDlg::OnDestroy() {
    // Cleared only while it still points here, so a newer dialog that has already registered
    // itself keeps its entry.
    if (instance_ == this) instance_ = nullptr;
}

void QuitLevelDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    ShowStreakBadge(Combo, kComboMaskTime);
}

void QuitLevelDlg::Close(bool isAnim) {
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::QuitLevelDlg, isAnim, true);
}

void QuitLevelDlg::CloseBtnClick() { Close(true); }

void QuitLevelDlg::PressEsc(std::uint32_t, const std::any&) { Close(true); }

void QuitLevelDlg::QuitBtnClick() {
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    // This dialog closes without animation before the pre-level dialog is opened at the end.
    if (dialogs) dialogs->CloseDialog(DialogType::QuitLevelDlg, false, true);
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    // Players far beyond the economy's range are left out of the figures.
    if (SdkManager::InEventBounds(data.GetCoin(), data.GetScrollNum())) {
        AnalyticsRecorder::FailLevel(std::to_string(user.level));
        if (GameLogic* logic = GameLogic::Instance()) logic->StartAnalyticsIEnumerator(2);
        GameLogic::ReportOutOfLives();
    }
    if (dialogs) dialogs->ShowDialog(DialogType::EnterGameDlg, 2, DialogType::None);
    // Only a player at most one life short gets a new stamp. If LifeTotal were 5, 4 or 5 lives
    // would set it to now, while 3 would keep the earlier time, so a countdown already under way
    // is not restarted.
    if (user.life >= GeneralConfig::LifeTotal - 1) user.lifeConsumeTime = LifeManager::Now();
}

}  // namespace fh
