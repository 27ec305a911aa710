#pragma once
// The player's whole persistent state in one flat record, and its sub-records. Field names, their order
// and their types are the save format (misspellings included); the serializer walks them with VisitFields.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/SystemLanguage.h"
#include "core/save/SaveDateTime.h"
#include "match3/DropType.h"
#include "platform/ShopConfigData.h"

namespace fh {

// One built castle item with its chosen style (counted from 0).
struct ItemUnlockInfo {
    std::int32_t roomID = 0;
    std::int32_t itemID = 0;
    std::int32_t selectIndex = 0;

    template <class Visit, class... Records>
    static void VisitFields(Visit&& visit, Records&... r) {
        visit("roomID", r.roomID...);
        visit("itemID", r.itemID...);
        visit("selectIndex", r.selectIndex...);
    }
    bool operator==(const ItemUnlockInfo&) const = default;
};

// A saved position in world units.
struct PositionInfo {
    float x = 0;
    float y = 0;
    float z = 0;

    template <class Visit, class... Records>
    static void VisitFields(Visit&& visit, Records&... r) {
        visit("x", r.x...);
        visit("y", r.y...);
        visit("z", r.z...);
    }
    bool operator==(const PositionInfo&) const = default;
};

// A saved rotation as a quaternion.
struct RotationInfo {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    template <class Visit, class... Records>
    static void VisitFields(Visit&& visit, Records&... r) {
        visit("x", r.x...);
        visit("y", r.y...);
        visit("z", r.z...);
        visit("w", r.w...);
    }
    bool operator==(const RotationInfo&) const = default;
};

// The version mark of "VersionData.dat": the newest application version already announced to the player.
struct VersionInfo {
    std::int32_t Version = -1;

    // What a stream without the member gives (0, not the constructor's -1).
    static VersionInfo Blank() {
        VersionInfo v;
        v.Version = 0;
        return v;
    }

    template <class Visit, class... Records>
    static void VisitFields(Visit&& visit, Records&... r) {
        visit("Version", r.Version...);
    }
    bool operator==(const VersionInfo&) const = default;
};

// Texts that an older save left out (null) read as empty; lists that it left out read as empty lists.
// Entries of the lists of sub-records may be absent (std::nullopt) and are skipped by their users.
class UserData {
public:
    // The record as the game constructs it (before the new-game values are filled in).
    UserData();
    // Every field 0, false, empty or none: what a save without that member reads as.
    static UserData Blank();

    // A record fetched from the cloud that was never really played: level 1, 100 coins, no scrolls.
    bool isNewData() const;

    // The count and the unlock flag of a booster kind (AreaBomb .. Glove); nullptr for any other kind.
    std::int32_t* BoosterCount(DropType kind);
    bool* UnlockFlag(DropType kind);

    // The field initializers below are the blank values; the constructor sets the game's own.

    // Economy and progress.
    std::int32_t coin = 0;
    std::int32_t level = 0;
    std::int32_t curLevel = 0;
    std::int32_t preLevel = 0;
    std::int32_t life = 0;
    std::int64_t lifeConsumeTime = 0;
    std::int32_t exp = 0;
    std::int32_t medal = 0;
    std::int32_t moneySpend = 0;
    std::int64_t LastBuyTime = 0;

    // Switches and counters.
    bool soundEnabled = false;
    bool firstEnterGame = false;
    bool musicEnabled = false;
    bool notificationEnabled = false;
    bool removeAdPurchased = false;
    bool isDownloadAB = false;
    bool isUnloadAB = false;
    std::int32_t popRateLevel = 0;
    std::int32_t sessionCount = 0;
    std::int64_t lastQuitTime = 0;
    std::int64_t lastLoginDay = 0;

    // Social, castle items, chapter and tasks.
    std::string facebookId;
    std::vector<std::string> sentGiftFriendIds;
    std::vector<std::optional<ItemUnlockInfo>> unlockItemInfo;
    std::int32_t unlockRoomIds = 0;
    std::int32_t videoLeft = 0;
    std::int32_t scrollNum = 0;
    std::int32_t stage = 0;
    std::string finishTaskString;
    std::string currDoTaskString;
    std::int32_t plotFinishNum = 0;

