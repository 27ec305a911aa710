/*
 * Tests the engine's coroutines, which a behaviour starts and the engine resumes once per frame. A
 * routine runs at once up to its first wait, then goes on in a later frame when that wait is over:
 * the next frame, scaled or real seconds, a predicate, or another routine's end. The tests count
 * resumes against stepped frames of 1/64 s, so an early or late resume shows. They also cover what
 * ends a routine from outside: its owner being deactivated or destroyed, a stop by handle, and an
 * exception.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

// Empty on purpose: routines are started through a behaviour, and these tests need nothing else
// from it.
struct Owner : host::Behaviour {};

class RoutineTest : public EngineTest {
protected:
    // Made on first use, so a test that needs no owner creates none. The engine owns the object
    // and the pointer is not cleared by Destroy, so do not call this once the object has been
    // deleted.
    Owner& owner() {
        if (!owner_) owner_ = &engine().CreateObject("Owner").Add<Owner>();
        return *owner_;
    }
    Owner* owner_ = nullptr;
};

// Never ends by itself, so whatever stops it must come from outside. The references live on in the
// coroutine, so the caller's variables must outlast it. It waits before counting, which makes
// resumes equal the frames it was resumed in.
host::Routine Counter(int& resumes, std::uint64_t& lastFrame) {
    for (;;) {
        co_await host::NextFrame();
        ++resumes;
        lastFrame = host::Time().frameCount;
    }
}

TEST_F(RoutineTest, StartsSynchronouslyAndNeverResumesInTheFrameItWaited) {
    int before = 0, after = 0;
    // The captures belong to the lambda object, not to the coroutine, so the lambda is kept in a
    // local that outlives the routine.
    auto body = [&]() -> host::Routine {
        ++before;
        co_await host::NextFrame();
        ++after;
    };
    owner().StartRoutine(body());
    // StartRoutine has already run the body up to its first wait by the time it returns.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    Step();
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, RoutineStartedInsideAFrameCallResumesNextFrame) {
    struct Starter : host::Behaviour {
        int resumes = 0;
        std::uint64_t startedIn = 0, resumedIn = 0;
        bool started = false;
        host::Routine Body() {
            co_await host::NextFrame();
            ++resumes;
            resumedIn = host::Time().frameCount;
        }
        void OnFrame() override {
            if (started) return;
            started = true;
            startedIn = host::Time().frameCount;
            // The frame number is stored before this call, because the body starts running inside
            // it.
            StartRoutine(Body());
        }
    };
    auto& s = engine().CreateObject("S").Add<Starter>();
    Step();
    // The start happened during this very frame, and the wait must not be satisfied by the frame
    // that is still going on.
    EXPECT_EQ(s.resumes, 0);
    Step();
    EXPECT_EQ(s.resumes, 1);
    EXPECT_EQ(s.resumedIn, s.startedIn + 1);
}

struct SecondsCase {
    double seconds;
    float timeScale;
    bool real;
    // Counted from the start, with the resuming frame included.
    int expectedFrames;
};

// GoogleTest finds this by argument lookup and prints the values in place of raw bytes when a case
// fails.
void PrintTo(const SecondsCase& c, std::ostream* os) {
    *os << c.seconds << (c.real ? " s real" : " s scaled") << " at scale " << c.timeScale;
}

class RoutineSecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

// One wait per coroutine: clang 14 crashes at -O3 splitting a coroutine that picks one of two waits.
template <typename Wait>
host::Routine WaitThenCountFrames(Wait wait, std::uint64_t start, int* frames) {
    // The wait was taken by value, so it lives in the coroutine. The frame count is reached by
    // pointer and belongs to the test.
    co_await wait;
    *frames = static_cast<int>(host::Time().frameCount - start);
}

TEST_P(RoutineSecondsTest, ResumesInTheFirstFrameAtWhichTheTimeHasPassed) {
    const auto c = GetParam();
    engine().clock().timeScale = c.timeScale;
    // No frame count can be -1, so it marks a routine that has not resumed.
    int frames = -1;
    std::uint64_t start = engine().clock().frameCount;
    if (c.real) owner().StartRoutine(WaitThenCountFrames(host::RealSeconds(c.seconds), start, &frames));
    else owner().StartRoutine(WaitThenCountFrames(host::Seconds(c.seconds), start, &frames));
    // Stops one frame short to catch an early resume. For the zero wait this is Step(0), which
    // runs no frame.
    Step(c.expectedFrames - 1);
    EXPECT_EQ(frames, -1);
    Step();
    EXPECT_EQ(frames, c.expectedFrames);
}

// 0.26 s is 16.64 frames, so the wait is over in the 17th: the time is rounded up to a whole
// frame, never down.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineSecondsTest,
                         ::testing::Values(SecondsCase{0.0, 1, false, 1},     // a zero wait is the next frame
                                           SecondsCase{0.25, 1, false, 16},   // 16 frames of 1/64 s
                                           SecondsCase{0.25, 0.5f, false, 32},  // scaled time runs at half speed
                                           SecondsCase{0.25, 0.5f, true, 16},   // real time does not
                                           SecondsCase{0.26, 1, false, 17}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // seconds and scale are written in hundredths, as in
                             // real_25cs_scale50.
                             const SecondsCase& c = info.param;
                             return std::string(c.real ? "real" : "scaled") + "_" + std::to_string(int(c.seconds * 100)) +
                                    "cs_scale" + std::to_string(int(c.timeScale * 100));
                         });

TEST_F(RoutineTest, UntilResumesOnceThePredicateHolds) {
    bool flag = false, done = false;
    auto body = [&]() -> host::Routine {
        co_await host::Until{[&] { return flag; }};
        done = true;
    };
    owner().StartRoutine(body());
    // Several frames pass with the flag down, so the predicate is asked more than once before it
    // holds.
    Step(3);
    EXPECT_FALSE(done);
    flag = true;
    Step();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, DeactivatingTheOwnerStopsItForGood) {
    int resumes = 0;
    std::uint64_t last = 0;
    owner().StartRoutine(Counter(resumes, last));
    Step(2);
    EXPECT_EQ(resumes, 2);
    owner().object().SetActive(false);
    // Frames are stepped both while inactive and after reactivation. The count stays at 2 each
    // time, so the routine was neither running nor merely held.
    Step(2);
    owner().object().SetActive(true);
    Step(2);
    EXPECT_EQ(resumes, 2);
    // The engine has dropped the routine altogether, not parked it.
    EXPECT_EQ(engine().RoutineCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsIt) {
    int resumes = 0;
    std::uint64_t last = 0;
    owner().StartRoutine(Counter(resumes, last));
    Step();
    engine().Destroy(owner().object());
    Step(3);
    EXPECT_EQ(resumes, 2);  // the frame of the destroy still runs it; deletion comes last
}

TEST_F(RoutineTest, StopByHandleAndWaitForAnother) {
    int resumes = 0;
    std::uint64_t last = 0;
    host::RoutineHandle h = owner().StartRoutine(Counter(resumes, last));
    bool waited = false;
    auto waiter = [&]() -> host::Routine {
        // The waiter holds the handle by reference, so h has to stay alive in the test.
        co_await host::WaitFor(h);
        waited = true;
    };
    owner().StartRoutine(waiter());
    Step(2);
    EXPECT_FALSE(waited);
    // A routine stopped by hand counts as finished for those waiting on it, or the waiter would
    // never go on.
    owner().StopRoutine(h);
    Step();
    // The stop came before the third frame, so the counter got no further resume.
    EXPECT_EQ(resumes, 2);
    EXPECT_TRUE(waited);
}

TEST_F(RoutineTest, AnExceptionEndsThatRoutineOnlyAndIsReported) {
    std::vector<std::string> reports;
    engine().SetExceptionSink([&](const std::string& what, const std::string&) { reports.push_back(what); });
    // No captures here, so nothing can dangle once the routine is running.
    auto bad = []() -> host::Routine {
        co_await host::NextFrame();
        throw std::runtime_error("routine failed");
    };
    int resumes = 0;
    std::uint64_t last = 0;
    owner().StartRoutine(bad());
    owner().StartRoutine(Counter(resumes, last));
    Step(3);
    EXPECT_EQ(reports, (std::vector<std::string>{"routine failed"}));
    // The counter ran in all three frames, including the one in which the other routine threw.
    EXPECT_EQ(resumes, 3);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectNeverRuns) {
    owner().object().SetActive(false);
    int ran = 0;
    auto body = [&]() -> host::Routine {
        ++ran;
        co_return;
    };
    auto h = owner().StartRoutine(body());
    // On an active object the body would have run inside StartRoutine already.
    EXPECT_EQ(ran, 0);
    // The handle comes back finished, so waiting on it cannot hang.
    EXPECT_TRUE(h.Done());
}

TEST_F(RoutineTest, SkippingAGroupEndsItsWaitsAtOnce) {
    bool done = false;
    auto body = [&]() -> host::Routine {
        // Unskipped, this would take 6400 frames. The 7 ties the wait to the SkipWaits call below.
        co_await host::Seconds(100).Skippable(7);
        done = true;
    };
    owner().StartRoutine(body());
    Step();
    engine().SkipWaits(7);
    // Skipping only ends the wait. The body goes on in the next frame.
    Step();
    EXPECT_TRUE(done);
}

}  // namespace
