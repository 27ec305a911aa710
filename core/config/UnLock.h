#pragma once
// Payload of the level's logic message that unlocks (or locks) a booster kind.
#include "match3/DropType.h"

namespace fh {

struct UnLock {
    DropType type = DropType::None;
    bool isUnLock = false;
    UnLock(DropType type_, bool isUnLock_) : type(type_), isUnLock(isUnLock_) {}
};

}  // namespace fh
