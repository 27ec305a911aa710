// Touch input on the board of a level: the gate, taps, drags and the step end that opens input.
#include <any>
#include <cstdlib>
#include <set>
#include <vector>

#include <fstream>
#include <functional>
#include <string>

#include "level/LevelSceneFixture.h"
#include "level/LevelTexts.h"
#include "core/events/MessageDispatcher.h"
#include "level/render/RenderManager.h"
#include "match3/DealElementTool.h"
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
        GameLogic* logic = LevelSceneTest::Play(1);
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

TEST_F(LevelInputTest, PlayOpensOnlyOnceTheTargetNoticeHasClosed) {
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    Step(64 * 2);  // the notice is dropping in
    EXPECT_FALSE(logic->isUserCanPlay);
    ASSERT_TRUE(WaitForPlay());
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
    ASSERT_TRUE(logic.tipTarget().has_value());
    // The hint's move: the piece in its other list trades places with the piece it was tried for.
    Element* moved = logic.tipTarget()->otherList.front();
    Element* into = logic.tipTarget()->owner;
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
    Element* moved = logic.tipTarget()->otherList.front();
    Element* into = logic.tipTarget()->owner;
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

namespace {

using fh::Cell;
using fh::DropType;
using fh::ElementType;

// A special is selected by a tap; a second tap on it sets it off, unless the glove is armed.
TEST_F(LevelInputTest, ASecondTapSetsTheSelectedSpecialOffUnlessTheGloveIsArmed) {
    struct Case {
        const char* name;
        DropType armed;
        bool goesOff;
    };
    const std::vector<Case> cases = {{"no tool", DropType::None, true}, {"the glove", DropType::Glove, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->CloseAllDialogs();
        GameLogic& logic = Play();
        HoldLogic();
        Board& b = *logic.currentBoard;
        Element& special = *b.GetCell(4, 4)->element();
        special.CreateBomb(ElementType::AreaBomb, false, false, false, false);
        int doubleTaps = 0;
        fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::DoubleClickSuccess,
            fh::MessageHandler(this, "doubleTap", [&](std::uint32_t, const std::any&) { ++doubleTaps; }));
        logic.setDropType(c.armed);
        Tap(special);
        EXPECT_EQ(b.currentTouchElem, &special);
        Step(8);
        const int moves = logic.TotleMoveCount();
        Tap(special);
        EXPECT_EQ(doubleTaps, c.goesOff ? 1 : 0);
        EXPECT_EQ(logic.TotleMoveCount(), moves + (c.goesOff ? 1 : 0));
        EXPECT_EQ(b.currentTouchElem, c.goesOff ? nullptr : &special);
        fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::DoubleClickSuccess,
                                                                  fh::MessageHandler(this, "doubleTap", nullptr));
        fh::UpdateManager::Executor() = nullptr;
        taken.clear();
    }
}

// An armed hammer or spoon falls on the tapped cell 0.9 s of level time after the tap; the tool is
// given back at once, and the same tap selects the piece.
TEST_F(LevelInputTest, TheHammerClearsTheRowAndColumnAndTheSpoonTheCellAfterItsBlow) {
    struct Case {
        const char* name;
        DropType tool;
        fh::RenderMessageType effect;
    };
    const std::vector<Case> cases = {{"hammer", DropType::Hammer, fh::RenderMessageType::HammerHit},
                                     {"spoon", DropType::Spoon, fh::RenderMessageType::SpoonHit}};
    const auto row = fh::DealElementTool::RemoveRow, col = fh::DealElementTool::RemoveCol;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->CloseAllDialogs();
        GameLogic& logic = Play();
        Board& b = *logic.currentBoard;
        // The blows are noted instead of struck.
        std::vector<std::string> blows;
        fh::DealElementTool::RemoveRow = [&](Board& on, int r, int k, bool grass, int from) {
            EXPECT_EQ(&on, &b);
            blows.push_back("row " + std::to_string(r) + "," + std::to_string(k) + (grass ? " grass" : "") + " from " +
                            std::to_string(from));
        };
        fh::DealElementTool::RemoveCol = [&](Board&, int r, int k, bool grass, int from) {
            blows.push_back("col " + std::to_string(r) + "," + std::to_string(k) + (grass ? " grass" : "") + " from " +
                            std::to_string(from));
        };
        HoldLogic();
        Cell* cell = b.GetCell(3, 5);
        cell->isHavaGrass = true;
        Element& piece = *cell->element();
        int doubleTaps = 0;
        fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::DoubleClickSuccess,
            fh::MessageHandler(this, "doubleTap", [&](std::uint32_t, const std::any&) { ++doubleTaps; }));
        fh::RenderManager* render = fh::RenderManager::Instance();
        ASSERT_NE(render, nullptr);
        const int moving = b.movingCount();
        logic.setDropType(c.tool);

        engine().input().PointerDown(CanvasOf(piece));
        Step(1);
        // The effect at the cell, the tool given back, the hint stopped, the board busy.
        bool effect = false;
        for (const auto& m : render->renderMessageList)
            if (m.type == c.effect)
                if (const auto* at = m.As<host::Vec3>()) effect = host::Vec3::Distance(*at, piece.WorldPosition()) < 1e-3f;
        EXPECT_TRUE(effect);
        EXPECT_EQ(logic.dropType(), DropType::None);
        EXPECT_EQ(doubleTaps, 1);
        EXPECT_EQ(b.movingCount(), moving + 1);
        EXPECT_EQ(b.currentTouchElem, &piece);
        EXPECT_TRUE(b.tapMarkerShown);
        engine().input().PointerUp(CanvasOf(piece));
        Step(53);  // 0.84 s
        EXPECT_TRUE(blows.empty());
        auto removals = [&] {
            std::vector<fh::RemoveElementListMessage> out;
            for (const auto& e : taken)
                if (e.type == fh::LogicMessageType::RemoveElementList) out.push_back(std::any_cast<fh::RemoveElementListMessage>(e.message));
            return out;
        };
        EXPECT_TRUE(removals().empty());
        Step(6);
        EXPECT_EQ(b.movingCount(), moving);
        if (c.tool == DropType::Hammer) {
            EXPECT_EQ(blows, (std::vector<std::string>{"row 3,5 grass from -1", "col 3,5 grass from -1"}));
            EXPECT_TRUE(removals().empty());
        } else {
            EXPECT_TRUE(blows.empty());
            Step(1);
            const auto r = removals();
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].board, &b);
            EXPECT_EQ(r[0].delayTime, 0.0f);
            EXPECT_EQ(r[0].delayStartTime, 0.0f);
            EXPECT_EQ(r[0].removeFromType, ElementType::None);
            EXPECT_FALSE(r[0].action);
            ASSERT_EQ(r[0].list->size(), 1u);
            const fh::ElementRemoveInfo& one = *r[0].list->front();
            EXPECT_EQ(one.cell, cell);
            EXPECT_FALSE(one.force);
            EXPECT_TRUE(one.showAnim);
            EXPECT_FALSE(one.grassFlag);
            EXPECT_FLOAT_EQ(one.delay, 0.2f);
            EXPECT_EQ(one.bombInfo, nullptr);
            EXPECT_EQ(one.ChangeToBomb, ElementType::None);
            EXPECT_EQ(one.RemoveFrom, ElementType::None);
            EXPECT_TRUE(one.isCollect);
        }
        fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::DoubleClickSuccess,
                                                                  fh::MessageHandler(this, "doubleTap", nullptr));
        fh::DealElementTool::RemoveRow = row;
        fh::DealElementTool::RemoveCol = col;
        fh::UpdateManager::Executor() = nullptr;
        taken.clear();
    }
}

