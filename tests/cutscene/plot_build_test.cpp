// A cutscene's build part: the handler finds the item a frame after the part starts, asks it for its
// effect or a stage of it, passes its first report on; the player's end keeps the built styles and
// its abort keeps nothing. The item animation table gives every item's style names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"

namespace {

using nlohmann::json;

// An item that only notes what the build asks of it.
class RecordingItem : public fh::ItemAnim {
public:
    std::vector<std::string> asked;
    void PlayEffect(float delay) override { asked.push_back("effect " + std::to_string(delay)); }
    void PlayStageEffect(int stage, float delay) override {
        asked.push_back("stage " + std::to_string(stage) + " " + std::to_string(delay));
    }
};
HOST_REGISTER_BEHAVIOUR(RecordingItem);

class PlotBuildTest : public CastleItemsTest {
protected:
    void Play(int room, int item, int stage = 0, float delay = 0) {
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig = {true, room, item, stage, delay, fh::BuildType::Select};
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        plot->StartNewPlot(task);
    }
    RecordingItem& Recorder(const char* name) { return dynamic_cast<RecordingItem&>(Item(name)); }
};

struct MissingCase {
    const char* what;
    int room, item;
};

TEST_F(PlotBuildTest, ABuildOfAnItemThatIsNotThereReportsOneFrameLaterAndTheCutsceneGoesOn) {
    MakeCastle({ItemNode("Lamp"), nullptr});
    for (const auto& c : {MissingCase{"no such room", 4, 0}, MissingCase{"past the room's items", 0, 7},
                          MissingCase{"an empty place", 0, 1}}) {
        SCOPED_TRACE(c.what);
        Play(c.room, c.item);
        EXPECT_FALSE(fh::PlotManager::isStepFinished);
        EXPECT_EQ(fh::PlotManager::currStep, 1);
        Step();
        EXPECT_TRUE(handler->isStepFinished);
        EXPECT_TRUE(fh::PlotManager::isStepFinished);
        Step();
        EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    }
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), -1);  // nothing of the lamp was built
}

TEST_F(PlotBuildTest, AStageAboveZeroPlaysThatStageLessOneAndZeroTheWholeEffect) {
    MakeCastle({ItemNode("Tower", {{"type", "RecordingItem"}})});
    RecordingItem& tower = Recorder("Tower");
    Play(0, 0, 3, 0.5f);
    EXPECT_TRUE(tower.asked.empty());  // a frame later
    Step();
    Play(0, 0, 0, 0.25f);
    Step();
    EXPECT_EQ(tower.asked, (std::vector<std::string>{"stage 2 0.500000", "effect 0.250000"}));
    EXPECT_EQ(handler->currItemAnim.get(), &tower);
}

TEST_F(PlotBuildTest, OnlyTheFirstReportOfABuildCounts) {
    MakeCastle({ItemNode("Tower", {{"type", "RecordingItem"}})});
    Play(0, 0);
    Step();
    plot->stepFinishCondition.push_back(false);  // an action waiting on two reports
    handler->FinishStep();
    handler->FinishStep();
    EXPECT_EQ(plot->stepFinishCondition, (std::vector<bool>{true, false}));
    EXPECT_FALSE(fh::PlotManager::isStepFinished);
    // A report for another step, or with no build running, changes nothing either.
    plot->FinishOneCondition(5);
    EXPECT_EQ(plot->stepFinishCondition, (std::vector<bool>{true, false}));
    plot->FinishOneCondition(-1);
    EXPECT_TRUE(fh::PlotManager::isStepFinished);
}

TEST_F(PlotBuildTest, AnAbortStopsTheItemsBuildAndKeepsNothing) {
    MakeCastle({ItemNode("Rug", {{"isImageAfterEffectShow", true}})});
    Play(0, 0);
    Step(Frames(0.25));
    ASSERT_NE(Part("Rug/Unbuilt").Find("Reporter"), nullptr);
    plot->CancelAllStep();
    EXPECT_EQ(fh::PlotManager::currStep, 0);
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    EXPECT_TRUE(fh::PlotManager::isStepFinished);
    EXPECT_TRUE(handler->isStepFinished);
    Step(Frames(1.5));
    EXPECT_FALSE(Part("Rug/Style0").activeInHierarchy());  // the item's wait was stopped
    EXPECT_EQ(Item("Rug").selectImage, -1);
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), -1);
}

