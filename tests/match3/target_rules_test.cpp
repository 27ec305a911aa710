// Targets, the goal, the area's goals and the win settlement, on small boards frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/pool/PoolManager.h"
#include "host/components.h"
#include "level/LevelInterface.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/EffectType.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/LogicMessages.h"
#include "match3/LogicStep.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/TargetRules.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::Element;
using fh::ElementGenerator;
using fh::ElementType;
using fh::LogicMessageType;
using fh::MessageDispatcherType;
using fh::ProcessTool;
using fh::RenderMessageType;
using fh::TargetRules;
using host::Vec3;

// A power of two, so a frame's length is exact in a float and adding frames up brings no rounding
// error.
constexpr float kFrame = 1.0f / 64.0f;

// Frames a still-board span takes: the first frame at which its clock has reached it.
int FramesOf(float seconds) { return static_cast<int>(std::ceil(seconds * 64.0f - 1e-4f)); }

// Runs the real target rules on one reused board. Unlike in the swap tests, logic messages are
// noted with their frame and then executed, so a collected piece can be followed from
// UpdateTargetState through its flight to the settlement it starts. Hooks, bus handlers and the
// log sink record what leaves the rules on the way.
class TargetRulesTest : public CoreTest {
protected:
    board_test::RuleCallRecord callRecord;
    void SetUp() override {
        CoreTest::SetUp();
        // The tuning belongs to a singleton that a test may change, so it is copied here and
        // restored in TearDown.
        savedTuning = fh::PlayGameData::Instance().gameConfig;
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        ProcessTool::calls.clear();
        // Starts from an empty rule table and then installs the target rules alone, so other rules
        // take part only where a test installs them.
        ProcessTool::rules() = {};
        fh::InstallTargetRules();
        ClearSeams();
        auto& bus = fh::MessageDispatcher::Instance();
        bus.RegisterMessageHandler(MessageDispatcherType::PlayerCanPlay,
                                   fh::MessageHandler(this, "canPlay", [this](std::uint32_t, const std::any& a) {
                                       // The pointer form of any_cast gives null for another
                                       // payload type, so such a message is passed over instead of
                                       // throwing.
                                       if (const bool* v = std::any_cast<bool>(&a)) canPlay.push_back(*v);
                                   }));
        bus.RegisterMessageHandler(MessageDispatcherType::GameEnd,
                                   fh::MessageHandler(this, "gameEnd", [this](std::uint32_t, const std::any&) { gameEnds.push_back(frame); }));
        // Every logic message is noted with its frame and then carried out as usual.
        fh::UpdateManager::Executor() = [this](const fh::LogicMessageEvent& e) {
            // Noted before it is executed, so messages that the execution itself hands to the
            // executor come later in the list. frame advances in Tick alone; anything run by a
            // bare Step carries the number of the last Tick.
            taken.push_back({e, frame});
            fh::LogicStep::Execute(e);
        };
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { log.push_back(line); });
        Step(1);
    }
    void TearDown() override {
        // Rules and hooks are static and some of them capture this fixture, so they are emptied
        // before it goes away.
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        ClearSeams();
        fh::PlayGameData::Instance().gameConfig = savedTuning;
        CoreTest::TearDown();
    }

    // The settlement is followed up to its hand-over (the end-of-level bombs are another's), and a
    // special that goes off only clears its own cell unless a test watches it.
    static void ClearSeams() {
        fh::LogicStep::CreateBombWhenFinish = nullptr;
        fh::LogicStep::CreateGold = nullptr;
        board_test::UninstallSpecialRules();
    }

    // A w x h board of the given map, bottom row first; no ready match is looked for.
    // Whatever ran on a board made before is dropped first.
    Board& Make(int w, int h, std::vector<int> map) {
        // A settlement from an earlier case may still be waiting for its board to stand still. Its
        // routines, loop data and queued messages have to go before the board is reset, since
        // render messages hold plain pointers to pieces that the reset takes away.
        engine().StopRoutinesOf(*loop);
        loop->ClearLoopData();
        loop->logicMessageList.clear();
        render->renderMessageList.clear();
        board.Reset();
        board.onCellEmptied = std::function<void(Cell&)>{};
        fh::GameLogicState& s = board.Logic();
        // Clears what a finished level leaves in the logic state. With isFinishing still set, the
        // settlement would not start a second time on the new board.
        s.isFinish = s.isFinishing = s.BombToGold = false;
        s.setBombAutoBomb(false);
        // Tests set this to a lambda that refers to their own local variables.
        s.UpdateTargetNum = nullptr;
        taken.clear();
        wentOff.clear();
        gameEnds.clear();
        canPlay.clear();
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        board.Logic().probabilityList = {1, 1, 1, 1, 1};
        fh::BoardData d = Record(w, h, std::move(map));
        ColumnsDown(d);
        EXPECT_TRUE(board.Create(d));
        Step(1);
        // Forgets the rule calls made while the board was built, so tests count their own calls
        // only. frame and log are not reset here; a test that needs them fresh does that itself.
        ProcessTool::calls.clear();
        return board;
    }
    fh::GameLogicState& State() { return board.Logic(); }
    // Level lists of `n` zero entries: nothing is a target.
    void Lists(int n) {
        // The two lists run in parallel, indexed by target slot, and tarIDArray is derived from
        // the first, so it has to be rebuilt whenever that list changes. A call wipes every target
        // set before it.
        State().levelData.targetList.assign(static_cast<std::size_t>(n), 0);
        State().levelData.targetListByCollect.assign(static_cast<std::size_t>(n), 0);
        State().tarIDArray = ProcessTool::TargetIds(State().levelData.targetList);
    }
    // Makes `code` a target with `left` to collect and `shown` on its counter.
    void Target(int code, int left, int shown) {
        // Lists has to run first with enough entries: at() throws for a slot beyond the end, and a
        // code without a slot gives -1, which turns into a huge index and throws as well. The two
        // counts differ while a piece is flying, since left drops when it is collected and shown
        // when it arrives.
        const auto slot = static_cast<std::size_t>(ProcessTool::TargetSlot(code));
        State().levelData.targetList.at(slot) = shown;
        State().levelData.targetListByCollect.at(slot) = left;
        State().tarIDArray = ProcessTool::TargetIds(State().levelData.targetList);
    }
    int Left(int code) { return State().levelData.targetListByCollect.at(static_cast<std::size_t>(ProcessTool::TargetSlot(code))); }
    int Shown(int code) { return State().levelData.targetList.at(static_cast<std::size_t>(ProcessTool::TargetSlot(code))); }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Counted before the step, so whatever happens in the nth Tick is noted as frame n.
            ++frame;
            Step(1);
        }
    }
    // Steps until `done` holds (at most `limit` frames); the frames it took, or -1.
    template <class Fn>
    int TickUntil(Fn done, int limit) {
        // Runs a frame before the first question, so the smallest answer is 1 even if done held
        // from the start. That keeps -1 the only answer that isn't positive.
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (done()) return i;
        }
        return -1;
    }
    std::vector<const fh::LogicMessageEvent*> Taken(LogicMessageType type) {
        // The pointers lead into taken and are good until the next message is noted or Make clears
        // it, so ask again after further ticks.
        std::vector<const fh::LogicMessageEvent*> out;
        for (const auto& t : taken)
            if (t.event.type == type) out.push_back(&t.event);
        return out;
    }
    const fh::CreateBombWhenFinish* Finish() {
        auto list = Taken(LogicMessageType::CreateBombWhenFinish);
        if (list.empty()) return nullptr;
        // The any_cast yields a temporary shared_ptr, but the any kept in taken holds its own
        // share, so the message lives until Make clears taken. Null means the settlement hasn't
        // handed over yet.
        return std::any_cast<std::shared_ptr<fh::CreateBombWhenFinish>>(list.front()->message).get();
    }
    int FrameOf(LogicMessageType type) {
        for (const auto& t : taken)
            if (t.event.type == type) return t.frame;
        return -1;
    }
    int LogCount(const std::string& text) {
        // Counts lines that contain the text, not its occurrences within a line. The log grows
        // over all boards of a test unless the test clears it.
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Sees only messages that haven't been played yet and returns copies, so call it before the
    // next Tick; the result can be used after it.
    std::vector<fh::RenderMessageEvent> Pending(RenderMessageType type) {
        std::vector<fh::RenderMessageEvent> out;
        for (const auto& e : render->renderMessageList)
            if (e.type == type) out.push_back(e);
        return out;
    }
    // Records when each special goes off, without any effect on the board.
    void WatchSpecials() {
        // The three watched hooks serve rows, columns and areas. The colour bomb's effect isn't
        // watched, so boards used with this have 11, 12 and 13 as specials but not 14.
        fh::DealElementTool::RemoveRow = [this](Board&, int r, int c, bool, int) { wentOff.push_back({r, c, frame}); };
        fh::DealElementTool::RemoveCol = [this](Board&, int r, int c, bool, int) { wentOff.push_back({r, c, frame}); };
        fh::DealElementTool::RemoveArea = [this](Board&, int r, int c, int, bool) { wentOff.push_back({r, c, frame}); };
    }

    struct TakenMessage {
        fh::LogicMessageEvent event;
        int frame;
    };
    struct WentOff {
        int row, col, frame;
    };
    // Reused for every case through Reset, so its address stays the same while its pieces and
    // cells change with each Make.
    Board board;
    fh::RenderManager* render = nullptr;
    fh::DemoConfig savedTuning;
    int frame = 0;
    std::vector<TakenMessage> taken;
    std::vector<bool> canPlay;
    std::vector<int> gameEnds;
    std::vector<std::string> log;
    std::vector<WentOff> wentOff;
};

