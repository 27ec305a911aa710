#pragma once
// Every language-table key the code looks up. Code names a key through these constants (or the
// builders below for numbered families), so a test can check that the table has them all.
#include <string>
#include <vector>

namespace fh {

// Keys whose identifier is the key itself.
// clang-format off
#define FH_LANGUAGE_KEYS(X)                                                                              \
    /* start-up, title and loading */                                                                   \
    X(Main_Updating) X(Main_Play) X(LoadingDlg_Loading)                                                  \
    /* castle bar, bank and sale */                                                                     \
    X(UI_Full) X(UI_MoreLevelsComing) X(BankTime_Days) X(Bank_Detail) X(Bank_Detail7000)                 \
    X(Bank_Detail12000) X(KittyBank_Buy)                                                                 \
    X(Network_Unavailable) X(Free) X(Coins) X(Rewarded) X(UnlimitedLives) X(Time_Hour) X(Time_Minute)      \
    /* purchases */                                                                                     \
    X(PurchaseSuccessDlg_Congratulations) X(PurchaseSuccessDlg_Canceled)                                 \
    /* reminders */                                                                                     \
    X(Notification_OneLife) X(Notification_LivesRefill)                                                  \
    /* names */                                                                                         \
    X(RenameDlg_CatDefaultName) X(RenameDlg_CastlesDefaultName) X(RenameDlg_CatsName)                     \
    X(RenameDlg_CastlesName)                                                                             \
    /* boosters: purchase titles and texts, unlock gifts */                                             \
    X(BuyInGameDlg_Bomb) X(BuyInGameDlg_BombDetails) X(BuyInGameDlg_Crown) X(BuyInGameDlg_CrownDetails)   \
    X(BuyInGameDlg_DoubleBees) X(BuyInGameDlg_DoubleBeesDetails) X(BuyInGameDlg_Spoon)                    \
    X(BuyInGameDlg_SpoonDetails) X(BuyInGameDlg_MagicMallet) X(BuyInGameDlg_MagicMalletDetails)          \
    X(BuyInGameDlg_Glove) X(BuyInGameDlg_GloveDetails) X(GetRewardDlg_BombDetails)                        \
    X(GetRewardDlg_CrownDetails) X(GetRewardDlg_DoubleBeesDetails) X(GetRewardDlg_SpoonDetails)           \
    X(GetRewardDlg_MagicMalletDetails) X(GetRewardDlg_GloveDetails)                                      \
    /* pre-level dialog */                                                                              \
    X(EnterGameDlg_Unlock1) X(EnterGameDlg_level) X(EnterGameDlg_Start) X(EnterGameDlg_Retry)             \
    /* tutorial overlays */                                                                             \
    X(Tutorial_Tasks) X(Tutorial_DoTask) X(Tutorial_Restyle) X(Tutorial_AreaBomb) X(Tutorial_ColorBomb)   \
    X(Tutorial_DoubleBee) X(Tutorial_Play)                                                               \
    /* lives, friends and inbox */                                                                      \
    X(GetLifeDlg_AskOrBuyLives) X(GetLifeDlg_TimeToNextLife) X(GetLifeDlg_UnlimitedLives)                 \
    X(GetLifeDlg_YouHaveLives) X(GetLifeDlg_YouHaveUnlimitedLives) X(InboxDlg_Accept)                     \
    X(InboxDlg_AskForYouALife) X(InboxDlg_Send) X(InboxDlg_SendYouALife) X(FriendListDlg_Lv)               \
    X(FacebookConnectFailDlg_FacebookConnectedFail)                                                      \
    /* daily bonus and settings */                                                                      \
    X(DailyBonusDlg_Current) X(SettingDlg_Login) X(SettingDlg_Logout) X(SettingDlg_Version)               \
    /* cutscenes */                                                                                     \
    X(BlackScreenText)
// clang-format on

struct LanguageKeys final {
    LanguageKeys() = delete;
#define FH_LANGUAGE_KEY_CONSTANT(name) static constexpr const char* name = #name;
    FH_LANGUAGE_KEYS(FH_LANGUAGE_KEY_CONSTANT)
#undef FH_LANGUAGE_KEY_CONSTANT

    // Loading hints: "MainLoadingText" + 1..MainLoadingTextCount (the start-up shows 1..3, the
    // castle reload 1..5).
    static constexpr int MainLoadingTextCount = 5;
    static std::string MainLoadingText(int n) { return "MainLoadingText" + std::to_string(n); }
    // Tip cards behind the scene-switch curtain: "SceneTransTip" + 1..SceneTransTipCount.
    static constexpr int SceneTransTipCount = 4;
    static std::string SceneTransTip(int n) { return "SceneTransTip" + std::to_string(n); }
    // Chapter label and name, "Chapter 1:Name", split at ':'; chapters 1..8.
    static constexpr int StageCount = 8;
    static std::string TaskAndRoleDlg_Stage(int stage) { return "TaskAndRoleDlg_Stage" + std::to_string(stage); }
    // In-level guide texts: "guide_" + level + "_" + key number.
    static std::string Guide(int level, int keyNumber) {
        return "guide_" + std::to_string(level) + "_" + std::to_string(keyNumber);
    }
    // The guided levels and how many key numbers each one shows.
    struct GuideLevel {
        int level;
        int keys;
    };
    static const std::vector<GuideLevel>& GuideLevels() {
        static const std::vector<GuideLevel> levels = {
            {1, 4},  {2, 4},  {3, 4},  {4, 3},   {5, 3},                       // first specials
            {9, 1},  {19, 1}, {28, 1},                                         // tools
            {6, 1},  {8, 1},  {11, 1}, {13, 1},  {16, 1},  {21, 1},  {31, 1},  // obstacles
            {51, 1}, {71, 1}, {91, 1}, {121, 1}, {151, 1}, {181, 1}, {221, 1},
        };
        return levels;
    }

    // Every key above, the numbered families spelled out.
    static std::vector<std::string> All() {
        std::vector<std::string> keys = {
#define FH_LANGUAGE_KEY_NAME(name) #name,
            FH_LANGUAGE_KEYS(FH_LANGUAGE_KEY_NAME)
#undef FH_LANGUAGE_KEY_NAME
        };
        for (int n = 1; n <= MainLoadingTextCount; ++n) keys.push_back(MainLoadingText(n));
        for (int n = 1; n <= SceneTransTipCount; ++n) keys.push_back(SceneTransTip(n));
        for (int s = 1; s <= StageCount; ++s) keys.push_back(TaskAndRoleDlg_Stage(s));
        for (const auto& g : GuideLevels())
            for (int k = 1; k <= g.keys; ++k) keys.push_back(Guide(g.level, k));
        return keys;
    }
};

}  // namespace fh
