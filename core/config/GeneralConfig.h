#pragma once
// Process-wide constants (economy, lives, boosters, castle camera, reminders, analytics days) and
// the picture and template tables keyed by piece code or interface kind, built by Load().
//
// Booster arrays are indexed by DropType - 1: area bomb, colour bomb, double bee, spoon, hammer,
// glove.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/config/SpriteAsset.h"
#include "core/config/UIType.h"

namespace fh {

class GeneralConfig final {
public:
    GeneralConfig() = delete;

    static inline const std::string gameName = "Fernhallow";
    static inline const std::string PackageName = "com.tamvo.fernhallow";  // prefix of store product ids
    static constexpr bool InternalBuild = false;
    static inline std::string ContactUsEmail;  // a setting; empty by default
    static inline const std::string DesKey;
    static inline const std::string AndroidStoreLink;
    static inline const std::string IOSStoreLink;
    static constexpr int InterstitalStartLevel = 5;
    static constexpr int RewardVideoStartLevel = 10;
    static constexpr int MaxStage = 8;  // chapters
    static constexpr int VideoLimits = 5;
    static constexpr int RoleNumber = 5;  // castle characters
    static constexpr int VideoRewardMin = 15;
    static constexpr int VideoRewardMax = 25;
    static constexpr int SendCoinsNum = 10;
    static constexpr int LevelClearReward = 25;
    static constexpr int InitialCoinNum = 1000;  // coins of a new game
    static constexpr int FbConnectReward = 1000;
    static constexpr int HintPrice = 25;
    static constexpr int LifeTotal = 5;           // most lives a player holds
    static constexpr int LifeRecoverTime = 1800;  // seconds to recover one life
    static constexpr int BuyFullLifeCost = 900;
    // Below this balance a purchase with coins reports running out of coins, once.
    static constexpr int SendNoLifeLevelDataCoinNumber = 900;
    static constexpr float ItemPressShowChangeTime = 0.7f;  // long press before the style picker
    static constexpr float ItemPressShowArrowTime = 0.3f;   // long press before the arrow hint
    static constexpr float BubbleShowTime = 4.0f;
    static constexpr float RoomUnlockFadeInTime = 2.0f;
    static constexpr float MaxCameraSize = 5.4f;
    static constexpr float MinCameraSize = 2.0f;
    static constexpr float StartCameraSize = 3.2f;
    static constexpr float CameraSlowDownSpeed = 0.06f;
    static constexpr float DragSpeed = 0.5f;
    static constexpr float ShowMagicLevel = 3.0f;
    static constexpr int ChangeItemTutorialStartPlot = 5;
    static constexpr std::array<int, 6> ItemUnlockLevel{14, 25, 34, 9, 19, 28};
    static constexpr std::array<int, 6> ItemUnlockSendNumber{3, 3, 3, 3, 3, 3};
    static constexpr std::array<int, 6> ItemBuyPrice{1800, 1800, 1800, 1800, 3600, 2700};
    static constexpr std::array<int, 7> ShowRateLevel{11, 41, 71, 101, 131, 161, 191};
    static constexpr std::array<int, 3> WatchVideoRewardCoinNumber{40, 50, 60};
    static constexpr int PerCoinImageContainCoinNumber = 10;
    static constexpr int WatchVideoTimeLimit = 5;
    static constexpr float BubbleMaxLength = 320.0f;
    static constexpr float FixedMaxMoveDistanceX = 125.0f;
    static constexpr float FixedMinMoveDistanceX = -125.0f;
    static constexpr float FixedMaxMoveDistanceY = 125.0f;
    static constexpr float FixedMinMoveDistanceY = -125.0f;
    // Working pan limits: the castle camera recomputes them from its zoom.
    static inline float MaxMoveDistanceX = 5.0f;
    static inline float MinMoveDistanceX = -25.0f;
    static inline float MaxMoveDistanceY = 25.0f;
    static inline float MinMoveDistanceY = -10.0f;
    static constexpr int AddStep = 5;
    static constexpr int IncreaseCoinToContinue = 2800;
    static constexpr int RemindPlayNotificationID = 10000;
    static constexpr int RemindDailyBonusNotificationID = 20000;
    static constexpr int RemindHintNotificationID = 30000;
    static constexpr int RemindRewardNotificationID = 40000;
    static constexpr int RemindOneLifeRecoverNotificationID = 90000;
    static constexpr int RemindLifeRecoverNotificationID = 90001;
    // Days after the first start on which the level reached is reported.
    static constexpr std::array<int, 9> SendDayPassLevelDay{1, 2, 3, 4, 5, 6, 7, 14, 30};
    static constexpr int LifeRecoverTM = 1800;

    // Tables built by Load(); empty before. A template that is missing or has no sprite is
    // reported and left out, so a lookup of its key finds nothing.
    static inline std::map<int, SpriteAsset> ElementPictures;  // by piece code
    static inline std::map<int, SpriteAsset> SkillPictures;    // skill pieces 1..7
    static inline std::map<int, SpriteAsset> CreaterPictures;  // level-editor spawner kinds 1..12
    static inline std::map<UIType, SpriteAsset> UIPictures;
    static inline std::map<int, SpriteAsset> CreaterTexturePictures;  // praise words 51..54
    static inline std::map<int, std::string> ItemCollect;             // template paths of list rows and tips

    // Builds every table anew and registers the effect pools with the pool manager.
    static void Load();
    static bool Loaded() { return loaded; }
    // Every template path Load reads (pictures, list rows and pool templates), without repeats.
    static std::vector<std::string> TemplatePaths();
    // The pools Load registers: (id, template path, count), in registration order.
    struct PoolEntry {
        int id;
        const char* templatePath;
        int count;
    };
    static const std::vector<PoolEntry>& PoolTable();
    // Pool id -> the copies it holds before a level is played (more than its count).
    static const std::map<int, int>& PlayReserve();

    // Finds a picture; null when the table has none for the key.
    static const SpriteAsset* ElementPicture(int code);
    static const SpriteAsset* UIPicture(UIType kind);

    static void ResetForTests();

private:
    static inline bool loaded = false;
};

}  // namespace fh
