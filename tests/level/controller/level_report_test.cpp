// When a level attempt is reported: a win without bought moves, every lose dialog, and the
// developer key. Without a configured address each report lands in the level queue file.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "level/LevelScope.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "host/platform.h"
#include "level/controller/GameLogic.h"
#include "platform/net/NetworkConfig.h"
#include "platform/net/ReportQueue.h"

namespace {

using fh::ReportQueue;

// Builds a bare controller on the small level as user level 1, with the network settings reset so
// that reports go to the queue file. QueuedFlags then reads them back as three digits each: in
// these cases 010 is a win and 001 a lose dialog.
class LevelReportTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine().clock().SetNowUtc(1773144000.0);
        scope = std::make_unique<LevelScope>();
        scope->BuiltIn(1, ReadFixture("small.json"));
        fh::NetworkConfig::ResetForTests();
        fh::UserDataManager::ResetForTests();
        auto& user = fh::UserDataManager::Instance().GetService();
        user.curLevel = 1;
        user.level = 1;
        logic = &engine().CreateObject("GameLogic").Add<fh::GameLogic>();
        // Two frames for the controller to build its level; the assert stops SetUp there if no
        // board came.
        Step(2);
        ASSERT_NE(logic->currentBoard, nullptr);
    }
    void TearDown() override {
        CoreTest::TearDown();
        fh::UserDataManager::ResetForTests();
        scope.reset();
    }
    // The queued reports' flags (positions 8 to 10), one entry per report.
    static std::vector<std::string> QueuedFlags() {
        std::vector<std::string> out;
        // Reports are split at '|' and their fields at ','. getline gives no entry for an empty
        // field behind the last comma, so a report that lost its last value counts 16 parts and
        // shows up as malformed instead of vanishing.
        std::stringstream reports(ReportQueue::Read(ReportQueue::LevelFile));
        for (std::string r; std::getline(reports, r, '|');) {
            std::vector<std::string> parts;
            std::stringstream in(r);
            for (std::string p; std::getline(in, p, ',');) parts.push_back(p);
            if (parts.size() == 17) out.push_back(parts[7] + parts[8] + parts[9]);
            else out.push_back("malformed: " + r);
        }
        return out;
    }
    std::unique_ptr<LevelScope> scope;
    fh::GameLogic* logic = nullptr;
};

TEST_F(LevelReportTest, AWinIsReportedOnlyWithoutBoughtMoves) {
    for (bool bought : {true, false}) {
        // Cleared for each pass, so the second settlement does not depend on what the first left
        // behind. Two settlements must queue one report.
        logic->settled = false;
        fh::GlobalVariables::UseAddStep = bought;
        logic->SettleAccounts({}, {});
    }
    EXPECT_EQ(QueuedFlags(), (std::vector<std::string>{"010"}));
}

TEST_F(LevelReportTest, EveryLoseDialogIsReported) {
    logic->LoseAction();
    fh::GlobalVariables::UseAddStep = true;  // moves bought, then they ran out again
    // Bought moves hold back the report of a win but not that of a loss, hence two entries. A
    // third call, made with isFinish set, adds none.
    logic->LoseAction();
    EXPECT_EQ(QueuedFlags(), (std::vector<std::string>{"001", "001"}));
    logic->isFinish = true;
    logic->LoseAction();
    EXPECT_EQ(QueuedFlags().size(), 2u);
}

TEST_F(LevelReportTest, TheDeveloperKeyReportsAWinOnlyInADeveloperRun) {
    for (bool developer : {false, true}) {
        fh::TestConfig::active = developer;
        engine().input().PressKey(host::Key::A);
        Step();
        // Released and stepped before the next pass, so the second press counts as a new one.
        engine().input().ReleaseKey(host::Key::A);
        Step();
    }
    EXPECT_EQ(QueuedFlags(), (std::vector<std::string>{"010"}));
}

TEST_F(LevelReportTest, TheLevelStartBeginsTheAttemptsClock) {
    EXPECT_EQ(fh::GlobalVariables::LevelStartTime, fh::GameLogic::AnalyticsNowSeconds());
    EXPECT_FALSE(fh::GlobalVariables::UseAddStep);
}

}  // namespace
