#pragma once
// Payloads of the level's logic messages and of the area and board change requests. Value records
// are copied into a message; shared records travel as shared pointers.
#include <memory>

#include "host/math.h"
#include "match3/Direction.h"

namespace host {
class Object;
}

namespace fh {

class Board;
class Element;

struct SwitchMessage {
    Element* element1 = nullptr;  // the moved piece
    Element* element2 = nullptr;  // its partner
    bool checkMatch = true;       // a move without result is swapped back, a successful one counted
    Board* board = nullptr;
    Direction dir = Direction::Left;  // where element1 plays its refusal
    SwitchMessage() = default;
    SwitchMessage(Board* b, Element* one, Element* two, bool check, Direction d)
        : element1(one), element2(two), checkMatch(check), board(b), dir(d) {}
};

struct GoldFlyToTargetMessage {
    host::Vec3 startPos;
    host::Vec3 endPos;
    float time = 0;  // one coin's flight
    Board* board = nullptr;
    int goldNum = 0;
    host::Object* parent = nullptr;
    GoldFlyToTargetMessage() = default;
    GoldFlyToTargetMessage(host::Vec3 start, host::Vec3 end, float t, int gold, Board* b, host::Object* p)
        : startPos(start), endPos(end), time(t), board(b), goldNum(gold), parent(p) {}
};

struct ProcessDoubleClickMessage {
    Board* board = nullptr;
    Element* elem = nullptr;
};

// The argument of the area and board change requests.
struct MoveAreaInfo {
    static constexpr int NoArea = 9999;
    Board* board = nullptr;
    int oldAreaIndex = NoArea;
    int newAreaIndex = 0;
    MoveAreaInfo(Board* b, int oldIndex, int newIndex) : board(b), oldAreaIndex(oldIndex), newAreaIndex(newIndex) {}
    MoveAreaInfo(Board* b, int newIndex) : board(b), newAreaIndex(newIndex) {}
};

}  // namespace fh
