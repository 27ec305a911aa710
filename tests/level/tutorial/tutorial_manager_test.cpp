// The tutorial manager: which overlay a stage and level show, how finishing one moves the stage
// on and saves, and what happens when an overlay cannot be loaded.
#include <gtest/gtest.h>

#include <fstream>

#include "castle/items/ItemAnim.h"
#include "level/tutorial/TutorialFixture.h"

namespace {

// One row of the castle choice: the stage and newest level put into the user data, and the overlay
// name that must then be on show.
struct StageCase {
    int stage;
    int level;
    const char* shown;  // "" for none
};

class CastleOverlayChoice : public TutorialTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(CastleOverlayChoice, TheStageAndTheNewestLevelChooseTheCastleOverlay) {
    const StageCase c = GetParam();
    data().tutorialProgress = c.stage;
    data().level = c.level;
    manager().ShowTutorial();
    EXPECT_EQ(ShownName(), c.shown);
    // An empty expected name is told by its first character being the terminator. The flag and the
    // overlay count are both derived from that, so the row {3, 5, ""} expects false and 0.
    EXPECT_EQ(fh::GlobalVariables::ShowingTutorial, *c.shown != '\0');
    EXPECT_EQ(Overlays(), *c.shown ? 1u : 0u);
    EXPECT_EQ(data().tutorialProgress, c.stage);  // showing never moves the stage
    // The log messages are matched literally, and the second one has no space after its colon.
    EXPECT_TRUE(Logged("Current tutorial progress is: " + std::to_string(c.stage)));
    EXPECT_TRUE(Logged("Current level is:" + std::to_string(c.level)));
}

// Stage 3 gives overlay 1 and stage 4 gives overlay 2 at level 2, while the rows with another
// level for them show nothing. Stage 7 gives overlay 3 at level 2 and at level 40 alike, which
// pins that its choice does not hang on the level. The remaining stages stay bare even at level 2.
INSTANTIATE_TEST_SUITE_P(Stages, CastleOverlayChoice,
                         ::testing::Values(StageCase{3, 2, "1"}, StageCase{4, 2, "2"}, StageCase{7, 2, "3"},
                                           StageCase{7, 40, "3"}, StageCase{3, 5, ""}, StageCase{3, 1, ""},
                                           StageCase{4, 3, ""}, StageCase{1, 2, ""}, StageCase{2, 2, ""},
                                           StageCase{5, 2, ""}, StageCase{6, 2, ""}, StageCase{8, 2, ""}));

TEST_F(TutorialTest, AStageWithNoOverlayTakesDownTheOneOnShow) {
    data().tutorialProgress = 3;
    data().level = 2;
    manager().ShowTutorial();
    ASSERT_EQ(ShownName(), "1");
    // Raising the level alone is enough: stage 3 has an overlay at level 2 and none at level 3. No
    // frame is stepped after the second call, so the old overlay must be out of the count at once.
    data().level = 3;
    manager().ShowTutorial();
    EXPECT_EQ(ShownName(), "");
    EXPECT_EQ(Overlays(), 0u);
}

TEST_F(TutorialTest, ShowingAgainReplacesTheOverlayInsteadOfStackingIt) {
    data().tutorialProgress = 7;
    manager().ShowTutorial();
    manager().ShowTutorial();
    EXPECT_EQ(Overlays(), 1u);
    EXPECT_EQ(ShownName(), "3");
    // The manager's own handle has to follow the replacement, not keep pointing at the overlay the
    // second call took down.
    EXPECT_EQ(manager().currentTutorial.get(), manager().Shown());
}

// A row has no stage, because this choice is checked against the newest level alone.
struct BoosterCase {
    int level;
    const char* shown;
};

class BoosterOverlayChoice : public TutorialTest, public ::testing::WithParamInterface<BoosterCase> {};

TEST_P(BoosterOverlayChoice, TheNewestLevelChoosesTheBoosterOverlay) {
    const BoosterCase c = GetParam();
    data().level = c.level;
    manager().ShowBoosterTutorial();
    EXPECT_EQ(ShownName(), c.shown);
    EXPECT_EQ(fh::GlobalVariables::ShowingTutorial, *c.shown != '\0');
}

// Levels 14, 25 and 34 bring overlays 4, 5 and 6. Their neighbours 13, 15 and 24 would catch a
// range test used in place of an exact match, and 9, 19 and 28 are levels that teach a tool on the
// board, so they must not bring a booster overlay as well.
INSTANTIATE_TEST_SUITE_P(Levels, BoosterOverlayChoice,
                         ::testing::Values(BoosterCase{14, "4"}, BoosterCase{25, "5"}, BoosterCase{34, "6"},
                                           BoosterCase{13, ""}, BoosterCase{15, ""}, BoosterCase{24, ""},
                                           BoosterCase{9, ""}, BoosterCase{19, ""}, BoosterCase{28, ""}));

// The stage is expected twice, because loading can rewrite it: finishing overlay 1 leaves 4 in
// memory, but the same save read back gives 3.
struct FinishCase {
    int stage;
    int level;
    bool booster;  // a booster overlay instead of the stage's castle overlay
    int stageAfter;
    int stageAtNextStart;  // a start sets 4 and 5 back to 3
};

class FinishingAnOverlay : public TutorialTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishingAnOverlay, MovesTheStageOnByTheOverlaysNameAndSaves) {
    const FinishCase c = GetParam();
    data().tutorialProgress = c.stage;
    data().level = c.level;
    // The two calls choose from different data, so a booster row is free to carry a stage that has
    // no castle overlay, such as 6 or 8, and to check that the finish leaves it alone.
    if (c.booster)
        manager().ShowBoosterTutorial();
    else
        manager().ShowTutorial();
    // Checks the row itself: with nothing on show, finishing would only clear the flag and the
    // checks below would say nothing about an overlay.
    ASSERT_NE(ShownName(), "");
    Step();
    data().coin = 777;  // only a save takes it to disk
    manager().FinishTutorial();
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_EQ(ShownName(), "");
    EXPECT_EQ(Overlays(), 0u);
    EXPECT_EQ(data().tutorialProgress, c.stageAfter);
    EXPECT_EQ(Reloaded().tutorialProgress, c.stageAtNextStart);
    // Reloaded() leaves the loaded values in data(), so this reads the coins back from disk and
    // shows that the finish saved. It has to come after the reload; before it, 777 would be there
    // with or without a save.
    EXPECT_EQ(data().coin, 777);
}

