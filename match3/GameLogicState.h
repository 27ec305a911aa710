#pragma once
// What the match-3 rules read and write of the level controller. The level scene's controller is
// one of these; a board built without a controller keeps its own, so the rules can run alone.
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "core/events/MessageDispatcher.h"
#include "core/events/WeightList.h"
#include "level/controller/LevelData.h"
#include "match3/DropType.h"
#include "match3/ElementType.h"

namespace fh {

class GameLogicState {
public:
    GameLogicState() = default;
    GameLogicState(const GameLogicState&) = delete;
    GameLogicState& operator=(const GameLogicState&) = delete;
    virtual ~GameLogicState() = default;

    LevelData levelData;
    // Colour weights, index 0 for colour 1. The level controller shares the process-wide list; a board
    // built alone takes its level's.
    WeightList probabilityList;
    // 0, then the target slots whose level-file count is not 0, ascending; position k is the k-th icon.
    std::vector<int> tarIDArray{0};
    std::map<int, int> WeightDic;  // piece code -> hint weight, the level's copy of the tuning table

    bool isFinish = false;     // the goal is met
    bool isFinishing = false;  // the win settlement runs
    bool canDropJewel = true;  // spawners of kind 1 may make a jewel
    bool BombToGold = false;
    int BeeLevel = 1;
    int RemoveNum = 0;
    int matchNum = 0;
    ElementType removeTrue = ElementType::None;
    int totalNumBeGrass = 0;
    int currentWhiteCloudNum = 0;
    int currentBlackCloudNum = 0;
    // The cells still to be grassed (the grass target's total) and the result of the last match test.
    int TotalNumBeGrass() const { return totalNumBeGrass; }
    void setTotalNumBeGrass(int cells) { totalNumBeGrass = cells; }
    ElementType RemoveTrue() const { return removeTrue; }
    void setRemoveTrue(ElementType result) { removeTrue = result; }
    // The clouds on the boards, white and black: the cloud target's total.
    int TotalNumBeCloud() const { return currentWhiteCloudNum + currentBlackCloudNum; }
    bool isDestroyWhiteCloud = false;
    bool isDestroyBlackCloud = false;
    bool isUserCanPlay = false;
    bool isAreaMoving = false;
    bool isMapMoving = false;
    bool IsReadyToTrasport = true;  // the conveyors may run at the next step end
    bool IsReadyToFindFish = true;  // the fish may swim at the next step end
    bool isTiping = false;
    bool isMoveCountReduce = false;

    // Idle timers, seconds; every write of a board's moving count sets them to 0.
    // StepFinish starts high so the first still frame of a level ends a step (unheard until play starts).
    float currentCD = 0, currentTipWaitCD = 0, currentClickCD = 0, currentCheckDieCD = 0, StepFinish = 20;

    std::array<int, 4> target{};
    int stepCount = 0;
    std::array<int, 12> boosterUsageData{};

    // Every special goes off by itself while this is on (the end-of-level bonus).
    bool BombAutoBomb() const { return bombAutoBomb_; }
    void setBombAutoBomb(bool on) { bombAutoBomb_ = on; }

    // Moves used; the controller shows what is left and may end the level.
    int TotleMoveCount() const { return totleMoveCount_; }
    void setTotleMoveCount(int used) {
        totleMoveCount_ = used;
        OnMoveCountChanged();
    }

    // The in-level booster the player armed, None when none. Arming one tells the level's guide,
    // which may be waiting for exactly that booster.
    DropType dropType() const { return dropType_; }
    void setDropType(DropType type) {
        dropType_ = type;
        if (type != DropType::None) MessageDispatcher::Instance().SendMessage(MessageDispatcherType::SelectedDrop, type);
    }
    // An in-level booster was used (or given up); the level controller hands it to its interface.
    virtual void DropUsed(DropType /*type*/, bool /*isSuccessful*/) {}

    // A board's moving count was written with `stored`.
    void MovingCountWritten(int stored) {
        currentCD = currentTipWaitCD = currentClickCD = currentCheckDieCD = StepFinish = 0;
        if (stored <= 0) isTiping = false;
    }

    // The level interface refreshes its target counters (true when every target reads 0 or less).
    std::function<bool()> UpdateTargetNum;

protected:
    virtual void OnMoveCountChanged() {}

private:
    bool bombAutoBomb_ = false;
    int totleMoveCount_ = 0;
    DropType dropType_ = DropType::None;
};

}  // namespace fh
