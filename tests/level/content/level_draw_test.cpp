// The level generator's drawing, without its auto-play: what it lays out for every number it writes
// reads and passes the checks, keeps the rules, follows the curve's grade and starts well; the same
// seed draws the same levels; and the drawn set, with the hand-made levels, shows every kind, each
// family first on its debut.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/content/BoardStart.h"
#include "level/content/LevelDraw.h"
#include "level/content/LevelFeatures.h"
#include "level/content/LevelPlan.h"
#include "level/controller/LevelFile.h"

namespace {

namespace ld = level_draw;
namespace lf = level_features;

// Each draw here uses this seed, so a failure repeats with the same level; only the seed test also
// draws with the next one, 27.
constexpr std::uint64_t kSeed = 26;
// Variants run from 0 to 3. The parameterised tests take one each, the schedule and fallback tests
// loop over them.
constexpr int kVariants = 4;

std::vector<int> Generated() {
    std::vector<int> out;
    for (int n = 1; n <= level_plan::kLevels; ++n)
        if (level_plan::IsGenerated(n)) out.push_back(n);
    return out;
}

// What is wrong with a drawn level, by the checks a written level must pass.
std::vector<std::string> Faults(int n, const fh::LevelData& d) {
    std::vector<std::string> out;
    // The probability list is global, so it is cleared before and after the read: no list from an
    // earlier level can colour this one, and this one leaves nothing for the next.
    fh::GlobalVariables::probabilityList.reset();
    fh::LevelData back;
    fh::LevelProblem p;
    // The level goes through its written text and the reader, so a value the reader refuses shows
    // up here. The result in `back` is dropped; the checks below look at `d` itself.
    if (!fh::LevelFile::ReadText(ld::Text(d), back, p, n)) out.push_back("refused: " + p.Text());
    fh::GlobalVariables::probabilityList.reset();
    if (std::string r = lf::RuleProblem(n, d); !r.empty()) out.push_back(r);
    if (d.hard != level_plan::Grade(n)) out.push_back("grade " + std::to_string(d.hard));
    const lf::Features f = lf::Analyse(d);
    if (f.colours < 4 || f.colours > 6) out.push_back(std::to_string(f.colours) + " colours");
    for (const fh::BoardData& b : d.boardData)
        for (const fh::Area& a : b.areaList) {
            // Both corners are inclusive and y grows upwards, with `start` at the top left, so the
            // height subtracts the other way round. A start of (0, 9) and an end of (8, 0) give 9
            // x 10, the largest window allowed.
            const int w = a.end.x - a.start.x + 1, h = a.start.y - a.end.y + 1;
            if (w < 7 || w > 9 || h < 7 || h > 10)
                out.push_back("a window of " + std::to_string(w) + " x " + std::to_string(h));
        }
    return out;
}

// The parameter is the variant number, so each test body runs once per variant and a failure names
// the one at fault.
class LevelDrawTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    // The global list goes before the engine does, so the next test starts without the weights of
    // the last drawn level.
    void TearDown() override {
        fh::GlobalVariables::probabilityList.reset();
        EngineTest::TearDown();
    }
};

TEST(LevelDrawSeedTest, TheSameSeedDrawsTheSameLevelAndAnotherSeedAnother) {
    // Comparing the written text covers whatever a level file holds. Two draws from equal
    // arguments must agree, while changing the seed or the variant alone must give another level.
    for (int n : {12, 44, 75, 141, 205}) {
        SCOPED_TRACE("level " + std::to_string(n));
        const std::string once = ld::Text(ld::Draw(ld::DrawPlan(n, 0, kSeed), 1.0).data);
        EXPECT_EQ(ld::Text(ld::Draw(ld::DrawPlan(n, 0, kSeed), 1.0).data), once);
        EXPECT_NE(ld::Text(ld::Draw(ld::DrawPlan(n, 0, kSeed + 1), 1.0).data), once);
        EXPECT_NE(ld::Text(ld::Draw(ld::DrawPlan(n, 1, kSeed), 1.0).data), once);
    }
}