// Castle overlays 1, 2 and 3 move the stage from 3 to 4, 4 to 5 and 7 to 8. Booster overlays 4 and
// 5, reached through levels 14 and 25, keep stages 6 and 8 as they were.
INSTANTIATE_TEST_SUITE_P(Overlays, FinishingAnOverlay,
                         ::testing::Values(FinishCase{3, 2, false, 4, 3}, FinishCase{4, 2, false, 5, 3},
                                           FinishCase{7, 9, false, 8, 8}, FinishCase{6, 14, true, 6, 6},
                                           FinishCase{8, 25, true, 8, 8}));

TEST_F(TutorialTest, FinishingWithNoOverlayOnlyClearsTheFlag) {
    data().tutorialProgress = 3;
    // Puts a known state on disk first, so that the coins changed next exist in memory only.
    fh::UserDataManager::Instance().Save();
    data().coin = 4321;  // changed, not saved: a save would write it
    // Raised by hand, since no overlay was shown that would have raised it.
    fh::GlobalVariables::ShowingTutorial = true;
    manager().FinishTutorial();
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_EQ(data().tutorialProgress, 3);
    EXPECT_NE(Reloaded().coin, 4321);
}

TEST_F(TutorialTest, ACastleOverlayFinishedTwiceChangesNothingTheSecondTime) {
    // The long press finishes it, then the picker's confirm asks again.
    data().tutorialProgress = 7;
    manager().ShowTutorial();
    Step();
    fh::FinishShowingTutorial();
    ASSERT_EQ(data().tutorialProgress, 8);
    data().tutorialProgress = 3;  // changed, not saved: a second finish would move and save it
    fh::FinishShowingTutorial();
    // Checked before Reloaded() is called, as the reload replaces the stage in memory with the
    // saved 8.
    EXPECT_EQ(data().tutorialProgress, 3);
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_EQ(Reloaded().tutorialProgress, 8);
}

