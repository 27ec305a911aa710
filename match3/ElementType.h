#pragma once
// Piece codes. The same number is a piece's picture key, its `color`/`type`, and what level maps store,
// so every value is fixed.
#include <cstdint>

namespace fh {

enum class ElementType : std::int32_t {
    None = -1,
    Row = -2,
    Col = -3,

    // Middle layer: colours, specials and the other playable pieces.
    Standard_0 = 1,
    Standard_1 = 2,
    Standard_2 = 3,
    Standard_3 = 4,
    Standard_4 = 5,
    Standard_5 = 6,
    Standard_6 = 7,
    FlyBomb = 10,
    HorizontalBomb = 11,
    VerticalBomb = 12,
    AreaBomb = 13,
    ColorBomb = 14,
    VH3Bomb = 15,
    DoubleFlyBomb = 16,
    Shell = 21,
    Jewel = 22,
    Butterfly = 23,
    Cat = 24,
    Fish = 25,
    Box_0 = 31,
    Box_1 = 32,
    Box_2 = 33,
    Box_3 = 34,
    Box_4 = 35,
    Cloud_0 = 41,
    Cloud_1 = 42,
    Cloud_2 = 43,
    Treasure_0 = 51,
    Treasure_1 = 52,
    NullTreasure_0 = 61,
    NullTreasure_1 = 62,
    Button_0 = 71,
    Button_1 = 72,
    Button_2 = 73,
    Button_3 = 74,
    Pearl = 81,
    NoInit = 99,

    // Bottom layer.
    Ice_0 = 100,
    Ice_1 = 200,
    Ice_2 = 300,
    TransporterJiao = 301,
    TransporterBian = 302,
    CatJiao = 303,
    CatBian = 304,
    Grass = 600,
    GrassUD = 601,
    GrassLR = 602,
    RandomVorHBomb = 603,

    // Top layer.
    Bramble_0 = 10000,
    Bramble_1 = 11000,
    Bramble_2 = 12000,
    Bramble_3 = 13000,
    Honey_0 = 20000,
    Honey_1 = 21000,
    Honey_2 = 22000,
    Honey_3 = 23000,
    Honey_4 = 24000,

    // Last layer: vases lying under several cells, anchored at their top-left cell.
    Collect_1_2 = 1000000,
    Collect_2_4 = 1100000,
    Collect_3_6 = 1200000,
    Collect_2_1 = 1300000,
    Collect_4_2 = 1400000,
    Collect_6_3 = 1500000,

    // First layer: authoring only, the board ignores doors.
    Door_0 = 10000000,
    Door_1 = 20000000,
    Door_2 = 30000000,
    Door_3 = 40000000,

    // Picture and effect keys that never stand in a map.
    whiteCloudCreate = 40000001,
    BlackCloudCreate = 40000002,
    BlackCloudLevelUp = 40000003,
    CreaterTipJewel = 40000004,
    CreaterTipFly = 40000005,
    CreaterTipAreaBomb = 40000006,
    CreaterTipColor = 40000007,
    CreaterTipVHBomb = 40000008,
    CreaterTipShell = 40000009,
    ButtonLine = 40000010,
};

// The range of the colour pieces.
struct ElementFlags final {
    static constexpr std::int32_t StandardElementStart = 1;
    static constexpr std::int32_t StandardElementEnd = 7;
};

// Sort order of a piece's picture by layer; vases lie under ice and grass.
enum class ElementLayerType : std::int32_t {
    baseLayer = 2,
    lastLayer = 3,
    bottomLayer = 10,
    middleLayer = 15,
    topLayer = 35,
    firstLayer = 55,
};

// Declared for the level editor's vocabulary; the rules do not read it.
enum class MatchType : std::int32_t { None = 0, Common = 1, Bomb = 2 };

constexpr std::int32_t ToInt(ElementType t) { return static_cast<std::int32_t>(t); }
constexpr std::int32_t ToInt(ElementLayerType t) { return static_cast<std::int32_t>(t); }

}  // namespace fh
