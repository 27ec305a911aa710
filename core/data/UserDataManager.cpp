/*
 * Keeps the player's record in memory behind one shared manager, loads it from disk on first use
 * and hands copies of it to a writer thread for saving. GetService brings the record in through
 * Load, which tries the save file, then its backup, then a new game, and fills in what a loaded
 * record lacks before writing the result back. The accessors change the record in place; some save
 * at once, others leave the change in memory until a later Save. HandOverSave stamps the record
 * with today's date, and the daily resets compare against that stamp, so they must run before the
 * next save. If the key string is refused, the player record is neither read nor written and the
 * game runs on one held only in memory.
 */
#include "core/data/UserDataManager.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "castle/scene/CastleSceneUIManager.h"
#include "core/app/InitGame.h"
#include "core/audio/AudioManager.h"
#include "core/config/GeneralConfig.h"
#include "core/config/TestConfig.h"
#include "core/debug/DebugUtils.h"
#include "core/debug/LogManager.h"
#include "core/debug/LogTags.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/lang/LanguageConfig.h"
#include "core/scene/SceneTransManager.h"
#include "core/save/SaveWriter.h"
#include "core/time/TimeHelper.h"
#include "cutscene/PlotManager.h"
#include "host/platform.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/net/NetworkConfig.h"
#include "platform/social/FacebookUtilities.h"