// Every variant the generator may fall back on, at the scales its tuning reaches.
TEST_P(LevelDrawTest, EveryDrawnLevelReadsKeepsTheRulesAndStartsWell) {
    const int variant = GetParam();
    for (int n : Generated()) {
        // One plan serves all three scales, so the levels compared differ only by the scale handed
        // to Draw.
        const ld::Plan plan = ld::DrawPlan(n, variant, kSeed);
        for (double scale : {0.55, 1.0, 1.7}) {
            const ld::Drawn drawn = ld::Draw(plan, scale);
            // A draw that could not be laid out is passed over, so this test alone would accept a
            // number that never works. LevelDrawFallbackTest covers that case at scale 1.0.
            if (!drawn.problem.empty()) continue;  // the generator draws another variant
            for (const std::string& f : Faults(n, drawn.data))
                ADD_FAILURE() << "level " << n << " scale " << scale << ": " << f;
        }
        const ld::Drawn drawn = ld::Draw(plan, 1.0);
        if (!drawn.problem.empty()) continue;
        // The start is checked at scale 1.0 only. The seed differs for each pair of level and
        // variant because the variant stays below 31: level 12 with variant 3 gives 375.
        for (const std::string& p : board_start::Problems(drawn.data, static_cast<std::uint64_t>(n * 31 + variant)))
            ADD_FAILURE() << "level " << n << " " << p;
    }
}

// The hand-made levels as written: the drawn levels make a set with them.
const std::vector<lf::NumberedLevel>& HandMade() {
    // The levels are read on the first call and kept for the whole run, so callers may hold
    // references to them.
    static const std::vector<lf::NumberedLevel> levels = [] {
        // The resource root is shared by the whole process. It points at the shipped files only
        // during the read and is then put back for the tests that follow.
        const std::string oldRoot = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        std::vector<std::string> problems;
        std::vector<lf::NumberedLevel> all = lf::ReadBuiltIn(problems);
        host::Resources::SetRoot(oldRoot);
        std::vector<lf::NumberedLevel> out;
        for (lf::NumberedLevel& l : all)
            if (!level_plan::IsGenerated(l.number)) out.push_back(std::move(l));
        return out;
    }();
    return levels;
}

TEST_P(LevelDrawTest, TheDrawnSetShowsEveryKindAndEachFamilyFirstOnItsDebutLevel) {
    const int variant = GetParam();
    lf::Coverage c;
    for (const lf::NumberedLevel& l : HandMade()) c.Add(l.number, l.data);
    for (int n : Generated()) {
        const ld::Drawn drawn = ld::Draw(ld::DrawPlan(n, variant, kSeed), 1.0);
        // A failed draw adds nothing to the coverage. If it is a debut level that fails in this
        // variant, the family turns up later or not at all, and the debut check below reports it.
        if (drawn.problem.empty()) c.Add(n, drawn.data);
    }
    for (const std::string& m : c.Missing()) ADD_FAILURE() << "the set lacks " << m;
    for (const auto& d : level_plan::kDebuts) {
        // The assertion has to come before `at`, which throws for a family the set does not show.
        ASSERT_TRUE(c.first.count(d.family)) << d.name;
        EXPECT_EQ(c.first.at(d.family), d.level) << d.name;
    }
}

