/*
 * Drives the frame loop, fh::UpdateManager, one frame at a time through the fixture's loop and
 * Step(), and checks what ran and what is still queued. Jobs sit in two lists: UpdateList belongs
 * to the level, stops on PauseGame and is emptied by ClearLoopData, while NormalUpdateList carries
 * on through both. A job returns true when it is done, and its optional finish action runs after
 * the calls of that frame. Logic messages, render messages and registered tweens follow the level
 * half. Many jobs hold test locals by reference, so a job that stays listed must not be stepped
 * after those locals are gone.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/loop/ExtendMethod.h"
#include "host/object_tweens.h"
#include "host/tween.h"
#include "level/render/RenderManager.h"

namespace {

using fh::MakeAction;

class UpdateManagerTest : public CoreTest {};

TEST_F(UpdateManagerTest, JobFinishingAtOnceIsCalledOnceAndFinishedInTheSameFrame) {
    int calls = 0, finished = 0;
    // The first function is the frame call and its true result means done; the second is the
    // finish action, expected within the same Step().
    loop->AddNormalUpdateToManager(MakeAction([&](float) { ++calls; return true; }, [&] { ++finished; }));
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(loop->NormalUpdateList.empty());
    Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(UpdateManagerTest, JobsGetTheFrameTime) {
    float sum = 0;
    // After 31 frames the sum is 31/64 = 0.484375, still under the limit; frame 32 makes it 0.5
    // and ends the job. Sums of 1/64 have no rounding in a float, so the boundary falls on an
    // exact frame.
    loop->AddUpdateToManager(MakeAction([&](float dt) { sum += dt; return sum >= 0.5f; }));
    Step(31);
    EXPECT_FALSE(loop->UpdateList.empty());
    Step();
    EXPECT_FLOAT_EQ(sum, 0.5f);  // 32 frames of 1/64 s, exactly
    EXPECT_TRUE(loop->UpdateList.empty());
}

TEST_F(UpdateManagerTest, JobAddedDuringARunIsFirstCalledNextFrame) {
    for (bool level : {false, true}) {
        int innerCalls = 0;
        bool added = false;
        // Sends the same scenario to the level list or the general one, since both must give the
        // same guarantee.
        auto add = [&](fh::UpdatePtr j) { level ? loop->AddUpdateToManager(j) : loop->AddNormalUpdateToManager(j); };
        add(MakeAction([&](float) {
            // The outer job stays listed and is called again in the second frame, so the flag
            // keeps it from adding a second inner job.
            if (!added) {
                added = true;
                add(MakeAction([&](float) { ++innerCalls; return false; }));
            }
            return false;
        }));
        Step();
        EXPECT_EQ(innerCalls, 0) << (level ? "level" : "general");
        Step();
        EXPECT_EQ(innerCalls, 1) << (level ? "level" : "general");
        // Both jobs return false and would stay listed, holding references to locals of this pass,
        // so the lists are emptied before those locals go.
        loop->UpdateList.clear();
        loop->NormalUpdateList.clear();
    }
}

TEST_F(UpdateManagerTest, FinishActionsRunFromLastAddedToFirst) {
    std::vector<int> order;
    // The number is captured by value because the finish action runs after the loop variable is
    // gone.
    for (int i = 1; i <= 3; ++i)
        loop->AddUpdateToManager(MakeAction([](float) { return true; }, [&order, i] { order.push_back(i); }));
    Step();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(UpdateManagerTest, EveryJobIsCalledBeforeAnyFinishedOneIsRemoved) {
    std::vector<std::string> log;
    loop->AddNormalUpdateToManager(MakeAction([&](float) { log.push_back("a"); return true; }, [&] { log.push_back("a.finish"); }));
    loop->AddNormalUpdateToManager(MakeAction([&](float) { log.push_back("b"); return false; }));
    loop->AddNormalUpdateToManager(MakeAction([&](float) { log.push_back("c"); return true; }, [&] { log.push_back("c.finish"); }));
    Step();
    // Shows the two phases of a frame: first the calls in the order added, then the finish actions
    // from the back of the list. The job b is not done, so it is the one entry left.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "c.finish", "a.finish"}));
    ASSERT_EQ(loop->NormalUpdateList.size(), 1u);
}

TEST_F(UpdateManagerTest, AJobThatThrowsIsReportedAndRemovedAndTheOthersRunOn) {
    std::vector<std::string> reports;
    engine().SetExceptionSink([&](const std::string& what, const std::string&) { reports.push_back(what); });
    int others = 0;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a job.
    loop->AddUpdateToManager(MakeAction([](float) -> bool { throw std::runtime_error("job failed"); }));
    loop->AddUpdateToManager(MakeAction([&](float) { ++others; return false; }));
    Step(3);
    // Three frames give one report, so the failing job was gone after its first call. The other
    // job still got its call in the frame of the throw, hence three calls.
    EXPECT_EQ(reports, (std::vector<std::string>{"job failed"}));
    EXPECT_EQ(others, 3);
    EXPECT_EQ(loop->UpdateList.size(), 1u);
}

TEST_F(UpdateManagerTest, PauseDoesNotNestAndKeepsTheLevelHalfWhileTheGeneralListRuns) {
    int level = 0, general = 0, messages = 0, renders = 0;
    fh::UpdateManager::Executor() = [&](const fh::LogicMessageEvent&) { ++messages; };
    auto& rm = engine().CreateObject("Render").Add<fh::RenderManager>();
    rm.player = [&](const fh::RenderMessageEvent&) { ++renders; };
    loop->AddUpdateToManager(MakeAction([&](float) { ++level; return false; }));
    loop->AddNormalUpdateToManager(MakeAction([&](float) { ++general; return false; }));

    // Two pauses are undone by the single PlayGame below, so a pause is a flag and not a counter.
    loop->PauseGame();
    loop->PauseGame();
    // Messages queued during a pause are held back, not dropped: both queues still have one entry
    // after three frames and are served in the first frame after PlayGame.
    loop->AddMessageToLogicUpdate({fh::LogicMessageType::SwitchElement, {}});
    rm.AddMessageToRenderList({fh::RenderMessageType::StopTip, {}});
    Step(3);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(general, 3);
    EXPECT_EQ(loop->UpdateList.size(), 1u);
    EXPECT_EQ(loop->logicMessageList.size(), 1u);
    EXPECT_EQ(rm.renderMessageList.size(), 1u);

    loop->PlayGame();
    Step();
    EXPECT_EQ(level, 1);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(renders, 1);
    // Three paused frames and one running frame: the general list missed none of them.
    EXPECT_EQ(general, 4);
}

TEST_F(UpdateManagerTest, LogicMessagesRunInTheNextFrameInQueueOrder) {
    std::vector<int> ran;
    fh::UpdateManager::Executor() = [&](const fh::LogicMessageEvent& e) {
        ran.push_back(static_cast<int>(e.type));
        // Queued during the step: next frame.
        if (e.type == fh::LogicMessageType::RemoveElementList)
            loop->AddMessageToLogicUpdate({fh::LogicMessageType::ShowAllMap, {}});
    };
    loop->AddMessageToLogicUpdate({fh::LogicMessageType::RemoveElementList, {}});
    loop->AddMessageToLogicUpdate({fh::LogicMessageType::SwitchElement, {}});
    loop->AddMessageToLogicUpdate({static_cast<fh::LogicMessageType>(99), {}});  // not a kind: skipped
    EXPECT_TRUE(ran.empty());
    Step();
    // The numbers are the enumerators' values, so 4 before 1 shows queue order and not numeric
    // order. The message queued by the first handler is missing here and arrives as 11 one frame
    // later.
    EXPECT_EQ(ran, (std::vector<int>{4, 1}));
    Step();
    EXPECT_EQ(ran, (std::vector<int>{4, 1, 11}));
}

TEST_F(UpdateManagerTest, JobThatPausesTheLevelDoesNotStopThisFramesLogicStep) {
    int messages = 0;
    fh::UpdateManager::Executor() = [&](const fh::LogicMessageEvent&) { ++messages; };
    loop->AddMessageToLogicUpdate({fh::LogicMessageType::SwitchElement, {}});
    // The pause is set in the middle of a frame. The message queued beforehand must still be
    // delivered in that frame, although isPause is already true when it ends.
    loop->AddUpdateToManager(MakeAction([&](float) { loop->PauseGame(); return true; }));
    Step();
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(loop->isPause);
}

TEST_F(UpdateManagerTest, ClearLoopDataEmptiesTheLevelHalfOnly) {
    loop->AddUpdateToManager(MakeAction([](float) { return false; }));
    loop->AddNormalUpdateToManager(MakeAction([](float) { return false; }));
    // The render queue lives in a separate object, so this checks that ClearLoopData reaches
    // beyond the loop's own lists.
    auto& rm = engine().CreateObject("Render").Add<fh::RenderManager>();
    rm.AddMessageToRenderList({fh::RenderMessageType::StopTip, {}});
    loop->ClearLoopData();
    EXPECT_TRUE(loop->UpdateList.empty());
    EXPECT_TRUE(rm.renderMessageList.empty());
    EXPECT_EQ(loop->NormalUpdateList.size(), 1u);
}

TEST_F(UpdateManagerTest, DebugKeyTogglesOnlyInDeveloperRuns) {
    // Release run: the key does nothing.
    engine().input().PressKey(host::Key::O);
    Step();
    EXPECT_FALSE(loop->isP);
    // The same key press is now honoured. The first press sets isP and leaves the level running;
    // the next one pauses it.
    fh::TestConfig::active = true;
    engine().input().PressKey(host::Key::O);
    Step();  // first press plays
    EXPECT_TRUE(loop->isP);
    EXPECT_FALSE(loop->isPause);
    engine().input().PressKey(host::Key::O);
    Step();  // second press pauses
    EXPECT_TRUE(loop->isPause);
}

TEST_F(UpdateManagerTest, FrameLoopRunsBeforeOtherBehavioursCreatedEarlier) {
    // The fixture's loop is removed and a frame passes before the new one is made, so a single
    // loop drives the test. From here on the test uses lp, not loop.
    engine().Destroy(*loopObject);
    Step();
    std::vector<std::string> order;
    struct Early : host::Behaviour {
        std::vector<std::string>* order;
        explicit Early(std::vector<std::string>* o) : order(o) {}
        void OnFrame() override { order->push_back("behaviour"); }
    };
    engine().CreateObject("Early").Add<Early>(&order);
    auto& lp = engine().CreateObject("Loop").Add<fh::UpdateManager>();
    lp.AddNormalUpdateToManager(MakeAction([&](float) { order.push_back("loop"); return false; }));
    Step();
    // The behaviour was created first and yet is called second, so the order of creation does not
    // decide.
    EXPECT_EQ(order, (std::vector<std::string>{"loop", "behaviour"}));
}

TEST_F(UpdateManagerTest, TweenRegisteredWhilePausedWaitsForPlayGame) {
    auto& piece = engine().CreateObject("Piece");
    loop->PauseGame();
    auto t = fh::ExtendMethod::DOGameTweenLocalMove(piece, {1, 0, 0}, 0.25f);
    EXPECT_EQ(loop->logicTween.size(), 1u);
    EXPECT_TRUE(t->IsPaused());
    // 20 frames are more than the 16 that a 0.25 s move takes, so a tween that ignored the pause
    // would have arrived by now.
    Step(20);
    EXPECT_FLOAT_EQ(piece.localPosition().x, 0.0f);
    loop->PlayGame();
    Step(16);
    EXPECT_FLOAT_EQ(piece.localPosition().x, 1.0f);
    EXPECT_TRUE(t->IsComplete());
    // Registering twice keeps one entry; finished tweens are pruned.
    loop->AddTweenToList(t);
    Step();
    EXPECT_TRUE(loop->logicTween.empty());
}

TEST_F(UpdateManagerTest, PauseReachesRegisteredTweensButNotOthers) {
    auto& a = engine().CreateObject("A");
    auto& b = engine().CreateObject("B");
    auto level = fh::ExtendMethod::DOGameTweenLocalMove(a, {1, 0, 0}, 0.5f);
    // Made directly on the host and not registered with the loop, so PauseGame must leave it
    // running.
    auto free = host::TweenLocalMove(b, {1, 0, 0}, 0.5f);
    (void)free;
    Step(4);
    loop->PauseGame();
    float aAt = a.localPosition().x;
    Step(8);
    EXPECT_FLOAT_EQ(a.localPosition().x, aAt);
    // Both moves have the same target and length, so b can be ahead of a's frozen position only by
    // having moved during the pause.
    EXPECT_GT(b.localPosition().x, aAt);
    auto seq = loop->GetSequence();
    // A sequence asked for during a pause starts out paused and is registered, as a single tween
    // is.
    EXPECT_TRUE(seq->IsPaused());
    EXPECT_EQ(loop->logicSequence.size(), 1u);
}

TEST_F(UpdateManagerTest, ClearLoopDataKillsEveryTweenWithoutCompleting) {
    auto& a = engine().CreateObject("A");
    int completed = 0;
    // This tween is not registered with the loop, yet the teardown has to kill it as well as the
    // registered scale below.
    host::TweenLocalMove(a, {1, 0, 0}, 0.5f)->WhenCompleted([&] { ++completed; });
    fh::ExtendMethod::DOGameTweenScale(a, {2, 2, 2}, 0.5f);
    Step(2);
    loop->ClearLoopData();
    // 40 frames are 0.625 s, past the 0.5 s both tweens would need, so a survivor would have
    // completed and reached x = 1.
    Step(40);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(loop->logicTween.empty());
    EXPECT_LT(a.localPosition().x, 1.0f);
}

// A level job that tears the level down from inside its own call (the win dialog opened by the level's
// end) must not be freed under itself; the jobs added after the teardown run from the next frame.
TEST_F(UpdateManagerTest, LevelTeardownFromInsideALevelJobIsSafe) {
    int laterCalls = 0, otherCalls = 0;
    auto big = std::make_shared<std::vector<int>>(64, 7);  // captured, so a freed job shows up under ASan
    loop->AddUpdateToManager(MakeAction([&, big](float) {
        loop->ClearLoopData();
        loop->AddUpdateToManager(MakeAction([&](float) { ++laterCalls; return false; }));
        // Reads its own capture after the list was emptied, which works only if the running job is
        // kept alive. The true result must not take out the job added a moment ago.
        return (*big)[63] == 7;
    }));
    loop->AddUpdateToManager(MakeAction([&](float) { ++otherCalls; return false; }));
    Step();
    EXPECT_EQ(otherCalls, 0);  // torn down before its turn
    EXPECT_EQ(laterCalls, 0);
    // The one entry is the job added after the teardown; the finished caller did not remove it or
    // come back itself.
    ASSERT_EQ(loop->UpdateList.size(), 1u);
    Step();
    EXPECT_EQ(laterCalls, 1);
}

// Two level jobs finish in one frame and the finish action of one tears the level down (as the win
// dialog does): the job is not freed under its own finish action, and the other job, torn down with
// the level, is not finished.
TEST_F(UpdateManagerTest, AFinishActionThatTearsTheLevelDownIsSafe) {
    // With the flag false, second finishes first and tears the level down, so first is never
    // finished. With it true, second finishes normally and first then does the teardown, so both
    // names are logged.
    struct Case {
        const char* name;
        bool firstAddedTearsDown;  // finish actions run from the last-added job to the first
    };
    for (const Case& c : {Case{"the later job tears down", false}, Case{"the earlier job tears down", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> finished;
        int laterCalls = 0;
        auto finishing = [&](const char* name, bool tearsDown) {
            auto big = std::make_shared<std::vector<int>>(64, 7);  // captured, so a freed job shows up under ASan
            return MakeAction([](float) { return true; }, [&, big, name, tearsDown] {
                if (tearsDown) {
                    loop->ClearLoopData();
                    loop->AddUpdateToManager(MakeAction([&](float) { ++laterCalls; return false; }));
                }
                finished.push_back(std::string(name) + ((*big)[63] == 7 ? "" : " (freed)"));
            });
        };
        loop->AddUpdateToManager(finishing("first", c.firstAddedTearsDown));
        loop->AddUpdateToManager(finishing("second", !c.firstAddedTearsDown));
        Step();
        const std::vector<std::string> expected =
            c.firstAddedTearsDown ? std::vector<std::string>{"second", "first"} : std::vector<std::string>{"second"};
        EXPECT_EQ(finished, expected);
        ASSERT_EQ(loop->UpdateList.size(), 1u);  // only the job added after the teardown
        EXPECT_TRUE(loop->logicUpdateList.empty());
        Step();
        EXPECT_EQ(laterCalls, 1);
        // The remaining job refers to this pass's laterCalls, so it must go before the next pass
        // begins.
        loop->ClearLoopData();
    }
}

}  // namespace