namespace fh {

namespace fs = std::filesystem;

// The holder can be looked at without creating the manager, which the save callback in
// HandOverSave relies on: it may run when there is no manager any more.
static std::unique_ptr<UserDataManager>& InstanceRef() {
    static std::unique_ptr<UserDataManager> instance;
    return instance;
}

UserDataManager& UserDataManager::Instance() {
    auto& i = InstanceRef();
    if (!i) i.reset(new UserDataManager());
    return *i;
}

// Drops the manager with its record in memory, so references got from Instance or GetService
// dangle afterwards. The next Instance call builds a new manager, which works out its file paths
// again.
void UserDataManager::ResetForTests() { InstanceRef().reset(); }

UserDataManager::UserDataManager()
    : dataFilePath(host::DataFolder::Path() + UserDataFile),
      versionDataFilePath(host::DataFolder::Path() + VersionDataFile) {}

// A variable that is set but empty counts as unset and gives the default.
std::string UserDataManager::DesKey() {
    if (const char* k = std::getenv("FERNHALLOW_SAVE_KEY"); k && *k) return k;
    return DefaultDesKey;
}

std::string UserDataManager::AppVersionText() { return host::Device::Info().versionName; }

// Drops the dots and reads the rest as one number: "1.2.3" gives 123. The parts are not weighted,
// so "1.12" and "11.2" both give 112.
int UserDataManager::GetVersionInt() {
    std::string digits;
    for (char c : AppVersionText())
        if (c != '.') digits += c;
    int value = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be digits. An empty text, a number too large for int or a leftover such
    // as the "b" of "1.2b" gives 0.
    if (ec != std::errc() || p != digits.data() + digits.size()) return 0;
    return value;
}

// keyRefused_ is set anew on each call, so a later accepted key lifts the block on loading and
// saving. lastError is only touched on a refusal.
void UserDataManager::InitDesEncrypt(const std::string&) {
    // The argument is not used: the helper always gets the configured key string.
    SaveStatus s = FileIOHelper::Instance().InitDesEnc(DesKey());
    keyRefused_ = !s.ok();
    if (keyRefused_) lastError = "the save key string is refused: " + s.error();
}

// Compares for equality only, so a clock set back to an earlier date also counts as a new day.
static bool IsNewDay(const UserData& d) {
    auto today = TimeHelper::LocalDate();
    return !(today.day == d.SaveDate && today.month == d.SaveMonth && today.year == d.SaveYear);
}

// Fills `out` only on success; on failure it keeps its value and the reason is logged under the
// path.
bool UserDataManager::ReadRecord(const std::string& path, UserData& out) {
    ReadFileResult r = FileIOHelper::Instance().ReadFile(path);
    if (!r.ok()) {
        DebugUtils::ContentError(path, "cannot be read: " + r.error);
        return false;
    }
    // A file can decode well and still hold another kind of record, such as VersionInfo; get_if
    // then gives null and the read counts as failed.
    if (auto* u = std::get_if<UserData>(&*r.record)) {
        out = std::move(*u);
        return true;
    }
    DebugUtils::ContentError(path, "does not hold the player record");
    return false;
}

// Answers false only when the key string is refused, and then leaves _userData as it was. Missing
// or damaged files still end in true, with a backup or a new game in memory; the result of the
// closing Save is not part of the answer.
bool UserDataManager::Load() {
    // What is read is what was last handed over.
    SaveWriter::Instance().WaitForFile(dataFilePath);
    InitDesEncrypt(DesKey());
    if (keyRefused_) return false;  // nothing is read or written; the caller reports it
    LogManager::Debug(LogTags::IO, "User data file path: " + dataFilePath);
    LogManager::Debug(LogTags::IO, "User version data file path: " + versionDataFilePath);
    lastRecovery.clear();

    std::error_code ec;
    const std::string backup = FileIOHelper::BackupPath(dataFilePath);
    std::optional<UserData> loaded;
    // With the error code passed in, exists does not throw; a path that cannot be checked is
    // treated like a missing file.
    if (fs::exists(dataFilePath, ec)) {
        LogManager::Debug("DataStorage", "User Data Exists");
        UserData record;
        if (ReadRecord(dataFilePath, record)) {
            loaded = std::move(record);
        } else {
            // Keep the unreadable bytes aside, then try the copy of the save before it.
            auto aside = FileIOHelper::Instance().SetAsideUnreadable(dataFilePath, TimeHelper::UtcSecondsSince1970());
            lastRecovery = "unreadable save set aside as " + (aside.ok() ? aside.newPath : "(failed: " + aside.error + ")");
        }
    }
    // The backup is also tried when the main file is simply missing, not only when it was
    // unreadable.
    if (!loaded && fs::exists(backup, ec)) {
        UserData record;
        if (ReadRecord(backup, record)) {
            loaded = std::move(record);
            // lastRecovery may already tell of the main file set aside, so the second part is
            // joined with "; ".
            lastRecovery += (lastRecovery.empty() ? "" : "; ") + std::string("restored from ") + backup;
        } else {
            auto aside = FileIOHelper::Instance().SetAsideUnreadable(backup, TimeHelper::UtcSecondsSince1970());
            lastRecovery += (lastRecovery.empty() ? "" : "; ") + std::string("unreadable backup set aside as ") +
                            (aside.ok() ? aside.newPath : "(failed: " + aside.error + ")");
        }
    }
    if (!lastRecovery.empty()) DebugUtils::ContentError(dataFilePath, lastRecovery);

    if (loaded) {
        _userData = std::move(*loaded);
        // The order of these steps matters. Both daily resets read the date of the last save,
        // which the Save at the end of Load overwrites with today. NewAddUserData fills an empty
        // nowVersion before OldVersionDataAdaption compares it, so a record without a version is
        // not taken for an upgrade.
        UpdateAskLifeData();
        NewAddUserData();
        NewDayUpdateUserData();
        OldVersionDataAdaption();
        _userData->sessionCount += 1;
    } else {
        LogManager::Debug("DataStorage", "User Data Not Exists");
        if (!lastRecovery.empty()) DebugUtils::ContentError(dataFilePath, "no readable save: starting a new game");
        // The empty record must exist before Init, which writes the starting values through
        // _userData.
        _userData = UserData();
        Init();
        InitGame::EnterGameFirstGame = true;
    }
    _userData->LastLoginTime = TimeHelper::UtcSecondsSince1970();

    // The version file is handled apart from the player record: if it is missing, unreadable or of
    // the wrong kind, Version becomes 0 and the load goes on.
    if (fs::exists(versionDataFilePath, ec)) {
        LogManager::Debug("DataStorage", "User Version Data Exists");
        ReadFileResult r = FileIOHelper::Instance().ReadFile(versionDataFilePath);
        if (r.ok() && std::holds_alternative<VersionInfo>(*r.record)) {
            versionData = std::get<VersionInfo>(*r.record);
        } else {
            DebugUtils::ContentError(versionDataFilePath, "cannot be read: " + (r.ok() ? std::string("wrong record") : r.error));
            (void)FileIOHelper::Instance().SetAsideUnreadable(versionDataFilePath, TimeHelper::UtcSecondsSince1970());
            versionData = VersionInfo();
            versionData.Version = 0;
        }
    } else {
        versionData = VersionInfo();
        versionData.Version = 0;
        LogManager::Debug("VersionDataStorage", "User Version Data Not Exists");
    }
    AdjustTutorialData();
    Save();
    return true;
}

// The first call loads the record, so accessors need no earlier Load. The reference is to the live
// record: changes through it count at once but reach the disk only with a later save.
UserData& UserDataManager::GetService() {
    if (!_userData) {
        Load();
        // Still empty only if the key was refused. Filling it here also means later calls find a
        // record and do not try Load again.
        if (!_userData) {
            // The save cannot be used this run: hand out a new game in memory; Save() writes nothing.
            _userData = UserData();
            Init();
        }
    }
    return *_userData;
}

bool UserDataManager::Save() { return HandOverSave(false); }

bool UserDataManager::SaveAndWait() { return HandOverSave(true); }

// With `wait`, or outside a frame, true means the write has finished well. Inside a frame without
// `wait`, true only means the copy was handed over; a later write error arrives through the
// callback and lastError.
bool UserDataManager::HandOverSave(bool wait) {
    if (!_userData) return false;
    if (keyRefused_) {
        DebugUtils::ContentError(dataFilePath, "not saved: " + lastError);
        return false;
    }
    DebugUtils::Log(DebugType::NetWork, "Saving Data...");
    auto today = TimeHelper::LocalDate();
    // Stamped before the copy is made, so the date is part of this save. IsNewDay compares against
    // it.
    _userData->SaveDate = today.day;
    _userData->SaveMonth = today.month;
    _userData->SaveYear = today.year;
    // The record is copied now, so later changes do not reach this save; the writer thread
    // serialises, enciphers and writes the copy.
    std::string error;
    auto prepared = FileIOHelper::Instance().PrepareSave(dataFilePath, *_userData, error);
    if (!prepared) {
        lastError = error;
        DebugUtils::ContentError(dataFilePath, "save failed: " + error);
        return false;
    }
    // The job holds a share of the prepared copy, which keeps it alive after this function has
    // returned.
    auto save = std::make_shared<const PreparedSave>(std::move(*prepared));
    const std::string path = dataFilePath;
    SaveWriter::Ticket ticket = SaveWriter::Instance().Post(
        path, true,
        [save] {
            WriteResult r = FileIOHelper::WritePrepared(*save);
            return SaveWriter::Outcome{r.error, r.notes};
        },
        [path](const SaveWriter::Outcome& o) {
            for (const std::string& note : o.notes) DebugUtils::ContentError(path, note);
            if (o.error.empty()) return;
            // The record in memory is still current: the next save writes it whole.
            DebugUtils::ContentError(path, "save failed: " + o.error);
            // Looks the manager up afresh instead of capturing `this`, since it may have been
            // reset while the write was pending. Instance() would create a new one here, and the
            // path check keeps the error from a manager that uses another file.
            if (auto& m = InstanceRef(); m && m->dataFilePath == path) m->lastError = o.error;
        });
    // Outside a frame nothing is kept waiting: the caller gets the finished write.
    if ((wait || !InsideFrame()) && !SaveWriter::Instance().Wait(ticket)) return false;
    // Sends the record in memory, not the file, and without a wait this can happen before the disk
    // write is done.
    if (NetworkConfig::isSuccessfulGetDataFromService && !_userData->facebookId.empty() && FacebookUtilities::exists) {
        DebugUtils::Log(DebugType::NetWork, "Save UserData");
        FacebookUtilities::SaveAllData(*_userData);
        FacebookUtilities::SubmitCurrentLevel(_userData->level);
    }
    return true;
}

// Calls FileIOHelper directly instead of posting to SaveWriter, so the answer is the status of the
// save itself.
bool UserDataManager::SaveVersion() {
    DebugUtils::Log(DebugType::NetWork, "Saving Version Data...");
    SaveStatus s = FileIOHelper::Instance().SaveFile(versionDataFilePath, versionData);
    if (!s.ok()) DebugUtils::ContentError(versionDataFilePath, "save failed: " + s.error());
    return s.ok();
}

// Collects everything that depends on device, clock and configuration into `facts` and leaves the
// starting values to ApplyNewGameValues. _userData must already hold a record.
void UserDataManager::Init() {
    NewGameFacts facts;
    facts.deviceLanguage = LanguageConfig::DeviceLanguage();
    auto today = TimeHelper::LocalDate();
    facts.day = today.day;
    facts.month = today.month;
    facts.year = today.year;
    facts.versionInt = GetVersionInt();
    facts.versionText = AppVersionText();
    facts.nowLocalSeconds = TimeHelper::LocalSeconds();
    facts.initialCoin = GeneralConfig::InitialCoinNum;
    facts.dayPassReportDays = GeneralConfig::SendDayPassLevelDay.size();
    ApplyNewGameValues(*_userData, facts);
    AnalyticsRecorder::SetUserLevel(1);
}

// Replaces the whole record in memory; nothing is written until a later save.
void UserDataManager::UpdateUserData(const UserData& data) {
    _userData = data;
    UpdateAskLifeData();
}

void UserDataManager::UpdateAskLifeData() {
    DebugUtils::Log(DebugType::NetWork, "UpdateAskLifeData!");
    if (!_userData) return;
    if (IsNewDay(*_userData)) {
        DebugUtils::Log(DebugType::NetWork, "ask life overTime!");
        // Cleared before the message goes out, so a receiver that reads the list finds it already
        // empty.
        _userData->sentGiftFriendIds.clear();
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::RefreshAskCD);
    }
}

