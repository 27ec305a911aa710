// A short seeded run of the level soak: each authored level plays itself to its end.
#include "level/LevelSceneFixture.h"
#include "level/LevelSoak.h"
#include "match3/ProcessTool.h"

namespace {

class LevelSoakTest : public LevelSceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelSoakTest, AnAutoPlayedLevelEndsWonOrLostWithASoundBoard) {
    const level_soak::Game g = level_soak::Play(GetParam(), 20000);
    for (const std::string& f : g.faults) ADD_FAILURE() << f;
    EXPECT_TRUE(g.end == level_soak::End::GameEnd || g.end == level_soak::End::Lost)
        << level_soak::Name(g.end) << " after " << g.frames << " frames, " << g.moves << " moves";
    EXPECT_GT(g.moves, 0);
    // The rules keep no record of their calls in play, however long it lasts.
    EXPECT_TRUE(fh::ProcessTool::calls.empty()) << fh::ProcessTool::calls.size() << " calls recorded";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSoakTest, ::testing::Values(1, 2, 3));

}  // namespace
