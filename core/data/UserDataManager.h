#pragma once
// Owns the one save record for the life of the process: makes it for a new player, loads it,
// brings older records up to date, runs the daily refresh and saves it on request.
#include <optional>
#include <string>

#include "core/save/FileIOHelper.h"
#include "core/save/UserData.h"
#include "match3/DropType.h"

namespace fh {

class UserDataManager final {
public:
    static UserDataManager& Instance();
    static void ResetForTests();

    static constexpr const char* UserDataFile = "/GameData.dat";
    static constexpr const char* VersionDataFile = "/VersionData.dat";
    // The key string of the save files. A setting: $FERNHALLOW_SAVE_KEY when set, else this default.
    static constexpr const char* DefaultDesKey = "Fh7!qL2m#Vx9pR4t&Kw6sZ1n%Bd8yJ";
    static std::string DesKey();

    // The record; loads it first when none is held. Never null once a load succeeded; when the load
    // could not even start (the key string is refused) a blank record is handed out so callers never
    // crash, and nothing is ever written.
    UserData& GetService();
    UserData& userData() { return GetService(); }
    bool HasRecord() const { return _userData.has_value(); }

    // Loads or makes the record and saves it. False when the save cannot be used at all (a key string
    // the cipher refuses): then no record is made and nothing is written.
    bool Load();
    // Stamps the save date, turns the record into bytes and hands them to the writer thread. Inside a
    // frame it returns at once (a failed write is logged later and the next save writes the record
    // again); outside the frame loop it waits for the write. False (logged) when it failed.
    bool Save();
    // The same, but always waits until the record is on disk (what must not be lost: a purchase).
    bool SaveAndWait();
    bool SaveVersion();
    void Init();
    void UpdateUserData(const UserData& data);
    void UpdateAskLifeData();
    void NewAddUserData();
    void NewDayUpdateUserData();
    void OldVersionDataAdaption();
    void AdjustTutorialData();
    static int GetVersionInt();
    static std::string AppVersionText();
    void InitDesEncrypt(const std::string& key);

    // Accessors.
    int GetCoin();
    int GetLevel();
    int GetProgress();
    void IncreaseLevel();
    int GetStage();
    void IncressStage();
    void SetStage(int num);
    int GetScrollNum();
    void IncressScrollNum(int num);
    void DecreaseScrollNum(int number);
    std::string GetFinishTaskString();
    void SetFinishTaskString(const std::string& finishTask);
    std::string GetCurrDoTaskString();
    void SetCurrDoTaskString(const std::string& currDoTask);
    int GetBankNum();
    void SetBankNum(int value);
    bool GetIsBanking();
    void SetIsBanking(bool isBanking);
    bool GetIsComboing();
    void SetIsComboing(bool isComboing);
    void SetSoundEnabled(bool isEnabled);
    void SetMusicEnabled(bool isEnabled);
    void AddUnlockItemInfo(int roomId, int itemID, int selectIndex);
    int GetItemUnlockInfo(int roomId, int itemID);
    void CLearUnlockItemInfo();
    void AddUnlockRoomInfo(int roomId);
    bool UnlockDrop(DropType type, bool unlock);

    VersionInfo versionData;
    std::string dataFilePath;
    std::string versionDataFilePath;
    // What the last load did about an unreadable file (for the log and the tests).
    std::string lastRecovery;
    std::string lastError;

private:
    UserDataManager();
    bool* UnlockFlag(DropType type);
    bool HandOverSave(bool wait);
    bool ReadRecord(const std::string& path, UserData& out);
    std::optional<UserData> _userData;
    bool keyRefused_ = false;
};

}  // namespace fh
