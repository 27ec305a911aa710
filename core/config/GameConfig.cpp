/*
 * Sets and clears the static booster values that carry choices into the next level. Button picks
 * and the video reward use separate flags for the bombs but share BeeLevel. TakeHandOver copies
 * all five values and then resets them, so a second call gets only defaults.
 */
#include "core/config/GameConfig.h"

#include <algorithm>

namespace fh {

void GameConfig::SelectBooster(int buttonIndex, bool picked) {
    switch (buttonIndex) {
        case 0:
            CreateOneAreaBoom = picked;
            break;
        case 1:
            CreateOneColorBoom = picked;
            break;
        case 2:
            BeeLevel = picked ? 2 : 1;
            break;
        default:
            break;
    }
}

void GameConfig::GrantVideoBooster(int outcome) {
    switch (outcome) {
        case 0:
            CreateTwoAreaBoom = true;
            break;
        case 1:
            CreateTwoColorBoom = true;
            break;
        case 2:
            // Two double-bee grants don't add up: a level already at 2 stays 2.
            BeeLevel = std::max(BeeLevel, 2);
            break;
        default:
            break;
    }
}

GameConfig::HandOver GameConfig::TakeHandOver() {
    HandOver h{BeeLevel, CreateOneAreaBoom, CreateOneColorBoom, CreateTwoAreaBoom, CreateTwoColorBoom};
    BeeLevel = 1;
    CreateOneAreaBoom = CreateOneColorBoom = CreateTwoAreaBoom = CreateTwoColorBoom = false;
    return h;
}

void GameConfig::ResetChosenBoosters() {
    CreateOneAreaBoom = false;
    CreateOneColorBoom = false;
    BeeLevel = 1;
}

void GameConfig::ResetForTests() {
    // Called for its resets; the returned copy is dropped.
    TakeHandOver();
    isActiveGuide = true;
    GetFaceBookUserData = true;
}

}  // namespace fh
