// The road from the castle into a level: the unlock gift on arrival, Play offering the level
// reached, and the pre-level dialog's Play starting the level with the chosen booster.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "castle/CastleBarFixture.h"
#include "core/config/GameConfig.h"
#include "core/content/HotFixScript.h"
#include "core/data/UserDataManager.h"
#include "core/lang/LanguageConfig.h"
#include "host/ui_controls.h"
#include "level/controller/GameLogic.h"
#include "level/ui/EnterGameDlg.h"

namespace {

// Levels of the player's own, as overrides in the data folder: one target each, and a board that
// leaves room for start pieces.
std::string OwnLevel(int target) {
    std::string map;
    for (int k = 0; k < 36; ++k) map += (k ? ", 0" : "0");
    std::string paths;
    for (int x = 0; x < 6; ++x) {
        paths += std::string(x ? "," : "") + "{\"v\": [";
        for (int y = 5; y >= 0; --y) paths += std::string(y == 5 ? "" : ",") + "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
        paths += "]}";
    }
    return R"({"move": 30, "hard": 0, "probabilityList": [1, 1, 1, 1, 0, 0, 0], "targetList": [)" + std::to_string(target) +
           R"(], "boardData": [{"width": 6, "height": 6, "areaList": [{"index": 0, "start": {"x": 0, "y": 5}, "end": {"x": 5, "y": 0}}], "pathList": [)" +
           paths + R"(], "transList": [], "createrList": [], "map": [)" + map + "]}]}";
}

class CastleLevelEntryTest : public CastleBarTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        d.life = 5;
        d.level = 2;  // a level won: the save's current level is still the one played
        d.curLevel = 1;
        d.bombNumber = 2;
        // Their gifts were given.
        d.UnlockAreaBomb = d.UnlockSpoon = d.UnlockHammar = true;
        std::filesystem::create_directories(dir / "Level");
        for (int level : {1, 2}) std::ofstream(fh::HotFixScript::LevelDataPath(level)) << OwnLevel(10 + level);
    }
    void PrepareRun() override { fh::TestConfig::startLevel = 20; }
    fh::UserData& data() { return fh::UserDataManager::Instance().GetService(); }
    fh::EnterGameDlg& pre() { return *fh::EnterGameDlg::Instance(); }
    std::string PreText(const std::string& path) { return pre().object().Find("Panel/" + path)->Get<host::UiText>()->text; }
};

TEST_F(CastleLevelEntryTest, AfterAWinPlayOffersTheNextLevelAndItsPlayStartsItWithTheChosenBomb) {
    ASSERT_TRUE(Click("RightGrid/EnterGameBtn"));
    ASSERT_TRUE(Open(fh::DialogType::EnterGameDlg));
    EXPECT_EQ(data().curLevel, 2);
    EXPECT_EQ(PreText("Title"), "Level 2");
    EXPECT_EQ(PreText("Targets/Target1/Count"), "12");
    Step(Frames(0.3));
    ASSERT_TRUE(host::ClickPath(pre().object().Path() + "/Panel/Slots/Slot0"));
    EXPECT_TRUE(fh::GameConfig::CreateOneAreaBoom);
    ASSERT_TRUE(host::ClickPath(pre().object().Path() + "/Panel/StartBtn"));
    EXPECT_EQ(data().life, 4);
    EXPECT_EQ(data().bombNumber, 1);
    ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == "GameScene" && fh::GameLogic::Instance(); }, Frames(6)));
    ASSERT_TRUE(engine().StepUntil([&] { return fh::GameLogic::Instance() && fh::GameLogic::Instance()->isUserCanPlay; }, Frames(20)));
    fh::GameLogic* logic = fh::GameLogic::Instance();
    EXPECT_EQ(logic->levelData.level, 2);
    // The area bomb went onto the board as the level started.
    EXPECT_EQ(logic->boosterUsageData[0], 1);
    EXPECT_FALSE(fh::GameConfig::CreateOneAreaBoom);
}

class CastleUnlockGiftTest : public CastleBarTest {
protected:
    void PrepareRecord(fh::UserData& d) override {
        d.level = 14;
        d.bombNumber = 5;
        d.UnlockSpoon = true;
    }
    void PrepareRun() override { fh::TestConfig::startLevel = 14; }
};

TEST_F(CastleUnlockGiftTest, APlayerReachingTheAreaBombsLevelGetsItsGiftAtTheNextArrival) {
    ASSERT_TRUE(engine().StepUntil([&] { return Open(fh::DialogType::GetRewardDlg); }, Frames(1.2)));
    fh::UserData& d = fh::UserDataManager::Instance().GetService();
    EXPECT_EQ(d.bombNumber, 3);
    EXPECT_TRUE(d.UnlockAreaBomb);
    host::Object* info = dialogs().Get(fh::DialogType::GetRewardDlg)->object().Find("Panel/Info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Get<host::UiText>()->text, fh::LanguageConfig::GetString("GetRewardDlg_BombDetails"));
}

}  // namespace