// Gives fields that are empty or zero in a loaded record a usable value. Each step tests for that
// first, so running it again changes nothing.
void UserDataManager::NewAddUserData() {
    auto& d = *_userData;
    // One slot per character; a short list (older or damaged record) is padded, never indexed past.
    if (d.roleSaveRotation.size() < 5) d.roleSaveRotation.resize(5, RotationInfo{});
    if (d.roleSavePosition.size() < 5) d.roleSavePosition.resize(5, PositionInfo{});
    if (d.LastFinishTaskStage == 0) d.LastFinishTaskStage = 1;
    // One flag per entry of SendDayPassLevelDay. Only an empty list is filled; one that already
    // has flags keeps its length and values.
    if (d.DayPassLevelSend.empty()) d.DayPassLevelSend.assign(GeneralConfig::SendDayPassLevelDay.size(), false);
    if (d.FirstDownloadTime == 0) d.FirstDownloadTime = -1;  // players from before the field: no day-pass reports
    if (d.nowVersion.empty()) d.nowVersion = AppVersionText();
}

// Does not move the date on itself; until a save stamps today, another call would reset the
// counters again.
void UserDataManager::NewDayUpdateUserData() {
    if (IsNewDay(*_userData)) {
        _userData->watchVideoTime = 0;
        _userData->watchVideoTimeTodayInGameWin = 0;
    }
}

