/*
 * Puts the process-wide flags back to the values they are declared with; a changed default must be
 * changed here too.
 */
#include "core/events/GlobalVariables.h"

namespace fh {

void GlobalVariables::ResetForTests() {
    ShowingTutorial = false;
    ShowChapterList = 0;
    ShopRewardVideoDisplayed = false;
    // Back to no list at all, which is a different state from an empty one.
    DialogOpenList.reset();
    Purchasing = isSale = isBank = false;
    ResumeFromDesktop = true;
    PurchasingID = -1;
    PurchaseSuccess = SwitchOutRate = SwitchDisplayAd = false;
    fromScene = SceneType::LoadingScene;
    targetScene = SceneType::GameScene;
    LevelFirstPass = UnderChangeItemControl = false;
    ChallenageNum = -1;
    probabilityList.reset();
    FlyingGoldCoinCount = 0;
    LevelStartTime = 0;
    UseAddStep = IsMaskCastleUI = IsMaskDialog = false;
    _ComboNum = 0;
}

}  // namespace fh
