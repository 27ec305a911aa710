// The hand-made levels as they are played: the moves the first levels' guides demonstrate are
// matches whatever the refill brings, and each cell a guide step sets off holds a special when that
// step comes; the tool levels hold what their tool is for; and every hand-made level plays itself
// to its end.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "level/LevelSoak.h"
#include "level/content/LevelPlan.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"
#include "match3/Soak.h"

namespace {

using fh::Board;
using fh::Element;

// A cell as the guide scripts name it: row first, row 0 at the bottom.
struct At {
    int row, col;
};

// One guide step: a swap from `from` to `to`, or a tap on `from` (a second tap sets its special off);
// `check` asks that `from` hold a special when the step comes.
struct GuideStep {
    At from;
    At to;
    bool tap;
    bool check;
};

GuideStep Swap(At a, At b, bool check = false) { return {a, b, false, check}; }
GuideStep TapOn(At a, bool check = true) { return {a, a, true, check}; }

// The moves of the first five levels' guides, in order. A step that shows a special's four moves is
// played with the first of them.
const std::vector<GuideStep>& Script(int level) {
    static const std::vector<std::vector<GuideStep>> scripts = {
        {},
        {Swap({5, 2}, {4, 2}), Swap({1, 4}, {1, 3})},
        {Swap({7, 1}, {6, 1}), TapOn({5, 1}), Swap({2, 3}, {2, 4}), Swap({2, 4}, {1, 4}, true)},
        {Swap({7, 3}, {7, 4}), TapOn({5, 4}), Swap({2, 4}, {1, 4}), Swap({1, 4}, {0, 4}, true)},
        {Swap({7, 5}, {7, 4}), TapOn({6, 4}), Swap({3, 4}, {2, 4}, true)},
        // The last tap has no check in the guide; the level keeps a special there all the same.
        {Swap({7, 5}, {6, 5}), Swap({6, 5}, {5, 5}, true), TapOn({1, 5})},
    };
    return scripts.at(static_cast<std::size_t>(level));
}

class HandLevelTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
    }
    host::Vec2 CanvasOf(const Element& e) { return host::Camera::Main()->WorldToCanvas(e.WorldPosition()); }
    void Tap(const Element& e) {
        engine().input().PointerDown(CanvasOf(e));
        Step(1);
        engine().input().PointerUp(CanvasOf(e));
        Step(8);  // past the tap interval
    }
};

class GuidedLevelTest : public HandLevelTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(GuidedLevelTest, TheGuidesMovesAreMatchesAndItsSpecialsAreInPlace) {
    const auto [level, seed] = GetParam();
    engine().rng().Seed(static_cast<std::uint64_t>(seed) * 104729u + static_cast<std::uint64_t>(level));
    fh::GameLogic* logic = Play(level);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(WaitForRest(*logic));
    int step = 0;
    for (const GuideStep& s : Script(level)) {
        ++step;
        // Only the last move may win the level: the guide's steps come before the end.
        ASSERT_FALSE(logic->isFinish) << "the level was won before the guide's last step";
        SCOPED_TRACE("step " + std::to_string(step));
        Board& b = *logic->currentBoard;
        fh::Cell* from = b.GetCell(s.from.row, s.from.col);
        fh::Cell* to = b.GetCell(s.to.row, s.to.col);
        ASSERT_TRUE(from && to && from->element() && to->element());
        if (s.check || s.tap) {
            EXPECT_TRUE(from->element()->IsBomb()) << "no special at the step's cell";
        }
        const int moves = logic->TotleMoveCount();
        Tap(*from->element());
        if (s.tap)
            Tap(*from->element());
        else
            Tap(*to->element());
        ASSERT_TRUE(WaitForRest(*logic)) << "the board did not come to rest";
        EXPECT_EQ(logic->TotleMoveCount(), moves + 1) << "the move was not taken";
        ASSERT_FALSE(logic->isLost);
    }
}

std::vector<std::tuple<int, int>> GuidedGames() {
    std::vector<std::tuple<int, int>> out;
    for (int level = 1; level <= 5; ++level)
        for (int seed = 1; seed <= 20; ++seed) out.emplace_back(level, seed);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GuidedLevelTest, ::testing::ValuesIn(GuidedGames()),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Where each tool level's guide points, a piece worth the tool: a bramble over a wanted piece for the
// spoon, grass to spread along a row and a column for the hammer, two specials to join for the glove.
TEST_F(HandLevelTest, TheToolCellsHoldWhatTheToolIsFor) {
    struct Case {
        int level;
        std::vector<At> cells;
        bool (*worth)(const fh::Cell&);
    };
    const std::vector<Case> cases = {
        {9, {{8, 5}}, [](const fh::Cell& c) { return c.HaveBramble(); }},
        {19, {{6, 5}}, [](const fh::Cell& c) { return c.HaveGrass(); }},
        {28, {{2, 5}, {3, 5}}, [](const fh::Cell& c) { return c.element() && c.element()->IsBomb(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        dialogs->CloseAllDialogs();
        fh::GameLogic* logic = Play(c.level);
        ASSERT_NE(logic, nullptr);
        for (const At& at : c.cells) {
            const fh::Cell* cell = logic->currentBoard->GetCell(at.row, at.col);
            ASSERT_NE(cell, nullptr) << at.row << "," << at.col;
            EXPECT_FALSE(cell->empty) << at.row << "," << at.col;
            EXPECT_NE(cell->element(), nullptr) << at.row << "," << at.col;
            EXPECT_TRUE(c.worth(*cell)) << at.row << "," << at.col;
        }
    }
}

class HandLevelSoakTest : public HandLevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(HandLevelSoakTest, PlaysItselfToItsEnd) {
    engine().rng().Seed(26);
    fh::GameConfig::isActiveGuide = false;
    const level_soak::Game g = level_soak::Play(GetParam(), 20000);
    fh::GameConfig::isActiveGuide = true;
    for (const std::string& f : g.faults) ADD_FAILURE() << f;
    EXPECT_TRUE(g.end == level_soak::End::GameEnd || g.end == level_soak::End::Lost)
        << level_soak::Name(g.end) << " after " << g.frames << " frames, " << g.moves << " moves";
    EXPECT_GT(g.moves, 0);
    EXPECT_TRUE(fh::ProcessTool::calls.empty()) << fh::ProcessTool::calls.size() << " calls recorded";
}

INSTANTIATE_TEST_SUITE_P(Levels, HandLevelSoakTest, ::testing::ValuesIn(level_plan::kHandAuthored));

}  // namespace