// ---- Target slots and the two counts.

TEST_F(TargetRulesTest, EveryMappedCodeLowersItsSlotsCollectCountTargetOrNot) {
    struct Case {
        int code;
        int slot;  // -1: none
    };
    const std::vector<Case> cases = {
        {1, 0}, {4, 3}, {7, 6}, {1000000, 7}, {1250000, 7}, {1500000, 7}, {600, 8}, {23, 9}, {22, 10}, {41, 11},
        {42, 11}, {43, 11}, {51, 12}, {52, 12}, {24, 13}, {0, -1}, {-3, -1}, {8, -1}, {61, -1}, {999999, -1}, {1500001, -1},
    };
    Make(2, 1, {1, 2});
    for (const Case& c : cases) {
        Lists(14);
        // This loop doesn't call Make between codes, so the counts and the log are emptied by hand
        // for each of them.
        log.clear();
        TargetRules::UpdateTargetState(board, c.code, 0, nullptr);
        // Looks at all 14 slots so that a code that also touched a neighbouring slot would fail.
        // The count goes from 0 to -1: it isn't held at zero. Both ends of the vase range, 1000000
        // and 1500000, share slot 7, and the codes just outside have none.
        for (int slot = 0; slot < 14; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            EXPECT_EQ(State().levelData.targetListByCollect[s], slot == c.slot ? -1 : 0) << c.code << " slot " << slot;
            EXPECT_EQ(State().levelData.targetList[s], 0) << c.code << " never shown";
        }
        EXPECT_EQ(LogCount("目标并非收集目标"), c.slot < 0 ? 0 : 1) << c.code;
    }
    Tick(4);
    EXPECT_TRUE(render->renderMessageList.empty());
    EXPECT_EQ(ProcessTool::calls, std::vector<std::string>{}) << "nothing was shown or settled";
}

TEST_F(TargetRulesTest, ACollectedColourCountsAtOnceAndOnItsCounterOnlyWhenItArrives) {
    Make(3, 1, {1, 2, 3});
    Lists(13);
    Target(2, 2, 2);
    int refreshed = 0;
    // Called when the number on the counter changes, so refreshed must stay 0 through the flight
    // and be 1 after the arrival.
    State().UpdateTargetNum = [&] {
        ++refreshed;
        return false;
    };
    Element& piece = *board.GetCell(0, 1)->element();
    const Vec3 start = piece.WorldPosition();
    const std::size_t piecesBefore = board.pieces().size();

    TargetRules::UpdateTargetState(board, 2, 6, &piece);
    EXPECT_EQ(Left(2), 1);
    EXPECT_EQ(Shown(2), 2);
    const auto queued = Pending(RenderMessageType::CollectStandardElement);
    ASSERT_EQ(queued.size(), 1u);
    const auto* r = queued[0].As<fh::render::CollectStandardElement>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, 2);
    EXPECT_EQ(r->layer, 6);
    EXPECT_EQ(r->element, &piece);
    EXPECT_EQ(r->board, &board);
    EXPECT_EQ(r->InitPos, start);
    EXPECT_EQ(r->EndPos, TargetRules::NoCounterEndPos);
    // This fixture has no level interface and so no counter to fly to; the rule falls back on the
    // fixed end position. The time is simply distance over speed.
    const float flight = Vec3::Distance(start, TargetRules::NoCounterEndPos) / TargetRules::CollectSpeed;
    EXPECT_FLOAT_EQ(r->delay, flight);

    Tick();  // the flight starts: a copy that is not part of the grid, flying in front
    ASSERT_EQ(board.pieces().size(), piecesBefore + 1);
    Element* copy = board.pieces().back().get();
    EXPECT_EQ(copy->typeCode(), 2);
    EXPECT_FALSE(copy->img.colliderEnabled);
    EXPECT_EQ(copy->img.sortingOrder, TargetRules::FlightSortingOrder + 6);
    EXPECT_EQ(copy->cell(), nullptr);
    const int arrival = FramesOf(flight);
    Vec3 lastSeen = copy->localPosition;
    // The Tick above started the flight. This loop runs arrival - 1 further frames with the
    // counter unchanged, and the single Tick after it must bring the piece in.
    for (int f = 1; f < arrival; ++f) {
        EXPECT_EQ(Shown(2), 2) << "frame " << f;
        Tick();
        // Owns compares the pointer without reading through it, so the question may be asked after
        // the copy was destroyed. The last place seen must then be close to the end position.
        if (board.Owns(copy)) lastSeen = copy->localPosition;  // the copy goes when it arrives
    }
    EXPECT_LT(Vec3::Distance(lastSeen, TargetRules::NoCounterEndPos), 0.3f);
    Tick();
    EXPECT_EQ(Shown(2), 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(board.pieces().size(), piecesBefore);  // the copy is gone
    EXPECT_FALSE(State().isFinishing);                // one is still to collect
}

