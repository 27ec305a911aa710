#pragma once
// A message for the board's render queue: its kind and the payload record of that kind. Rules build
// these; only the render queue plays them.
#include <any>
#include <memory>
#include <vector>

#include "host/math.h"
#include "host/ref.h"
#include "match3/ElementType.h"

namespace host {
class Object;
}

namespace fh {

class Board;
class Cell;
class Element;

enum class RenderMessageType : int {
    ButterFly = 0,
    ProcessBramble = 1,
    ProcessHoney = 2,
    ProcessIce = 3,
    ProcessGrass = 4,
    ProcessShell = 5,
    ProcessCat = 6,
    ProcessFish = 7,
    ProcessBox = 8,
    ProcessButton = 9,
    ProcessTreasure = 10,
    ProcessNullTreasure = 11,
    ProcessWhiteCloud = 12,
    ProcessBlackCloud = 13,
    HBombExplode = 14,
    VBombExplode = 15,
    ColorBombExplode = 16,
    AreaBombExplode = 17,
    CombineAreaBombExplode = 18,
    CombineColorBombExplode = 19,
    CombinBeesExplode = 20,
    CombinAreaAndVHExplode = 21,
    DeActiveTipEffect = 22,
    RemoveElement = 23,
    MixElement = 24,
    WhiteCloudCreate = 25,
    BlackCloudCreate = 26,
    BlackCloudLevelUp = 27,
    ShowOrHideSprite = 28,
    ChangeSprite = 29,
    GrassCreate = 30,
    StopTip = 31,
    ShowStandbyEffect = 32,
    CollectStandardElement = 33,
    CollectVaseElement = 34,
    CollectPearl = 35,
    StepToBomb = 36,
    SwitchElement = 37,
    ShakeOneElement = 38,
    SingleBeeExplod = 39,
    BeeHitOne = 40,
    CreateOneMoveToBomb = 41,
    RefreshElement = 42,
    FinishRefreshElement = 43,
    CollectSkillPower = 44,
    ActiveSkill = 45,
    VHExploed = 46,
    PingYu = 47,
    ActiveShell = 48,
    CreateOneElementByDrop = 49,
    HammerHit = 50,
    SpoonHit = 51,
    ControllBook = 52,
    GloveMove = 53,
    UpgradeTreasure = 54,
    UpgradeNullTreasure = 55,
};
inline constexpr int RenderMessageTypeCount = 56;

// A piece's picture and the objects it carries are the piece itself in the board model, so the
// records name pieces where a picture or a piece's transform is meant; `parent` is a board's container.
namespace render {

using Vec3 = host::Vec3;

struct ProcessBramble {
    Element* element = nullptr;
    Vec3 position;
};
struct ProcessHoney {
    Element* element = nullptr;
    Vec3 position;
};
struct ProcessIce {
    Element* element = nullptr;
    Vec3 position;
    int type = 0;  // pool id of the ice burst
};
struct ProcessGrass {
    Board* board = nullptr;
    int row = 0;
    int col = 0;
};
struct ProcessShell {  // also the cat and the fish
    Element* element = nullptr;
    Vec3 position;
};
struct ProcessBox {  // also a button
    Element* element = nullptr;
    Vec3 position;
    ElementType effectType = ElementType::None;
};
struct ProcessTreasure {
    Element* element = nullptr;
    Vec3 position;
    ElementType effectType = ElementType::None;
};
struct ProcessWhiteCloud {
    Element* element = nullptr;
    Vec3 position;
};
struct ProcessBlackCloud {
    Element* element = nullptr;
    Vec3 position;
};
struct BombExplode {
    Vec3 position;
    host::Object* parent = nullptr;
};
struct ColorBombExplode {
    Vec3 selfPos;
    std::vector<Vec3> bombList;
    std::vector<Element*> bombElementList;
    ElementType type = ElementType::None;  // what the targets become, None for nothing
    Board* board = nullptr;
    ColorBombExplode() = default;
    ColorBombExplode(Vec3 self, Board* b, std::vector<Vec3> positions, std::vector<Element*> pieces, ElementType t)
        : selfPos(self), bombList(std::move(positions)), bombElementList(std::move(pieces)), type(t), board(b) {}
};
struct RemoveElement {
    Element* element = nullptr;
    Vec3 position;
    int type = 0;  // the piece's type when sent: its burst's pool id, even once the piece is gone
};
struct MixElement {
    Element* parent = nullptr;  // the piece the new special is made from
};
struct CloudCreate {
    Vec3 position;
    host::Object* parent = nullptr;
};
// The picture records also hold the piece's life token, so a piece gone before the drain is left alone.
struct ShowOrHideSprite {
    bool flag = true;
    Element* renderer = nullptr;
    std::weak_ptr<host::AliveToken> alive;
    ShowOrHideSprite() = default;
    ShowOrHideSprite(Element* r, bool show);
};
struct ChangeSprite {
    int sprite = 0;  // the piece code whose picture is shown
    Element* renderer = nullptr;
    std::weak_ptr<host::AliveToken> alive;
    ChangeSprite() = default;
    ChangeSprite(Element* r, int code);
};
struct GrassCreate {
    Vec3 position;
    host::Object* parent = nullptr;
};
struct ShowStandbyEffect {
    Element* elem = nullptr;
    ElementType type = ElementType::None;
    Element* parent = nullptr;  // the picture the idle effect hangs under
    bool isShowAnim = true;
};
struct CollectStandardElement {
    Vec3 InitPos;
    int type = 0;  // target id: slot + 1
    Vec3 EndPos;
    float delay = 0;
    Board* board = nullptr;
    Element* element = nullptr;
    int layer = 0;  // sorting order of the flying piece
};
struct CollectVaseElement {  // also a pearl
    Element* vase = nullptr;
    Vec3 EndPos;
    float delay = 0;  // flight time
    float para = 0;   // end scale
    Board* board = nullptr;
};
struct StepToBomb {
    Vec3 one;
    Vec3 two;
    float time = 0;
    host::Object* parent = nullptr;
};
struct SwitchElement {  // local positions in the board's container of the two cells that swap
    Vec3 one;
    Vec3 two;
    host::Object* parent = nullptr;
};
struct ShakeOneElement {
    Element* target = nullptr;
    float strength = 0;
    float duration = 0;
};
struct SingleBeeExplod {
    Vec3 EffectPos;
    host::Object* parent = nullptr;
    Vec3 localPostion;
    host::Vec2 rAc;
    Vec3 endPos;
    float checkTime = 0;
    float flyTime = 0;
    Board* board = nullptr;
    ElementType type = ElementType::None;  // what the bee carries
    float acc = 0;
    float initSpeed = 0;
};
struct BeeHitOne {
    Vec3 startPos;
    ElementType type = ElementType::None;
    host::Object* parent = nullptr;
};
struct CreateOneMoveToBomb {
    Board* board = nullptr;
    int color = 0;
    Cell* cell = nullptr;  // the cell of the removal entry the flight starts from
    Vec3 endPos;
    float time = 0;
};
struct CollectSkillPower {
    Vec3 startPos;
    Vec3 endPos;
    float flyTime = 0;
    float speed = 0;
    ElementType type = ElementType::None;
    host::Object* parent = nullptr;
};
struct ActiveShellInfo {
    Element* element = nullptr;
    bool isActive = false;
};
struct GloveMove {
    Element* element1 = nullptr;
    Element* element2 = nullptr;
};

}  // namespace render

struct RenderMessageEvent {
    RenderMessageType type = RenderMessageType::ButterFly;
    // The payload: a record of the kind's type, a position, a flag, a board, a cell, a list of cells,
    // a piece, or nothing.
    std::any message;
    RenderMessageEvent() = default;
    RenderMessageEvent(RenderMessageType t, std::any m) : type(t), message(std::move(m)) {}

    // The payload as `T`, or null when it holds something else.
    template <class T>
    const T* As() const {
        return std::any_cast<T>(&message);
    }
};

}  // namespace fh
