/*
 * Checks the static booster choices that GameConfig hands from the menu to a level.
 * SelectBooster() sets or clears a picked booster, GrantVideoBooster() adds one earned by a video,
 * and TakeHandOver() returns them all and resets them.
 */
#include <gtest/gtest.h>

#include "core/config/GameConfig.h"

using fh::GameConfig;

// The choices are static, so they are reset on both sides of each test.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override { GameConfig::ResetForTests(); }
    void TearDown() override { GameConfig::ResetForTests(); }
};

TEST_F(GameConfigTest, TheLevelTakesTheChosenBoostersOnceAndTheyAreReset) {
    GameConfig::SelectBooster(0, true);
    GameConfig::SelectBooster(1, true);
    GameConfig::SelectBooster(2, true);
    GameConfig::GrantVideoBooster(0);
    GameConfig::GrantVideoBooster(1);
    auto h = GameConfig::TakeHandOver();
    // Booster 2 is stored as a bee level of 2 and not as a flag; 1 means that it was not chosen.
    EXPECT_EQ(h.BeeLevel, 2);
    EXPECT_TRUE(h.CreateOneAreaBoom && h.CreateOneColorBoom && h.CreateTwoAreaBoom && h.CreateTwoColorBoom);
    auto next = GameConfig::TakeHandOver();
    EXPECT_EQ(next.BeeLevel, 1);
    EXPECT_FALSE(next.CreateOneAreaBoom || next.CreateOneColorBoom || next.CreateTwoAreaBoom ||
                 next.CreateTwoColorBoom);
}

TEST_F(GameConfigTest, UnpickingABoosterTakesItBack) {
    GameConfig::SelectBooster(0, true);
    GameConfig::SelectBooster(2, true);
    GameConfig::SelectBooster(0, false);
    GameConfig::SelectBooster(2, false);
    EXPECT_FALSE(GameConfig::CreateOneAreaBoom);
    EXPECT_EQ(GameConfig::BeeLevel, 1);
}

// The grant sets a lower bound and does not add: 1 becomes 2, while 3 stays 3.
TEST_F(GameConfigTest, TheDoubleBeeVideoRaisesTheBeeLevelToAtLeastTwo) {
    GameConfig::GrantVideoBooster(2);
    EXPECT_EQ(GameConfig::BeeLevel, 2);
    GameConfig::BeeLevel = 3;
    GameConfig::GrantVideoBooster(2);
    EXPECT_EQ(GameConfig::BeeLevel, 3);
}

// Picked boosters and video boosters have separate flags, so ResetChosenBoosters() can clear the
// first kind and leave the second.
TEST_F(GameConfigTest, LeavingFromTheSettingsPanelKeepsTheVideoBoosters) {
    GameConfig::SelectBooster(0, true);
    GameConfig::SelectBooster(1, true);
    GameConfig::SelectBooster(2, true);
    GameConfig::GrantVideoBooster(0);
    GameConfig::GrantVideoBooster(1);
    GameConfig::ResetChosenBoosters();
    EXPECT_FALSE(GameConfig::CreateOneAreaBoom);
    EXPECT_FALSE(GameConfig::CreateOneColorBoom);
    EXPECT_EQ(GameConfig::BeeLevel, 1);
    EXPECT_TRUE(GameConfig::CreateTwoAreaBoom);
    EXPECT_TRUE(GameConfig::CreateTwoColorBoom);
}