TEST_F(TargetRulesTest, ACatIsCountedOnlyWhereTheListsHoldItsSlot) {
    Make(2, 1, {1, 2});
    Element* cat = ElementGenerator::Create(board, 24, 0, 0, false, false);
    ASSERT_NE(cat, nullptr);
    render->renderMessageList.clear();

    // Code 24 uses slot 13, one past the end of a list with 13 entries. The rule must neither
    // write there nor lengthen the lists; it logs and leaves the goal alone.
    Lists(13);  // an older level: 13 entries
    TargetRules::UpdateTargetState(board, 24, 0, cat);
    EXPECT_EQ(State().levelData.targetListByCollect.size(), 13u);
    EXPECT_EQ(State().levelData.targetList.size(), 13u);
    EXPECT_EQ(LogCount("目标并非收集目标"), 1);
    EXPECT_TRUE(render->renderMessageList.empty());
    EXPECT_FALSE(State().isFinish);

    Lists(14);
    Target(24, 1, 1);
    TargetRules::UpdateTargetState(board, 24, 0, cat);
    EXPECT_EQ(Left(24), 0);
    EXPECT_TRUE(State().isFinish);
    ASSERT_EQ(Pending(RenderMessageType::CollectVaseElement).size(), 1u);
}

TEST_F(TargetRulesTest, AColourThatIsNoTargetGoesBelowZeroAndLeavesTheGoalAlone) {
    Make(2, 1, {1, 3});
    Lists(13);
    Target(5, 1, 1);
    Element& piece = *board.GetCell(0, 0)->element();
    TargetRules::UpdateTargetState(board, 1, 0, &piece);
    EXPECT_EQ(Left(1), -1);
    EXPECT_EQ(Shown(1), 0);
    EXPECT_EQ(LogCount("目标并非收集目标"), 1);
    EXPECT_TRUE(render->renderMessageList.empty());
    // The entries are now -1 for colour 1 and 1 for colour 5, which add up to 0, yet the goal
    // isn't met. Each target is judged on its own.
    EXPECT_FALSE(TargetRules::isFinishCheck(board, false));
    // Slot 4 belongs to colour 5. With its count at 0 the goal is met, although slot 0 still holds
    // -1.
    State().levelData.targetListByCollect[4] = 0;
    EXPECT_TRUE(TargetRules::isFinishCheck(board, false));
}

TEST_F(TargetRulesTest, GrassThatIsNoTargetOnlyLowersItsCollectCount) {
    Make(2, 1, {1, 3});
    Lists(13);
    // Nothing is left to collect but the counter still shows 1, as it does while the last piece is
    // flying. Grass that settled things now would start the end before that piece arrives.
    Target(1, 0, 1);
    State().isFinish = true;  // the goal is met and a colour is still on its way
    TargetRules::UpdateTargetState(board, 600, 0, nullptr);
    EXPECT_EQ(Left(600), -1);
    EXPECT_EQ(Shown(600), 0);
    EXPECT_FALSE(State().isFinishing);
    EXPECT_TRUE(ProcessTool::calls.empty());
}

TEST_F(TargetRulesTest, GrassThatIsATargetCountsAndShowsAtOnce) {
    Make(2, 1, {1, 3});
    Lists(13);
    Target(600, 1, 1);
    // There is no piece to fly, so the collect count, the counter, the goal and the start of the
    // settlement all change within this one call.
    TargetRules::UpdateTargetState(board, 600, 0, nullptr);
    EXPECT_EQ(Left(600), 0);
    EXPECT_EQ(Shown(600), 0);
    EXPECT_TRUE(State().isFinish);
    EXPECT_TRUE(State().isFinishing);  // the settlement starts with no flight
    EXPECT_EQ(canPlay, std::vector<bool>{false});
}

TEST_F(TargetRulesTest, GrassReachingACellCountsItOnce) {
    fh::InstallObstacleRules();
    // The obstacle rules may come without a grass rule, and calling an empty hook would throw, so
    // the test is skipped in that case.
    if (!ProcessTool::rules().ProcessGrass) GTEST_SKIP() << "the grass spread is not installed in this tree";
    Make(3, 1, {1, 2, 3});
    Lists(13);
    Target(600, 3, 3);
    Cell* a = board.GetCell(0, 0);
    Cell* b = board.GetCell(0, 2);
    ProcessTool::ProcessGrass(board, a);
    Tick(2);
    // The same cell again. Its grass has been counted, so the count must stay at 2; only the other
    // cell brings it down to 1.
    ProcessTool::ProcessGrass(board, a);
    Tick(2);
    EXPECT_EQ(Left(600), 2);
    ProcessTool::ProcessGrass(board, b);
    Tick(2);
    EXPECT_EQ(Left(600), 1);
    EXPECT_EQ(Shown(600), 1);
}

// ---- The last piece starts the settlement once it has reached its icon.