    // Lives, sale and piggy bank. Times are local seconds (whole seconds since 0001-01-01 of the local clock), -1 for
    // none.
    bool unlimitedLife = false;
    std::int64_t lifeRecoverTime = 0;
    std::int64_t unlimitedLifeTM = 0;
    std::int64_t unlimitedLifeStartTM = 0;
    std::int64_t SaleStartTM = 0;
    std::int64_t SaleTM = 0;
    bool isSaling = false;
    std::int64_t BankSaleStartTM = 0;
    std::int64_t BankSaleTM = 0;
    bool isBanking = false;
    bool isShowBankLastTime = false;

    // Language and the player's names (they fill "#CastleName" and "#CatName").
    SystemLanguage language = SystemLanguage::Afrikaans;
    std::string castleName;
    std::string catName;

    // Tutorial and boosters; the counts follow the booster kinds 1..6.
    std::int32_t tutorialProgress = 0;
    bool isCatUnlock = false;
    std::int32_t bombNumber = 0;
    std::int32_t rainBowBallNumber = 0;
    std::int32_t doubleBeesNumber = 0;
    std::int32_t malletNumber = 0;
    std::int32_t magicMalletNumber = 0;
    std::int32_t gloveNumber = 0;
    std::int64_t LastQuitTime = 0;

    // Offers and daily bonus. Date strings are "yyyy:MM:dd".
    bool limitOfferReward = false;
    std::int32_t AskLifeLevel = 0;
    std::string PreAskLifeTime2;
    std::array<std::int32_t, 3> DailyOfferLevel{};
    std::array<bool, 3> DailyOfferReward{};
    SaveDateTime PreGetDailyOfferTime;
    std::array<std::string, 3> PreGetDailyOfferTime2;
    SaveDateTime PreGetDailyBonusTime;
    std::string PreGetDailyBonusTime2;
    std::int32_t SaveDate = 0;
    std::int32_t SaveMonth = 0;
    std::int32_t SaveYear = 0;
    std::int32_t DailyBonuseLevel = 0;
    bool DailyBonuseReward = false;
    bool DailyBonuseDoubleReward = false;
    std::int32_t LastFinishTaskID = 0;
    std::int32_t LastFinishTaskStage = 0;
    std::vector<DropType> DailyBonuseArray;
    std::int32_t watchVideoTime = 0;
    std::int32_t watchVideoTimeTodayInGameWin = 0;
    std::vector<bool> boosterTutorialShow;
    std::vector<std::string> HasBeenAskForLiftFriendList;

    // Castle: unlocked characters and rooms, saved camera and character places (one slot per character).
    std::vector<std::int32_t> UnlockRoleIDList;
    std::vector<std::int32_t> UnlockRoomIDList;
    std::optional<PositionInfo> cameraSavePositioin;
    std::vector<std::optional<PositionInfo>> roleSavePosition;
    std::vector<std::optional<RotationInfo>> roleSaveRotation;

    // Purchase counters since the last level report (slot k - 1 for purchase index k) and the version mark.
    std::array<std::int32_t, 12> boosterPurchaseData{};
    std::int32_t currentVersion = 0;

    // Booster unlock flags, declared in another order than the booster kinds: reach them by kind.
    bool UnlockAreaBomb = false;
    bool UnlockDoubleBee = false;
    bool UnlockColorBomb = false;
    bool UnlockSpoon = false;
    bool UnlockHammar = false;
    bool UnlockGlove = false;

    // Reports, versions, sale and bank counters.
    bool NoGoldLevelSend = false;
    bool NoLifeLevelSend = false;
    std::vector<bool> DayPassLevelSend;
    std::int64_t FirstDownloadTime = 0;
    std::string FirstDownloadVersion;
    std::string lastVersion;
    std::string nowVersion;
    bool isFreshMan = false;
    std::int32_t SaleShowNum = 0;
    std::int32_t SaleShowTime = 0;
    std::int64_t SaleShowTime_L = 0;
    std::int32_t BankSaleShowNum = 0;
    std::int32_t BankSaleShowTime = 0;
    std::int64_t BankSaleShowTime_L = 0;
    bool ShowMagicBook = false;
    std::string rateVersion;
    std::int32_t SalePackID = 0;
    std::int32_t BankNum = 0;
    std::int32_t BankFreeNum = 0;

