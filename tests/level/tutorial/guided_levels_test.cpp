// The shipped guided levels played as a new player follows their guide: each step's hand moves are
// taken as shown, each is a match the game accepts, each special the guide points at is in place
// (nothing reported), and the tool and obstacle levels show their steps.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/lang/LocalizationText.h"
#include "host/ui_controls.h"
#include "level/tutorial/GuideFixture.h"
#include "level/ui/GameSceneUIManager.h"

namespace {

using fh::GameLogic;
using fh::guide::GuideCell;

class GuidedLevelPlayTest : public GuideTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    // The hand stands on the cell's position.
    bool HandOn(GuideCell c) {
        const host::Vec2 at = CanvasOf(c);
        const host::Vec3 hand = G().hand->position();
        // The guide canvas's origin is its centre.
        return std::abs(hand.x + host::kCanvasWidth / 2.0f - at.x) < 2 && std::abs(hand.y + host::kCanvasHeight / 2.0f - at.y) < 2;
    }
};

TEST_P(GuidedLevelPlayTest, EveryHandMoveIsAMatchAndEverySpecialIsInPlace) {
    const auto [level, seed] = GetParam();
    // The games of the hand-made levels' own check, now with the guide on.
    engine().rng().Seed(static_cast<std::uint64_t>(seed) * 104729u + static_cast<std::uint64_t>(level));
    GameLogic* logic = PlayNewest(level);
    ASSERT_NE(logic, nullptr);
    const std::vector<fh::guide::BoardStep>& steps = *fh::guide::BoardSteps(level);
    for (int step = 1; step <= static_cast<int>(steps.size()); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(G().Step(), step) << "the step did not come";
        ASSERT_FALSE(logic->isFinish) << "the level was won before the guide's last step";
        const fh::guide::BoardStep& s = steps[static_cast<std::size_t>(step - 1)];
        EXPECT_TRUE(HandOn(s.from)) << "the hand does not start on the step's cell";
        EXPECT_TRUE(InHole(CanvasOf(s.from)));
        for (const GuideCell& to : s.to) EXPECT_TRUE(InHole(CanvasOf(to)));
        if (s.check || s.to.empty()) {
            EXPECT_TRUE(CellAt(s.from).element()->IsBomb()) << "no special where the hand points";
        }
        const int moves = logic->TotleMoveCount();
        FollowStep(level);
        EXPECT_FALSE(MaskShown()) << "the move did not hide the step";
        // Level 1's timed tips keep level jobs running, so its last move is waited for by the step.
        for (int k = 0; k < 64 * 30 && G().Step() == step && !logic->isFinish; ++k) Step(1);
        EXPECT_EQ(logic->TotleMoveCount(), moves + 1) << "the move was not a match the game took";
        ASSERT_FALSE(logic->isLost);
    }
    if (level == 1) {
        ASSERT_EQ(G().Step(), 3);
        Press({360, 640});
        Press({360, 640});
    }
    EXPECT_TRUE(AnalyticsLines("Guide_BombError").empty()) << AnalyticsLines("Guide_BombError").front();
}

std::vector<std::tuple<int, int>> GuidedGames() {
    std::vector<std::tuple<int, int>> out;
    for (int level = 1; level <= 5; ++level)
        for (int seed = 1; seed <= 20; ++seed) out.emplace_back(level, seed);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GuidedLevelPlayTest, ::testing::ValuesIn(GuidedGames()), [](const auto& info) {
    return "Level" + std::to_string(std::get<0>(info.param)) + "Seed" + std::to_string(std::get<1>(info.param));
});

// Each tool level: the button tip, then the cell tip on cells the board has; following it uses the
// tool and ends the guide.
TEST_F(GuideTest, EachToolLevelTeachesItsToolOnItsCells) {
    for (int level : {9, 19, 28}) {
        SCOPED_TRACE("level " + std::to_string(level));
        dialogs->CloseAllDialogs();
        GameLogic* logic = PlayNewest(level);
        ASSERT_NE(logic, nullptr);
        const fh::guide::ToolScript& t = *fh::guide::ToolStep(level);
        ASSERT_EQ(G().Step(), 1);
        EXPECT_TRUE(G().TipObject(t.highlight)->activeSelf());
        fh::GameSceneUIManager::Instance()->itemToggleArray[static_cast<std::size_t>(t.slot)]->SetIsOn(true);
        ASSERT_EQ(logic->dropType(), t.type);
        const fh::guide::BoardStep& cell = t.cellTip;
        EXPECT_TRUE(InHole(CanvasOf(cell.from)));
        EXPECT_TRUE(G().TipObject(cell.picture)->activeSelf());
        EXPECT_FALSE(CellAt(cell.from).empty);
        const int used = logic->DropUseNum;
        Tap(cell.from);
        if (!cell.to.empty()) Tap(cell.to.front());
        EXPECT_FALSE(MaskShown());
        ASSERT_TRUE(WaitForRest());
        EXPECT_EQ(logic->DropUseNum, used + 1) << "the tool was not used";
        EXPECT_FALSE(logic->isGuiding);
        EXPECT_EQ(G().Step(), 2);
    }
}

// Each debut level opens with its obstacle's panel, closed by its control.
TEST_F(GuideTest, EachDebutLevelShowsItsObstaclesPanel) {
    for (int level : {6, 8, 11, 13, 16, 21, 31, 51, 71, 91, 121, 151, 181, 221}) {
        SCOPED_TRACE("level " + std::to_string(level));
        dialogs->CloseAllDialogs();
        GameLogic* logic = PlayNewest(level);
        ASSERT_NE(logic, nullptr);
        ASSERT_EQ(G().Step(), 1);
        EXPECT_TRUE(G().skillTip->activeSelf());
        ASSERT_EQ(G().SkillRoot->ChildCount(), 1u) << "no animation for " << fh::guide::ObstacleTemplate(level);
        EXPECT_EQ(G().SkillRoot->Child(0)->name, fh::guide::ObstacleTemplate(level).substr(14));
        EXPECT_EQ(G().skillTipText->KeyString, "guide_" + std::to_string(level) + "_1");
        G().closeControl->Get<host::Button>()->Press();
        EXPECT_FALSE(G().skillTip->activeSelf());
        EXPECT_FALSE(logic->isGuiding);
    }
}

}  // namespace