TEST_F(TargetRulesTest, TheLastTargetPieceStartsTheSettlementOnlyOnceItHasArrived) {
    struct Case {
        const char* what;
        int code;
        RenderMessageType kind;
        float para;
        bool holds;  // shows itself for 0.95 s before it flies
    };
    const std::vector<Case> cases = {
        {"colour", 3, RenderMessageType::CollectStandardElement, 0, false},
        {"small vase", 1000000, RenderMessageType::CollectVaseElement, 0.5f, true},
        {"vase 2x4", 1100000, RenderMessageType::CollectVaseElement, 0.25f, true},
        {"vase 3x6", 1200000, RenderMessageType::CollectVaseElement, 0.15f, true},
        {"vase 2x1", 1300000, RenderMessageType::CollectVaseElement, 0.5f, true},
        {"vase 4x2", 1400000, RenderMessageType::CollectVaseElement, 0.25f, true},
        {"vase 6x3", 1500000, RenderMessageType::CollectVaseElement, 0.15f, true},
        {"grass", 600, RenderMessageType::CollectVaseElement, 0.5f, true},
        {"jewel", 22, RenderMessageType::CollectVaseElement, 0.5f, true},
        {"white cloud", 41, RenderMessageType::CollectVaseElement, 0.5f, true},
        {"black cloud", 43, RenderMessageType::CollectVaseElement, 0.5f, true},
        {"treasure", 52, RenderMessageType::CollectPearl, 0.5f, true},
        {"cat", 24, RenderMessageType::CollectVaseElement, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3, 3, {1, 2, 3, 4, 5, 1, 2, 3, 4});
        Element* piece = ElementGenerator::Create(board, c.code, 1, 1, false, false);
        ASSERT_NE(piece, nullptr);
        Lists(14);
        Target(c.code, 1, 1);
        // Creating the piece may queue render messages of its own. They are dropped so that the
        // queue below holds nothing but the flight.
        render->renderMessageList.clear();
        ProcessTool::calls.clear();

        // Goes through ProcessTool, not TargetRules, so the case also shows that
        // InstallTargetRules has connected the two.
        ProcessTool::UpdateTargetState(board, c.code, 3, piece);
        const auto queued = Pending(c.kind);
        ASSERT_EQ(queued.size(), 1u);
        if (c.kind != RenderMessageType::CollectStandardElement) {
            const auto* r = queued[0].As<fh::render::CollectVaseElement>();
            ASSERT_NE(r, nullptr);
            EXPECT_FLOAT_EQ(r->para, c.para);
            EXPECT_EQ(r->vase, piece);
        }
        const float flight = Vec3::Distance(piece->WorldPosition(), TargetRules::NoCounterEndPos) / TargetRules::CollectSpeed;
        const float wait = flight + (c.holds ? TargetRules::CollectHoldTime : 0.0f);
        // The goal counts as met as soon as the piece leaves (a colour leaves with the next drain).
        EXPECT_EQ(State().isFinish, c.holds);
        const int frames = TickUntil([&] { return State().isFinishing; }, 10 * 64);
        ASSERT_GT(frames, 0);
        EXPECT_TRUE(State().isFinish);
        // The settlement may not start before the hold and the flight are over, and at most two
        // frames after. The small tolerance absorbs float error in the division.
        EXPECT_GE(frames * kFrame, wait - 1e-4f);
        EXPECT_LE(frames * kFrame, wait + 2 * kFrame);
        EXPECT_EQ(Shown(c.code), 0);
        // The arrival must be reported once, with the slot and not the code: colour 3 gives
        // "Statements 2,0".
        EXPECT_EQ(std::count(ProcessTool::calls.begin(), ProcessTool::calls.end(),
                             "Statements " + std::to_string(ProcessTool::TargetSlot(c.code)) + ",0"),
                  1);
    }
}

TEST_F(TargetRulesTest, TheLastButterflyStartsTheSettlementWhenItArrives) {
    Make(3, 3, {1, 2, 3, 4, 5, 1, 2, 3, 4});
    Element* butterfly = ElementGenerator::Create(board, 23, 1, 1, false, false);
    Lists(13);
    Target(23, 1, 1);
    ProcessTool::UpdateTargetState(board, 23, 0, butterfly);
    // A copy of the waiting messages, since the loop takes them from the list in the next frame. A
    // butterfly travels by a logic message instead of a render message, and flag carries its slot,
    // 9.
    const auto flights = loop->logicMessageList;
    ASSERT_EQ(flights.size(), 1u);
    ASSERT_EQ(flights[0].type, LogicMessageType::ButterFlyToTarget);
    const auto* m = flights[0].As<fh::ButterFlyToTargetMessage>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->element, butterfly);
    EXPECT_EQ(m->flag, 9);
    EXPECT_EQ(m->endPos, TargetRules::NoCounterEndPos);
    int frames = 0;
    // Ends with the frame in which the arrival is reported, or after 12 s. isFinishing is checked
    // before each Tick, so it has to stay false up to the last frame of the flight.
    while (std::count(ProcessTool::calls.begin(), ProcessTool::calls.end(), "Statements 9,0") == 0 && frames < 12 * 64) {
        EXPECT_FALSE(State().isFinishing) << "frame " << frames;
        Tick();
        ++frames;
    }
    EXPECT_GT(frames, 8);  // it flew for a while
    EXPECT_TRUE(State().isFinishing);
    EXPECT_EQ(Shown(23), 0);
}

// ---- The flights' pieces leave the board.

TEST_F(TargetRulesTest, AFlownVaseRisesAndGrowsWhereItWasThenFliesToItsCounterAndLeavesTheBoard) {
    Make(2, 1, {1, 2});
    Element* jewel = ElementGenerator::Create(board, 22, 0, 1, false, false);
    // The token expires when the piece is destroyed, which lets the test ask whether the piece is
    // gone without touching its memory.
    const std::weak_ptr<host::AliveToken> alive = jewel->aliveToken();
    const Vec3 start = jewel->localPosition;
    const Vec3 counter{3, 6, 0};
    const float flight = 0.5f;
    // Sends the flight's message directly, with a counter position and a flight time of its own,
    // so the movement can be checked without any target being set.
    render->AddMessageToRenderList({RenderMessageType::CollectVaseElement,
                                    fh::render::CollectVaseElement{jewel, counter, flight, 0.5f, &board}});
    Tick();
    // Shown, out of reach of a touch, over the board.
    EXPECT_TRUE(jewel->active);
    EXPECT_FALSE(jewel->img.colliderEnabled);
    EXPECT_GT(jewel->img.sortingOrder, TargetRules::FlightSortingOrder);
    Tick(FramesOf(0.3f));
    const float grow = fh::PlayGameData::Instance().gameConfig.rate;
    EXPECT_NEAR(jewel->localPosition.y - start.y, 1.0f, 1e-3f);  // a unit up
    EXPECT_NEAR(jewel->localScale.x, grow, 1e-3f);
    EXPECT_NE(jewel->img.localRotation.z, 0.0f);  // wobbling
    // Stops at the hold plus half the flight, counted from the message. The one frame of the start
    // and the 20 frames of the rise (0.3 s is 19.2 frames, rounded up) have already passed and are
    // taken off.
    Tick(FramesOf(TargetRules::CollectHoldTime + 0.5f * flight) - FramesOf(0.3f) - 1);
    ASSERT_FALSE(alive.expired());
    // The piece's position is local to the board and the counter's is in world space, so one has
    // to be converted before distances mean anything.
    const Vec3 mid = board.ToWorld(jewel->localPosition);
    EXPECT_LT(Vec3::Distance(mid, counter), Vec3::Distance(board.ToWorld(start + Vec3{0, 1, 0}), counter));
    const int frames = TickUntil([&] { return alive.expired(); }, 4 * 64);
    EXPECT_GT(frames, 0);
    EXPECT_LE((FramesOf(TargetRules::CollectHoldTime + 0.5f * flight) + frames) * kFrame,
              flight + TargetRules::CollectHoldTime + 3 * kFrame);

    // A piece its own rule took away first is left alone.
    Element* cloud = ElementGenerator::Create(board, 41, 0, 0, false, false);
    render->AddMessageToRenderList({RenderMessageType::CollectVaseElement, fh::render::CollectVaseElement{cloud, {}, 0.1f, 0.5f, &board}});
    Tick();
    // The piece is destroyed while its flight is under way. The routine must notice, log it once
    // and not touch the piece again.
    board.DestroyPiece(cloud);
    log.clear();
    Tick(2 * 64);
    EXPECT_EQ(LogCount("already gone"), 1);
}

