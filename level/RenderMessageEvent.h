/*
 * Pairs a message kind with a payload of arbitrary type. The compiler cannot check that the two
 * fit, so sender and player must agree on the payload type for each kind.
 */
#pragma once
// A message for the board's render queue.
#include <any>

namespace fh {

// The numbers are explicit and have gaps, for example at 6, 22 and 38, so they do not work as a
// dense array index or a count.
enum class RenderMessageType : int {
    ButterFly = 0,
    ProcessBramble = 1,
    ProcessHoney = 2,
    ProcessIce = 3,
    ProcessGrass = 4,
    ProcessShell = 5,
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
    SingleBeeExplod = 39,
    BeeHitOne = 40,
    CreateOneMoveToBomb = 41,
    CollectSkillPower = 44,
    ActiveSkill = 45,
    ActiveShell = 48,
    CreateOneElementByDrop = 49,
    ControllBook = 52,
    GloveMove = 53,
    UpgradeTreasure = 54,
    UpgradeNullTreasure = 55,
};

struct RenderMessageEvent {
    // A default event has the same kind as a real ButterFly message; only the empty payload tells
    // them apart.
    RenderMessageType type = RenderMessageType::ButterFly;
    std::any message;
    RenderMessageEvent() = default;
    RenderMessageEvent(RenderMessageType t, std::any m) : type(t), message(std::move(m)) {}
};

}  // namespace fh
