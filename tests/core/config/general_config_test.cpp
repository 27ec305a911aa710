/*
 * Checks the tables that GeneralConfig::Load() builds from the content folder and the effect pools
 * it registers with PoolManager. The first tests run against the real content and pin table sizes
 * and sample entries, so a change to the content lists has to be made here as well. The last two
 * use ScratchResources with a few files to see what is reported, dropped or kept when templates
 * are missing or broken.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/config/GeneralConfig.h"
#include "core/config/ResourceRoot.h"
#include "core/pool/PoolManager.h"

using fh::GeneralConfig;
using fh::PoolManager;
using fh::UIType;

// The tables are static and shared by all tests in the process, so each test starts and ends with
// them reset.
class GeneralConfigTest : public ::testing::Test {
protected:
    void SetUp() override { GeneralConfig::ResetForTests(); }
    void TearDown() override { GeneralConfig::ResetForTests(); }
};

TEST_F(GeneralConfigTest, BoosterArraysFollowTheBoosterOrder) {
    // Area bomb, colour bomb, double bee, spoon, hammer, glove.
    EXPECT_EQ(GeneralConfig::ItemUnlockLevel, (std::array<int, 6>{14, 25, 34, 9, 19, 28}));
    // The index is the booster number in the order above: index 4, the hammer, costs 3600 and
    // index 5, the glove, 2700.
    EXPECT_EQ(GeneralConfig::ItemBuyPrice, (std::array<int, 6>{1800, 1800, 1800, 1800, 3600, 2700}));
    EXPECT_EQ(GeneralConfig::ItemUnlockSendNumber, (std::array<int, 6>{3, 3, 3, 3, 3, 3}));
}

TEST_F(GeneralConfigTest, TablesAreEmptyUntilLoadAndBuiltFromTheContent) {
    EXPECT_FALSE(GeneralConfig::Loaded());
    // A lookup before Load() gives null, the same answer as for a code without a picture, so
    // callers that need to know the difference ask Loaded().
    EXPECT_EQ(GeneralConfig::ElementPicture(1), nullptr);
    GeneralConfig::Load();
    EXPECT_TRUE(GeneralConfig::Loaded());

    EXPECT_EQ(GeneralConfig::ElementPictures.size(), 64u);
    const fh::SpriteAsset* green = GeneralConfig::ElementPicture(1);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->picture, "Textures/GameElements/green");
    EXPECT_EQ(green->source, "Textures/GameElements/green");
    // The port markers are pictures of their own, not templates.
    ASSERT_NE(GeneralConfig::ElementPicture(-3), nullptr);
    EXPECT_EQ(GeneralConfig::ElementPicture(-3)->picture, "Textures/Editor/col");
    // One picture serves all six vases; some codes have none.
    EXPECT_EQ(GeneralConfig::ElementPicture(1500000)->picture, GeneralConfig::ElementPicture(1000000)->picture);
    // Having no picture does not mean a code is unused: 12000 and 13000 are also ids of effect
    // pools.
    for (int none : {12000, 13000, 15, 16, 25, 601, 602, 603, 10000000})
        EXPECT_EQ(GeneralConfig::ElementPicture(none), nullptr) << none;

    EXPECT_EQ(GeneralConfig::SkillPictures.size(), 7u);
    EXPECT_EQ(GeneralConfig::CreaterPictures.size(), 12u);
    EXPECT_EQ(GeneralConfig::CreaterPictures.at(12).picture, "Editor/build_3rcas");
    EXPECT_EQ(GeneralConfig::CreaterTexturePictures.at(51).picture, "Textures/GameElements/awesom");
    EXPECT_EQ(GeneralConfig::ItemCollect.at(2), "Prefabs/GameScene/FriendItem");
    EXPECT_EQ(GeneralConfig::ItemCollect.size(), 5u);

    EXPECT_EQ(GeneralConfig::UIPictures.size(), 31u);
    EXPECT_EQ(GeneralConfig::UIPicture(UIType::Hard_title)->picture, "Textures/HardChangeUI/taitou_superhardlevel");
    // Two kinds may share one picture, so a picture does not lead back to a single kind.
    EXPECT_EQ(GeneralConfig::UIPicture(UIType::Easy_red)->picture, GeneralConfig::UIPicture(UIType::Hard_red)->picture);
    for (int kind = 28; kind <= 33; ++kind) EXPECT_EQ(GeneralConfig::UIPicture(static_cast<UIType>(kind)), nullptr);
}

// The total guards against lost or extra pools, and the samples check id, template and count
// across the id ranges.
TEST_F(GeneralConfigTest, LoadRegistersEveryEffectPool) {
    GeneralConfig::Load();
    const auto& pools = PoolManager::Ins().PoolRegistrations();
    EXPECT_EQ(pools.size(), 123u);
    struct Case {
        int id;
        const char* path;
        int count;
    };
    const Case cases[] = {
        {1, "Effect/Eff/DX/DX_Green", 5},
        {3, "Effect/Eff/DX/Dx_Cyan", 5},
        {52, "Effect/Eff/DX/DX_Board1", 2},
        {40000003, "Effect/Eff/DX/DX_DCloudS", 2},
        {71, "Effect/Eff/DX/DX_Button1", 2},
        {74, "Effect/Eff/DX/DX_Button4", 2},
        {12000, "Effect/Eff/DX/DX_Thorns3", 2},
        {13000, "Effect/Eff/DX/DX_Thorns4", 2},
        {40000010, "Effect/Eff/DX/DX_ButtonLine", 4},         // ButtonLine
        {50000000, "Effect/Eff/DX/DX_Tap", 2},          // Tap
        {50000010, "Effect/Eff/UI/eff_ui_jinbi2", 30},  // GoldFinishUIFly
        {50000045, "Effect/Eff/DX/DX_Portal", 4},       // Portal
        {50000048, "Prefabs/GameScene/U_Line", 4},      // Border_Up_Line
        {50000053, "Prefabs/GameScene/R_Line_N", 4},    // Border_Right_Line_n
        {50000056, "Prefabs/GameScene/LU", 4},          // Border_Left_Up_Line
        {50000079, "Prefabs/GameScene/D_SLine2_N", 4},  // Border_Down_SLine2_N
        {50000081, "Effect/Eff/DX/StandbyFish", 1},     // StandByFish
    };
    for (const Case& c : cases) {
        // Stops the test if the id is missing, since at() would throw on the next line.
        ASSERT_TRUE(pools.count(c.id)) << c.id;
        EXPECT_EQ(pools.at(c.id).templatePath, c.path) << c.id;
        EXPECT_EQ(pools.at(c.id).count, c.count) << c.id;
    }
}

// Plants one entry in a table and one pool, then loads again: both have to be gone, so Load()
// clears the old state before it fills in the new.
TEST_F(GeneralConfigTest, EveryLoadBuildsTheTablesAnew) {
    GeneralConfig::Load();
    GeneralConfig::ElementPictures[777] = fh::SpriteAsset::FromPicture("stale");
    PoolManager::Ins().AddObjPool(777, "stale", 1);
    // Capturing begins after the first load, so only the output of the second one is checked.
    testing::internal::CaptureStderr();
    GeneralConfig::Load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no pool registered twice
    EXPECT_EQ(GeneralConfig::ElementPicture(777), nullptr);
    EXPECT_FALSE(PoolManager::Ins().HasPool(777));
    EXPECT_EQ(PoolManager::Ins().PoolRegistrations().size(), 123u);
}

// With the scratch root nearly every template is missing. Load() still goes through to the end,
// reports what it cannot read and keeps what it can.
TEST_F(GeneralConfigTest, AMissingOrBrokenTemplateIsReportedAndLeftOut) {
    ScratchResources res;
    res.Write(
        "Textures/GameElements/red.json",
        R"({"name":"red","components":[{"type":"Sprite","picture":"Textures/GameElements/red","color":"#ff0000"}]})");
    res.Write("Textures/GameElements/blue.json", R"({"name":"blue","components":[{"type":"Sprite",)");  // cut short
    res.Write("Textures/GameElements/cyan.json", R"({"name":"cyan","components":[]})");                 // no sprite
    res.Write("Effect/Eff/DX/DX_Red.json", R"({"name":"DX_Red"})");
    testing::internal::CaptureStderr();
    GeneralConfig::Load();
    const std::string err = testing::internal::GetCapturedStderr();

    // Code 5 is the red element, whose template is complete; #ff0000 becomes red 1, green 0, blue
    // 0 with full alpha.
    ASSERT_NE(GeneralConfig::ElementPicture(5), nullptr);
    EXPECT_EQ(GeneralConfig::ElementPicture(5)->color, (host::Color{1, 0, 0, 1}));
    // Codes 2, 3 and 1 are blue, cyan and green: one file cut short, one without a sprite and one
    // that does not exist. Each is left out of the table.
    EXPECT_EQ(GeneralConfig::ElementPicture(2), nullptr);
    EXPECT_EQ(GeneralConfig::ElementPicture(3), nullptr);
    EXPECT_EQ(GeneralConfig::ElementPicture(1), nullptr);
    EXPECT_NE(GeneralConfig::ElementPicture(-2), nullptr);  // plain pictures need no file
    EXPECT_NE(err.find(res.Root() + "/Textures/GameElements/blue.json"), std::string::npos);
    EXPECT_NE(err.find(res.Root() + "/Textures/GameElements/cyan.json"), std::string::npos);
    EXPECT_NE(err.find("Textures/GameElements/green"), std::string::npos);

    const auto& pools = PoolManager::Ins().PoolRegistrations();
    // DX_Red is the only effect file written, so one of the 123 pools is left. It has no
    // components, which is enough for a pool but would not be for an element picture.
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools.begin()->first, 5);
}

// A template that parses but holds an unknown part is treated more mildly than a missing one: the
// problem is reported and the pool is still registered.
TEST_F(GeneralConfigTest, AProblemInsideAPoolTemplateIsReportedWithItsFileAndThePoolKept) {
    ScratchResources res;
    res.Write("Effect/Eff/DX/DX_Red.json",
              R"({"name":"DX_Red","children":[{"name":"spark","components":[{"type":"NoSuchPart"}]}]})");
    res.Write("Effect/Eff/DX/DX_Blue.json", R"({"name":"DX_Blue"})");
    testing::internal::CaptureStderr();
    GeneralConfig::Load();
    const std::string err = testing::internal::GetCapturedStderr();

    const std::string file = res.Root() + "/Effect/Eff/DX/DX_Red.json";
    // The report gives the file, then the path of names through the tree to the faulty object. The
    // text also holds reports on all the missing templates, so it is searched and not compared as
    // a whole.
    EXPECT_NE(err.find(file + ": DX_Red/spark: unknown component type \"NoSuchPart\""), std::string::npos) << err;
    EXPECT_EQ(err.find("DX_Blue"), std::string::npos) << err;  // a template without problems is not named
    const auto& pools = PoolManager::Ins().PoolRegistrations();
    // Pool 5 uses the template with the unknown part and pool 2 the one without problems.
    EXPECT_EQ(pools.count(5), 1u);
    EXPECT_EQ(pools.count(2), 1u);
}
