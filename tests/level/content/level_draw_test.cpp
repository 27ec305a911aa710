// The level generator's drawing, without its auto-play: what it lays out for every number it writes
// reads and passes the checks, keeps the rules, follows the curve's grade and starts well; the same
// seed draws the same levels; and the drawn set shows every kind, each family first on its debut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/events/GlobalVariables.h"
#include "level/content/BoardStart.h"
#include "level/content/LevelDraw.h"
#include "level/content/LevelFeatures.h"
#include "level/content/LevelPlan.h"
#include "level/controller/LevelFile.h"

namespace {

namespace ld = level_draw;
namespace lf = level_features;

constexpr std::uint64_t kSeed = 26;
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
    fh::GlobalVariables::probabilityList.reset();
    fh::LevelData back;
    fh::LevelProblem p;
    if (!fh::LevelFile::ReadText(ld::Text(d), back, p, n)) out.push_back("refused: " + p.Text());
    fh::GlobalVariables::probabilityList.reset();
    if (std::string r = lf::RuleProblem(n, d); !r.empty()) out.push_back(r);
    if (d.hard != level_plan::Grade(n)) out.push_back("grade " + std::to_string(d.hard));
    const lf::Features f = lf::Analyse(d);
    if (f.colours < 4 || f.colours > 6) out.push_back(std::to_string(f.colours) + " colours");
    for (const fh::BoardData& b : d.boardData)
        for (const fh::Area& a : b.areaList) {
            const int w = a.end.x - a.start.x + 1, h = a.start.y - a.end.y + 1;
            if (w < 7 || w > 9 || h < 7 || h > 10)
                out.push_back("a window of " + std::to_string(w) + " x " + std::to_string(h));
        }
    return out;
}

class LevelDrawTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        fh::GlobalVariables::probabilityList.reset();
        EngineTest::TearDown();
    }
};

TEST(LevelDrawSeedTest, TheSameSeedDrawsTheSameLevelAndAnotherSeedAnother) {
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
        const ld::Plan plan = ld::DrawPlan(n, variant, kSeed);
        for (double scale : {0.55, 1.0, 1.7}) {
            const ld::Drawn drawn = ld::Draw(plan, scale);
            if (!drawn.problem.empty()) continue;  // the generator draws another variant
            for (const std::string& f : Faults(n, drawn.data))
                ADD_FAILURE() << "level " << n << " scale " << scale << ": " << f;
        }
        const ld::Drawn drawn = ld::Draw(plan, 1.0);
        if (!drawn.problem.empty()) continue;
        for (const std::string& p : board_start::Problems(drawn.data, static_cast<std::uint64_t>(n * 31 + variant)))
            ADD_FAILURE() << "level " << n << " " << p;
    }
}

TEST_P(LevelDrawTest, TheDrawnSetShowsEveryKindAndEachFamilyFirstOnItsDebutLevel) {
    const int variant = GetParam();
    lf::Coverage c;
    for (int n : Generated()) {
        const ld::Drawn drawn = ld::Draw(ld::DrawPlan(n, variant, kSeed), 1.0);
        if (drawn.problem.empty()) c.Add(n, drawn.data);
    }
    for (const std::string& m : c.Missing()) ADD_FAILURE() << "the set lacks " << m;
    for (const auto& d : level_plan::kDebuts) {
        ASSERT_TRUE(c.first.count(d.family)) << d.name;
        EXPECT_EQ(c.first.at(d.family), d.level) << d.name;
    }
}

TEST(LevelDrawFallbackTest, EveryNumberLaysOutInSomeVariant) {
    for (int n : Generated()) {
        bool any = false;
        for (int v = 0; v < kVariants && !any; ++v) any = ld::Draw(ld::DrawPlan(n, v, kSeed), 1.0).problem.empty();
        EXPECT_TRUE(any) << "level " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, LevelDrawTest, ::testing::Range(0, kVariants));

}  // namespace