// After an update from "1.0" to "1.1", lastVersion becomes "1.0" and nowVersion "1.1". While the
// version stays the same, lastVersion keeps the version before the last change.
void UserDataManager::OldVersionDataAdaption() {
    auto& d = *_userData;
    std::string app = AppVersionText();
    if (d.nowVersion != app) {
        d.lastVersion = d.nowVersion;
        d.nowVersion = app;
    }
}

// Progress 4 or 5 goes back to 3, so that stretch starts again from its first step after a load; 2
// and 6 stay as they are.
void UserDataManager::AdjustTutorialData() {
    auto& d = *_userData;
    if (d.tutorialProgress >= 3 && d.tutorialProgress <= 5) d.tutorialProgress = 3;
}

// ---- accessors ----

int UserDataManager::GetCoin() { return GetService().coin; }
int UserDataManager::GetLevel() { return GetService().level; }
int UserDataManager::GetProgress() {
    int level = GetService().level;
    return TestConfig::active ? TestConfig::startLevel : level;
}
// The level stands still only when the test configuration is active with levelPlus off. The save
// happens in both cases.
void UserDataManager::IncreaseLevel() {
    auto& d = GetService();
    if (!(TestConfig::active && !TestConfig::levelPlus)) d.level += 1;
    Save();
}
int UserDataManager::GetStage() { return GetService().stage; }
void UserDataManager::IncressStage() {
    GetService().stage += 1;
    Save();
}
void UserDataManager::SetStage(int num) {
    GetService().stage = num;
    Save();
}
int UserDataManager::GetScrollNum() { return GetService().scrollNum; }
void UserDataManager::IncressScrollNum(int num) {
    GetService().scrollNum += num;
    Save();
}
void UserDataManager::DecreaseScrollNum(int number) {
    auto& d = GetService();
    // Stops at zero: taking 5 from 3 leaves 0, not -2.
    d.scrollNum = d.scrollNum - number < 0 ? 0 : d.scrollNum - number;
    Save();
}
std::string UserDataManager::GetFinishTaskString() { return GetService().finishTaskString; }
void UserDataManager::SetFinishTaskString(const std::string& s) {
    GetService().finishTaskString = s;
    Save();
}
std::string UserDataManager::GetCurrDoTaskString() { return GetService().currDoTaskString; }
void UserDataManager::SetCurrDoTaskString(const std::string& s) {
    GetService().currDoTaskString = s;
    Save();
}
int UserDataManager::GetBankNum() { return GetService().BankNum; }
// Keeps the value within 0 to 12000, so 13000 is stored as 12000. Does not save; the change waits
// for the next one.
void UserDataManager::SetBankNum(int value) { GetService().BankNum = value < 0 ? 0 : (value > 12000 ? 12000 : value); }
bool UserDataManager::GetIsBanking() { return GetService().isBanking; }