TEST_F(TargetRulesTest, ThePearlFliesOutOfItsChestWhichIsHiddenButStaysForItsOwnRule) {
    constexpr int kPearl = static_cast<int>(fh::EffectType::StandByPearl);
    // The pool manager is a singleton. It is initialised here for an empty start and again at the
    // end, so the pool added below doesn't reach another test.
    fh::PoolManager::Ins().Init();
    fh::PoolManager::Ins().AddObjPool(kPearl, "Effect/Eff/DX/StandByPearl", 1);
    Make(2, 1, {1, 2});
    Element* chest = ElementGenerator::Create(board, 52, 0, 1, false, false);
    const Vec3 counter{3, 6, 0};
    render->AddMessageToRenderList({RenderMessageType::CollectPearl, fh::render::CollectVaseElement{chest, counter, 0.2f, 0.5f, &board}});
    Tick();
    fh::OnePrefabPool* pool = fh::PoolManager::Ins().Pool(kPearl);
    ASSERT_EQ(pool->LiveHandedOutCount(), 1u);
    const host::Object* pearl = pool->PrefabActiveList.front().get();
    // Rising out of the chest.
    EXPECT_NEAR(pearl->position().x, chest->WorldPosition().x, 1e-3f);
    EXPECT_GT(pearl->position().y, chest->WorldPosition().y);
    EXPECT_LT(pearl->position().y, chest->WorldPosition().y + 1.0f);
    // Three quarters of the 0.2 s flight are over, so the pearl must be at least one unit nearer
    // to the counter than the chest.
    Tick(FramesOf(TargetRules::CollectHoldTime + 0.15f));
    EXPECT_LT(Vec3::Distance(pearl->position(), counter), Vec3::Distance(chest->WorldPosition(), counter) - 1.0f);
    // 0.1 s more goes past the end of the flight, so the pearl must be back in its pool.
    Tick(FramesOf(0.1f));
    EXPECT_EQ(pool->LiveHandedOutCount(), 0u);
    Tick(2 * 64);
    EXPECT_TRUE(board.Owns(chest));
    EXPECT_FALSE(chest->active);
    fh::PoolManager::Ins().Init();
}

TEST_F(TargetRulesTest, AMatchedPieceSlidesIntoTheNewSpecialAsASmallerCopyThatGoesThere) {
    Make(3, 1, {1, 1, 1});
    Cell* from = board.GetCell(0, 0);
    Element* special = board.GetCell(0, 2)->element();
    ASSERT_NE(special, nullptr);
    const Vec3 end = special->WorldPosition();
    render->AddMessageToRenderList({RenderMessageType::CreateOneMoveToBomb,
                                    fh::render::CreateOneMoveToBomb{&board, 1, from, end, 0.25f}});
    Tick();
    // The piece left behind is no longer drawn; its copy starts where it was, out of reach.
    EXPECT_EQ(from->element()->localScale, (Vec3{0, 0, 0}));
    Element* copy = board.pieces().back().get();
    // Row 999 lies outside the board and marks a piece that belongs to no cell.
    ASSERT_EQ(copy->row(), 999);
    EXPECT_FALSE(copy->img.colliderEnabled);
    EXPECT_LT(copy->img.sortingOrder, special->img.sortingOrder);
    const std::weak_ptr<host::AliveToken> alive = copy->aliveToken();
    // Half of the 0.25 s slide, which is 8 frames. The copy has to be shrinking and nearer to the
    // special, but must still exist.
    Tick(FramesOf(0.125f));
    ASSERT_FALSE(alive.expired());
    EXPECT_LT(copy->localScale.x, 1.0f);
    EXPECT_GT(copy->localScale.x, 0.8f);
    EXPECT_LT(Vec3::Distance(copy->WorldPosition(), end), Vec3::Distance(from->element()->WorldPosition(), end));
    Tick(FramesOf(0.125f) + 1);
    EXPECT_TRUE(alive.expired());
}

// ---- Statements and the settlement chain.

// The level interface and the dialogs, as in a level scene.
class SettlementTest : public TargetRulesTest {
protected:
    void SetUp() override {
        // The base comes first: it sets up the engine, the rules and the board handling that the
        // interface is built on.
        TargetRulesTest::SetUp();
        host::Object& canvas = engine().CreateObject("UI");
        canvas.Add<host::Canvas>();
        ui = MakeLevelInterface(&canvas);
        host::Object& dialogCanvas = engine().CreateObject("DialogCanvas");
        dialogCanvas.Add<host::Canvas>();
        dialogs = &dialogCanvas.Add<fh::DialogManagerTemp>();
        dialogs->CreateDialog(fh::DialogType::CongratulationDlg);
        dialogs->CreateDialog(fh::DialogType::SettingDlg);
        Step(1);
    }
    bool BannerUp() {
        // Get may find no dialog, which counts as not open.
        fh::BaseDialog* d = dialogs->Get(fh::DialogType::CongratulationDlg);
        return d && d->isOpenning;
    }
    bool GridUp() {
        host::Object* grid = ui->GoldGrid;
        return grid && grid->activeSelf();
    }
    // A goal met with `movesLeft` moves to spare; the settlement starts now.
    void Win(int movesLeft) {
        Lists(13);
        Target(1, 0, 1);
        // The leftover moves are the level's moves minus those made: Win(2) gives 6 - 4 = 2. A
        // settlement that ignored the moves made would find 6.
        State().levelData.move = movesLeft + 4;
        State().setTotleMoveCount(4);
        State().isFinish = true;
        // Reset just before the settlement starts, so that frame numbers in these tests count from
        // its beginning.
        frame = 0;
        ProcessTool::Statements(board, 0);
    }
    fh::GameSceneUIManager* ui = nullptr;
    fh::DialogManagerTemp* dialogs = nullptr;
};

TEST_F(SettlementTest, TheChainRunsInOrderEachLinkAfterItsStillSpan) {
    Make(2, 2, {1, 2, 3, 4});
    // Opened so that the settlement has a dialog to close when the banner comes.
    dialogs->ShowDialog(fh::DialogType::SettingDlg);
    Step(20);
    ASSERT_TRUE(ui->SkillRoot->activeSelf());
    Win(2);
    EXPECT_TRUE(State().isFinishing);
    EXPECT_EQ(canPlay.front(), false);

    std::map<std::string, int> at;
    auto mark = [&](const char* what, bool now) {
        // Keeps the first frame only; later frames in which the state still holds don't overwrite
        // it.
        if (now && !at.count(what)) at[what] = frame;
    };
    bool autoSeen = false;
    for (int i = 0; i < 6 * 64; ++i) {
        Tick();
        mark("gold", State().BombToGold);
        mark("banner", BannerUp());
        mark("grid", GridUp());
        mark("skill hidden", !ui->SkillRoot->activeSelf());
        mark("auto on", State().BombAutoBomb());
        // The automatic mode is off at the beginning as well, so its end may be marked only after
        // it has been seen on.
        if (State().BombAutoBomb()) autoSeen = true;
        mark("auto off", autoSeen && !State().BombAutoBomb());
    }
    // Each span is rounded up to frames before adding, because each link starts its clock at the
    // frame in which the previous one ended. Two spans of 0.3 s take 20 + 20 = 40 frames, while
    // 0.6 s in one piece would take 39.
    const int banner = FramesOf(TargetRules::CongratulationStill);
    const int grid = banner + FramesOf(TargetRules::BonusGridStill);
    const int specials = grid + FramesOf(TargetRules::SpecialsStill);
    const int leftover = specials + FramesOf(TargetRules::NoSpecialsStill);
    // A link that never ran has no entry, and [] then yields 0, which can't equal a positive frame
    // number, so the comparison fails as it should.
    EXPECT_EQ(at["gold"], banner);
    EXPECT_EQ(at["banner"], banner);
    EXPECT_FALSE(dialogs->Get(fh::DialogType::SettingDlg)->isOpenning) << "the open dialogs were closed";
    EXPECT_EQ(at["grid"], grid);
    EXPECT_EQ(at["skill hidden"], grid);
    EXPECT_EQ(at["auto on"], specials);
    EXPECT_EQ(at["auto off"], leftover);
    EXPECT_EQ(FrameOf(LogicMessageType::CreateBombWhenFinish), leftover);
    EXPECT_TRUE(Taken(LogicMessageType::RemoveElementList).empty());
    EXPECT_TRUE(gameEnds.empty()) << "the leftover moves end the level";
    EXPECT_TRUE(State().BombToGold);
}

