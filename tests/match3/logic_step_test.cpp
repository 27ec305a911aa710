/*
 * Drives the logic step through its message queue: tests queue typed messages, advance the engine
 * frame by frame, then inspect the board, the message bus, the render queue and the recorded rule
 * calls. LogicStepTest supplies a 3 x 3 board, a recording controller and the helpers, and
 * ButterflyTest adds a flight on top. Durations are counted in whole frames at 64 a second: a
 * queued message runs in the next Step, and routines it schedules begin a frame after that. Rules,
 * hooks and pools are shared by the whole process, so the fixture resets them around each test. A
 * test that touches cells has to call Make() first.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/ResourceRoot.h"
#include "core/data/UserDataManager.h"
#include "core/pool/PoolManager.h"
#include "level/controller/GameLogic.h"
#include "level/LevelScope.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/LogicMessages.h"
#include "match3/LogicStep.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using fh::Board;
using fh::DropType;
using fh::Element;
using fh::LogicMessageType;
using fh::MessageDispatcherType;
using fh::ProcessTool;
using fh::RenderMessageType;
using host::Vec3;

// A level controller that keeps what it was told about boosters.
struct Controller final : fh::GameLogicState {
    // Kept in call order, so comparing the whole list also catches a booster reported twice or
    // with the wrong flag.
    std::vector<std::pair<DropType, bool>> used;
    void DropUsed(DropType type, bool ok) override { used.emplace_back(type, ok); }
};

// Heading of an object's up vector in degrees, counter-clockwise from +y.
float Heading(const host::Object& o) {
    const Vec3 up = o.rotation().Rotate({0, 1, 0});
    // The minus sign makes left positive: up at (-1, 0) gives atan2(1, 0) = 90, up at (1, 0) gives
    // -90. Results stay within half a turn, so a heading past 180 degrees wraps and can't be
    // compared with a running total.
    return std::atan2(-up.x, up.y) * host::kRadToDeg;
}

class LogicStepTest : public CoreTest {
protected:
    board_test::RuleCallRecord callRecord;
    void SetUp() override {
        CoreTest::SetUp();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        fh::PoolManager::Ins().Init();
        // Calls and rules are static, so what an earlier test left there would otherwise be
        // counted here.
        ProcessTool::calls.clear();
        ProcessTool::rules() = {};
        Step(1);
    }
    void TearDown() override {
        // The hooks are static too, and the tests' lambdas hold references to their own locals.
        // Left in place, they would let a later test write to a vector that no longer exists.
        fh::LogicStep::CreateGold = nullptr;
        fh::LogicStep::CreateBombWhenFinish = nullptr;
        ProcessTool::rules() = {};
        fh::PoolManager::Ins().Init();
        CoreTest::TearDown();
    }
    // A 3 x 3 board without a ready match, its container at the world origin.
    Board& Make() {
        controller.probabilityList = {1, 1, 1, 1, 1};
        board.SetLogic(&controller);
        // Both hooks are cleared before Create, so neither can take part while the record below is
        // turned into pieces.
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        board.container = engine().CreateObject("container").ref();
        // The values count from 1 to 5 and start again, so no two neighbours in a row or column
        // are equal. Swapping (1, 1) with (1, 2) makes no three in a line either, which the glove
        // test relies on.
        fh::BoardData d = Record(3, 3, {1, 2, 3, 4, 5, 1, 2, 3, 4});
        ColumnsDown(d);
        EXPECT_TRUE(board.Create(d));
        Step(1);
        // Tests count render messages from zero, so whatever building and the first frame queued
        // is dropped.
        render->renderMessageList.clear();
        return board;
    }
    // Needs a piece in the cell. Tests that empty a cell take its address or reference first.
    Element& At(int row, int col) { return *board.GetCell(row, col)->element(); }
    // The std::any keeps the exact type it is given, so the type at the call matters: &board
    // travels as Board*, and a handler that asks for another type doesn't get it.
    void Queue(LogicMessageType type, std::any payload) { loop->AddMessageToLogicUpdate({type, std::move(payload)}); }
    // Every bus message of the given ids from now on, in order.
    void Listen(std::initializer_list<MessageDispatcherType> ids) {
        // The handlers share one vector, so `bus` shows the order across ids and not just within
        // one.
        for (MessageDispatcherType id : ids)
            fh::MessageDispatcher::Instance().RegisterMessageHandler(
                id, fh::MessageHandler(this, "listen", [this](std::uint32_t got, const std::any& a) { bus.emplace_back(got, a); }));
    }
    // std::any has no equality, so the ids are pulled out to compare a whole sequence at once.
    // Payloads are checked one by one with any_cast.
    std::vector<MessageDispatcherType> BusIds() const {
        std::vector<MessageDispatcherType> out;
        for (const auto& [id, arg] : bus) out.push_back(static_cast<MessageDispatcherType>(id));
        return out;
    }
    // Compares the full text of a call, arguments included: "Statements 9,0" doesn't count a call
    // with another number.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : ProcessTool::calls) n += c == call;
        return n;
    }
    std::uint64_t Frame() { return engine().clock().frameCount; }

    // Declared before the board, so it is destroyed after it and the pointer given to SetLogic
    // stays valid for the board's whole life.
    Controller controller;
    Board board;
    fh::RenderManager* render = nullptr;
    std::vector<std::pair<std::uint32_t, std::any>> bus;
};

// ---- The queue.

TEST_F(LogicStepTest, MessagesOfOneFrameRunInOrderNextFrameAndTheirOwnMessagesAFrameLater) {
    Make();
    // Never built: the messages here need just a board to name, and its address tells C from A on
    // the bus.
    Board other;
    other.SetLogic(&controller);
    Listen({MessageDispatcherType::SwitchElement, MessageDispatcherType::PlayerCanPlay});
    // While A runs it queues D.
    fh::MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::SwitchElement, fh::MessageHandler(this, "queue", [&](std::uint32_t, const std::any& a) {
            // The board test limits this to A. Without it C would queue a second message, and the
            // next frame would bring the bus to 5 entries instead of 4.
            if (std::any_cast<Board*>(a) == &board) Queue(LogicMessageType::DoAreaChange, &other);
        }));
    // With null pieces there is nothing to swap, but the step still announces the message on the
    // bus, which is what the test counts.
    Queue(LogicMessageType::SwitchElement, fh::SwitchMessage(&board, nullptr, nullptr, true, fh::Direction::Left));  // A
    Queue(LogicMessageType::DoAreaChange, &board);                                                                 // B
    Queue(LogicMessageType::SwitchElement, fh::SwitchMessage(&other, nullptr, nullptr, true, fh::Direction::Left));  // C
    EXPECT_TRUE(bus.empty());
    Step();
    ASSERT_EQ(BusIds(), (std::vector<MessageDispatcherType>{MessageDispatcherType::SwitchElement, MessageDispatcherType::PlayerCanPlay,
                                                          MessageDispatcherType::SwitchElement}));
    EXPECT_EQ(std::any_cast<Board*>(bus[0].second), &board);
    EXPECT_EQ(std::any_cast<Board*>(bus[2].second), &other);
    EXPECT_TRUE(loop->currentlogicMessageList.empty());
    ASSERT_EQ(loop->logicMessageList.size(), 1u);  // D waits
    Step();
    // The fourth entry is D's PlayerCanPlay, sent because no goal rule reports the area as done.
    EXPECT_EQ(bus.size(), 4u);
    EXPECT_TRUE(loop->logicMessageList.empty());
}

TEST_F(LogicStepTest, UnknownKindsTipsAndWrongPayloadsAreSkippedAndTheRestRuns) {
    Make();
    Listen({MessageDispatcherType::SwitchElement});
    Queue(static_cast<LogicMessageType>(0), &board);
    Queue(static_cast<LogicMessageType>(15), &board);
    Queue(LogicMessageType::TipMoveDirection, &board);
    Queue(LogicMessageType::SwitchElement, 42);  // not a swap record
    Queue(LogicMessageType::ShowAllArea, std::string("board"));
    // The valid message comes last on purpose: had a bad one ended the walk, the bus would stay
    // empty. A count of exactly 1 also shows that the swap carrying 42 announced nothing.
    Queue(LogicMessageType::SwitchElement, fh::SwitchMessage(&board, nullptr, nullptr, true, fh::Direction::Left));
    Step();
    EXPECT_EQ(bus.size(), 1u);
    EXPECT_TRUE(loop->currentlogicMessageList.empty());
    // One more frame, in case a skipped message had scheduled work that starts late.
    Step();
    EXPECT_TRUE(loop->UpdateList.empty());
    EXPECT_TRUE(render->renderMessageList.empty());
    EXPECT_TRUE(loop->logicTween.empty());
}

TEST_F(LogicStepTest, AQueuedValueRecordIsACopyButItsListIsShared) {
    Make();
    fh::RemoveInfoList list = fh::MakeRemoveInfoList();
    fh::RemoveElementListMessage m(list, 0.1f, &board, 0.0f, nullptr, fh::ElementType::None);
    // The copy is made here. Setting m.delayTime to 5 afterwards leaves the queued 0.1 alone,
    // while the push through `list` is seen by both, because the copy holds the same shared
    // pointer.
    Queue(LogicMessageType::RemoveElementList, m);
    m.delayTime = 5.0f;
    list->push_back(std::make_shared<fh::ElementRemoveInfo>());
    const auto* queued = loop->logicMessageList.front().As<fh::RemoveElementListMessage>();
    ASSERT_NE(queued, nullptr);
    EXPECT_FLOAT_EQ(queued->delayTime, 0.1f);
    EXPECT_EQ(queued->list, list);
    EXPECT_EQ(queued->list->size(), 1u);
    // A record built without an old area carries 9999 in that place.
    EXPECT_EQ(fh::MoveAreaInfo(&board, 3).oldAreaIndex, 9999);
}

// The routines of the level's end start in the level list's run of the frame after the step: two
// frames after the message was queued; each gets its own copy and several run side by side.
host::Routine RecordStart(std::vector<std::pair<int, std::uint64_t>>* log, int tag) {
    // The hooks are plain lambdas that return this routine, so the log pointer and the tag are
    // parameters and live in the routine's own frame. Calling the hook doesn't run the body yet:
    // it is called in N+1, and the log is still empty after that frame.
    log->emplace_back(tag, host::Engine::Get().clock().frameCount);
    co_await fh::UpdateManager::Instance()->WaitLevelTime(0.1f);
    // The end of a wait is logged as tag + 100, to tell it from the start.
    log->emplace_back(tag + 100, host::Engine::Get().clock().frameCount);
}

TEST_F(LogicStepTest, EndOfLevelRoutinesStartTwoFramesAfterTheyWereQueued) {
    Make();
    std::vector<std::pair<int, std::uint64_t>> log;
    fh::LogicStep::CreateGold = [&log](fh::GoldFlyToTargetMessage m) { return RecordStart(&log, m.goldNum); };
    fh::LogicStep::CreateBombWhenFinish = [&log](fh::CreateBombWhenFinish m) {
        return RecordStart(&log, static_cast<int>(m.bombList.size()));
    };
    fh::GoldFlyToTargetMessage gold({0, 0, 0}, {1, 1, 0}, 0.5f, 7, &board, nullptr);
    const std::uint64_t queuedIn = Frame();  // queued after this frame's loop, as the input does
    Queue(LogicMessageType::GoldFlyToTarget, gold);
    gold.goldNum = 99;  // the sender's copy only
    // This payload travels as a shared pointer, while the gold went by value. Its routine logs 2,
    // the length of the bomb list.
    Queue(LogicMessageType::CreateBombWhenFinish,
          std::make_shared<fh::CreateBombWhenFinish>(std::vector<fh::Cell*>{board.GetCell(0, 0), board.GetCell(0, 1)},
                                                     std::vector<fh::ElementType>{fh::ElementType::AreaBomb,
                                                                                  fh::ElementType::AreaBomb}));
    Step();  // N+1: scheduled
    EXPECT_TRUE(log.empty());
    Step();  // N+2: both begin
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::make_pair(7, queuedIn + 2));
    EXPECT_EQ(log[1], std::make_pair(2, queuedIn + 2));
    // 0.1 s is 6.4 frames, so the wait takes 7 and one more, 8 in all. Had the second routine
    // begun after the first, its end mark would still be missing here.
    Step(8);
    ASSERT_EQ(log.size(), 4u);  // side by side
    EXPECT_EQ(log[2].second, log[3].second);
}

TEST_F(LogicStepTest, EndOfLevelMessagesWithoutTheirRoutineDoNothing) {
    Make();
    Queue(LogicMessageType::GoldFlyToTarget, fh::GoldFlyToTargetMessage({}, {}, 0.5f, 3, &board, nullptr));
    Queue(LogicMessageType::CreateBombWhenFinish, fh::CreateBombWhenFinish{});
    // One frame more than the two after which a routine would have begun.
    Step(3);
    EXPECT_TRUE(loop->UpdateList.empty());
    EXPECT_EQ(engine().RoutineCount(), 0u);
}

// ---- The level-time wait.

host::Routine WaitThenMark(float seconds, std::uint64_t* resumedIn) {
    co_await fh::UpdateManager::Instance()->WaitLevelTime(seconds);
    *resumedIn = host::Engine::Get().clock().frameCount;
}

TEST_F(LogicStepTest, ALevelTimeWaitLastsAFrameMoreAndStopsWhileThePlayIsPaused) {
    struct Case {
        float seconds;
        int pausedFrames;
        // The wait is rounded up to whole frames and takes one extra: 0.5 s is 32 + 1 = 33, 0.25 s
        // is 16 + 1 = 17, and 0 s still costs 1. Ten paused frames turn 33 into 43.
        std::uint64_t frames;  // from the start to the resume
    };
    for (const Case& c : {Case{0.0f, 0, 1}, Case{0.5f, 0, 33}, Case{0.5f, 10, 43}, Case{0.25f, 0, 17}}) {
        std::uint64_t resumed = 0;
        const std::uint64_t start = Frame();
        loop->StartRoutine(WaitThenMark(c.seconds, &resumed));
        if (c.pausedFrames > 0) {
            // The pause starts well inside the wait. Fifteen frames in, `resumed` would be 0 even
            // without a pause, so it is the total of 43 below that shows paused frames don't
            // count.
            Step(5);
            loop->PauseGame();
            Step(c.pausedFrames);
            EXPECT_EQ(resumed, 0u);
            loop->PlayGame();
        }
        // The limit of 200 turns a wait that never ends into a failed comparison instead of an
        // endless test.
        for (int i = 0; i < 200 && resumed == 0; ++i) Step();
        EXPECT_EQ(resumed - start, c.frames) << c.seconds << " s, paused " << c.pausedFrames;
        Step(2);
        EXPECT_TRUE(loop->UpdateList.empty());
    }
}

// ---- The swap.

TEST_F(LogicStepTest, WithoutTheGloveARefusedSwapPlaysTheRefusalAtOnce) {
    Make();
    Element& one = At(1, 1);
    Element& two = At(1, 2);
    two.removed = true;  // on its way out: the swap is refused
    Listen({MessageDispatcherType::SwitchElement});
    Queue(LogicMessageType::SwitchElement, fh::SwitchMessage(&board, &one, &two, true, fh::Direction::Right));
    Step();
    // A refused swap is still announced on the bus, but it spends no booster, queues nothing to
    // render and leaves the moving count at 0.
    ASSERT_EQ(bus.size(), 1u);
    EXPECT_EQ(std::any_cast<Board*>(bus[0].second), &board);
    EXPECT_FALSE(one.img.colliderEnabled);  // the refusal wiggle runs
    EXPECT_EQ(board.movingCount(), 0);
    EXPECT_TRUE(controller.used.empty());
    EXPECT_TRUE(render->renderMessageList.empty());
    // A few frames carry the piece measurably away from home. The partner stands in the next
    // column, at a greater x.
    Step(4);
    EXPECT_GT(one.localPosition.x, fh::ProcessTool::GetPosition(board, 1, 1).x);  // towards the partner
}

TEST_F(LogicStepTest, TheGloveSwapsHalfASecondLaterAndBlocksInputForAboutOnePointTwoSeconds) {
    Make();
    Listen({MessageDispatcherType::SelectedDrop});
    controller.setDropType(DropType::Glove);
    // No frame has passed: setDropType sends its message at once, without going through the queue.
    ASSERT_EQ(bus.size(), 1u);
    EXPECT_EQ(std::any_cast<DropType>(bus[0].second), DropType::Glove);
    controller.setDropType(DropType::None);  // disarming tells no one
    controller.setDropType(DropType::Glove);
    // Three calls and two messages, one for each arming.
    EXPECT_EQ(bus.size(), 2u);

    Element& one = At(1, 1);
    Element& two = At(1, 2);
    Queue(LogicMessageType::SwitchElement, fh::SwitchMessage(&board, &one, &two, true, fh::Direction::Right));
    Step();  // the step
    ASSERT_EQ(render->renderMessageList.size(), 1u);
    EXPECT_EQ(render->renderMessageList[0].type, RenderMessageType::GloveMove);
    const auto* glove = render->renderMessageList[0].As<fh::render::GloveMove>();
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->element1, &one);
    EXPECT_EQ(glove->element2, &two);
    // The booster is reported as used in the step itself, before the pieces change cells.
    EXPECT_EQ(controller.used, (std::vector<std::pair<DropType, bool>>{{DropType::Glove, true}}));
    // The raised moving count is what blocks input. It comes down later than the swap itself.
    EXPECT_EQ(board.movingCount(), 1);
    fh::Cell& left = *board.GetCell(1, 1);
    fh::Cell& right = *board.GetCell(1, 2);

    // After 32 frames the cells still hold their old pieces, and the 33rd frame swaps them, the
    // same extra frame as in a level-time wait.
    Step(32);  // 0.5 s
    EXPECT_EQ(left.element(), &one);
    Step();  // and one frame
    EXPECT_EQ(left.element(), &two);
    EXPECT_EQ(right.element(), &one);
    // 1.2 s is 76.8 frames. After 33 + 44 = 77 frames the block still holds, and the 78th lifts
    // it.
    Step(44);
    EXPECT_GE(board.movingCount(), 1);
    Step();  // 1.2 s and a frame after the step
    EXPECT_EQ(board.movingCount(), 0);
    // Nothing matched, and still nothing goes back.
    Step(40);
    EXPECT_EQ(left.element(), &two);
    // Checked exactly and at the partner's place, so a swap back or a piece left slightly off
    // would fail.
    EXPECT_EQ(one.localPosition, ProcessTool::GetPosition(board, 1, 2));
    EXPECT_TRUE(loop->UpdateList.empty());
}

TEST_F(LogicStepTest, ASwapOfAPieceThatWentMeanwhileIsDropped) {
    Make();
    // `one` is destroyed below and must not be followed after that, so the closing checks look at
    // `two` and the board.
    Element* one = &At(1, 1);
    Element& two = At(1, 2);
    controller.setDropType(DropType::Glove);
    Queue(LogicMessageType::SwitchElement, fh::SwitchMessage(&board, one, &two, true, fh::Direction::Right));
    Step();
    // The cell is emptied first, so it never points at a destroyed piece. This happens after the
    // step took the message but before the delayed swap, so the swap has to find out for itself
    // that the piece is gone.
    board.GetCell(1, 1)->setElement(nullptr);
    board.DestroyPiece(one);
    // 80 frames pass both the swap's time at 33 and the end of the block at 78.
    Step(80);
    EXPECT_TRUE(two.img.colliderEnabled);
    EXPECT_EQ(board.movingCount(), 0);
}

// ---- The butterfly.

class ButterflyTest : public LogicStepTest {
protected:
    void SetUp() override {
        LogicStepTest::SetUp();
        Make();
        // The object's name in this resource is what Flying() searches for under the container.
        res.Write("Effect/ButterFly.json", R"({"name": "ButterFly", "components": [{"type": "Sprite"}]})");
    }
    // Sends the piece at (1, 1) to a counter at `offset` from it.
    void Send(Vec3 offset) {
        piece = &At(1, 1);
        // Read before the message runs, since the piece leaves the board at launch. The target is
        // given in world coordinates.
        start = piece->WorldPosition();
        end = start + offset;
        Queue(LogicMessageType::ButterFlyToTarget, fh::ButterFlyToTargetMessage(piece, end, 1.0f, &board, 9));
    }
    host::Object* Flying() { return board.container->Find("ButterFly"); }

    ScratchResources res;
    Element* piece = nullptr;
    Vec3 start, end;
};

TEST_F(ButterflyTest, TurnsClockwiseWhileFlyingOnAndIsCountedOnArrival) {
    // A pool of one: the ready count of 1 at the end shows that the effect was handed back and not
    // destroyed.
    fh::PoolManager::Ins().AddObjPool(fh::LogicStep::ButterflyEffect, "Effect/ButterFly", 1);
    // Makes the level count as finished at launch, so isFinish is expected right after the step,
    // long before the arrival.
    ProcessTool::rules().isFinishCheck = [](Board&, bool) { return true; };
    // The counter's heading is atan2(0.6, -3), about 169 degrees to the left or 191 to the right.
    // A flight that took the shorter way would turn left and fail the signed headings below.
    Send({-0.6f, -3.0f, 0});  // behind, a little to the left: the shorter turn would be to the left
    Step();
    // The board has given the piece up, so `piece` is just compared here and not followed.
    EXPECT_FALSE(board.Owns(piece));
    EXPECT_EQ(board.GetCell(1, 1)->element(), nullptr);
    EXPECT_TRUE(controller.isFinish);
    ASSERT_EQ(render->renderMessageList.size(), 1u);
    EXPECT_EQ(render->renderMessageList[0].type, RenderMessageType::ButterFly);
    host::Object* fx = Flying();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->position(), start);
    EXPECT_FLOAT_EQ(Heading(*fx), 0.0f);

    // Each frame turns 340 / 64 = 5.3125 degrees clockwise and moves 8 / 64 = 0.125 units. Sixteen
    // frames come to 85 degrees, well inside the range Heading() can report.
    for (int k = 1; k <= 16; ++k) {
        const Vec3 before = fx->position();
        Step();
        EXPECT_NEAR(Heading(*fx), -340.0f / 64.0f * static_cast<float>(k), 1e-3f) << k;
        EXPECT_NEAR(Vec3::Distance(before, fx->position()), 8.0f / 64.0f, 1e-5f);
    }
    EXPECT_GT(fx->position().x, start.x);  // it went right, the long way round
    EXPECT_EQ(Count("Statements 9,0"), 0);

    int frames = 16;
    // The limit of 5 s is half the time after which a flight gives up, so an inactive effect here
    // means a real arrival. The count is read before each step, so the step that ends the flight
    // is the one that may raise it.
    while (fx->activeSelf() && frames < 5 * 64) {
        EXPECT_EQ(Count("Statements 9,0"), 0);
        Step();
        ++frames;
    }
    EXPECT_FALSE(fx->activeSelf());  // back in its pool
    EXPECT_LT(Vec3::Distance(fx->position(), end), 0.2f);
    EXPECT_EQ(Count("Statements 9,0"), 1);
    EXPECT_EQ(fh::PoolManager::Ins().Pool(fh::LogicStep::ButterflyEffect)->ReadyCount(), 1u);
    // Further frames must not count the same butterfly again.
    Step(10);
    EXPECT_EQ(Count("Statements 9,0"), 1);
    EXPECT_TRUE(loop->UpdateList.empty());
}

TEST_F(ButterflyTest, GivesUpAfterTenSecondsOfPlayWhenItCannotReachItsCounter) {
    // The centre of its turning circle: it circles for ever.
    const float radius = 8.0f / (340.0f * host::kDegToRad);
    // Speed 8 over 340 degrees (5.93 radians) a second gives a radius of about 1.35. A clockwise
    // turn that starts facing up has its centre to the right, hence the offset along x.
    Send({radius, 0, 0});
    Step();
    // A Ref turns false once its object is destroyed, which a raw pointer couldn't show.
    host::Ref<host::Object> fx = Flying()->ref();  // no pool: a plain object
    Step(5 * 64);
    loop->PauseGame();
    const Vec3 held = fx->position();
    Step(3 * 64);  // the pause does not count
    EXPECT_EQ(fx->position(), held);
    loop->PlayGame();
    // 320 + 312 = 632 frames of play, 8 short of ten seconds, so the flight must still be on.
    // Counting the 192 paused frames as well would have ended it before this point.
    Step(5 * 64 - 8);
    ASSERT_TRUE(fx);
    EXPECT_GT(Vec3::Distance(fx->position(), end), 1.0f);
    EXPECT_EQ(Count("Statements 9,0"), 0);
    Step(10);
    EXPECT_FALSE(fx);  // destroyed
    // Giving up still counts the piece, once, as an arrival does.
    EXPECT_EQ(Count("Statements 9,0"), 1);
    EXPECT_TRUE(loop->UpdateList.empty());
}

// ---- The opening pans.

TEST_F(LogicStepTest, AThreeAreaBoardPansThroughItsAreasFromTheLastToTheFirstInFourSeconds) {
    Make();
    // The board's holder is moved and scaled, as the level's fit does; area positions are the container's own.
    host::Object& holder = engine().CreateObject("holder");
    // With this offset and half scale, local and world positions differ, so a pan worked out in
    // world space would miss the points checked below.
    holder.SetLocalPosition({3, 2, 0});
    holder.SetLocalScale({0.5f, 0.5f, 1});
    board.container->SetParent(&holder, false);
    board.AreaPosDic = {{0, {0, 0}}, {1, {-4, -3}}, {2, {-8, 0}}};
    board.container->SetLocalPosition({-8, 0, 0});
    Queue(LogicMessageType::ShowAllArea, &board);
    std::vector<Vec3> path;
    // Four seconds of frames and two over, for the step that starts the pan and the frame that
    // completes it.
    for (int i = 0; i < 4 * 64 + 2; ++i) {
        Step();
        path.push_back(board.container->localPosition());
    }
    // Gives the index of the nearest sample, which stands for the time the pan was there. The
    // strict comparison keeps the earliest of equally near ones.
    auto closest = [&](Vec3 p) {
        std::size_t best = 0;
        for (std::size_t i = 0; i < path.size(); ++i)
            if (Vec3::Distance(path[i], p) < Vec3::Distance(path[best], p)) best = i;
        return best;
    };
    const std::size_t atOne = closest({-4, -3, 0});
    // The path is sampled once a frame, so it may pass the middle area between two samples; hence
    // the tolerance.
    EXPECT_LT(Vec3::Distance(path[atOne], {-4, -3, 0}), 0.06f);
    EXPECT_LT(atOne, closest({0, 0, 0}));
    EXPECT_GT(Vec3::Distance(path[4 * 64 - 8], {0, 0, 0}), 1e-4f);  // not there before 4 s
    EXPECT_LT(Vec3::Distance(path.back(), {0, 0, 0}), 1e-4f);
    EXPECT_EQ(loop->logicTween.size(), 0u);  // done and pruned
}

TEST_F(LogicStepTest, AThreeBoardLevelShiftsTheBoardParentTwoBoardsInTwoSeconds) {
    struct Case {
        float scale;
        float shift;
    };
    // A board is 12 units wide here and three boards mean two shifts: 2 x 12 = 24 at full scale,
    // and 12 at scale 0.5.
    for (const Case& c : {Case{1.0f, 24.0f}, Case{0.5f, 12.0f}}) {
        host::Object& logicObject = engine().CreateObject("GameLogic");
        auto& logic = logicObject.Add<fh::GameLogic>();
        logic.SetEnabled(false);  // no level of its own
        logic.levelData.boardData.resize(3);
        host::Object& parent = engine().CreateObject("BoardParent");
        parent.SetLocalPosition({-30, 1, 0});
        parent.SetLocalScale({c.scale, c.scale, 1});
        logic.BoardParent = &parent;
        // The cast matters: a bare nullptr would be stored as std::nullptr_t and not as a Board*.
        Queue(LogicMessageType::ShowAllMap, static_cast<Board*>(nullptr));
        // 124 frames stop just short of two seconds. Six more pass the end, and the position must
        // then be exact.
        Step(2 * 64 - 4);
        EXPECT_LT(parent.localPosition().x, -30 + c.shift - 1e-3f) << c.scale;
        Step(6);
        EXPECT_FLOAT_EQ(parent.localPosition().x, -30 + c.shift) << c.scale;
        EXPECT_FLOAT_EQ(parent.localPosition().y, 1.0f);
        // Destroyed, with a frame for it to take effect, so the next case doesn't run beside a
        // leftover GameLogic.
        engine().Destroy(logicObject);
        Step();
    }
}

// ---- The checks and the rest.

TEST_F(LogicStepTest, AnAreaCheckMovesOnWhenTheGoalsAreMetAndOtherwiseGivesThePlayBack) {
    Make();
    Listen({MessageDispatcherType::MoveArea, MessageDispatcherType::PlayerCanPlay});
    bool met = false;
    ProcessTool::rules().targetIsZero = [&](Board&) { return met; };
    board.currArea = 1;

    // The flag reads like a permission, but setting it is what holds the check back: the same
    // message is answered once it is false.
    board.canCheckAreaChange = true;  // skipped, and the walk goes on
    Queue(LogicMessageType::DoAreaChange, &board);
    Queue(LogicMessageType::TipMoveDirection, &board);
    Step();
    EXPECT_TRUE(bus.empty());
    EXPECT_TRUE(loop->currentlogicMessageList.empty());
    board.canCheckAreaChange = false;

    Queue(LogicMessageType::DoAreaChange, &board);
    Step();
    ASSERT_EQ(BusIds(), (std::vector<MessageDispatcherType>{MessageDispatcherType::PlayerCanPlay}));
    EXPECT_TRUE(std::any_cast<bool>(bus[0].second));

    // The rule holds `met` by reference, so this changes its answer without setting it again.
    met = true;
    Queue(LogicMessageType::DoAreaChange, &board);
    Step();
    ASSERT_EQ(bus.size(), 2u);
    const auto& info = std::any_cast<const fh::MoveAreaInfo&>(bus[1].second);
    EXPECT_EQ(info.board, &board);
    // The next area is the current one plus one, 1 + 1 = 2, and no old area is named.
    EXPECT_EQ(info.newAreaIndex, 2);
    EXPECT_EQ(info.oldAreaIndex, fh::MoveAreaInfo::NoArea);
}

TEST_F(LogicStepTest, ADoubleTapMessageSetsItsSpecialOffUnlessItWentMeanwhile) {
    Make();
    At(1, 1).CreateBomb(fh::ElementType::HorizontalBomb, false, false, false, false);
    At(1, 2).CreateBomb(fh::ElementType::HorizontalBomb, false, false, false, false);
    Element* gone = &At(1, 2);
    Queue(LogicMessageType::ProcessDoubleClick, std::make_shared<fh::ProcessDoubleClick>(&board, &At(1, 1)));
    // The message holds a bare pointer. Its piece is destroyed between queuing and the step, so
    // the step must check that the piece still exists before using it.
    Queue(LogicMessageType::ProcessDoubleClick, std::make_shared<fh::ProcessDoubleClick>(&board, gone));
    board.GetCell(1, 2)->setElement(nullptr);
    board.DestroyPiece(gone);
    Step();
    EXPECT_TRUE(At(1, 1).exploded);
    // A tap on a vanished piece must not cost the player a move.
    EXPECT_EQ(controller.TotleMoveCount(), 1);  // one tap counted
}

TEST_F(LogicStepTest, AMatchTestWithoutAMatchHopsThePieceInPlace) {
    Make();
    Element& piece = At(1, 1);
    const Vec3 home = ProcessTool::GetPosition(board, 1, 1);
    // This kind carries a cell as its payload, not the board or a record.
    Queue(LogicMessageType::Match, board.GetCell(1, 1));
    Step();
    EXPECT_EQ(controller.removeTrue, fh::ElementType::None);
    // The lowest point is tracked over 24 frames, so the test doesn't depend on which frame
    // reaches it. Half the depth of the hop is enough to pass.
    float lowest = home.y;
    for (int i = 0; i < 24; ++i) {
        Step();
        lowest = std::min(lowest, piece.localPosition.y);
    }
    EXPECT_LT(lowest, home.y - 0.03f);  // a hop of -0.06
    EXPECT_EQ(piece.localPosition, home);
}

TEST_F(LogicStepTest, AnUnlockMessageUnlocksTheBooster) {
    LevelScope scope;
    // User data is a singleton, so it is reset before and after; an unlocked booster would
    // otherwise leak into other tests.
    fh::UserDataManager::ResetForTests();
    Queue(LogicMessageType::UnLock, fh::UnLock(DropType::Hammer, true));
    Step();
    EXPECT_TRUE(fh::UserDataManager::Instance().GetService().UnlockHammar);
    fh::UserDataManager::ResetForTests();
}

}  // namespace