// Acts only on a change of state: turning on clears isShowBankLastTime, turning off may open the
// bank dialog. Passing the current state again does neither.
void UserDataManager::SetIsBanking(bool isBanking) {
    auto& d = GetService();
    if (isBanking && !d.isBanking) d.isShowBankLastTime = false;
    if (!isBanking && d.isBanking) {
        DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
        bool dialogShowing = dialogs && dialogs->IsDialogShowing();
        // The dialog opens only from 7000 upwards, with the castle scene UI present and nothing
        // else in its way: no dialog showing, no unfinished plot step, no mask and no scene switch
        // pending. If one condition fails the offer is skipped, not queued.
        if (GetBankNum() >= 7000 && CastleSceneUIManager::Instance() && dialogs && !dialogShowing &&
            PlotManager::isStepFinished && !GlobalVariables::IsMaskCastleUI && !GlobalVariables::IsMaskDialog &&
            !SceneTransManager::SwitchPending())
            dialogs->OpenBankDlg(0, false, DialogType::None);
    }
    // Stored last because the tests above need the old state; while OpenBankDlg runs, GetIsBanking
    // still answers true.
    d.isBanking = isBanking;
}

bool UserDataManager::GetIsComboing() { return GetService().isComboing; }
void UserDataManager::SetIsComboing(bool v) { GetService().isComboing = v; }

// The setting is kept even when there is no audio manager to apply it to. The manager takes a mute
// flag, hence the negation.
void UserDataManager::SetSoundEnabled(bool on) {
    GetService().soundEnabled = on;
    if (auto* a = AudioManager::Instance()) a->SetAudioEffectMute(!on);
}

void UserDataManager::SetMusicEnabled(bool on) {
    GetService().musicEnabled = on;
    if (auto* a = AudioManager::Instance()) a->SetAudioMusicMute(!on);
}

void UserDataManager::AddUnlockItemInfo(int roomId, int itemID, int selectIndex) {
    auto& list = GetService().unlockItemInfo;
    bool found = false;
    // Entries can be empty and are skipped. The loop does not stop at the first match, so
    // duplicates of the same room and item all get the new index.
    for (auto& e : list)
        if (e && e->roomID == roomId && e->itemID == itemID) {
            e->selectIndex = selectIndex;
            found = true;
        }
    if (!found) list.push_back(ItemUnlockInfo{roomId, itemID, selectIndex});
}

// Answers the index of the first match, or -1 when the item has no entry for that room.
int UserDataManager::GetItemUnlockInfo(int roomId, int itemID) {
    for (auto& e : GetService().unlockItemInfo)
        if (e && e->roomID == roomId && e->itemID == itemID) return e->selectIndex;
    return -1;
}

void UserDataManager::CLearUnlockItemInfo() { GetService().unlockItemInfo.clear(); }

// A room already in the list is not added again, so repeated calls are harmless.
void UserDataManager::AddUnlockRoomInfo(int roomId) {
    auto& list = GetService().UnlockRoomIDList;
    for (int id : list)
        if (id == roomId) return;
    list.push_back(roomId);
}

// Points into the live record, so writing through it changes the player's data. Types without an
// unlock flag give null, which callers must check.
bool* UserDataManager::UnlockFlag(DropType type) {
    auto& d = GetService();
    switch (type) {
        case DropType::AreaBomb: return &d.UnlockAreaBomb;
        case DropType::ColorBomb: return &d.UnlockColorBomb;
        case DropType::DoubleBee: return &d.UnlockDoubleBee;
        case DropType::Spoon: return &d.UnlockSpoon;
        case DropType::Hammer: return &d.UnlockHammar;
        case DropType::Glove: return &d.UnlockGlove;
        default: return nullptr;
    }
}

// True means the reward dialog step was reached, false that the drop was locked or already
// unlocked. A type without a flag has nothing to remember it by, so each unlock call for it
// answers true. The flag is changed only in memory.
bool UserDataManager::UnlockDrop(DropType type, bool unlock) {
    bool* flag = UnlockFlag(type);
    if (!unlock) {
        if (flag) *flag = false;
        return false;
    }
    if (flag && *flag) return false;
    if (flag) *flag = true;
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->OpenGetRewardDlg(1.0f, type, DialogType::None);
    else DebugUtils::Log(DebugType::UI, "reward dialog not opened: no dialog manager");
    return true;
}

}  // namespace fh
