// A level won in its scene: the last piece flies to its icon, the win is settled once it arrives,
// the bonus counters replace the targets and the level ends.
#include <any>
#include <algorithm>
#include <memory>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "level/render/RenderFlights.h"
#include "core/events/MessageDispatcher.h"
#include "host/components.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/Board.h"
#include "match3/ProcessTool.h"
#include "match3/TargetRules.h"

namespace {

using fh::Element;
using fh::GameLogic;

// Counts the GameEnd messages, so the test can tell a level that has not ended yet from one that
// ended exactly once.
class WinSettlementTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::GameEnd, fh::MessageHandler(this, "gameEnd", [this](std::uint32_t, const std::any&) { ++ends; }));
    }
    int ends = 0;
};

TEST_F(WinSettlementTest, TheLastPieceSettlesTheWinWhenItReachesItsIconAndTheLevelEnds) {
    GameLogic* logic = Enter(1);  // targets: colours 1 and 3
    ASSERT_NE(logic, nullptr);
    Step(40);
    fh::Board& board = *logic->currentBoard;
    fh::GameSceneUIManager* ui = fh::GameSceneUIManager::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(logic->tarIDArray, (std::vector<int>{0, 0, 2}));

    // Everything but one piece of colour 3 is collected, and no move is left over.
    auto& left = logic->levelData.targetListByCollect;
    auto& shown = logic->levelData.targetList;
    // Two tallies are followed: left drops as soon as the piece is collected, shown only when the
    // flying copy arrives.
    std::fill(left.begin(), left.end(), 0);
    std::fill(shown.begin(), shown.end(), 0);
    left[2] = 1;
    shown[2] = 1;
    logic->levelData.move = logic->TotleMoveCount();
    Element* piece = nullptr;
    for (const auto& p : board.pieces())
        if (p->typeCode() == 3 && p->cell() && p->cell()->element() == p.get()) piece = p.get();
    ASSERT_NE(piece, nullptr);

    const host::Vec3 icon = ui->GetCollectEndPos(2);
    // The scene's curves carry a piece across the board to its counter within a second.
    const float maxStep = 0.34f;
    // Counted before the collection, so the flying copy shows up as exactly one piece more and its
    // removal as a return to this number.
    const std::size_t pieces = board.pieces().size();
    fh::ProcessTool::UpdateTargetState(board, 3, 4, piece);
    EXPECT_EQ(left[2], 0);
    Step(1);
    EXPECT_TRUE(logic->isFinish);
    ASSERT_EQ(board.pieces().size(), pieces + 1);
    // The copy is taken to be the newest entry, which holds because the size check above has just
    // seen one piece added.
    Element* copy = board.pieces().back().get();
    // The copy is destroyed inside the loop below. The weak token tells when that has happened, so
    // the raw pointer is read only while the piece lives.
    const std::weak_ptr<host::AliveToken> copyAlive = copy->aliveToken();
    EXPECT_FALSE(logic->settled);

    int frames = 1;
    host::Vec3 last = copy->WorldPosition();
    // The limit of 640 frames, ten seconds at 64 frames a second, keeps a win that is not settled
    // from hanging the test.
    while (!logic->settled && frames < 10 * 64) {
        EXPECT_EQ(shown[2], 1);
        if (!copyAlive.expired()) last = copy->WorldPosition();
        Step(1);
        ++frames;
    }
    EXPECT_TRUE(logic->settled);
    EXPECT_GT(frames, 8);
    EXPECT_LE(frames / 64.0f, 1.0f + 2 / 64.0f);
    EXPECT_EQ(shown[2], 0);
    EXPECT_TRUE(logic->isFinishing);
    EXPECT_TRUE(copyAlive.expired());
    EXPECT_EQ(board.pieces().size(), pieces);
    // The last position was read before the frame in which the copy arrived, so one frame's travel
    // is added to the arrival radius.
    EXPECT_LT(host::Vec3::Distance(last, icon), fh::render_flights::kArrivalRadius + maxStep) << "it flew to its icon";

    // The delay in frames is cut to a whole number. The grid must be off at bonus - 2 frames and
    // on at bonus + 1, which leaves room for rounding.
    const int bonus = static_cast<int>((fh::TargetRules::CongratulationStill + fh::TargetRules::BonusGridStill) * 64.0f);
    host::Object* grid = ui->GoldGrid;
    ASSERT_NE(grid, nullptr);
    Step(bonus - 2);
    EXPECT_FALSE(grid->activeSelf());
    Step(3);
    EXPECT_TRUE(grid->activeSelf());
    EXPECT_FALSE(ui->SkillRoot->activeSelf());
    EXPECT_EQ(ends, 0);
    Step(16);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(logic->BombToGold);
    EXPECT_FALSE(logic->BombAutoBomb());
}

}  // namespace
