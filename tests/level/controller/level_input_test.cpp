// Touch input on the board of a level: the gate, taps, drags and the step end that opens input.
#include <any>
#include <cstdlib>
#include <set>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "core/events/MessageDispatcher.h"
#include "host/components.h"
#include "host/engine.h"
#include "match3/Board.h"
#include "match3/LogicMessages.h"

namespace {

using fh::Board;
using fh::Direction;
using fh::Element;
using fh::GameLogic;

class LevelInputTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        canPlay = fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::PlayerCanPlay,
            fh::MessageHandler(this, "canPlay", [this](std::uint32_t, const std::any& a) { sent.push_back(std::any_cast<bool>(a)); }));
    }
    // Enters level 1 and waits for the start of play.
    GameLogic& Play() {
        GameLogic* logic = Enter(1);
        EXPECT_NE(logic, nullptr);
        Step(40);
        EXPECT_TRUE(logic->isUserCanPlay);
        return *logic;
    }
    host::Vec2 CanvasOf(const Element& e) { return host::Camera::Main()->WorldToCanvas(e.WorldPosition()); }
    void Tap(const Element& e) {
        engine().input().PointerDown(CanvasOf(e));
        Step(1);
        engine().input().PointerUp(CanvasOf(e));
        Step(1);
    }
    // The SwitchElement messages queued, in order: those the logic step took and those still waiting.
    std::vector<fh::SwitchMessage> Swaps() {
        std::vector<fh::SwitchMessage> out;
        for (const auto* list : {&taken, &loop->logicMessageList})
            for (const auto& e : *list)
                if (e.type == fh::LogicMessageType::SwitchElement) out.push_back(std::any_cast<fh::SwitchMessage>(e.message));
        return out;
    }
    // The logic step keeps what it is given instead of playing it.
    void HoldLogic() {
        fh::UpdateManager::Executor() = [this](const fh::LogicMessageEvent& e) { taken.push_back(e); };
    }
    std::vector<fh::LogicMessageEvent> taken;

    fh::MessageHandler canPlay;
    std::vector<bool> sent;
};

TEST_F(LevelInputTest, PlayOpensOnceTheBoardIsStill) {
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    Step(40);
    EXPECT_TRUE(logic->isUserCanPlay);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back());
}

TEST_F(LevelInputTest, TheGateStaysShutWhenTheLevelIsOver) {
    GameLogic& logic = Play();
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::PlayerCanPlay, false);
    EXPECT_FALSE(logic.isUserCanPlay);
    logic.setTotleMoveCount(logic.levelData.move);
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_FALSE(logic.isUserCanPlay);
    logic.setTotleMoveCount(0);
    logic.isFinish = true;
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_FALSE(logic.isUserCanPlay);
    logic.isFinish = false;
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_TRUE(logic.isUserCanPlay);
}

TEST_F(LevelInputTest, TappingAPieceAndThenItsNeighbourAsksForASwap) {
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    Element& first = *b.GetCell(4, 4)->element();
    Element& right = *b.GetCell(4, 5)->element();
    Tap(first);
    EXPECT_EQ(b.currentTouchElem, &first);
    EXPECT_TRUE(b.tapMarkerShown);
    Step(8);  // more than the tap interval
    Tap(right);
    const auto swaps = Swaps();
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].element1, &first);
    EXPECT_EQ(swaps[0].element2, &right);
    EXPECT_EQ(swaps[0].dir, Direction::Right);
    EXPECT_TRUE(swaps[0].checkMatch);
    EXPECT_EQ(b.currentTouchElem, nullptr);
    EXPECT_FALSE(b.tapMarkerShown);
}

TEST_F(LevelInputTest, ATapOnAFarPieceMovesTheSelectionAndItLapsesAfterTwoSeconds) {
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    Element& a = *b.GetCell(1, 1)->element();
    Element& far = *b.GetCell(6, 6)->element();
    Tap(a);
    Step(8);
    Tap(far);
    EXPECT_EQ(b.currentTouchElem, &far);
    EXPECT_TRUE(Swaps().empty());
    Step(64 * 2 + 8);
    EXPECT_EQ(b.currentTouchElem, nullptr);
}

