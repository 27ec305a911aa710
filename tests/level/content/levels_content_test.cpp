// The built-in levels as a set: they run from 1 without a gap, each reads, passes the checks and
// builds playable with several seeds, keeps the area and grass rules, follows the grade curve, and
// no obstacle family appears before its debut level.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/content/BoardStart.h"
#include "level/content/LevelFeatures.h"
#include "level/content/LevelPlan.h"
#include "level/controller/LevelFile.h"

namespace {

namespace lf = level_features;
using level_plan::Family;

using Level = lf::NumberedLevel;

// Every built-in level, read once: levels 1, 2, ... up to the first number without a file.
const std::vector<Level>& Levels() {
    // The read happens once, in whichever test asks first. Later calls get the same vector, so
    // pointers into it stay valid.
    static const std::vector<Level> levels = [] {
        const std::string oldRoot = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        std::vector<std::string> problems;
        std::vector<Level> out = lf::ReadBuiltIn(problems);
        // Reading problems become failures of the test that triggered the read. ADD_FAILURE is
        // used because the fatal macros return without a value, which a lambda returning a vector
        // cannot do.
        for (const std::string& p : problems) ADD_FAILURE() << p;
        host::Resources::SetRoot(oldRoot);
        return out;
    }();
    return levels;
}

// The levels the content rules hold for: every one.
std::vector<const Level*> RuledLevels() {
    // The pointers refer to the static vector behind Levels(), so they outlive the returned list.
    std::vector<const Level*> out;
    for (const Level& l : Levels()) out.push_back(&l);
    return out;
}

TEST(LevelSetTest, TheLevelsRunFromOneWithoutAGap) {
    const std::string oldRoot = host::Resources::Root();
    host::Resources::SetRoot(FH_RESOURCES_DIR);
    std::set<int> numbers;
    // The path has to end in the number, so "Level_12" gives 12 while a name with something after
    // the digits is passed over.
    const std::regex name(R"(.*Level_([0-9]+)$)");
    for (const std::string& path : host::Resources::List("Levels")) {
        std::smatch m;
        if (std::regex_match(path, m, name)) numbers.insert(std::stoi(m[1]));
    }
    host::Resources::SetRoot(oldRoot);
    // Both ends of the set are dereferenced below, which needs at least one number.
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(*numbers.begin(), 1);
    // With 1 as the smallest number, a set without gaps has as many members as its largest number.
    // For 1, 2 and 4 the size is 3 against 4, and the test fails. The check needs the one above
    // it: 0, 1 and 3 would pass here.
    EXPECT_EQ(static_cast<int>(numbers.size()), *numbers.rbegin())
        << "a number between 1 and " << *numbers.rbegin() << " has no file";
    // Levels() stops at the first missing number, while the set comes from listing the folder;
    // equal sizes mean that the reader reached every listed level.
    EXPECT_EQ(Levels().size(), numbers.size());
}

TEST(LevelSetTest, EveryLevelHasABudgetATargetAndTheGradeOfTheCurve) {
    for (const Level* l : RuledLevels()) {
        SCOPED_TRACE("level " + std::to_string(l->number));
        EXPECT_GT(l->data.move, 0);
        EXPECT_EQ(l->data.hard, level_plan::Grade(l->number));
        // A level without any target slot could not be won by collecting, so at least one must be
        // in use.
        EXPECT_FALSE(lf::Analyse(l->data).targetSlots.empty());
        const lf::Features f = lf::Analyse(l->data);
        EXPECT_GE(f.colours, 4);
        EXPECT_LE(f.colours, 6);
    }
}

TEST(LevelSetTest, EveryAreaButTheLastKeepsPlayThere) {
    // The rule answers with a text, and an empty one means that the level keeps it. Comparing with
    // "" prints the reason when it fails.
    for (const Level* l : RuledLevels()) EXPECT_EQ(lf::AreaRuleProblem(l->data), "") << "level " << l->number;
}

TEST(LevelSetTest, SpreadingGrassNeverReachesAVaseBeforeItIsReleased) {
    for (const Level* l : RuledLevels()) EXPECT_EQ(lf::GrassVaseProblem(l->data), "") << "level " << l->number;
}

TEST(LevelSetTest, EachFamilyFirstAppearsOnItsDebutLevel) {
    lf::Coverage c;
    for (const Level* l : RuledLevels()) c.Add(l->number, l->data);
    for (const auto& d : level_plan::kDebuts) {
        // A family whose debut lies beyond the last built-in level is not due yet and is passed
        // over.
        if (d.level > Levels().back().number) continue;
        ASSERT_TRUE(c.first.count(d.family)) << d.name << " appear in no level";
        EXPECT_EQ(c.first.at(d.family), d.level) << d.name;
    }
}

// The checks above catch what they are for: small levels that break each rule.
TEST(LevelSetTest, TheRuleChecksRefuseTheirFaults) {
    // Builds only the fields the rules need; the rest of the board keeps its defaults.
    auto board = [](int w, int h, std::vector<int> map, std::vector<fh::Area> areas) {
        fh::BoardData b;
        b.width = w;
        b.height = h;
        b.map = std::move(map);
        b.areaList = std::move(areas);
        return b;
    };
    // Two areas of a 3 x 4 board: rows 2-3 first, rows 0-1 last.
    const std::vector<fh::Area> two = {{0, {0, 3}, {2, 2}}, {1, {0, 1}, {2, 0}}};
    auto level = [](std::vector<int> targets, std::vector<fh::BoardData> boards) {
        fh::LevelData d;
        d.targetList = std::move(targets);
        d.boardData = std::move(boards);
        return d;
    };
    const std::vector<int> plain(12, 0);
    std::vector<int> grassLow = plain;
    grassLow[0] = 600;  // grass in the last area only
    std::vector<int> grassBoth = grassLow;
    // The map runs row by row from the bottom, so an index is row * 3 + column. Index 9 is row 3,
    // column 0, in the first area, while index 0 lies in the last.
    grassBoth[9] = 600;
    std::vector<int> butterflyTop = plain;
    // Index 10 is row 3, column 1, so the butterfly stands in the first area.
    butterflyTop[10] = 20023;
    struct Case {
        const char* what;
        fh::LevelData level;
        // True when the rule should find no problem. The grass cases further down use the field in
        // the same sense.
        bool keepsPlay;
    };
    // One list per kind of target, each with a single slot filled. The slot decides the kind: 4 is
    // a colour, 8 grass, 9 butterflies and 10 jewels.
    std::vector<int> red(13, 0), grass(13, 0), butterflies(13, 0), jewels(13, 0);
    red[4] = 20;
    grass[8] = 1;
    butterflies[9] = 1;
    jewels[10] = 3;
    const std::vector<Case> areaCases = {
        {"colours only, two areas", level(red, {board(3, 4, plain, two)}), false},
        {"jewels move the view", level(jewels, {board(3, 4, plain, two)}), true},
        {"grass only in the last area", level(grass, {board(3, 4, grassLow, two)}), false},
        {"grass in both areas", level(grass, {board(3, 4, grassBoth, two)}), true},
        {"a butterfly in the first area", level(butterflies, {board(3, 4, butterflyTop, two)}), true},
        {"a butterfly but no butterfly target", level(red, {board(3, 4, butterflyTop, two)}), false},
        {"a first board without a keeping target",
         level(red, {board(3, 2, std::vector<int>(6, 0), {{0, {0, 1}, {2, 0}}}),
                     board(3, 2, std::vector<int>(6, 0), {{0, {0, 1}, {2, 0}}})}),
         false},
        {"one area", level(red, {board(3, 2, std::vector<int>(6, 0), {{0, {0, 1}, {2, 0}}})}), true},
    };
    // An empty answer must go with `keepsPlay`, so the table catches both a fault let through and
    // a good level refused.
    for (const Case& c : areaCases) EXPECT_EQ(lf::AreaRuleProblem(c.level).empty(), c.keepsPlay) << c.what;

    // A 1 x 2 vase at the top-left, covering rows 3 and 2 under ice.
    std::vector<int> vaseTop = plain;
    // The code adds the vase, 1000000, to the ice under it, 100. Index 9 is the top-left cell; the
    // cell below it, index 6, carries only its ice because the vase is written once.
    vaseTop[9] = 1000100;
    vaseTop[6] = 100;
    std::vector<int> vaseAndGrassLow = vaseTop;
    // Index 2 is row 0, column 2: the bottom row, outside the first area of both two-area layouts.
    vaseAndGrassLow[2] = 600;
    std::vector<int> vaseAndGrassTop = vaseTop;
    // Index 11 is row 3, column 2, so this grass shares the first area with the vase.
    vaseAndGrassTop[11] = 600;
    std::vector<int> vases(13, 0);
    vases[7] = 1;
    const std::vector<fh::Area> whole = {{0, {0, 3}, {2, 0}}};
    // Rows 1-3 first, then rows 0-2: grass from row 0 can spread into rows 1 and 2.
    const std::vector<fh::Area> overlapping = {{0, {0, 3}, {2, 1}}, {1, {0, 2}, {2, 0}}};
    // In the overlapping layout the first area holds the whole vase, rows 2 and 3. The second
    // still shows row 2, next to the grass that comes up from row 0. A vase target means that the
    // vase is gone before the view moves; without one it may still stand there, so the same board
    // is refused.
    const std::vector<Case> grassCases = {
        {"grass beside a vase in one area", level(vases, {board(3, 4, vaseAndGrassLow, whole)}), false},
        {"the grass in a later area apart from the vase", level(red, {board(3, 4, vaseAndGrassLow, two)}), true},
        {"the vase released in the area before the grass comes",
         level(vases, {board(3, 4, vaseAndGrassLow, overlapping)}), true},
        {"the same without a vase target", level(red, {board(3, 4, vaseAndGrassLow, overlapping)}), false},
        {"grass in the vase's own area", level(vases, {board(3, 4, vaseAndGrassTop, two)}), false},
        {"grass and vase on different boards",
         level(vases, {board(3, 4, vaseTop, whole), board(3, 4, grassLow, whole)}), true},
    };
    for (const Case& c : grassCases) EXPECT_EQ(lf::GrassVaseProblem(c.level).empty(), c.keepsPlay) << c.what;
}

// The coverage of a set names what it lacks and nothing it shows.
TEST(LevelSetTest, TheCoverageNamesWhatASetLacks) {
    fh::LevelData d;
    d.targetList = {0, 12, 0, 0, 0, 0, 0, 2};  // blue and vases
    d.probabilityList = {1, 1, 1, 1, 0, 0, 0};
    // The second entry is the one above zero and is reported as skill colour 2, so the names count
    // from 1 while the list counts from 0.
    d.skillProbabilityList = {0, 20};
    fh::BoardData b;
    b.width = 3;
    b.height = 2;
    b.map = {1000100, 0, 200, 100, 0, 0};  // a 1 x 2 vase over ice, and stronger ice beside it
    b.areaList = {{0, {0, 1}, {2, 0}}};
    b.createrList = {{2, 5, {1, 1}}};
    d.boardData = {b};
    lf::Coverage c;
    c.Add(71, d);
    const std::vector<std::string> missing = c.Missing();
    // Compares whole names, so the family "ice" and the single code "ice 100" are separate entries
    // and one cannot stand in for the other.
    auto lacks = [&](const std::string& what) { return std::find(missing.begin(), missing.end(), what) != missing.end(); };
    for (const char* shown : {"ice 100", "ice 200", "vase 1000000", "spawner kind 2", "target slot 1", "target slot 7",
                              "skill colour 2", "ice", "strong ice", "vases"})
        EXPECT_FALSE(lacks(shown)) << shown;
    for (const char* lacking : {"ice 300", "vase 1100000", "spawner kind 1", "spawner kind 13", "target slot 0",
                                "skill colour 1", "grass", "treasures", "brambles 10000"})
        EXPECT_TRUE(lacks(lacking)) << lacking;
    // The number given to Add comes back as the first level of the family.
    EXPECT_EQ(c.first.at(level_plan::Family::Vase), 71);
    EXPECT_EQ(c.skillLevels, 1);
}

// Each board of each level built as the level scene builds it, with one seed per test.
class LevelBuildTest : public EngineTest, public ::testing::WithParamInterface<std::uint64_t> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The shipped files must stay reachable for the whole test, so the old root is kept in a
        // member until TearDown.
        oldRoot_ = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
    }
    void TearDown() override {
        // The list and the root are put back while the engine still stands, in the reverse order
        // of SetUp.
        fh::GlobalVariables::probabilityList.reset();
        host::Resources::SetRoot(oldRoot_);
        EngineTest::TearDown();
    }

private:
    std::string oldRoot_;
};

TEST_P(LevelBuildTest, EveryBoardStartsWithoutAReadyMatchAndWithAMove) {
    // The factor keeps the seeds of different runs apart: level 5 gets 7924 in the first run and
    // 15843 in the second. Levels of one run differ by their number, so a failure can be repeated
    // from the parameter and the level.
    for (const Level& l : Levels())
        for (const std::string& p :
             board_start::Problems(l.data, GetParam() * 7919 + static_cast<std::uint64_t>(l.number)))
            ADD_FAILURE() << "level " << l.number << " " << p;
}

INSTANTIATE_TEST_SUITE_P(Seeds, LevelBuildTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