TEST_F(LevelInputTest, TheSelectionLapsesAfterTwoSecondsOfLevelTimeNotCountingAPause) {
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    Element& a = *b.GetCell(2, 3)->element();
    Tap(a);
    Step(64);
    loop->PauseGame();
    Step(64 * 3);
    EXPECT_EQ(b.currentTouchElem, &a);
    loop->PlayGame();
    Step(56);
    EXPECT_EQ(b.currentTouchElem, &a);
    Step(16);
    EXPECT_EQ(b.currentTouchElem, nullptr);
}

// Only the current area can be touched: a tap elsewhere only restarts the tap interval.
TEST_F(LevelInputTest, ATapOutsideTheCurrentAreaOnlyRestartsTheTapInterval) {
    std::ofstream(dir / "Level" / "level_1.txt") << level_texts::Level({{6, 8, 2}});
    GameLogic& logic = Play();
    HoldLogic();
    Board& b = *logic.currentBoard;
    ASSERT_EQ(b.levelRowStart, 4);
    Element& outside = *b.GetCell(1, 2)->element();  // the second area, below the screen
    Element& inside = *b.GetCell(5, 2)->element();
    Step(8);
    Tap(outside);
    EXPECT_EQ(b.currentTouchElem, nullptr);
    EXPECT_FALSE(b.tapMarkerShown);
    Tap(inside);  // two frames later: within the interval the outside tap restarted
    EXPECT_EQ(b.currentTouchElem, nullptr);
    Step(8);
    Tap(inside);
    EXPECT_EQ(b.currentTouchElem, &inside);
}

// The back key's handler: nothing while a dialog shows, the level is over, input is closed or a guide
// runs; an armed tool is given back; otherwise it asks whether to quit.
TEST_F(LevelInputTest, TheBackKeyGivesAToolBackOrAsksWhetherToQuit) {
    dialogs->CreateDialog(fh::DialogType::QuitLevelDlg);
    struct Case {
        const char* name;
        std::function<void(GameLogic&)> set;
        DropType armed;
        DropType after;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"a tool armed", [](GameLogic&) {}, DropType::Spoon, DropType::None, false},
        {"nothing armed", [](GameLogic&) {}, DropType::None, DropType::None, true},
        {"a guide runs", [](GameLogic& l) { l.isGuiding = true; }, DropType::Hammer, DropType::Hammer, false},
        {"input closed", [](GameLogic& l) { l.isUserCanPlay = false; }, DropType::None, DropType::None, false},
        {"the level is over", [](GameLogic& l) { l.isFinish = true; }, DropType::None, DropType::None, false},
    };
    GameLogic& logic = Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step(20);  // a dialog opened by the case before has finished opening
        dialogs->CloseAllDialogs();
        logic.isGuiding = false;
        logic.isFinish = false;
        logic.isUserCanPlay = true;
        logic.setDropType(c.armed);
        c.set(logic);
        logic.PressEsc(21, {});
        EXPECT_EQ(logic.dropType(), c.after);
        EXPECT_EQ(dialogs->IsDialogShowing(), c.asks);
    }
    // While a dialog shows, nothing.
    logic.isFinish = false;
    logic.isUserCanPlay = true;
    dialogs->ShowDialog(fh::DialogType::QuitLevelDlg);
    ASSERT_TRUE(dialogs->IsDialogShowing());
    logic.isUserCanPlay = true;  // the dialog closed input; the key is still refused
    logic.setDropType(DropType::Spoon);
    logic.PressEsc(21, {});
    EXPECT_EQ(logic.dropType(), DropType::Spoon);
}

}  // namespace