TEST_F(SettlementTest, AnythingMovingStartsTheLinksClockAgain) {
    Make(2, 2, {1, 2, 3, 4});
    Win(1);
    Tick(10);
    // The ten still frames before this are lost. After the movement ends the banner needs its
    // whole span again, not the rest of it.
    board.setMovingCount(1);
    Tick(40);  // longer than the banner's span
    EXPECT_FALSE(BannerUp());
    board.setMovingCount(0);
    const int frames = TickUntil([&] { return BannerUp(); }, 64);
    EXPECT_EQ(frames, FramesOf(TargetRules::CongratulationStill));
}

TEST_F(SettlementTest, TheSettlementStartsOnceAndLaterArrivalsOnlyCount) {
    Make(2, 2, {1, 2, 3, 4});
    Win(1);
    // Set after the settlement has begun: two late arrivals lower this counter from 3 to 1, but
    // may neither lock the player out a second time nor start a second chain.
    Target(2, -1, 3);
    ProcessTool::Statements(board, 1);
    ProcessTool::Statements(board, 1);
    EXPECT_EQ(Shown(2), 1);
    EXPECT_EQ(std::count(canPlay.begin(), canPlay.end(), false), 1);
    Tick(5 * 64);
    EXPECT_EQ(Taken(LogicMessageType::CreateBombWhenFinish).size(), 1u);
}

TEST_F(SettlementTest, ArrivalsBeforeTheGoalIsMetStartNothing) {
    Make(2, 2, {1, 2, 3, 4});
    Lists(13);
    // One piece is still to collect, so an arrival lowers the number shown and does nothing else.
    Target(1, 1, 2);
    ProcessTool::Statements(board, 0);
    EXPECT_EQ(Shown(1), 1);
    EXPECT_FALSE(State().isFinishing);
    Tick(4 * 64);
    EXPECT_FALSE(BannerUp());
    EXPECT_TRUE(canPlay.empty());
}

