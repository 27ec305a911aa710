#pragma once
// A message queued for the level's logic step (executed in the next frame).
#include <any>

namespace fh {

enum class LogicMessageType : int {
    SwitchElement = 1,
    DoAreaChange = 2,
    DoMapChange = 3,
    RemoveElementList = 4,
    CreateBombWhenFinish = 5,
    ButterFlyToTarget = 6,
    GoldFlyToTarget = 7,
    RemoveElementListToCreateBomb = 8,
    TipMoveDirection = 9,
    ShowAllArea = 10,
    ShowAllMap = 11,
    UnLock = 12,
    Match = 13,
    ProcessDoubleClick = 14,
};

struct LogicMessageEvent {
    LogicMessageType type = LogicMessageType::SwitchElement;
    // The payload. Value records are stored by value (copied when the event is made); records that
    // are shared (boards, pieces, lists) are stored as shared pointers.
    std::any message;
    LogicMessageEvent() = default;
    LogicMessageEvent(LogicMessageType t, std::any m) : type(t), message(std::move(m)) {}
};

}  // namespace fh
