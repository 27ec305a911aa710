// The grass and cloud targets count what is really on the board: the level file's count only marks
// the target, and the counter reaches 0 exactly when the last cell is grassed or the last cloud goes.
#include <fstream>
#include <string>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "level/LevelScope.h"
#include "core/config/TestConfig.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"

namespace {

using fh::Board;
using fh::GameLogic;

// Cells that may still be grassed.
int CellsWithoutGrass(const Board& b) {
    int n = 0;
    for (int row = 0; row < b.MaxRow; ++row)
        for (int col = 0; col < b.MaxCol; ++col)
            if (const fh::Cell* c = b.GetCell(row, col); c && !c->empty && !c->isHavaGrass) ++n;
    return n;
}

// Clouds on the board that have not been cleared.
int CloudsLeft(const Board& b) {
    int n = 0;
    for (int row = 0; row < b.MaxRow; ++row)
        for (int col = 0; col < b.MaxCol; ++col) {
            const fh::Cell* c = b.GetCell(row, col);
            const fh::Element* e = c ? c->element() : nullptr;
            if (e && !e->removed && e->color >= 41 && e->color <= 43) ++n;
        }
    return n;
}

struct Case {
    const char* name;
    const char* fixture;
    std::size_t slot;
    int (*left)(const Board&);
    int atStart;
};

const Case kCases[] = {
    {"Grass", "grass_target.json", 8, CellsWithoutGrass, 24},  // 25 cells, one grassed already
    {"Clouds", "cloud_target.json", 11, CloudsLeft, 2},  // a white one and a black one, both spreading
};

class GrassCloudTargetTest : public LevelSceneTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        fh::TestConfig::ResetForTests();
        LevelSceneTest::TearDown();
    }
};

TEST_P(GrassCloudTargetTest, AnAutoPlayedLevelCountsDownToZeroAtTheLastOneAndIsWon) {
    const Case& c = GetParam();
    fh::TestConfig::active = true;
    fh::TestConfig::isAutoMatch = true;
    std::ofstream(dir / "Level" / "level_1.txt") << ReadFixture(c.fixture);
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->levelLoaded);
    const Board& board = *logic->currentBoard;
    const auto& shown = logic->levelData.targetList;
    const auto& collect = logic->levelData.targetListByCollect;
    // The file says 1; the level counts what it holds.
    EXPECT_EQ(c.left(board), c.atStart);
    EXPECT_EQ(collect[c.slot], c.atStart);
    EXPECT_EQ(shown[c.slot], c.atStart);

    bool grew = false;
    int frames = 0, lastSeen = c.atStart;
    while (!logic->isFinish && frames < 64 * 600) {
        Step();
        ++frames;
        const int left = c.left(board);
        grew = grew || left > lastSeen;
        lastSeen = left;
        // What is left to collect is what the board holds; the shown count follows, never below 0.
        ASSERT_EQ(collect[c.slot], left) << "frame " << frames;
        ASSERT_GE(shown[c.slot], collect[c.slot]) << "frame " << frames;
    }
    ASSERT_TRUE(logic->isFinish) << "not won after " << frames << " frames, " << c.left(board) << " left";
    EXPECT_EQ(c.left(board), 0);
    Step(64 * 3);
    EXPECT_EQ(shown[c.slot], 0);
    EXPECT_EQ(collect[c.slot], 0);
    if (c.slot == 11) {
        EXPECT_TRUE(grew) << "the clouds never spread";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, GrassCloudTargetTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
