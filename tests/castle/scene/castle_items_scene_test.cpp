// The castle's rooms and items as the game ships them: the scene names nothing that is not there, the
// room list is fixed, every item's build can end and has its style names, and `--build` plays one
// build as a cutscene of its own, leaving the item built for the next visit.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "host/ui_controls.h"
#include "castle/scene/RoomManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/components.h"
#include "host/resources.h"

namespace {

int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

// The script names, and whether every animator has a state to play, of a template's tree.
void Scan(const nlohmann::json& node, std::set<std::string>& types, bool& animatorsStart) {
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        types.insert(c.value("type", ""));
        if (c.value("type", "") == "Animator" && c.value("defaultState", "").empty()) animatorsStart = false;
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) Scan(child, types, animatorsStart);
}

TEST_F(CastleSceneTest, TheCastleSceneNamesNothingThatIsNotThere) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(engine().LoadScene("_Scenes/CastleScene"));
    Step(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("content error"), std::string::npos) << err;
}

TEST_F(CastleSceneTest, TheRoomListIsFixedAndEveryItemCanBeBuiltAndNamed) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    ASSERT_NE(castle, nullptr);
    ASSERT_EQ(castle->rooms.size(), 6u);
    EXPECT_EQ(castle->GetRoom(0)->object().name, "Antechamber");
    EXPECT_EQ(castle->GetRoom(1)->object().name, "Bedroom");
    auto language = host::Resources::LoadJson("Config/Language/LanguageConfig");
    ASSERT_TRUE(language.has_value());
    auto english = [&](const std::string& key) {
        for (const auto& row : (*language)["data"])
            if (row.value("Key", "") == key) return row.value("EN", "");
        return std::string();
    };
    // The items of each room by place, and whether each asks for a style when it is built.
    struct Place {
        const char* name;
        bool selects;
    };
    const std::vector<std::vector<Place>> rooms = {{{"Rug", false}, {"Chandelier", false}, {"Bench", true}, {"Rubble", false}},
                                                   {{"Mirror", true}}};
    for (std::size_t r = 0; r < rooms.size(); ++r) {
        // The floors, walls and items of other kinds that follow these are checked in tests of their own.
        ASSERT_GE(castle->GetRoom(static_cast<int>(r))->items.size(), rooms[r].size()) << r;
        for (std::size_t j = 0; j < rooms[r].size(); ++j) {
            fh::ItemAnim* item = castle->GetItem(static_cast<int>(r), static_cast<int>(j));
            ASSERT_NE(item, nullptr) << j;
            SCOPED_TRACE(rooms[r][j].name);
            EXPECT_EQ(item->object().name, rooms[r][j].name);
            EXPECT_EQ(item->roomID, static_cast<int>(r) + 1);
            EXPECT_EQ(item->itemID, static_cast<int>(j) + 1);
            EXPECT_EQ(item->JudgeIsSelectItem(), rooms[r][j].selects);
            // Its build can end: a reporting script on the template, animators that play.
            auto effect = host::Resources::LoadJson(item->effectObj);
            ASSERT_TRUE(effect.has_value());
            std::set<std::string> types;
            bool animatorsStart = true;
            Scan(*effect, types, animatorsStart);
            EXPECT_TRUE(animatorsStart);
            EXPECT_NE(item->originalImage->GetInChildren<host::Sprite>(), nullptr);
            if (rooms[r][j].selects) {
                // Its effect is dressed and reports; every style shows a sprite of its own.
                EXPECT_TRUE(types.count("ChangeTexture"));
                ASSERT_EQ(item->imageArray.size(), 3u);
                for (const auto& style : item->imageArray) EXPECT_NE(style->Get<host::Sprite>(), nullptr) << style->name;
                EXPECT_EQ(item->changeTextureImageArray1.size(), 3u);
                EXPECT_EQ(item->changeTextureMeshArray1.size(), 3u);
            } else {
                EXPECT_TRUE(types.count("ChangeTexture") || types.count("ParitcleSystem"));
                EXPECT_TRUE(item->isImageAfterEffectShow);
            }
            // Three style names, each in English; three labelled pictures of their own colours.
            const auto keys = SplitList(
                fh::PlotItemAniManager::Instance()->GetItemNameWithID(static_cast<int>(r), static_cast<int>(j)), ';');
            ASSERT_EQ(keys.size(), 3u);
            for (const auto& k : keys) EXPECT_FALSE(english(k).empty()) << k;
            ASSERT_EQ(item->iconImageArray.size(), 3u);
            std::set<std::string> colours;
            for (const auto& icon : item->iconImageArray) {
                EXPECT_FALSE(icon.label.empty());
                colours.insert(std::to_string(icon.color.r) + std::to_string(icon.color.g) + std::to_string(icon.color.b));
            }
            EXPECT_EQ(colours.size(), 3u);
        }
    }
    EXPECT_TRUE(castle->GetItem(0, 3)->clearFlag);
    EXPECT_EQ(castle->GetItem(0, 0)->imageArray.size(), 3u);
}

