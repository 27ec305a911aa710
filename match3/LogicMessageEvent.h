#pragma once
// A message queued for the level's logic step (executed in the next frame).
#include <any>

namespace fh {

// The kinds and what each carries (records in match3/LogicMessages.h):
//  1 SwitchElement                 SwitchMessage
//  2 DoAreaChange                  Board*
//  3 DoMapChange                   not read (the controller's current board is used)
//  4 RemoveElementList             RemoveElementListMessage
//  5 CreateBombWhenFinish          std::shared_ptr<CreateBombWhenFinish> (a plain record is taken too)
//  6 ButterFlyToTarget             ButterFlyToTargetMessage
//  7 GoldFlyToTarget               GoldFlyToTargetMessage
//  8 RemoveElementListToCreateBomb RemoveElementListToBombMessage
//  9 TipMoveDirection              Board* (dropped)
// 10 ShowAllArea                   Board*
// 11 ShowAllMap                    not read (the controller's boards are used)
// 12 UnLock                        UnLock
// 13 Match                         Cell*
// 14 ProcessDoubleClick            std::shared_ptr<ProcessDoubleClick> (a plain record is taken too)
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
    // are shared (boards, pieces, lists) are stored as pointers.
    std::any message;
    LogicMessageEvent() = default;
    LogicMessageEvent(LogicMessageType t, std::any m) : type(t), message(std::move(m)) {}

    // The payload as `T`, or null when it holds something else.
    template <class T>
    const T* As() const {
        return std::any_cast<T>(&message);
    }
};

}  // namespace fh
