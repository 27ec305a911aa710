/*
 * Starts from one small valid level, breaks it in a known way and checks that LevelFile::Validate
 * refuses it and names the place and the reason. SmallLevel reads the fixture afresh on each call,
 * so the tables of lambdas can change their copy without touching the next case. The answer comes
 * back in two parts: the bool, and a LevelProblem whose member is a path into the level and whose
 * what is the message. Rules on single values, on path links taken together and on the level
 * number are covered in turn. Two further fixtures go through ReadText, which reports problems the
 * same way.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/LevelScope.h"
#include "level/controller/LevelFile.h"

namespace {

using fh::BoardData;
using fh::LevelData;
using fh::LevelFile;
using fh::LevelProblem;
using fh::Path;
using fh::Pos;

// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one. After a failed read the caller therefore goes on with whatever d
// holds. The scope ends at the return, so the level data is used after its LevelScope is gone.
LevelData SmallLevel() {
    LevelScope scope;
    LevelData d;
    LevelProblem p;
    EXPECT_TRUE(LevelFile::Read(nlohmann::json::parse(ReadFixture("small.json")), d, p)) << p.Text();
    return d;
}

TEST(LevelValidatorTest, TheSmallLevelAndLoopingTracksPass) {
    LevelProblem p;
    EXPECT_TRUE(LevelFile::Validate(SmallLevel(), p)) << p.Text();

    LevelScope scope;
    LevelData loops;
    ASSERT_TRUE(LevelFile::ReadText(ReadFixture("conveyor_loop.json"), loops, p)) << p.Text();
}

// Cells are written {column, row}, and row numbers grow upwards: an area starts at its top row, so
// start {0,0} with end {2,2} is refused because row 0 lies below row 2. The expected texts rest on
// the fixture being a 3 x 3 board with three paths, which is why an added path is reported as
// pathList[3].
TEST(LevelValidatorTest, RefusesWhatABoardCannotBeBuiltFrom) {
    struct Case {
        const char* name;
        std::function<void(LevelData&)> change;
        // The start of the expected path; the reported one may go on after it.
        const char* member;
        const char* what;
    };
    // The return type must stay a reference: a plain auto return would hand back a copy of the
    // board, and the changes made by the cases would be lost.
    auto board = [](LevelData& d) -> BoardData& { return d.boardData[0]; };
    // In a path each cell gets the one before it as its previous cell. For {2,2}, {2,1}, {2,0},
    // {2,1} the last entry makes (2,0) the previous cell of (2,1), while (2,0) already has (2,1)
    // before it. The loop is reported at v[3], the entry whose link closes it.
    const std::vector<Case> cases = {
        {"no board", [](LevelData& d) { d.boardData.clear(); }, "boardData", "the level has no board"},
        {"width 0", [&](LevelData& d) { board(d).width = 0; }, "boardData[0].width", "must be 1 to 64, is 0"},
        {"width 65", [&](LevelData& d) { board(d).width = 65; }, "boardData[0].width", "must be 1 to 64, is 65"},
        {"height negative", [&](LevelData& d) { board(d).height = -2; }, "boardData[0].height",
         "must be 1 to 64, is -2"},
        {"map short", [&](LevelData& d) { board(d).map.pop_back(); }, "boardData[0].map",
         "has 8 codes, needs 3 x 3 = 9"},
        {"no area", [&](LevelData& d) { board(d).areaList.clear(); }, "boardData[0].areaList",
         "a board needs at least one area"},
        {"area start off", [&](LevelData& d) { board(d).areaList[0].start = {0, 3}; },
         "boardData[0].areaList[0].start", "cell (0,3) is off the 3 x 3 board"},
        {"area end off", [&](LevelData& d) { board(d).areaList[0].end = {-1, 0}; }, "boardData[0].areaList[0].end",
         "cell (-1,0) is off the 3 x 3 board"},
        {"area columns reversed", [&](LevelData& d) { board(d).areaList[0].start = {2, 2}, board(d).areaList[0].end = {1, 0}; },
         "boardData[0].areaList[0]", "start column 2 is right of end column 1"},
        {"area rows reversed", [&](LevelData& d) { board(d).areaList[0].start = {0, 0}, board(d).areaList[0].end = {2, 2}; },
         "boardData[0].areaList[0]", "start row 0 is below end row 2 (start is the top row)"},
        {"path cell off", [&](LevelData& d) { board(d).pathList[1].v[2] = {1, -1}; }, "boardData[0].pathList[1].v[2]",
         "cell (1,-1) is off the 3 x 3 board"},
        {"empty path", [&](LevelData& d) { board(d).pathList.push_back({}); }, "boardData[0].pathList[3].v",
         "has no cells"},
        {"conveyor cell off", [&](LevelData& d) { board(d).transporterPathList = std::vector<Path>{{{{0, 0}, {3, 0}}}}; },
         "boardData[0].transporterPathList[0].v[1]", "cell (3,0) is off the 3 x 3 board"},
        {"cat path cell off", [&](LevelData& d) { board(d).catPathList = std::vector<Path>{{{{0, 9}}}}; },
         "boardData[0].catPathList[0].v[0]", "cell (0,9) is off the 3 x 3 board"},
        {"spawner off", [&](LevelData& d) { board(d).createrList[0].p = {5, 5}; }, "boardData[0].createrList[0].p",
         "cell (5,5) is off the 3 x 3 board"},
        {"too many weights", [](LevelData& d) { d.probabilityList.assign(8, 1); }, "probabilityList",
         "has 8 weights, at most 7 colours"},
        {"negative weight", [](LevelData& d) { d.probabilityList[2] = -1; }, "probabilityList[2]",
         "a weight cannot be negative"},
        {"no weight", [](LevelData& d) { d.probabilityList.assign(7, 0); }, "probabilityList",
         "no colour has a weight above 0"},
        {"weight too large", [](LevelData& d) { d.probabilityList[1] = 1000001; }, "probabilityList[1]",
         "must be 0 to 1000000, is 1000001"},
        {"no cell", [&](LevelData& d) { board(d).map.assign(9, -1); }, "boardData[0].map",
         "the board has no cell (every code is -1)"},
        // A later path reverses column 0: its links win and (0,0)->(0,1)->(0,0) loops.
        {"two paths loop", [&](LevelData& d) { board(d).pathList.push_back({{{0, 0}, {0, 1}}}); },
         "boardData[0].pathList[3].v[1]", "the previous-cell links loop: (0,1)(0,0) back to (0,1)"},
        {"path through itself", [&](LevelData& d) { board(d).pathList[2].v = {{2, 2}, {2, 1}, {2, 0}, {2, 1}}; },
         "boardData[0].pathList[2].v[3]", "the previous-cell links loop: (2,1)(2,0) back to (2,1)"},
        {"cell repeated", [&](LevelData& d) { board(d).pathList[1].v = {{1, 2}, {1, 2}}; },
         "boardData[0].pathList[1].v[1]", "the previous-cell links loop: (1,2) back to (1,2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for each case, so that changes do not pile up.
        LevelData d = SmallLevel();
        c.change(d);
        LevelProblem p;
        EXPECT_FALSE(LevelFile::Validate(d, p));
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // "starts with" test.
        EXPECT_EQ(p.member.rfind(c.member, 0), 0u) << p.member;
        EXPECT_NE(p.what.find(c.what), std::string::npos) << p.what;
    }
}

TEST(LevelValidatorTest, WeightsUpToTheBoundPassAndOverflowingOnesAreRefused) {
    LevelData d = SmallLevel();
    // Seven weights at the bound add up to 7000000, far inside an int, so the bound on a single
    // weight also keeps the sum in range.
    d.probabilityList = {1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000};
    LevelProblem p;
    EXPECT_TRUE(LevelFile::Validate(d, p)) << p.Text();

    // Their int sum would overflow.
    LevelScope scope;
    LevelData over;
    // The first weight is the largest int, so adding any other positive weight would overflow. The
    // problem names the weight itself and not the sum, which shows that the range of a weight is
    // what refuses it.
    EXPECT_FALSE(LevelFile::ReadText(ReadFixture("weights_overflow.json"), over, p));
    EXPECT_EQ(p.member, "probabilityList[0]");
    EXPECT_NE(p.what.find("must be 0 to 1000000, is 2147483647"), std::string::npos) << p.what;
}

// A cell has one previous cell, and the last path that sets it decides. Loops are looked for in
// the links that remain at the end, so the order of the paths matters.
TEST(LevelValidatorTest, ALaterPathWinsTheCellsItShares) {
    // Column 0 flows down; a later path rewires (0,0) to come from (1,0) instead: no loop.
    LevelData d = SmallLevel();
    d.boardData[0].pathList.push_back({{{1, 0}, {0, 0}}});
    LevelProblem p;
    EXPECT_TRUE(LevelFile::Validate(d, p)) << p.Text();

    // A later path that overrides the link which closed a loop breaks it again.
    d = SmallLevel();
    // The first added path makes (0,0) the previous cell of (0,1), which loops with the fixture's
    // own link from (0,1) to (0,0). The second gives (0,1) the previous cell (1,1) instead, and
    // the loop is gone.
    d.boardData[0].pathList.push_back({{{0, 0}, {0, 1}}});
    d.boardData[0].pathList.push_back({{{1, 1}, {0, 1}}});
    EXPECT_TRUE(LevelFile::Validate(d, p)) << p.Text();
}

// The grade limit of 2 holds up to and including level 100; level 101 may have grade 3. Level 0
// stands for an unknown number and is held to the same limit. A target list needs one count other
// than 0, whatever its length: nine entries pass.
TEST(LevelValidatorTest, ALevelMustHaveATargetAndAnEarlyLevelAGradeTheHelpKnows) {
    struct Case {
        const char* name;
        std::function<void(LevelData&)> change;
        int level;
        const char* member;  // empty: it passes
        const char* what;
    };
    const std::vector<Case> cases = {
        {"grade 3 on level 5", [](LevelData& d) { d.hard = 3; }, 5, "hard", "must be 0 to 2 on a level up to 100, is 3"},
        {"grade -1 on level 100", [](LevelData& d) { d.hard = -1; }, 100, "hard", "is -1"},
        {"grade 3 of no known level", [](LevelData& d) { d.hard = 3; }, 0, "hard", "is 3"},
        {"grade 3 on level 101", [](LevelData& d) { d.hard = 3; }, 101, "", ""},
        {"grade 2 on level 1", [](LevelData& d) { d.hard = 2; }, 1, "", ""},
        {"every count 0", [](LevelData& d) { d.targetList.assign(13, 0); }, 5, "targetList",
         "the level has no target (no count other than 0)"},
        {"no target list", [](LevelData& d) { d.targetList.clear(); }, 200, "targetList", "the level has no target"},
        {"one count", [](LevelData& d) { d.targetList = {0, 0, 0, 0, 0, 0, 0, 0, 1}; }, 5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelData d = SmallLevel();
        c.change(d);
        LevelProblem p;
        const bool passes = std::string(c.member).empty();
        EXPECT_EQ(LevelFile::Validate(d, p, c.level), passes) << p.Text();
        // A level that passes has no problem to compare.
        if (passes) continue;
        // The whole path must match here, not just its start as in the table of broken boards.
        EXPECT_EQ(p.member, c.member);
        EXPECT_NE(p.what.find(c.what), std::string::npos) << p.what;
    }
}

// An empty weight list is accepted, whereas a list of seven zeros is refused for having no weight
// above 0.
TEST(LevelValidatorTest, HeldWeightsLeaveAnEmptyListToPass) {
    LevelData d = SmallLevel();
    d.probabilityList.clear();
    LevelProblem p;
    EXPECT_TRUE(LevelFile::Validate(d, p)) << p.Text();
}

}  // namespace