    // The catalogue row of the purchase in progress, and the win-streak event.
    std::optional<ShopConfigData> productData;
    std::int64_t ComboStartTM = 0;
    std::int64_t ComboTM = 0;
    bool isComboing = false;
    std::int32_t ComboShowNum = 0;

    // Seconds since 1970-01-01 UTC at the last load.
    std::int64_t LastLoginTime = 0;

    // Calls visit(name, field of each record...) for all 114 fields in declaration order.
    template <class Visit, class... Records>
    static void VisitFields(Visit&& visit, Records&... r) {
        visit("coin", r.coin...);
        visit("level", r.level...);
        visit("curLevel", r.curLevel...);
        visit("preLevel", r.preLevel...);
        visit("life", r.life...);
        visit("lifeConsumeTime", r.lifeConsumeTime...);
        visit("exp", r.exp...);
        visit("medal", r.medal...);
        visit("moneySpend", r.moneySpend...);
        visit("LastBuyTime", r.LastBuyTime...);
        visit("soundEnabled", r.soundEnabled...);
        visit("firstEnterGame", r.firstEnterGame...);
        visit("musicEnabled", r.musicEnabled...);
        visit("notificationEnabled", r.notificationEnabled...);
        visit("removeAdPurchased", r.removeAdPurchased...);
        visit("isDownloadAB", r.isDownloadAB...);
        visit("isUnloadAB", r.isUnloadAB...);
        visit("popRateLevel", r.popRateLevel...);
        visit("sessionCount", r.sessionCount...);
        visit("lastQuitTime", r.lastQuitTime...);
        visit("lastLoginDay", r.lastLoginDay...);
        visit("facebookId", r.facebookId...);
        visit("sentGiftFriendIds", r.sentGiftFriendIds...);
        visit("unlockItemInfo", r.unlockItemInfo...);
        visit("unlockRoomIds", r.unlockRoomIds...);
        visit("videoLeft", r.videoLeft...);
        visit("scrollNum", r.scrollNum...);
        visit("stage", r.stage...);
        visit("finishTaskString", r.finishTaskString...);
        visit("currDoTaskString", r.currDoTaskString...);
        visit("plotFinishNum", r.plotFinishNum...);
        visit("unlimitedLife", r.unlimitedLife...);
        visit("lifeRecoverTime", r.lifeRecoverTime...);
        visit("unlimitedLifeTM", r.unlimitedLifeTM...);
        visit("unlimitedLifeStartTM", r.unlimitedLifeStartTM...);
        visit("SaleStartTM", r.SaleStartTM...);
        visit("SaleTM", r.SaleTM...);
        visit("isSaling", r.isSaling...);
        visit("BankSaleStartTM", r.BankSaleStartTM...);
        visit("BankSaleTM", r.BankSaleTM...);
        visit("isBanking", r.isBanking...);
        visit("isShowBankLastTime", r.isShowBankLastTime...);
        visit("language", r.language...);
        visit("castleName", r.castleName...);
        visit("catName", r.catName...);
        visit("tutorialProgress", r.tutorialProgress...);
        visit("isCatUnlock", r.isCatUnlock...);
        visit("bombNumber", r.bombNumber...);
        visit("rainBowBallNumber", r.rainBowBallNumber...);
        visit("doubleBeesNumber", r.doubleBeesNumber...);
        visit("malletNumber", r.malletNumber...);
        visit("magicMalletNumber", r.magicMalletNumber...);
        visit("gloveNumber", r.gloveNumber...);
        visit("LastQuitTime", r.LastQuitTime...);
        visit("limitOfferReward", r.limitOfferReward...);
        visit("AskLifeLevel", r.AskLifeLevel...);
        visit("PreAskLifeTime2", r.PreAskLifeTime2...);
        visit("DailyOfferLevel", r.DailyOfferLevel...);
        visit("DailyOfferReward", r.DailyOfferReward...);
        visit("PreGetDailyOfferTime", r.PreGetDailyOfferTime...);
        visit("PreGetDailyOfferTime2", r.PreGetDailyOfferTime2...);
        visit("PreGetDailyBonusTime", r.PreGetDailyBonusTime...);
        visit("PreGetDailyBonusTime2", r.PreGetDailyBonusTime2...);
        visit("SaveDate", r.SaveDate...);
        visit("SaveMonth", r.SaveMonth...);
        visit("SaveYear", r.SaveYear...);
        visit("DailyBonuseLevel", r.DailyBonuseLevel...);
        visit("DailyBonuseReward", r.DailyBonuseReward...);
        visit("DailyBonuseDoubleReward", r.DailyBonuseDoubleReward...);
        visit("LastFinishTaskID", r.LastFinishTaskID...);
        visit("LastFinishTaskStage", r.LastFinishTaskStage...);
        visit("DailyBonuseArray", r.DailyBonuseArray...);
        visit("watchVideoTime", r.watchVideoTime...);
        visit("watchVideoTimeTodayInGameWin", r.watchVideoTimeTodayInGameWin...);
        visit("boosterTutorialShow", r.boosterTutorialShow...);
        visit("HasBeenAskForLiftFriendList", r.HasBeenAskForLiftFriendList...);
        visit("UnlockRoleIDList", r.UnlockRoleIDList...);
        visit("UnlockRoomIDList", r.UnlockRoomIDList...);
        visit("cameraSavePositioin", r.cameraSavePositioin...);
        visit("roleSavePosition", r.roleSavePosition...);
        visit("roleSaveRotation", r.roleSaveRotation...);
        visit("boosterPurchaseData", r.boosterPurchaseData...);
        visit("currentVersion", r.currentVersion...);
        visit("UnlockAreaBomb", r.UnlockAreaBomb...);
        visit("UnlockDoubleBee", r.UnlockDoubleBee...);
        visit("UnlockColorBomb", r.UnlockColorBomb...);
        visit("UnlockSpoon", r.UnlockSpoon...);
        visit("UnlockHammar", r.UnlockHammar...);
        visit("UnlockGlove", r.UnlockGlove...);
        visit("NoGoldLevelSend", r.NoGoldLevelSend...);
        visit("NoLifeLevelSend", r.NoLifeLevelSend...);
        visit("DayPassLevelSend", r.DayPassLevelSend...);
        visit("FirstDownloadTime", r.FirstDownloadTime...);
        visit("FirstDownloadVersion", r.FirstDownloadVersion...);
        visit("lastVersion", r.lastVersion...);
        visit("nowVersion", r.nowVersion...);
        visit("isFreshMan", r.isFreshMan...);
        visit("SaleShowNum", r.SaleShowNum...);
        visit("SaleShowTime", r.SaleShowTime...);
        visit("SaleShowTime_L", r.SaleShowTime_L...);
        visit("BankSaleShowNum", r.BankSaleShowNum...);
        visit("BankSaleShowTime", r.BankSaleShowTime...);
        visit("BankSaleShowTime_L", r.BankSaleShowTime_L...);
        visit("ShowMagicBook", r.ShowMagicBook...);
        visit("rateVersion", r.rateVersion...);
        visit("SalePackID", r.SalePackID...);
        visit("BankNum", r.BankNum...);
        visit("BankFreeNum", r.BankFreeNum...);
        visit("productData", r.productData...);
        visit("ComboStartTM", r.ComboStartTM...);
        visit("ComboTM", r.ComboTM...);
        visit("isComboing", r.isComboing...);
        visit("ComboShowNum", r.ComboShowNum...);
        visit("LastLoginTime", r.LastLoginTime...);
    }

    bool operator==(const UserData&) const = default;

private:
    struct BlankTag {};
    explicit UserData(BlankTag) {}
};

// The name of the first field in which two records differ, with the two values where they print
// briefly ("coin: 5 vs 6", "unlockItemInfo[2]"); empty when the records are equal.
std::string FirstDifference(const UserData& a, const UserData& b);

// What a new game needs to know of the world; the new-game values come from it.
struct NewGameFacts {
    SystemLanguage deviceLanguage = SystemLanguage::English;
    std::int32_t day = 1;  // today's local date
    std::int32_t month = 1;
    std::int32_t year = 1;
    std::int32_t versionInt = 0;  // the application version as an integer (1.0.12 -> 1012)
    std::string versionText;      // the application's version text
    std::int64_t nowLocalSeconds = 0;
    std::int32_t initialCoin = 1000;    // coins of a new game
    std::size_t dayPassReportDays = 9;  // one report flag per day-pass report day
};

// Fills a freshly constructed record with the values of a player without a save.
void ApplyNewGameValues(UserData& data, const NewGameFacts& facts);

}  // namespace fh