TEST_F(TutorialTest, ARestartBetweenTheFirstOverlayAndTheFirstTaskShowsTheFirstOverlayAgain) {
    // These are the stages that finishing overlays 1 and 2 leaves behind.
    for (int stage : {4, 5}) {
        SCOPED_TRACE(stage);
        data().tutorialProgress = stage;
        data().level = 2;
        fh::UserDataManager::Instance().Save();
        // Saving and loading again plays the part of the restart. Besides checking the value, this
        // call leaves stage 3 in data() for the next step, where stage 4 would have chosen overlay
        // 2.
        EXPECT_EQ(Reloaded().tutorialProgress, 3);
        manager().ShowTutorial();
        EXPECT_EQ(ShownName(), "1");
        // Takes the overlay down before the next pass. It also moves the stage to 4, which the
        // next pass overwrites.
        manager().FinishTutorial();
        Step();
    }
}

TEST_F(TutorialTest, TheBoosterFinishRecordsTheNewestLevelsSlotOnceAndSaves) {
    // Level 25 goes with the middle entry of boosterTutorialShow, so a finish that marked the
    // first entry or all of them would be caught.
    data().level = 25;
    data().boosterTutorialShow = {false, false, false};
    manager().ShowBoosterTutorial();
    // Replaces the booster overlay with overlay 7, the one that lies over the Play button.
    // Finishing from here is the last step of the booster sequence.
    manager().ShowEnterGameBtnMask();
    EXPECT_EQ(ShownName(), "7");
    manager().FinishBoosterTutorial();
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_EQ(Overlays(), 0u);
    EXPECT_EQ(Reloaded().boosterTutorialShow, (std::vector<bool>{false, true, false}));
    // Done already: a second visit records nothing more.
    manager().ShowEnterGameBtnMask();
    manager().FinishBoosterTutorial();
    EXPECT_EQ(Reloaded().boosterTutorialShow, (std::vector<bool>{false, true, false}));
}

// A content folder that has the manager but none of its overlays.
class MissingOverlayTest : public TutorialTest {
protected:
    // Makes the folder on request, with the process id in its name to keep parallel runs apart.
    // Calling it again does no harm: existing folders are accepted and the same template is
    // written over.
    std::string ResourcesRoot() const override {
        const auto root = std::filesystem::temp_directory_path() / ("fh_tutorial_res_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Prefabs/UI/Tutorials");
        // The unnamed stream is closed at the end of this statement, so the template is complete
        // on disk before the path is handed back.
        std::ofstream(root / "Prefabs/UI/Tutorials/TutorialManager.json")
            << R"({ "name": "TutorialManager", "components": [ { "type": "TutorialManager" } ] })";
        return root.string();
    }
};

TEST_F(MissingOverlayTest, AnOverlayThatCannotBeLoadedIsReportedAndLeavesTheFlagClear) {
    data().tutorialProgress = 3;
    data().level = 2;
    ::testing::internal::CaptureStderr();
    manager().ShowTutorial();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The report must name the template that failed, so that the missing content can be found from
    // the message.
    EXPECT_NE(err.find("Prefabs/UI/Tutorials/Tutorial1"), std::string::npos) << err;
    EXPECT_EQ(ShownName(), "");
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    // The same for the booster path: level 14 asks for overlay 4, which this folder lacks too.
    data().level = 14;
    manager().ShowBoosterTutorial();
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_EQ(Overlays(), 0u);
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(host::Resources::Root(), ec);
}

}  // namespace
