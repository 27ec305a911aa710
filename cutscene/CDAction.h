#pragma once
// A cutscene in memory: a task's ordered actions, each a bundle of parts that the player starts
// together. The cutscene work grows these records (camera, character, conversation, audio and other
// parts, the sub-tasks of a stepped task); for now an action carries its build part.
#include <memory>
#include <vector>

#include "castle/items/ItemTypes.h"

namespace fh {

// The build of a castle item: the item at 0-based room and item positions, its whole build effect
// (stage 0) or stage n - 1 of a staged item (stage n), after a delay.
struct CDBuildConfig {
    bool isSet = false;
    int roomID = 0;
    int itemID = 0;
    int stageID = 0;
    float delayTime = 0;          // seconds before the item's effect starts
    BuildType buildType = BuildType::Select;  // kept with the record; the player does not read it
};

struct CDAction {
    float tm = -1;  // the action's time in seconds; -1: none
    CDBuildConfig buildConfig;
};

struct Task {
    std::vector<std::shared_ptr<CDAction>> actions;
};

}  // namespace fh
