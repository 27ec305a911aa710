/*
 * Pins the built-in game tables: the weight of each piece code, the specials granted per win
 * streak level, and the tuning record. The tests read them through the shared PlayGameData
 * instance, so the fixture resets that instance around each test. A deliberate change to a table
 * has to be repeated here.
 */
#include <gtest/gtest.h>

#include "core/config/PlayGameData.h"

using fh::Combo;
using fh::PlayGameData;

class PlayGameDataTest : public ::testing::Test {
protected:
    void SetUp() override { PlayGameData::ResetForTests(); }
    void TearDown() override { PlayGameData::ResetForTests(); }
};

TEST_F(PlayGameDataTest, PieceWeightsByCode) {
    const auto& w = PlayGameData::Instance().WeightDic;
    struct Case {
        int code;
        int weight;
    };
    const Case cases[] = {
        {1, 1},   {7, 1},   {23, 1},  {10, 0},     {14, 0},     {22, -151},  {21, 18},
        {31, 7},  {35, 11}, {71, 12}, {74, 15},    {51, 22},    {52, 21},    {61, 19},
        {62, 20}, {41, 24}, {43, 26}, {10000, 13}, {13000, 16}, {20000, 13}, {24000, 17},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayGameData::PieceWeight(w, c.code, false), c.weight) << c.code;
    // Codes outside the table.
    EXPECT_EQ(PlayGameData::PieceWeight(w, 600, false), -1);
    // Code 15 is missing although its neighbour 14 is listed, so a lookup must match the exact
    // code. A missing code weighs -1, not 0.
    EXPECT_EQ(PlayGameData::PieceWeight(w, 15, false), -1);
}

TEST_F(PlayGameDataTest, AnOpenTargetWeighs150More) {
    const auto& w = PlayGameData::Instance().WeightDic;
    // The table gives -151 for code 22, and -151 + 150 = -1.
    EXPECT_EQ(PlayGameData::PieceWeight(w, 22, true), -1);  // a jewel still to collect
    EXPECT_EQ(PlayGameData::PieceWeight(w, 5, true), 151);  // a colour that is an open target
    // The bonus also applies to the fallback of a missing code: -1 + 150 = 149.
    EXPECT_EQ(PlayGameData::PieceWeight(w, 600, true), 149);
}

TEST_F(PlayGameDataTest, EachWinStreakLevelAddsOneSpecial) {
    const auto& r = PlayGameData::Instance().ComboReward;
    // Levels 0 to 4. The assert keeps the at() calls below within range.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r.at(0).empty());
    EXPECT_EQ(r.at(1), (std::vector<Combo>{{13, 1}}));
    EXPECT_EQ(r.at(2), (std::vector<Combo>{{13, 1}, {11, 1}}));
    EXPECT_EQ(r.at(3), (std::vector<Combo>{{13, 1}, {11, 1}, {10, 1}}));
    EXPECT_EQ(r.at(4), (std::vector<Combo>{{13, 1}, {11, 1}, {10, 1}, {14, 1}}));
    int placed = 0;
    // Adds the counts, not the entries: four entries of one piece each make 4.
    for (const Combo& c : r.at(4)) placed += c.num;
    EXPECT_EQ(placed, 4);
}

TEST_F(PlayGameDataTest, TheTuningRecordComesFromTheContent) {
    // The committed record holds the built-in values; a change of either shows up here.
    EXPECT_EQ(PlayGameData::Instance().gameConfig, fh::DemoConfig::Load());
}