TEST_F(CastleSceneTest, LowerOnTheScreenIsDrawnInFront) {
    auto order = [&](const char* path) { return engine().Find(path)->Get<host::Sprite>()->sortingOrder; };
    auto screenY = [&](const char* path) { return facade->defaultCamera->WorldToScreen(engine().Find(path)->position()).y; };
    const std::vector<const char*> sprites = {"Land/Antechamber/Rug/Unbuilt", "Land/Antechamber/Chandelier/Unbuilt/Frame",
                                              "Land/Antechamber/Rubble/Pile", "Land/Antechamber/BackWall",
                                              "Land/Antechamber/Plant", "Land/Bedroom/Bed", "Land/Bedroom/Bed/Blanket"};
    for (const char* a : sprites)
        for (const char* b : sprites)
            if (screenY(a) < screenY(b) - 1) {
                EXPECT_GT(order(a), order(b)) << a << " in front of " << b;
            }
    // Above the room's own picture.
    EXPECT_GT(order("Land/Antechamber/BackWall"), order("Land/Antechamber"));
}

class DeveloperBuildTest : public CastleSceneTest {
protected:
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{0, 0, 0}; }
};

TEST_F(DeveloperBuildTest, TheBuildPlaysAsACutsceneOfOneActionAndLeavesTheItemBuilt) {
    fh::CastleSceneUIManager* bar = fh::CastleSceneUIManager::Instance();
    ASSERT_NE(bar, nullptr);
    Step(Frames(2.4));
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(0.3)));
    EXPECT_EQ(fh::PlotManager::currStep, 1);
    EXPECT_TRUE(camera->isUnderPlot);
    EXPECT_TRUE(bar->HeadingOut(&bar->lifeBtn->object()));
    host::Object* wool = engine().Find("Land/Antechamber/Rug/Wool");
    EXPECT_FALSE(wool->activeInHierarchy());
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3)));
    EXPECT_EQ(fh::PlotManager::currStep, 0);
    EXPECT_FALSE(camera->isUnderPlot);
    EXPECT_FALSE(bar->HeadingOut(&bar->lifeBtn->object()));
    EXPECT_TRUE(wool->activeInHierarchy());  // style 0 after the effect: no style was chosen
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), 0);
    // The next visit finds it built, and plays nothing.
    fh::TestConfig::devBuild.reset();
    ASSERT_TRUE(engine().LoadScene("_Scenes/CastleScene"));
    Step(Frames(3));
    EXPECT_TRUE(engine().Find("Land/Antechamber/Rug/Wool")->activeInHierarchy());
    EXPECT_FALSE(engine().Find("Land/Antechamber/Rug/Unbuilt")->activeInHierarchy());
    EXPECT_TRUE(engine().Find("Land/Antechamber/Chandelier/Unbuilt")->activeInHierarchy());
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
}

TEST_F(DeveloperBuildTest, ACancelledBuildGivesTheCameraBackAndKeepsNothing) {
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(3)));
    Step(Frames(0.3));  // the weaving has begun
    ASSERT_NE(engine().Find("Land/Antechamber/Rug/Unbuilt/RugWeave"), nullptr);
    facade->lockToBrisenne = facade->lockToRole = true;
    fh::PlotManager::Instance()->CancelAllStep();
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    EXPECT_EQ(fh::PlotManager::currStep, 0);
    EXPECT_FALSE(camera->isUnderPlot);
    EXPECT_FALSE(facade->lockToBrisenne);
    EXPECT_TRUE(facade->lockToRole);  // the character follow is not the cutscene's to clear
    EXPECT_TRUE(fh::PlotItemAniManager::Instance()->isStepFinished);
    Step(Frames(2));
    // The rug's wait was stopped: it never shows its style, and nothing was saved.
    EXPECT_FALSE(engine().Find("Land/Antechamber/Rug/Wool")->activeInHierarchy());
    EXPECT_EQ(fh::PlotManager::currStep, 0);
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), -1);
}

}  // namespace