TEST_F(PlotBuildTest, TheEndKeepsEveryBuiltItemsStyleWithOneSave) {
    MakeCastle({ItemNode("Rug"), ItemNode("Lamp")});
    Step();
    Item("Lamp").selectImage = 2;
    plot->unlockItemID = {{0, 0}, {0, 1}, {0, 9}, {3, 0}};
    plot->UnlockItem();
    EXPECT_EQ(Item("Rug").selectImage, 0);
    fh::UserDataManager::ResetForTests();  // read back from the save file
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), 0);
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 2), 2);
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().unlockItemInfo.size(), 2u);
}

TEST_F(PlotBuildTest, TheAuthoringToolsCinemaModeKeepsNoStyle) {
    MakeCastle({ItemNode("Rug")});
    fh::TestConfig::active = fh::TestConfig::cinemaMode = true;
    plot->unlockItemID = {{0, 0}};
    plot->UnlockItem();
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), -1);
}

TEST_F(PlotBuildTest, TheStyleNamesOfAnItemComeFromItsFirstRowInTheItemAnimationTable) {
    Write(fh::PlotItemAniManager::kConfigPath, R"({"data": [
        {"Key": "Rug", "RoomID": 0, "ItemID": 1, "Step": "1\n", "DelayTime": 0.5, "ImageName": "a;b;c"},
        {"Key": "Rug again", "RoomID": 0, "ItemID": 1, "ImageName": "x;y;z"},
        {"Key": "Odd", "RoomID": "two", "ItemID": 3, "ImageName": "p;q;r"},
        "not a row"]})");
    engine().Destroy(handler->object());
    Step();
    testing::internal::CaptureStderr();
    handler = &engine().CreateObject("PlotItemAniManager").Add<fh::PlotItemAniManager>();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(handler->itemAniConfig.size(), 3u);
    EXPECT_EQ(handler->GetItemNameWithID(0, 1), "a;b;c");
    EXPECT_EQ(handler->GetItemNameWithID(0, 3), "p;q;r");  // its room did not read: room 0
    EXPECT_EQ(handler->GetItemNameWithID(4, 4), "");
    EXPECT_EQ(handler->itemAniConfig[0].Step, std::optional<std::string>("1"));
    EXPECT_FALSE(handler->itemAniConfig[1].Step.has_value());
    EXPECT_NE(err.find("data[2]: \"RoomID\" must be a whole number"), std::string::npos) << err;
    EXPECT_NE(err.find("data[3]: a row must be an object"), std::string::npos) << err;
}

TEST_F(PlotBuildTest, AnEffectsSubConditionHidesTheEffectAndTheStepEndsWhenAllAreDone) {
    host::Object& glow = engine().CreateObject("Glow");
    host::Object& stranger = engine().CreateObject("Stranger");
    handler->effectTransform = {glow.ref()};
    handler->stepFinishCondition = {false, false};
    handler->isAnimStepFinish = false;
    handler->FinishOneCondition(&stranger);
    EXPECT_TRUE(stranger.activeSelf());  // not one of the handler's effects
    EXPECT_EQ(handler->stepFinishCondition, (std::vector<bool>{true, false}));
    EXPECT_FALSE(handler->isAnimStepFinish);
    handler->FinishOneCondition(&glow);
    EXPECT_FALSE(glow.activeSelf());
    EXPECT_TRUE(handler->isAnimStepFinish);
    // Once the step is done a report only hides its effect.
    glow.SetActive(true);
    handler->stepFinishCondition.push_back(false);
    handler->FinishOneCondition(&glow);
    EXPECT_FALSE(glow.activeSelf());
    EXPECT_EQ(handler->stepFinishCondition, (std::vector<bool>{true, true, false}));
    // With no sub-condition open it only checks again.
    handler->isAnimStepFinish = false;
    handler->stepFinishCondition.clear();
    handler->FinishOneCondition(nullptr);
    EXPECT_TRUE(handler->isAnimStepFinish);
}

}  // namespace
