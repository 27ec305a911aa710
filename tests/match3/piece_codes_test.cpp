/*
 * Pins the numbers behind piece codes, draw layers, effect ids, directions and match weights, so
 * that a moved enumerator shows up as a failing test. The tests read constants only: they need no
 * board or fixture and share no state. Some checks compare with literal numbers, others with a
 * base, a count or a neighbouring value, so the distances and the order between values are held as
 * well.
 */
#include <gtest/gtest.h>

#include "match3/Direction.h"
#include "match3/EffectType.h"
#include "match3/ElementType.h"
#include "match3/Weight.h"

namespace {

using fh::ElementType;

// These numbers are written in level files and picture tables, so a renumbering must fail here.
TEST(PieceCodesTest, StoredCodesKeepTheirNumbers) {
    EXPECT_EQ(fh::ToInt(ElementType::Standard_4), 5);
    EXPECT_EQ(fh::ToInt(ElementType::FlyBomb), 10);
    EXPECT_EQ(fh::ToInt(ElementType::Pearl), 81);
    EXPECT_EQ(fh::ToInt(ElementType::NoInit), 99);
    EXPECT_EQ(fh::ToInt(ElementType::Grass), 600);
    EXPECT_EQ(fh::ToInt(ElementType::CatBian), 304);
    EXPECT_EQ(fh::ToInt(ElementType::Honey_4), 24000);
    EXPECT_EQ(fh::ToInt(ElementType::Collect_6_3), 1500000);
    EXPECT_EQ(fh::ToInt(ElementType::Door_3), 40000000);
    EXPECT_EQ(fh::ToInt(ElementType::ButtonLine), 40000010);
    EXPECT_EQ(fh::ToInt(ElementType::Col), -3);
    // Both ends belong to the range, hence the + 1; the test holds the span at 7 codes.
    EXPECT_EQ(fh::ElementFlags::StandardElementEnd - fh::ElementFlags::StandardElementStart + 1, 7);
}

TEST(PieceCodesTest, LayersDrawInOrder) {
    using L = fh::ElementLayerType;
    EXPECT_LT(static_cast<int>(L::lastLayer), static_cast<int>(L::bottomLayer));
    EXPECT_LT(static_cast<int>(L::bottomLayer), static_cast<int>(L::middleLayer));
    EXPECT_LT(static_cast<int>(L::middleLayer), static_cast<int>(L::topLayer));
    EXPECT_EQ(static_cast<int>(L::topLayer), 35);
    // This value lies above topLayer, 55 against 35, so despite its name it is not the lower end
    // of the order checked above.
    EXPECT_EQ(static_cast<int>(L::firstLayer), 55);
}

TEST(PieceCodesTest, EffectIdsCountFromTheirBase) {
    using E = fh::EffectType;
    EXPECT_EQ(static_cast<int>(E::Tap), 50000000);
    EXPECT_EQ(static_cast<int>(E::Portal), 50000045);
    EXPECT_EQ(static_cast<int>(E::Border_Up_Line), 50000048);
    EXPECT_EQ(static_cast<int>(E::Border_Left_Up_Line), 50000056);
    EXPECT_EQ(static_cast<int>(E::Border_Down_SLine2_N), 50000079);
    // Ties the count to the last id: an effect inserted before StandByFish moves it up by one and
    // needs a count one higher.
    EXPECT_EQ(static_cast<int>(E::StandByFish), fh::kEffectTypeFirst + fh::kEffectTypeCount - 1);
}

TEST(PieceCodesTest, DirectionsStepOnTheGrid) {
    struct Case {
        fh::Direction d;
        int number, dRow, dCol;
    };
    // Up adds to the row and Down takes from it. A diagonal is the sum of its two straight steps:
    // LeftDown is (0, -1) + (-1, 0) = (-1, -1).
    const Case cases[] = {
        {fh::Direction::Left, 0, 0, -1},     {fh::Direction::Right, 1, 0, 1},
        {fh::Direction::Up, 2, 1, 0},        {fh::Direction::Down, 3, -1, 0},
        {fh::Direction::LeftDown, 4, -1, -1}, {fh::Direction::LeftUp, 5, 1, -1},
        {fh::Direction::RightDown, 6, -1, 1}, {fh::Direction::RightUp, 7, 1, 1},
        {fh::Direction::Mix, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(static_cast<int>(c.d), c.number);
        EXPECT_EQ(fh::StepOf(c.d).dRow, c.dRow);
        EXPECT_EQ(fh::StepOf(c.d).dCol, c.dCol);
    }
}

TEST(PieceCodesTest, WeightsShareValuesWhereTheTableDoes) {
    EXPECT_EQ(static_cast<int>(fh::Weight::None), -151);
    // Two names share one number, so a switch cannot list both as cases.
    EXPECT_EQ(fh::Weight::button2, fh::Weight::Obstacle1);
    EXPECT_EQ(static_cast<int>(fh::Weight::FlyBomb), 0);
    EXPECT_EQ(static_cast<int>(fh::Weight::Target), 150);
}

}  // namespace
