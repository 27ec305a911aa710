#pragma once
// Payloads of the level's logic messages and of the area and board change requests. Value records
// are copied into a message; shared records (removal requests, the finish list, the double tap)
// travel as shared pointers, so a list inside a value record is the sender's list.
#include <functional>
#include <memory>
#include <vector>

#include "match3/DropType.h"
#include "host/math.h"
#include "match3/Direction.h"
#include "match3/ElementType.h"

namespace host {
class Object;
}

namespace fh {

class Board;
class Cell;
class Element;
struct BombInfo;  // the blast a hit came from; the obstacle rules define it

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

// One removal request: which cell is hit and how.
struct ElementRemoveInfo {
    Cell* cell = nullptr;
    bool force = false;     // a special is removed plainly instead of going off
    bool showAnim = true;   // a plain removal shows its effect
    bool grassFlag = false; // the hit carries grass
    float delay = 0.1f;
    std::shared_ptr<BombInfo> bombInfo;
    ElementType ChangeToBomb = ElementType::None;  // the piece becomes this special instead of going
    ElementType RemoveFrom = ElementType::None;    // ColorBomb when a colour bomb's beam converts it
    bool isCollect = false;
    ElementRemoveInfo() = default;
    ElementRemoveInfo(Cell* c, bool f, bool anim, bool grass, float d, std::shared_ptr<BombInfo> info, ElementType change,
                      ElementType from, bool collect)
        : cell(c), force(f), showAnim(anim), grassFlag(grass), delay(d), bombInfo(std::move(info)), ChangeToBomb(change),
          RemoveFrom(from), isCollect(collect) {}
};
using RemoveInfoList = std::shared_ptr<std::vector<std::shared_ptr<ElementRemoveInfo>>>;
inline RemoveInfoList MakeRemoveInfoList() { return std::make_shared<std::vector<std::shared_ptr<ElementRemoveInfo>>>(); }

struct RemoveElementListMessage {
    RemoveInfoList list;      // emptied by the routine when it is done
    float delayTime = 0;      // seconds between two requests
    Board* board = nullptr;
    std::function<void()> action;  // called 1 s after the last request
    float delayStartTime = 0;      // seconds before the first request
    ElementType removeFromType = ElementType::None;  // VH3Bomb selects the longer removal delay
    RemoveElementListMessage() = default;
    RemoveElementListMessage(RemoveInfoList l, float between, Board* b, float startDelay, std::function<void()> done,
                             ElementType from)
        : list(std::move(l)), delayTime(between), board(b), action(std::move(done)), delayStartTime(startDelay),
          removeFromType(from) {}
};

struct RemoveElementListToBombMessage {
    RemoveInfoList list;  // one request has ChangeToBomb set: the cell that becomes the special
    float delayTime = 0;  // not read
    Board* board = nullptr;
    int color = 0;  // the matched colour counted for its target
    int count = 0;  // how many times it is counted
    RemoveElementListToBombMessage() = default;
    RemoveElementListToBombMessage(RemoveInfoList l, float d, Board* b, int c, int n)
        : list(std::move(l)), delayTime(d), board(b), color(c), count(n) {}
};

struct ButterFlyToTargetMessage {
    Element* element = nullptr;  // the collected butterfly
    host::Vec3 endPos;           // its target counter
    float time = 0;              // not read
    Board* board = nullptr;
    int flag = 0;  // the target slot
    ButterFlyToTargetMessage() = default;
    ButterFlyToTargetMessage(Element* e, host::Vec3 end, float t, Board* b, int slot)
        : element(e), endPos(end), time(t), board(b), flag(slot) {}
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

struct CreateBombWhenFinish {
    std::vector<Cell*> bombList;
    std::vector<ElementType> bombType;  // one per cell, by index
    CreateBombWhenFinish() = default;
    CreateBombWhenFinish(std::vector<Cell*> cells, std::vector<ElementType> types)
        : bombList(std::move(cells)), bombType(std::move(types)) {}
};

// A special to set off as if it had been tapped twice.
struct ProcessDoubleClick {
    Board* board = nullptr;  // not read
    Element* elem = nullptr;
    ProcessDoubleClick() = default;
    ProcessDoubleClick(Board* b, Element* e) : board(b), elem(e) {}
};
using ProcessDoubleClickMessage = ProcessDoubleClick;

struct UnLock {
    DropType type = DropType::None;
    bool isUnLock = false;
    UnLock() = default;
    UnLock(DropType t, bool unlock) : type(t), isUnLock(unlock) {}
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
