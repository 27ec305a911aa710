#pragma once
// Process-wide flags shared by scenes and dialogs. Nothing resets them but the writes of their users.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/events/WeightList.h"
#include "core/scene/SceneType.h"

namespace fh {

class GlobalVariables final {
public:
    GlobalVariables() = delete;
    static inline bool ShowingTutorial = false;
    static inline int ShowChapterList = 0;
    static inline bool ShopRewardVideoDisplayed = false;
    static inline std::optional<std::deque<std::string>> DialogOpenList;
    static inline bool Purchasing = false;
    static inline bool isSale = false;
    static inline bool isBank = false;
    static inline bool ResumeFromDesktop = true;
    static inline int PurchasingID = -1;
    static inline bool PurchaseSuccess = false;
    static inline bool SwitchOutRate = false;
    static inline bool SwitchDisplayAd = false;
    static inline SceneType fromScene = SceneType::LoadingScene;
    static inline SceneType targetScene = SceneType::GameScene;
    static inline bool LevelFirstPass = false;
    static inline bool UnderChangeItemControl = false;
    static inline int ChallenageNum = -1;
    // The colour weights shared by the attempts at a level until it is won; none until a level sets it.
    static inline WeightList probabilityList;
    static inline int FlyingGoldCoinCount = 0;
    static inline int LevelStartTime = 0;
    static inline bool UseAddStep = false;
    static inline bool IsMaskCastleUI = false;
    static inline bool IsMaskDialog = false;
    static inline int _ComboNum = 0;

    // The win-streak count, kept within 0..4.
    static int ComboNum() { return _ComboNum; }
    static void SetComboNum(int value) { _ComboNum = value < 0 ? 0 : (value > 4 ? 4 : value); }

    static void ResetForTests();
};

}  // namespace fh