TEST_F(LevelInputTest, TapsCloserThanTheIntervalAreIgnored) {
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    Element& a = *b.GetCell(2, 2)->element();
    Element& c = *b.GetCell(6, 2)->element();
    Tap(a);
    Tap(c);  // two frames later: 1/32 s
    EXPECT_EQ(b.currentTouchElem, &a);
}

TEST_F(LevelInputTest, DraggingAPieceOutOfItsCellAsksForASwap) {
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    Element& piece = *b.GetCell(4, 4)->element();
    Element& below = *b.GetCell(3, 4)->element();
    engine().input().PointerDown(CanvasOf(piece));
    Step(1);
    engine().input().PointerMove(CanvasOf(below));
    Step(1);
    const auto swaps = Swaps();
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].element1, &piece);
    EXPECT_EQ(swaps[0].element2, &below);
    EXPECT_EQ(swaps[0].dir, Direction::Down);
    engine().input().PointerUp(CanvasOf(below));
    Step(1);
    EXPECT_FALSE(piece.dragged);
}

TEST_F(LevelInputTest, NothingIsTakenWhileInputIsClosed) {
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::PlayerCanPlay, false);
    Tap(*b.GetCell(4, 4)->element());
    EXPECT_EQ(b.currentTouchElem, nullptr);
}

}  // namespace

namespace {

// A whole move by hand: the hinted swap is dragged, its match clears, pieces fall and spawn, and
// once the board is still input opens again.
TEST_F(LevelInputTest, ADraggedMatchClearsRefillsAndHandsBackControl) {
    GameLogic& logic = Play();
    Board& b = *logic.currentBoard;
    ASSERT_FALSE(logic.isDie(b));
    ASSERT_TRUE(logic.tipInfo.has_value());
    // The hint's move: the piece in its other list trades places with the piece it was tried for.
    Element* moved = logic.tipInfo->otherList.front();
    Element* into = logic.tipInfo->owner;
    ASSERT_NE(into, nullptr);
    ASSERT_EQ(std::abs(into->row() - moved->row()) + std::abs(into->col() - moved->col()), 1);
    std::set<std::uint64_t> before;
    for (const auto& p : b.pieces()) before.insert(p->id());
    const int used = logic.TotleMoveCount();

    engine().input().PointerDown(CanvasOf(*moved));
    Step(1);
    engine().input().PointerMove(CanvasOf(*into));
    Step(1);
    engine().input().PointerUp(CanvasOf(*into));
    Step(1);
    EXPECT_FALSE(logic.isUserCanPlay);  // closed while things move
    Step(64 * 6);

    EXPECT_EQ(b.movingCount(), 0);
    EXPECT_TRUE(logic.isUserCanPlay);
    EXPECT_EQ(logic.TotleMoveCount(), used + 1);
    int fresh = 0;
    for (const auto& p : b.pieces()) fresh += before.count(p->id()) == 0;
    EXPECT_GE(fresh, 3);  // at least the three matched pieces were replaced
    for (int r = 0; r < b.MaxRow; ++r)
        for (int c = 0; c < b.MaxCol; ++c) {
            const fh::Cell* cell = b.GetCell(r, c);
            if (!cell->empty && !cell->Blocked()) {
                EXPECT_NE(cell->element(), nullptr) << r << "," << c;
            }
        }
}

// Leaving a level in the middle of a cascade drops everything that still refers to its boards.
TEST_F(LevelInputTest, LeavingMidCascadeLeavesNothingRunning) {
    GameLogic& logic = Play();
    Board& b = *logic.currentBoard;
    ASSERT_FALSE(logic.isDie(b));
    Element* moved = logic.tipInfo->otherList.front();
    Element* into = logic.tipInfo->owner;
    engine().input().PointerDown(CanvasOf(*moved));
    Step(1);
    engine().input().PointerMove(CanvasOf(*into));
    Step(1);
    engine().input().PointerUp(CanvasOf(*into));
    Step(20);  // the swap has landed and its removal is under way
    ASSERT_FALSE(loop->UpdateList.empty());
    engine().Destroy(logic.object());
    Step(1);
    EXPECT_EQ(GameLogic::Instance(), nullptr);
    EXPECT_TRUE(loop->UpdateList.empty());
    EXPECT_TRUE(loop->logicMessageList.empty());
    Step(64 * 3);  // nothing left to touch the boards that are gone
    EXPECT_TRUE(loop->UpdateList.empty());
}

}  // namespace