TEST_F(SettlementTest, LeftoverMovesBecomeSpecialsOnPlainPiecesOnly) {
    struct Case {
        const char* what;
        int movesLeft;
        std::vector<int> map;  // 4 x 1
        std::size_t chosen;
    };
    const std::vector<Case> cases = {
        {"3 moves, 2 plain pieces", 3, {1, 2, -1, -1}, 2},
        {"2 moves, 4 plain pieces", 2, {1, 2, 3, 4}, 2},
        {"4 moves, 4 plain pieces", 4, {1, 2, 3, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(4, 1, c.map);
        Win(c.movesLeft);
        Tick(4 * 64);
        const fh::CreateBombWhenFinish* m = Finish();
        ASSERT_NE(m, nullptr);
        // As many cells as there are moves, but no more than there are plain pieces: 3 moves on 2
        // pieces choose 2 cells.
        EXPECT_EQ(m->bombList.size(), c.chosen);
        // Putting the cells into a set shows that none was chosen twice.
        std::set<Cell*> distinct(m->bombList.begin(), m->bombList.end());
        EXPECT_EQ(distinct.size(), c.chosen);
        for (Cell* cell : m->bombList) {
            ASSERT_NE(cell->element(), nullptr);
            EXPECT_TRUE(cell->element()->IsStandard());
        }
        // The types follow the number of moves, not the cells. With 3 moves and 2 pieces there are
        // 3 types for 2 cells, so code that reads the lists side by side has to stop at the
        // shorter one.
        ASSERT_EQ(m->bombType.size(), static_cast<std::size_t>(c.movesLeft));
        for (ElementType t : m->bombType) {
            EXPECT_GE(fh::ToInt(t), 10);
            EXPECT_LE(fh::ToInt(t), 13);
        }
    }
}

TEST_F(SettlementTest, WithNoMoveAndNoSpecialLeftTheLevelEndsAtTheNextStillFrame) {
    Make(2, 2, {1, 2, 3, 4});
    // Switched on first, so that finding it off after the specials' span shows that the settlement
    // did it.
    ui->setIsCanSkipFinish(true);
    Win(0);
    const int specials = FramesOf(TargetRules::CongratulationStill) + FramesOf(TargetRules::BonusGridStill) +
                         FramesOf(TargetRules::SpecialsStill);
    Tick(specials);
    EXPECT_FALSE(ui->isCanSkipFinish());
    EXPECT_TRUE(gameEnds.empty());
    Tick();
    // With nothing to set off and no move to spend, the settlement ends the level itself, one
    // frame after the last span, and sends no message about bombs.
    EXPECT_EQ(gameEnds, std::vector<int>{specials + 1});
    EXPECT_FALSE(State().BombToGold);
    EXPECT_FALSE(State().BombAutoBomb());
    EXPECT_EQ(Finish(), nullptr);
    Tick(64);
    EXPECT_EQ(gameEnds.size(), 1u);
}

TEST_F(SettlementTest, SpecialsOnTheBoardGoOffFirstOneEveryFewHundredthsThenTheLeftoverMoves) {
    struct Case {
        const char* what;
        int movesLeft;
    };
    for (const Case& c : {Case{"no move left", 0}, Case{"two moves left", 2}}) {
        SCOPED_TRACE(c.what);
        Make(5, 1, {11, 1, 12, 2, 13});
        // Called after Make, which empties wentOff. The specials are only recorded and change
        // nothing on the board.
        WatchSpecials();
        Win(c.movesLeft);
        Tick(8 * 64);
        ASSERT_EQ(wentOff.size(), 3u);
        EXPECT_EQ(wentOff[0].col, 0);
        EXPECT_EQ(wentOff[1].col, 2);
        EXPECT_EQ(wentOff[2].col, 4);
        // Compares neighbours in the list: each special must follow the previous one by the set
        // interval and at most two frames more.
        for (int k = 1; k < 3; ++k) {
            const float gap = static_cast<float>(wentOff[static_cast<std::size_t>(k)].frame - wentOff[static_cast<std::size_t>(k) - 1].frame) * kFrame;
            EXPECT_GE(gap, TargetRules::SpecialsBetween);
            EXPECT_LE(gap, TargetRules::SpecialsBetween + 2 * kFrame);
        }
        const auto lists = Taken(LogicMessageType::RemoveElementList);
        ASSERT_EQ(lists.size(), 1u);
        const auto* removal = lists[0]->As<fh::RemoveElementListMessage>();
        ASSERT_NE(removal, nullptr);
        EXPECT_FLOAT_EQ(removal->delayTime, TargetRules::SpecialsBetween);
        const fh::CreateBombWhenFinish* m = Finish();
        ASSERT_NE(m, nullptr);
        // The leftover moves follow once the list is done (1 s) and the board stood still for 1 s.
        EXPECT_GE(FrameOf(LogicMessageType::CreateBombWhenFinish) - wentOff[2].frame,
                  FramesOf(1.0f) + FramesOf(TargetRules::AfterSpecialsStill));
        // The hand-over is sent even when no move is left, with an empty list. This differs from a
        // board without specials, where the level ends directly.
        EXPECT_EQ(m->bombList.size(), static_cast<std::size_t>(c.movesLeft));
        for (Cell* cell : m->bombList) EXPECT_TRUE(cell->element()->IsStandard());
        EXPECT_FALSE(State().BombAutoBomb());
        EXPECT_TRUE(gameEnds.empty()) << "the end-of-level bombs end it";
    }
}

TEST_F(TargetRulesTest, LeftoverMovesAreDrawnFromTheFourPlainSpecialsOnly) {
    const std::vector<ElementType> codes = TargetRules::LeftoverBombTypes(400);
    ASSERT_EQ(codes.size(), 400u);
    std::map<int, int> seen;
    for (ElementType t : codes) ++seen[fh::ToInt(t)];
    // Asked before the loop below, since seen[code] adds an entry for a code that was never drawn
    // and would change the size.
    EXPECT_EQ(seen.size(), 4u);
    // An even draw gives about 100 of each code in 400, so more than 60 leaves ample room for
    // chance while still catching a strongly uneven choice.
    for (int code = 10; code <= 13; ++code) EXPECT_GT(seen[code], 60) << code;
    EXPECT_EQ(seen.count(14), 0u);
    EXPECT_TRUE(TargetRules::LeftoverBombTypes(0).empty());
}

// ---- The area's goals.

TEST_F(TargetRulesTest, TheAreaIsDoneWhenEachTargetedConditionHolds) {
    struct Case {
        const char* what;
        std::vector<int> targets;
        std::vector<int> map;  // 3 x 2, bottom row first; the area is the bottom row only
        bool done;
    };
    // 605: grass under red; 105: ice under red; 31: a box.
    const std::vector<Case> cases = {
        {"no target", {}, {1, 2, 3, 4, 5, 1}, true},
        {"colour target", {1}, {1, 2, 3, 4, 5, 1}, true},
        {"grass everywhere", {600}, {605, 605, 605, 4, 5, 1}, true},
        {"grass missing", {600}, {605, 2, 605, 605, 605, 605}, false},
        {"grass missing above the area", {600}, {605, 605, 605, 4, 5, 1}, true},
        {"grass missing on no cell", {600}, {605, -1, 605, 4, 5, 1}, true},
        {"a butterfly left", {23}, {1, 23, 3, 4, 5, 1}, false},
        {"a butterfly above the area", {23}, {1, 2, 3, 23, 5, 1}, true},
        {"a freed vase", {1000000}, {1, 2, 3, 4, 5, 1}, true},
        {"a vase still iced", {1000000}, {1, 105, 3, 4, 5, 1}, false},
        {"a jewel target", {22}, {1, 2, 3, 4, 5, 1}, false},
        {"grass done, a butterfly left", {600, 23}, {605, 623, 605, 4, 5, 1}, false},
        {"grass done, no butterfly left", {600, 23}, {605, 605, 605, 4, 5, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3, 2, c.map);
        // Limits the area to row 0. The second row is filled so that grass or butterflies above
        // the area can be shown to make no difference.
        board.levelRowEnd = 0;
        // Marks the area's cells as covered by a vase, so the vase cases depend only on whether
        // something such as ice still lies on them. The code -1 leaves no cell, hence the null
        // check.
        for (int col = 0; col < 3; ++col)
            if (Cell* cell = board.GetCell(0, col)) cell->isInVase = true;
        Lists(13);
        for (int code : c.targets) Target(code, 1, 1);
        EXPECT_EQ(TargetRules::targetIsZero(board), c.done);
    }
}

TEST_F(TargetRulesTest, WithTheLastButterflyGoneWhatBlocksTheAreaIsCleared) {
    Make(3, 2, {31, 1, 31, 31, 2, 3});
    board.levelRowEnd = 0;
    Lists(13);
    Target(23, 0, 1);
    // The question itself has an effect: when it finds the last butterfly gone, it marks the
    // blocked cells of the area and queues one removal for them. Here that is the boxes at columns
    // 0 and 2.
    EXPECT_TRUE(TargetRules::targetIsZero(board));
    EXPECT_TRUE(board.GetCell(0, 0)->DestroyBlock);
    EXPECT_FALSE(board.GetCell(0, 1)->DestroyBlock);
    EXPECT_TRUE(board.GetCell(0, 2)->DestroyBlock);
    EXPECT_FALSE(board.GetCell(1, 0)->DestroyBlock) << "outside the area";
    ASSERT_EQ(loop->logicMessageList.size(), 1u);
    const auto* m = loop->logicMessageList[0].As<fh::RemoveElementListMessage>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->delayTime, 0.0f);
    ASSERT_EQ(m->list->size(), 2u);
    for (const auto& hit : *m->list) {
        EXPECT_EQ(hit->cell->row, 0);
        EXPECT_FALSE(hit->force);
        EXPECT_TRUE(hit->showAnim);
        EXPECT_FLOAT_EQ(hit->delay, TargetRules::ButterflyBlockDelay);
        EXPECT_EQ(hit->ChangeToBomb, ElementType::None);
        EXPECT_EQ(hit->RemoveFrom, ElementType::None);
        EXPECT_TRUE(hit->isCollect);
    }

    // While a butterfly is left nothing is cleared.
    loop->logicMessageList.clear();
    // Undoes the mark from the first part, so that a mark found later could only come from the
    // second question.
    board.GetCell(0, 0)->DestroyBlock = false;
    ElementGenerator::Create(board, 23, 0, 1, false, false);
    // New pieces are appended to the board's list, so the last one is the butterfly. It is placed
    // in the cell by hand to make sure the area really holds it.
    board.GetCell(0, 1)->setElement(board.pieces().back().get());
    EXPECT_FALSE(TargetRules::targetIsZero(board));
    EXPECT_FALSE(board.GetCell(0, 0)->DestroyBlock);
    EXPECT_TRUE(loop->logicMessageList.empty());
}

// ---- The still-board wait.

TEST_F(TargetRulesTest, GameEndUIDealWaitsForTheBoardToStandStillForItsSpan) {
    struct Case {
        const char* what;
        float maxTime;
        int movingFrames;  // frames the board moves from the start
        // The span in frames comes on top of the moving frames: 1.5 s is 96 frames, and 0.5 s
        // after 10 moving frames is 10 + 32 = 42. Even a span of 0 s waits for the next frame and
        // doesn't run inside the call.
        int expected;      // frame at which the action runs
    };
    const std::vector<Case> cases = {
        {"0 s on a still board", 0.0f, 0, 1},
        {"1.5 s on a still board", 1.5f, 0, 96},
        {"0 s while moving", 0.0f, 20, 21},
        {"0.5 s, moving at first", 0.5f, 10, 42},
    };
    Make(2, 1, {1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame = 0;
        int ranAt = -1;
        int runs = 0;
        if (c.movingFrames > 0) board.setMovingCount(1);
        canPlay.clear();
        // The action refers to local variables of this pass. The 200 frames below outlast the
        // longest wait, so it has run before they go, and a second run would be noticed.
        TargetRules::GameEndUIDeal(board, [&] {
            ranAt = frame;
            ++runs;
        }, c.maxTime);
        EXPECT_EQ(canPlay, std::vector<bool>{false});
        for (int i = 0; i < 200; ++i) {
            // Stops the movement between two frames: after frame 20 the board is still, so frame
            // 21 is the first one in which the wait can see it.
            if (frame == c.movingFrames) board.setMovingCount(0);
            Tick();
        }
        EXPECT_EQ(ranAt, c.expected);
        EXPECT_EQ(runs, 1);
    }
}

// ---- Coins.

TEST_F(TargetRulesTest, CoinsAreTheSumOfTheSpecialsValues) {
    fh::DemoConfig& tuning = fh::PlayGameData::Instance().gameConfig;
    // Five different values, so that a mixed-up pair of specials changes the sum.
    tuning.flyBombCoin = 3;
    tuning.HBombCoin = 5;
    tuning.VBombCoin = 7;
    tuning.ABombCoin = 11;
    tuning.colorBombCoin = 13;
    Make(5, 1, {10, 11, 1, 14, -1});
    std::vector<Cell*> cells;
    // The last column has no cell, so the list holds a null there besides the one added below.
    // Nulls and plain pieces add nothing, which leaves 3 + 5 + 13 = 21.
    for (int col = 0; col < 5; ++col) cells.push_back(board.GetCell(0, col));
    cells.push_back(nullptr);
    EXPECT_EQ(TargetRules::GetAllCoin(cells), 3 + 5 + 13);
    EXPECT_EQ(TargetRules::GetAllCoin(std::vector<Cell*>{}), 0);
    // Works on types instead of cells. The area bomb appears twice and is paid twice, and the
    // plain colour adds nothing: 3 + 7 + 11 + 11 = 32.
    EXPECT_EQ(TargetRules::GetAllCoin(std::vector<ElementType>{ElementType::FlyBomb, ElementType::VerticalBomb,
                                                                ElementType::AreaBomb, ElementType::AreaBomb,
                                                                static_cast<ElementType>(1)}),
              3 + 7 + 11 + 11);
}

}  // namespace

namespace {

// The flight on the level scene's curves: heading right at first, turning to the counter.
class CurvedFlightTest : public TargetRulesTest {
protected:
    // Sends one piece of colour 2 flying and answers its copy.
    Element* Fly() {
        // The curves on render have to be set before this is called, since the flight takes its
        // first step in here.
        Make(3, 1, {1, 2, 3});
        Lists(13);
        Target(2, 2, 2);
        Element& piece = *board.GetCell(0, 1)->element();
        start = piece.WorldPosition();
        TargetRules::UpdateTargetState(board, 2, 6, &piece);
        Tick();  // the flight starts
        // The copy is destroyed on arrival, so callers take its alive token at once and read the
        // copy only while the token holds.
        return board.pieces().back().get();
    }
    Vec3 start;
};

TEST_F(CurvedFlightTest, TheCopyGrowsThenShrinksAlongItsCurveAndArrivesOnce) {
    render->curve = host::AnimationCurve::FromPoints({{0, 0.1f}, {1, 0.1f}});
    render->curveScale = host::AnimationCurve::FromKeys({{0, 1, 0, 0}, {0.25f, 1.2f, 0, 0}, {0.8f, 0.6f, 0, 0}});
    Element* copy = Fly();
    const std::weak_ptr<host::AliveToken> alive = copy->aliveToken();
    // The curve is flat at 0.1, so the copy moves a tenth of a unit in a frame; the first step
    // goes right before any turning.
    EXPECT_NEAR(copy->WorldPosition().x, start.x + 0.1f, 1e-4);  // first step: straight right
    EXPECT_NEAR(copy->WorldPosition().y, start.y, 1e-4);
    float biggest = 0, last = 0;
    int frames = 0;
    while (!alive.expired() && frames < 20 * 64) {
        // The scale is read before the Tick, because that Tick may be the one that destroys the
        // copy.
        biggest = std::max(biggest, copy->localScale.x);
        last = copy->localScale.x;
        Tick();
        ++frames;
    }
    ASSERT_TRUE(alive.expired());
    EXPECT_NEAR(biggest, 1.2f, 0.01f);
    EXPECT_LT(last, biggest);
    EXPECT_EQ(Shown(2), 1);
    // Colour 2 has slot 1. One report means one arrival, matching the counter's single step from 2
    // to 1.
    EXPECT_EQ(std::count(ProcessTool::calls.begin(), ProcessTool::calls.end(), "Statements 1,0"), 1);
}

// Mends: a step longer than the arrival radius lands on the counter instead of circling it, and a
// copy that never gets there counts as arrived after ten seconds.
TEST_F(CurvedFlightTest, AStepLongerThanTheArrivalRadiusStillArrives) {
    // Steps of three units are long enough to jump across the counter from one frame to the next.
    render->curve = host::AnimationCurve::FromPoints({{0, 3.0f}, {1, 3.0f}});
    Element* copy = Fly();
    const std::weak_ptr<host::AliveToken> alive = copy->aliveToken();
    Tick(64);
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(Shown(2), 1);
}

TEST_F(CurvedFlightTest, AFlightThatNeverArrivesCountsAsArrivedAfterTenSeconds) {
    // A step length of zero keeps the copy where it is, so only the time limit can end the flight.
    render->curve = host::AnimationCurve::FromPoints({{0, 0.0f}, {1, 0.0f}});
    Element* copy = Fly();
    const std::weak_ptr<host::AliveToken> alive = copy->aliveToken();
    Tick(9 * 64);
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(Shown(2), 2);
    // Together with the 9 s before, this passes the limit of 640 frames by two, after which the
    // piece is counted and removed as if it had landed.
    Tick(64 + 2);
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(Shown(2), 1);
}

}  // namespace
