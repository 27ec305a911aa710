/*
 * Checks work that is handed to the main thread and the points of a frame at which it runs. Tasks
 * and hooks append to a log local to the test, and stepping the engine by hand shows what ran
 * before, during and after a frame. The order is posted tasks, then frame-start hooks, then the
 * per-frame calls, then routines waiting for the frame's end.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "host/main_thread.h"

namespace {

class MainThreadTest : public EngineTest {};

TEST_F(MainThreadTest, TasksPostedFromOtherThreadsRunAtTheNextFrameStartInOrderOnTheMainThread) {
    std::vector<int> seen;
    // Atomic because a task running on the wrong thread would write it from there.
    std::atomic<bool> allOnMain{true};
    std::thread worker([&] {
        EXPECT_FALSE(host::MainThread::IsCurrent());
        for (int i = 0; i < 5; ++i)
            host::MainThread::Post([&, i] {
                if (!host::MainThread::IsCurrent()) allOnMain = false;
                seen.push_back(i);
            });
    });
    // Joined before looking, so the five tasks are surely queued and an empty list means that Post
    // did not run them itself.
    worker.join();
    EXPECT_TRUE(seen.empty());
    Step();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnMain);
}

TEST_F(MainThreadTest, RunIsImmediateOnTheMainThreadAndATaskPostedByATaskWaitsAFrame) {
    std::vector<std::string> seen;
    host::MainThread::Run([&] { seen.push_back("now"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
    host::MainThread::Post([&] {
        seen.push_back("first");
        // Posted while the queue is being run, it is left for the next frame. A task that keeps
        // posting itself therefore runs once a frame and does not hold up the current one.
        host::MainThread::Post([&] { seen.push_back("second"); });
    });
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "first"}));
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "first", "second"}));
}

TEST_F(MainThreadTest, AThrowingTaskIsReportedAndTheOthersStillRun) {
    std::vector<std::string> reports;
    engine().SetExceptionSink([&](const std::string& what, const std::string&) { reports.push_back(what); });
    int ran = 0;
    // Posted first, so the counting task behind it proves that the exception does not cut the
    // queue short.
    host::MainThread::Post([] { throw std::runtime_error("broken task"); });
    host::MainThread::Post([&] { ++ran; });
    Step();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(reports, (std::vector<std::string>{"broken task"}));
}

TEST_F(MainThreadTest, FrameStartHooksRunBeforeTheFrameCallsUntilRemoved) {
    struct Probe : host::Behaviour {
        std::vector<std::string>* log = nullptr;
        void OnFrame() override { log->push_back("frame"); }
    };
    std::vector<std::string> log;
    engine().CreateObject("P").Add<Probe>().log = &log;
    Step();  // the probe starts
    log.clear();
    host::MainThread::Post([&] { log.push_back("posted"); });
    // The id is the handle for removal. The hook refers to a local log, so it is removed before
    // the test ends.
    int id = engine().AddFrameStartHook([&] { log.push_back("hook"); });
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "hook", "frame"}));
    engine().RemoveFrameStartHook(id);
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"frame"}));
}

// log must be set before the first step, as OnFrame uses it without a check.
struct Waiter : host::Behaviour {
    std::vector<std::string>* log = nullptr;
    bool once = false;
    host::Routine AtEnd() {
        co_await host::EndOfFrame();
        log->push_back("end of frame " + std::to_string(host::Time().frameCount));
        co_return;
    }
    void OnFrame() override {
        log->push_back("frame " + std::to_string(host::Time().frameCount));
        // Starts a single routine, so the second step adds one "frame" line and no further
        // end-of-frame line.
        if (!once) {
            once = true;
            StartRoutine(AtEnd());
        }
    }
};

TEST_F(MainThreadTest, AnEndOfFrameWaitResumesInTheSameFrameAfterTheFrameCalls) {
    std::vector<std::string> log;
    engine().CreateObject("W").Add<Waiter>().log = &log;
    Step();
    // Read after the step and still the number that both entries saw, so the count does not move
    // on until the next frame begins.
    const auto frame = std::to_string(host::Time().frameCount);
    EXPECT_EQ(log, (std::vector<std::string>{"frame " + frame, "end of frame " + frame}));
    Step();
    // Two lines from the first step plus one from the second.
    EXPECT_EQ(log.size(), 3u);
}

}  // namespace