// What the schedule asks of a level, read back from every variant the generator can lay out.
std::vector<std::string> Lacks(const ld::Forced& want, const fh::LevelData& d) {
    const lf::Features f = lf::Analyse(d);
    std::vector<std::string> out;
    // Records `what` only when the condition fails. A zero or unset field of `want` asks for
    // nothing, so its check is skipped altogether.
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) out.push_back(what);
    };
    if (want.spawner) need(f.spawnKinds.count(want.spawner) > 0, "spawner kind " + std::to_string(want.spawner));
    if (want.areas) {
        // The areas must lie on one board: boards with 2 and 3 areas give 3, not 5. More than
        // asked is accepted, while the number of boards below must match exactly.
        int most = 0;
        for (const fh::BoardData& b : d.boardData) most = std::max(most, static_cast<int>(b.areaList.size()));
        need(most >= want.areas, std::to_string(want.areas) + " areas on a board");
    }
    if (want.boards) need(f.boards == want.boards, std::to_string(want.boards) + " boards");
    if (want.belt == ld::BeltKind::Closed) need(f.closedBelt, "a closed belt");
    // A belt under a gap is also an open belt, so it has to pass this check and the one for port
    // cells.
    if (want.belt == ld::BeltKind::Open || want.belt == ld::BeltKind::UnderGap) need(f.openBelt, "an open belt");
    if (want.belt == ld::BeltKind::UnderGap) need(f.portCells, "port cells under the belt");
    if (want.portals) need(f.Has(level_plan::Family::Portal), "portals");
    if (want.vase) need(f.vaseCodes.count(want.vase) > 0, "vase " + std::to_string(want.vase));
    if (want.stage) {
        // Stays null for a family without a set of stages of its own; then it is enough that the
        // family appears at all.
        const std::set<int>* stages = nullptr;
        switch (want.stageFamily) {
            case level_plan::Family::StrongIce: stages = &f.iceStages; break;
            case level_plan::Family::Bramble: stages = &f.brambleStages; break;
            case level_plan::Family::StrongBox: stages = &f.boxStages; break;
            case level_plan::Family::Button: stages = &f.buttonStages; break;
            case level_plan::Family::Honey: stages = &f.honeyStages; break;
            default: break;
        }
        if (stages) need(stages->count(want.stage) > 0, "stage " + std::to_string(want.stage));
        else need(f.Has(want.stageFamily), std::string(level_plan::DebutOf(want.stageFamily).name));
    }
    if (want.emptyTreasure) need(f.emptyTreasure, "empty treasures");
    // Slot 13 of the target list counts the cats. Fish on the board are not enough, the level must
    // also ask for them.
    if (want.cats) need(f.Has(level_plan::Family::CatFish) && lf::Target(d, 13) > 0, "a cat target");
    if (want.skillColour) need(f.skillColour == want.skillColour, "skill colour " + std::to_string(want.skillColour));
    return out;
}

TEST(LevelDrawScheduleTest, EveryScheduledLevelCarriesWhatItIsScheduledFor) {
    for (const auto& [n, want] : ld::TheSchedule()) {
        // Hand-made levels are not drawn, and drafts are not yet held to the schedule.
        if (!level_plan::IsGenerated(n) || level_plan::IsDraft(n)) continue;
        bool laidOut = false;
        for (int v = 0; v < kVariants; ++v) {
            const ld::Drawn drawn = ld::Draw(ld::DrawPlan(n, v, kSeed), 1.0);
            if (!drawn.problem.empty()) continue;
            // One variant that lays out is enough for the number, but each one that does must
            // carry everything scheduled.
            laidOut = true;
            for (const std::string& lack : Lacks(want, drawn.data))
                ADD_FAILURE() << "level " << n << " variant " << v << " lacks " << lack;
        }
        EXPECT_TRUE(laidOut) << "level " << n;
    }
}

TEST(LevelDrawFallbackTest, EveryNumberLaysOutInSomeVariant) {
    for (int n : Generated()) {
        bool any = false;
        // The loop stops at the first variant that works: if variant 0 fails and 1 succeeds, 2 and
        // 3 are not drawn.
        for (int v = 0; v < kVariants && !any; ++v) any = ld::Draw(ld::DrawPlan(n, v, kSeed), 1.0).problem.empty();
        EXPECT_TRUE(any) << "level " << n;
    }
}

// The end of Range is exclusive, so this gives the variants 0, 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Variants, LevelDrawTest, ::testing::Range(0, kVariants));

}  // namespace
