// The levels the engine tests are written against (fixtures/levels/engine) read and hold what those
// tests rely on: one with an obstacle in every layer, one of two areas joined by portals.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EngineLevels.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/controller/LevelFile.h"
#include "match3/MapCode.h"

namespace {

using fh::LevelData;
using fh::LevelFile;
using fh::LevelProblem;

// The test parameter is the level number: it picks the resource to load and is handed to the
// reader as well.
class AuthoredLevelsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        host::Resources::SetRoot(engine_levels::Dir());
        // The weights are static and outlive a test, so they are emptied here and again in
        // TearDown; a list left by another test could otherwise stand in for the level's own.
        fh::GlobalVariables::probabilityList.reset();
    }
    void TearDown() override { fh::GlobalVariables::probabilityList.reset(); }

    // Uses EXPECT because the ASSERT macros need a void function. A level that cannot be loaded
    // becomes empty text, so the run goes on to the reader.
    LevelData Read() {
        auto text = host::Resources::LoadText(LevelFile::ResourcePath(GetParam()));
        EXPECT_TRUE(text.has_value());
        LevelData d;
        LevelProblem p;
        EXPECT_TRUE(LevelFile::ReadText(text.value_or(""), d, p, GetParam())) << p.Text();
        return d;
    }
};

TEST_P(AuthoredLevelsTest, PassesTheChecks) {
    LevelData d = Read();
    EXPECT_GT(d.move, 0);
    EXPECT_GE(d.hard, 0);
    EXPECT_LE(d.hard, 2);
    int targets = 0;
    // Each comparison adds 0 or 1, so this counts the kinds of target with a positive amount, not
    // the amounts.
    for (int t : d.targetList) targets += t > 0;
    EXPECT_GT(targets, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevelsTest, ::testing::Values(1, 2, 3));

TEST(AuthoredLevelContentTest, TheSecondHasObstaclesInEveryLayer) {
    host::Resources::SetRoot(engine_levels::Dir());
    fh::GlobalVariables::probabilityList.reset();
    LevelData d;
    LevelProblem p;
    ASSERT_TRUE(LevelFile::ReadText(host::Resources::LoadText("Levels/Level_2").value_or(""), d, p)) << p.Text();
    bool last = false, top = false, bottom = false, middle = false;
    // The flags gather over all cells, so the four layers may be filled by different cells. In the
    // middle layer only 21 to 74 counts as an obstacle.
    for (int code : d.boardData[0].map) {
        auto l = fh::SplitMapCode(code);
        last = last || l.last != 0;
        top = top || l.top != 0;
        bottom = bottom || l.bottom != 0;
        middle = middle || (l.middle >= 21 && l.middle <= 74);
    }
    EXPECT_TRUE(last && top && bottom && middle);
}

TEST(AuthoredLevelContentTest, TheThirdHasTwoAreasJoinedByPortals) {
    host::Resources::SetRoot(engine_levels::Dir());
    fh::GlobalVariables::probabilityList.reset();
    LevelData d;
    LevelProblem p;
    ASSERT_TRUE(LevelFile::ReadText(host::Resources::LoadText("Levels/Level_3").value_or(""), d, p)) << p.Text();
    const fh::BoardData& b = d.boardData[0];
    EXPECT_EQ(b.areaList.size(), 2u);
    int jumps = 0;
    // Steps are measured as column plus row distance: (2,0) to (2,1) gives 1 and is an ordinary
    // step, (2,0) to (5,3) gives 6 and counts as a jump.
    for (const fh::Path& path : b.pathList)
        for (std::size_t k = 1; k < path.v.size(); ++k)
            jumps += std::abs(path.v[k].x - path.v[k - 1].x) + std::abs(path.v[k].y - path.v[k - 1].y) > 1;
    EXPECT_GT(jumps, 0);
}

}  // namespace
