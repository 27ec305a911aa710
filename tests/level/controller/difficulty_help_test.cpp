// The difficulty help: on some repeated attempts at an early level the colours still wanted spawn
// more often, and the raised weights stay for the next attempts until the level is won.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level/LevelScope.h"
#include "level/LevelTexts.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "level/controller/GameLogic.h"

namespace {

using fh::GameLogic;
using fh::GlobalVariables;

class DifficultyHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalVariables::ResetForTests();
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        fh::DebugUtils::SetSink(nullptr);
        GlobalVariables::ResetForTests();
    }
    // An attempt at `level` of grade `hard` whose wanted colours are those with a count in `wanted`.
    static void Prepare(GameLogic& logic, int level, int hard, std::vector<int> wanted) {
        logic.levelData.level = level;
        logic.levelData.hard = hard;
        logic.levelData.targetListByCollect = std::move(wanted);
    }
    std::vector<std::string> log;
};

TEST_F(DifficultyHelpTest, EachBandAndGradeHelpsItsFourAttemptsOnly) {
    struct Case {
        const char* name;
        int level, hard;
        std::vector<int> helped;
    };
    const std::vector<Case> cases = {
        {"level 5, grade 0", 5, 0, {1, 2, 3, 4}},
        {"level 20, grade 2", 20, 2, {3, 4, 5, 6}},
        {"level 21, grade 1", 21, 1, {4, 5, 6, 7}},
        {"level 30, grade 2", 30, 2, {6, 7, 8, 9}},
        {"level 41, grade 0", 41, 0, {3, 4, 5, 6}},
        {"level 100, grade 2", 100, 2, {9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt <= 13; ++attempt) {
            SCOPED_TRACE(std::string(c.name) + ", attempt " + std::to_string(attempt));
            GlobalVariables::probabilityList = std::vector<int>{3, 3, 3, 3, 3};
            GameLogic logic;
            Prepare(logic, c.level, c.hard, {1, 0, 0, 0, 0});
            logic.AdjustHard(attempt);
            const bool helped = std::find(c.helped.begin(), c.helped.end(), attempt) != c.helped.end();
            const bool unchanged = logic.probabilityList == std::vector<int>{3, 3, 3, 3, 3};
            EXPECT_EQ(unchanged, !helped);
            EXPECT_TRUE(logic.probabilityList.SharesWith(GlobalVariables::probabilityList));
        }
    }
}

TEST_F(DifficultyHelpTest, WantedColoursGainAPointAndTheHeaviestOtherTheRestOfTwo) {
    struct Case {
        const char* name;
        std::vector<int> weights, wanted, after;
    };
    const std::vector<Case> cases = {
        {"two wanted: nothing else", {3, 3, 3, 3, 3}, {1, 1, 0, 0, 0}, {4, 4, 3, 3, 3}},
        {"one wanted: the heaviest other", {3, 5, 4, 0, 2}, {1, 0, 0, 0, 0}, {4, 6, 4, 0, 2}},
        {"three wanted: only they", {2, 2, 2, 9, 9}, {5, 5, 5, 0, 0}, {3, 3, 3, 9, 9}},
        {"no other colour spawns: the point is not given", {3, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {4, 0, 0, 0, 0}},
        {"no colour wanted, one that spawns", {0, 0, 6, 0}, {0, 0, 0, 0}, {0, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the shuffle puts first.
        for (int run = 0; run < 4; ++run) {
            GlobalVariables::probabilityList = c.weights;
            GameLogic logic;
            Prepare(logic, 5, 0, c.wanted);
            logic.AdjustHard(1);
            EXPECT_EQ(logic.probabilityList, c.after);
        }
    }
    // With no colour wanted the heaviest gains one point and one other colour the second; a count
    // below 1 is not wanted.
    for (int run = 0; run < 8; ++run) {
        GlobalVariables::probabilityList = std::vector<int>{1, 2, 6, 4, 0};
        GameLogic logic;
        Prepare(logic, 5, 0, {0, -2, 0, 0, 0});
        logic.AdjustHard(1);
        const std::vector<int>& w = logic.probabilityList;
        EXPECT_EQ(w[2], 7);
        EXPECT_EQ(w[4], 0);
        EXPECT_EQ(w[0] + w[1] + w[3], 1 + 2 + 4 + 1);
    }
}

TEST_F(DifficultyHelpTest, TheRaisedWeightsStayForTheNextAttemptsAndAreLogged) {
    GlobalVariables::probabilityList = std::vector<int>{3, 3, 3, 3, 3};
    {
        GameLogic first;
        Prepare(first, 5, 0, {1, 1, 0, 0, 0});
        first.AdjustHard(1);
    }
    ASSERT_TRUE(GlobalVariables::probabilityList.has_value());
    EXPECT_EQ(GlobalVariables::probabilityList, (std::vector<int>{4, 4, 3, 3, 3}));
    log.clear();
    GameLogic second;
    Prepare(second, 5, 0, {1, 1, 0, 0, 0});
    second.AdjustHard(2);
    EXPECT_EQ(second.probabilityList, (std::vector<int>{5, 5, 3, 3, 3}));
    EXPECT_EQ(GlobalVariables::probabilityList, (std::vector<int>{5, 5, 3, 3, 3}));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("5  |  5  |  3  |  3  |  3  |  "), std::string::npos) << log.back();
    // An attempt without the help logs nothing.
    log.clear();
    GameLogic third;
    Prepare(third, 5, 0, {1, 1, 0, 0, 0});
    third.AdjustHard(7);
    EXPECT_TRUE(log.empty());

    // A win ends the shared weights: the next level reads its own.
    fh::MessageDispatcher::ResetForTests();
    third.RegisterMessageHandlers();
    GlobalVariables::ChallenageNum = 4;
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::GameEnd);
    EXPECT_EQ(GlobalVariables::ChallenageNum, -1);
    EXPECT_FALSE(GlobalVariables::probabilityList.has_value());
    third.UnRegisterMessageHandlers();
}

// Each start of a level counts an attempt before the level is read; a level above the helped ones
// shares the weights all the same, without the help.
TEST_F(DifficultyHelpTest, TheLevelReaderHandsTheSharedWeightsOverAtEveryLevel) {
    struct Case {
        int level;
        std::vector<int> second;  // the weights of the second attempt, after a first one at attempt 0
    };
    const std::vector<Case> cases = {{5, {2, 2, 1, 1, 1}}, {101, {1, 1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelScope scope;
        scope.BuiltIn(c.level, level_texts::Level({{5, 5, 1}}, {4, 4}));
        fh::UserDataManager::ResetForTests();
        fh::UserDataManager::Instance().GetService().curLevel = c.level;
        GlobalVariables::ChallenageNum = 0;  // the first attempt's start took it from -1
        GameLogic first;
        ASSERT_TRUE(first.LoadSaveData());
        EXPECT_EQ(first.levelData.level, c.level);
        EXPECT_EQ(first.probabilityList, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
        EXPECT_TRUE(first.probabilityList.SharesWith(GlobalVariables::probabilityList));
        GlobalVariables::ChallenageNum = 1;
        GameLogic second;
        ASSERT_TRUE(second.LoadSaveData());
        std::vector<int> want = c.second;
        want.resize(7, 0);
        EXPECT_EQ(second.probabilityList, want);
        EXPECT_TRUE(second.probabilityList.SharesWith(first.probabilityList));
        GlobalVariables::probabilityList.reset();
        fh::UserDataManager::ResetForTests();
    }
}

}  // namespace
