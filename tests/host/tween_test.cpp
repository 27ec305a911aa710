/*
 * Checks that tweens move values from their start to their end over time, alone, under a manager
 * and nested in sequences. A tween reads its value through a getter and writes it through a
 * setter, so tests drive plain variables, advance time and compare those variables and the
 * recorded callbacks. The fixture's step function counts a frame and then advances its manager,
 * and callbacks note their name, some with that frame, in one shared log. Because the step length
 * is a binary fraction, positions come out exact and most comparisons need no tolerance. Tests
 * that call a tween directly, with no manager, cover leftover time, jumps to a position and
 * ownership.
 */
#include "host/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace host;

// A power of two, so adding it up loses nothing in a float: 16 frames are exactly 0.25 s, the
// duration used in most tests here. With 1/60 the exact comparisons below would fail on rounding.
constexpr float kFrame = 1.0f / 64.0f;

class TweenTest : public ::testing::Test {
protected:
    TweenManager tweens;
    // Frames stepped so far, counted from 1 in the log. Tests that call the manager directly raise
    // it by hand when the log depends on it.
    int frame = 0;
    float x = 0, y = 0, z = 0;
    Vec3 v;
    std::vector<std::string> log;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Counted before advancing, so a callback fired in the very first step is logged as
            // "@1".
            ++frame;
            // Both arguments are equal here, scaled and unscaled time alike; the real-time test
            // passes different ones.
            tweens.Advance(kFrame, kFrame);
        }
    }
    // A linear float tween of one of the fixture's values.
    std::shared_ptr<ValueTween<float>> Drive(float& value, float end, float duration) {
        // The lambdas hold a reference to the value, so it must outlive every call the tween makes
        // on them.
        auto t = TweenFloat([&value] { return value; }, [&value](float nv) { value = nv; }, end, duration);
        // Replaces the default OutQuad, so that a position is simply start + (end - start) *
        // frames / total frames.
        t->Easing(Ease::Linear);
        return t;
    }
    Getter<Vec3> GetV() { return [this] { return v; }; }
    Setter<Vec3> SetV() { return [this](Vec3 nv) { v = nv; }; }
    TweenCallback Note(const std::string& what) {
        // The name is copied, but the frame is read when the callback fires, so the entry tells
        // when it happened and not when it was made.
        return [this, what] { log.push_back(what + "@" + std::to_string(frame)); };
    }
    // Like Note but without the frame, for tests where only the order and number of calls matter.
    TweenCallback Mark(const std::string& what) {
        return [this, what] { log.push_back(what); };
    }
};

// ---------------------------------------------------------------- timing

TEST_F(TweenTest, LinearTweenIsHalfwayAtHalfTimeAndCompletesOnTheLastStep) {
    auto t = Drive(x, 10, 0.25f);
    int completed = 0;
    t->WhenCompleted([&] { ++completed; });
    tweens.Add(t);

    // 8 of 16 frames, so x is 10 * 8 / 16 = 5. After 7 more it is 9.375, still short of the end,
    // and the 16th frame completes it.
    Step(8);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(t->Elapsed(), 0.125f);
    Step(7);
    EXPECT_FALSE(t->IsComplete());
    EXPECT_EQ(completed, 0);
    EXPECT_LT(x, 10.0f);
    Step(1);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(completed, 1);
    // More steps after the end must not fire the callback again, and the manager must have let go
    // of the tween.
    Step(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, CompletesOnTimeAtSixtyFramesASecond) {
    // Float frame times do not sum exactly; the tween must still end on its last frame, not one late.
    for (float duration : {0.1f, 0.3f, 0.7f, 1.3f, 2.2f}) {
        SCOPED_TRACE(duration);
        float value = 0;
        auto t = TweenFloat([&] { return value; }, [&](float nv) { value = nv; }, 1, duration);
        // Rounded and not cut off, since the product may fall just under a whole number. 0.7 s
        // gives 42 frames and 2.2 s gives 132.
        const int frames = int(std::lround(duration * 60));
        // Runs all frames but the last. The rounding error of 1/60 adds up over them, so an exact
        // comparison with the duration could miss the end by a frame.
        for (int i = 1; i < frames; ++i) t->Advance(1.0f / 60.0f);
        EXPECT_FALSE(t->IsComplete());
        t->Advance(1.0f / 60.0f);
        EXPECT_TRUE(t->IsComplete());
        EXPECT_EQ(value, 1.0f);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    auto t = TweenFloat([this] { return x; }, [this](float nv) { x = nv; }, 10, 0.25f);
    tweens.Add(t);
    Step(8);
    EXPECT_FLOAT_EQ(x, 7.5f);  // 1 - (1 - 0.5)^2 of the way
}

TEST_F(TweenTest, AdvanceAnswersTheTimeLeftOverAfterCompleting) {
    auto t = Drive(x, 10, 0.25f);
    // 12 of 16 frames fit, so nothing is left over. The next 8 need only 4 to finish and the other
    // 4 are answered, which is what a sequence would need to pass on to its next child.
    EXPECT_EQ(t->Advance(12 * kFrame), 0.0f);
    EXPECT_EQ(t->Advance(8 * kFrame), 4 * kFrame);
    EXPECT_TRUE(t->IsComplete());
}

TEST_F(TweenTest, DelayIsWaitedBeforeTheStartValueIsTaken) {
    auto t = Drive(x, 10, 0.25f);
    t->Delay(0.25f).WhenStarted(Note("start")).WhenCompleted(Note("done"));
    tweens.Add(t);
    // Half of the 16-frame delay: neither started nor any time counted, because elapsed time
    // leaves the delay out.
    Step(8);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(t->IsStarted());
    EXPECT_EQ(t->Elapsed(), 0.0f);
    x = 2;  // moved by something else while the tween waits
    // 8 frames finish the delay and 8 run the tween: from 2 to 10, halfway is 6. Had the start
    // been read when the tween was made, x would be 5.
    Step(16);
    EXPECT_EQ(x, 6.0f);  // halfway from where it was when the delay ended
    Step(8);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start@16", "done@32"}));
}

TEST_F(TweenTest, RealTimeTweenAdvancesWithUnscaledTime) {
    auto scaled = Drive(x, 10, 0.25f);
    auto real = Drive(y, 10, 0.25f);
    real->RealTime();
    tweens.Add(scaled);
    tweens.Add(real);
    // Zero scaled time with a full frame of unscaled time, as when a game is paused: only the
    // real-time tween moves.
    for (int i = 0; i < 8; ++i) tweens.Advance(0.0f, kFrame);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 5.0f);
}

// ---------------------------------------------------------------- easing

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndIsContinuousAtTheEnds) {
    // Relies on InOutElastic having the highest number of the curves; one numbered above it would
    // not be tested.
    for (int i = 0; i <= int(Ease::InOutElastic); ++i) {
        SCOPED_TRACE(i);
        Ease e = Ease(i);
        EXPECT_EQ(EaseAt(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseAt(e, 1.0f), 1.0f);
        // A curve may be pinned to 0 and 1 at the very ends and still jump right beside them.
        // Samples a ten-thousandth inside catch that.
        EXPECT_NEAR(EaseAt(e, 1e-4f), 0.0f, 0.01f);
        EXPECT_NEAR(EaseAt(e, 1.0f - 1e-4f), 1.0f, 0.01f);
    }
}

TEST(EaseTest, OutCurvesMirrorInCurvesAndInOutCurvesArePointSymmetric) {
    struct Family { Ease in, out, inOut; };
    const Family families[] = {
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},       {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}, {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(int(f.in));
        for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            // For the quadratic at t = 0.3: in(0.7) is 0.49, so out(0.3) must be 0.51.
            EXPECT_NEAR(EaseAt(f.out, t), 1.0f - EaseAt(f.in, 1.0f - t), 1e-5f);
            // Symmetry about the point (0.5, 0.5); at t = 0.5 it forces the curve through one
            // half.
            EXPECT_NEAR(EaseAt(f.inOut, t) + EaseAt(f.inOut, 1.0f - t), 1.0f, 1e-5f);
        }
    }
}

TEST(EaseTest, CurvesHaveTheirShapes) {
    EXPECT_FLOAT_EQ(EaseAt(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(EaseAt(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(EaseAt(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseAt(Ease::InCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(EaseAt(Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(EaseAt(Ease::InSine, 0.5f), 1.0f - std::cos(3.14159265f / 4.0f));
    // Second bounce arc: 7.5625 (0.5 - 1.5 / 2.75)^2 + 0.75.
    EXPECT_FLOAT_EQ(EaseAt(Ease::OutBounce, 0.5f), 0.765625f);

    // The extremes start at 0, and are only of use for curves that leave the range 0 to 1: the
    // thresholds below ask for an overshoot past 1 or a dip under 0.
    float outBackMax = 0, inBackMin = 0, outElasticMax = 0;
    for (int i = 1; i < 100; ++i) {
        float t = i / 100.0f;
        outBackMax = std::max(outBackMax, EaseAt(Ease::OutBack, t));
        inBackMin = std::min(inBackMin, EaseAt(Ease::InBack, t));
        outElasticMax = std::max(outElasticMax, EaseAt(Ease::OutElastic, t));
        // Only the curves that never turn back are listed. Back, bounce and elastic curves reverse
        // on their way, so a rising check would fail for them. The first step compares t = 0.01
        // with about 0.
        for (Ease e : {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
                       Ease::InSine, Ease::OutSine, Ease::InOutSine})
            EXPECT_LE(EaseAt(e, t - 0.01f), EaseAt(e, t)) << int(e) << " at " << t;
    }
    EXPECT_GT(outBackMax, 1.05f);
    EXPECT_LT(inBackMin, -0.05f);
    EXPECT_GT(outElasticMax, 1.05f);
}

TEST_F(TweenTest, CustomCurveShapesTheTween) {
    auto t = Drive(x, 10, 0.25f);
    t->Easing([](float u) { return u * u * u; });
    tweens.Add(t);
    // Halfway in time the curve gives 0.5 cubed, 0.125, so x is 1.25. The function gets the share
    // of time passed and answers the share of the way.
    Step(8);
    EXPECT_EQ(x, 1.25f);
    Step(8);
    EXPECT_EQ(x, 10.0f);
}

// ---------------------------------------------------------------- loops

TEST_F(TweenTest, LoopsRestartOrComeBackAndCountEveryLoop) {
    // A case holds the settings, the frames to run and the state expected then. A loop lasts 16
    // frames, so 168 frames are 10 loops and 8 frames; halfway through, both modes stand at 5
    // whichever way they run.
    struct Case { LoopMode mode; int loops; int frames; float x; int loopsDone; bool complete; };
    const Case cases[] = {
        {LoopMode::Restart, 3, 20, 2.5f, 1, false},  // a quarter into the second loop
        {LoopMode::Restart, 3, 48, 10.0f, 3, true},
        {LoopMode::Yoyo, 2, 20, 7.5f, 1, false},     // a quarter of the way back
        {LoopMode::Yoyo, 2, 32, 0.0f, 2, true},      // an even count ends at the start
        {LoopMode::Yoyo, 3, 40, 5.0f, 2, false},
        {LoopMode::Yoyo, 3, 48, 10.0f, 3, true},
        {LoopMode::Restart, -1, 168, 5.0f, 10, false},
        {LoopMode::Yoyo, -1, 168, 5.0f, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " frames " << c.frames);
        // A new manager and value for each case, so no tween of an earlier case is still being
        // advanced.
        TweenManager m;
        float value = 0;
        int stepsDone = 0, completed = 0;
        auto t = TweenFloat([&] { return value; }, [&](float nv) { value = nv; }, 10, 0.25f);
        // A loop count of -1 goes on without end, which is why those two cases are not complete
        // after ten loops.
        t->Easing(Ease::Linear).Loop(c.loops, c.mode).WhenLoopDone([&] { ++stepsDone; }).WhenCompleted([&] {
            ++completed;
        });
        m.Add(t);
        for (int i = 0; i < c.frames; ++i) m.Advance(kFrame, kFrame);
        EXPECT_EQ(value, c.x);
        EXPECT_EQ(stepsDone, c.loopsDone);
        EXPECT_EQ(t->CompletedLoops(), c.loopsDone);
        EXPECT_EQ(t->IsComplete(), c.complete);
        // Completion comes once for the whole tween, not once a loop; the loop callback also
        // counts the last loop.
        EXPECT_EQ(completed, c.complete ? 1 : 0);
    }
}

TEST_F(TweenTest, OneLargeStepRunsEveryLoopItPasses) {
    auto t = Drive(x, 10, 0.25f);
    int stepsDone = 0;
    t->Loop(3).WhenLoopDone([&] { ++stepsDone; });
    // 38 frames are two loops of 16 and 6 frames more. The loop callback must fire for each end
    // passed inside the single step.
    t->Advance(38 * kFrame);
    EXPECT_EQ(stepsDone, 2);
    EXPECT_EQ(x, 3.75f);  // 6 of the third loop's 16 frames
}

// ---------------------------------------------------------------- control

TEST_F(TweenTest, KillWithoutCompletingKeepsTheValueAndEndsOnce) {
    auto t = Drive(x, 10, 0.25f);
    t->WhenCompleted(Mark("complete")).Finally(Mark("end"));
    tweens.Add(t);
    Step(8);
    // Killed at frame 8: the value stays where it was, and only the ending callback runs, not the
    // completion one.
    t->Kill();
    EXPECT_EQ(x, 5.0f);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(t->IsComplete());
    // Once a tween is dead, neither another kill nor completing it may move the value or call
    // back, so the log keeps its one entry.
    t->Kill();
    t->Kill(true);
    t->Complete();
    Step(8);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillWithCompletingJumpsToTheEndAndCompletesFirst) {
    auto t = Drive(x, 10, 0.25f);
    t->WhenCompleted(Mark("complete")).Finally(Mark("end"));
    tweens.Add(t);
    Step(4);
    // From 2.5 at frame 4 straight to the end value. Completion is told before the ending, and the
    // second call adds nothing.
    t->Kill(true);
    EXPECT_EQ(x, 10.0f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsActive());
    t->Kill(true);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "end"}));
}

TEST_F(TweenTest, CompletingEndsOnceAndALaterKillChangesNothing) {
    auto t = Drive(x, 10, 0.25f);
    t->WhenCompleted(Mark("complete")).Finally(Mark("end"));
    tweens.Add(t);
    Step(16);
    // Running out ends the tween by itself, with both callbacks already called, so killing it
    // later has nothing left to do.
    t->Kill();
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "end"}));
}

TEST_F(TweenTest, KillFromItsOwnUpdateStopsItThere) {
    auto t = Drive(x, 10, 0.25f);
    // A plain pointer, because a shared one stored in the tween's own callback would keep the
    // tween alive for good.
    Tween* self = t.get();
    // The update callback runs after the value is written, so it sees x = 5 on frame 8 and kills
    // the tween in the middle of its own advance. The 8 frames after that must not move x.
    t->WhenUpdated([&] { if (x >= 5) self->Kill(); }).WhenCompleted(Mark("complete")).Finally(Mark("end"));
    tweens.Add(t);
    Step(16);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

TEST_F(TweenTest, CompleteEndsALoopingTweenAtTheEndOfItsLoop) {
    auto t = Drive(x, 10, 0.25f);
    t->Loop(-1).WhenCompleted(Mark("complete"));
    tweens.Add(t);
    // Two whole loops and 8 frames. Completing an endless tween finishes the loop it is in, so the
    // count becomes 3 and x ends at 10.
    Step(40);
    t->Complete();
    EXPECT_EQ(x, 10.0f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(t->CompletedLoops(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"complete"}));
}

TEST_F(TweenTest, PauseKeepsTheValueAndPlayResumes) {
    auto t = Drive(x, 10, 0.25f);
    tweens.Add(t);
    Step(4);
    // A paused tween is still active, so the manager keeps it. The 10 frames that pass do not
    // count: 4 run before and 12 after make the 16.
    t->Pause();
    EXPECT_TRUE(t->IsActive());
    EXPECT_FALSE(t->IsPlaying());
    Step(10);
    EXPECT_EQ(x, 2.5f);
    t->Play();
    EXPECT_TRUE(t->IsPlaying());
    Step(11);
    EXPECT_FALSE(t->IsComplete());
    Step(1);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(x, 10.0f);
}

TEST_F(TweenTest, GotoMovesBothWaysAndCompletesAtTheEnd) {
    auto t = Drive(x, 10, 0.25f);
    t->WhenCompleted(Mark("complete"));
    // The position is in seconds from the start and may lie behind the current one: 0.125 of 0.25
    // gives 5, then 0.0625 gives 2.5.
    t->Goto(0.125f);
    EXPECT_EQ(x, 5.0f);
    t->Goto(0.0625f);
    EXPECT_EQ(x, 2.5f);
    EXPECT_TRUE(log.empty());
    // Past the end counts as the end, so the value does not overshoot, and the tween completes as
    // if it had been played.
    t->Goto(1.0f);
    EXPECT_EQ(x, 10.0f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(log, (std::vector<std::string>{"complete"}));
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndPlaysAgain) {
    auto t = Drive(x, 10, 0.25f);
    t->WhenStarted(Mark("start"));
    tweens.Add(t);
    Step(8);
    t->Pause();
    // Restarting also lifts the pause. It writes the start value taken the first time, 0, and does
    // not read x again, which stood at 5.
    t->Restart();
    EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(t->IsPlaying());
    Step(15);
    EXPECT_FALSE(t->IsComplete());
    Step(1);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));  // start values are taken once
}

TEST_F(TweenTest, KeptTweenStaysAfterCompletingAndReplays) {
    // Made paused and kept, for a pulse that is replayed on demand.
    auto t = Drive(x, 10, 0.25f);
    int completed = 0;
    t->KeepAfterComplete().WhenCompleted([&] { ++completed; }).Finally(Mark("end"));
    // Paused before it is added, so the 10 frames below pass without starting it.
    t->Pause();
    tweens.Add(t);
    Step(10);
    EXPECT_EQ(x, 0.0f);
    t->Restart();
    Step(16);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(t->IsComplete());
    // Kept tweens stop playing at the end but stay active and stay with the manager, so they can
    // be restarted without being added again.
    EXPECT_TRUE(t->IsActive());
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    t->Restart();
    EXPECT_EQ(x, 0.0f);
    Step(16);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(x, 10.0f);
    // Two completions and still no ending: for a kept tween the ending callback waits until it is
    // killed.
    EXPECT_TRUE(log.empty());
    t->Kill();
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

TEST_F(TweenTest, DeadOwnerKillsTheTweenWithoutCompleting) {
    bool ownerAlive = true;
    auto running = Drive(x, 10, 0.25f);
    auto paused = Drive(y, 10, 0.25f);
    // The list holds copies of the shared pointers, so the condition is set on the same two
    // tweens.
    for (auto& t : {running, paused}) t->AliveWhile([&] { return ownerAlive; });
    running->WhenCompleted(Mark("complete")).Finally(Mark("end running"));
    paused->Finally(Mark("end paused"));
    paused->Pause();
    tweens.Add(running);
    tweens.Add(paused);
    Step(4);
    ownerAlive = false;
    // The condition is asked before the value is moved, so x stays at the 2.5 of frame 4. The
    // paused tween is asked too; otherwise it would linger after its owner.
    Step(1);
    EXPECT_EQ(x, 2.5f);  // not advanced once the owner is gone
    EXPECT_FALSE(running->IsActive());
    EXPECT_FALSE(running->IsComplete());
    EXPECT_FALSE(paused->IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"end running", "end paused"}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// ---------------------------------------------------------------- options

TEST_F(TweenTest, RelativeFromSnapAndSpeedOptions) {
    // Set before the tween starts, because the relative end is worked out from the value found
    // then: 3 + 4 = 7, with 5 halfway.
    x = 3;
    auto relative = Drive(x, 4, 0.25f);
    relative->Relative();
    auto from = Drive(y, 10, 0.25f);
    // Starts at 20 whatever y holds, so halfway to 10 is 15.
    from->FromValue(20);
    auto snapped = Drive(z, 10, 0.25f);
    snapped->Snap();
    float w = 0;
    auto speed = Drive(w, 10, 40.0f);  // 40 units per second over 10 units
    speed->SpeedBased();
    for (auto t : {relative, from, snapped, speed}) tweens.Add(t);

    // 3 of 16 frames give 10 * 3 / 16 = 1.875, which snapping rounds to a whole number.
    Step(3);
    EXPECT_EQ(z, 2.0f);  // 1.875 rounded
    Step(5);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 15.0f);
    EXPECT_EQ(w, 5.0f);
    // The 40 was a speed; once started the duration is in seconds, 10 / 40 = 0.25.
    EXPECT_EQ(speed->Duration(), 0.25f);
    Step(8);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 10.0f);
    EXPECT_TRUE(speed->IsComplete());
}

TEST_F(TweenTest, VectorAndColourTweensBlendEveryComponent) {
    Vec2 p{0, 4};
    Color c{0, 0, 0, 1};
    auto a = TweenVec2([&] { return p; }, [&](Vec2 n) { p = n; }, {2, 0}, 0.25f);
    auto b = TweenVec3(GetV(), SetV(), {4, -4, 8}, 0.25f);
    auto d = TweenColor([&] { return c; }, [&](Color n) { c = n; }, {1, 0.5f, 0, 0}, 0.25f);
    // Held by the common pointer type, so tweens of different value types fit in one list.
    for (TweenPtr t : std::vector<TweenPtr>{a, b, d}) {
        t->Easing(Ease::Linear);
        tweens.Add(t);
    }
    // Halfway, each component has gone half its own way: for p, 0 to 2 gives 1 and 4 to 0 gives 2.
    // The colour's alpha fades too, from 1 to 0.5.
    Step(8);
    EXPECT_EQ(p, (Vec2{1, 2}));
    EXPECT_EQ(v, (Vec3{2, -2, 4}));
    EXPECT_EQ(c, (Color{0.5f, 0.25f, 0, 0.5f}));
}

// ---------------------------------------------------------------- manager

TEST_F(TweenTest, TweenAddedDuringAdvanceStartsInTheNextOne) {
    auto first = Drive(x, 10, 0.25f);
    auto second = Drive(y, 10, 0.25f);
    // Adds to the manager while it is going through its tweens. That must neither upset the pass
    // nor advance the newcomer in it, or its first frame would be one already spent.
    first->WhenCompleted([&] { tweens.Add(second); });
    tweens.Add(first);
    Step(16);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FALSE(second->IsStarted());
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Step(1);
    EXPECT_EQ(y, 0.625f);  // a full frame: 1/16 of the way
}

TEST_F(TweenTest, TweenAddedTwiceRunsOnce) {
    auto t = Drive(x, 10, 0.25f);
    tweens.Add(t);
    // Were it held twice, it would be advanced twice a frame and x would be 10 after 8 frames.
    tweens.Add(t);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Step(8);
    EXPECT_EQ(x, 5.0f);
}

TEST_F(TweenTest, KillAllCompletesOrStopsEverything) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        // The second round reuses the fixture's values and log, so they go back to empty first.
        x = y = 0;
        log.clear();
        auto a = Drive(x, 10, 0.25f);
        auto b = Drive(y, 10, 0.25f);
        a->WhenCompleted(Mark("a"));
        b->WhenCompleted(Mark("b"));
        tweens.Add(a);
        tweens.Add(b);
        Step(4);
        tweens.KillAll(complete);
        EXPECT_EQ(tweens.ActiveCount(), 0u);
        // 4 of 16 frames give 2.5, kept by a plain kill and replaced by 10 when completing.
        // Completions come in the order the tweens were added.
        EXPECT_EQ(x, complete ? 10.0f : 2.5f);
        EXPECT_EQ(y, complete ? 10.0f : 2.5f);
        EXPECT_EQ(log, complete ? (std::vector<std::string>{"a", "b"}) : std::vector<std::string>{});
    }
}

TEST_F(TweenTest, KillByTagKillsOnlyThatTag) {
    auto a = Drive(x, 10, 0.25f);
    auto b = Drive(y, 10, 0.25f);
    auto c = Drive(z, 10, 0.25f);
    a->Tagged(7);
    b->Tagged(7);
    c->Tagged(9);
    for (auto t : {a, b, c}) tweens.Add(t);
    Step(4);
    // No tween here bears the tag 0, so nothing is killed and the answer is 0.
    EXPECT_EQ(tweens.KillByTag(0), 0);
    EXPECT_EQ(tweens.KillByTag(7), 2);
    // Tweens already dead are not counted a second time.
    EXPECT_EQ(tweens.KillByTag(7), 0);
    Step(4);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(y, 2.5f);
    EXPECT_EQ(z, 5.0f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, KillByTagReachesIntoSequences) {
    auto seq = MakeSequence();
    auto a = Drive(x, 10, 0.25f);
    a->Tagged(5);
    // The tag is on the child only. The manager holds just the sequence, so the search has to go
    // down into its children.
    seq->Append(a).Join(Drive(y, 10, 0.25f));
    tweens.Add(seq);
    Step(4);
    // Counts the child and not its sequence, which plays on: y reaches 5 while x stays at 2.5.
    EXPECT_EQ(tweens.KillByTag(5), 1);
    Step(4);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(y, 5.0f);
    EXPECT_TRUE(seq->IsActive());
}

TEST_F(TweenTest, ThrowingCallbackKillsOnlyItsTween) {
    std::vector<std::string> errors;
    // Errors thrown by callbacks arrive here as text instead of leaving the manager's advance.
    tweens.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    auto bad = Drive(x, 10, 0.25f);
    bad->WhenUpdated([] { throw std::runtime_error("boom"); }).Finally(Mark("bad ended"));
    auto good = Drive(y, 10, 0.25f);
    tweens.Add(bad);
    tweens.Add(good);
    Step(8);
    // One error and not eight: the first throw kills the tween, with its ending callback still
    // called, and the tween added after it goes on undisturbed.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_FALSE(bad->IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"bad ended"}));
    EXPECT_EQ(y, 5.0f);
}

// ---------------------------------------------------------------- sequences

class SequenceTest : public TweenTest {
protected:
    // A: x to 1 over [0, 0.25]; B joined: y to 1 over [0, 0.125]; C: x to 2 over [0.25, 0.5];
    // a 0.125 s gap, then a call at 0.625; D inserted: z to 1 over [0.0625, 0.125]; a call at 0.5.
    SequencePtr Build() {
        auto seq = MakeSequence();
        // A and C drive the same x. C reads its start when its turn comes, so it runs from the 1
        // that A left and not from 0.
        auto a = Drive(x, 1, 0.25f), b = Drive(y, 1, 0.125f), c = Drive(x, 2, 0.25f), d = Drive(z, 1, 0.0625f);
        a->WhenCompleted(Note("A"));
        b->WhenCompleted(Note("B"));
        c->WhenCompleted(Note("C"));
        d->WhenCompleted(Note("D"));
        // Appending places a child at the current end, and joining places it at the start of the
        // last appended one, here 0. C therefore begins at 0.25, and the gap moves the last call
        // from 0.5 to 0.625.
        seq->Append(a).Join(b).Append(c).AppendDelay(0.125f).AppendCall(Note("call 0.625"));
        // Inserted times count from the start of the sequence. Both lie before its end, so the
        // duration stays 0.625.
        seq->Insert(0.0625f, d).InsertCall(0.5f, Note("call 0.5"));
        seq->WhenCompleted(Note("seq"));
        return seq;
    }
};

TEST_F(SequenceTest, ChildrenRunAtTheirTimesInOrder) {
    auto seq = Build();
    EXPECT_EQ(seq->Duration(), 0.625f);
    tweens.Add(seq);
    // At 0.0625 s A is a quarter through, B is halfway, and D stands right at its start, so z has
    // not moved.
    Step(4);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(z, 0.0f);
    Step(36);
    // At equal times the order is fixed: B before D at frame 8, C's completion before the call at
    // 0.5, and the sequence's own completion after its last call.
    EXPECT_EQ(log, (std::vector<std::string>{"B@8", "D@8", "A@16", "C@32", "call 0.5@32", "call 0.625@40", "seq@40"}));
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(z, 1.0f);
    EXPECT_TRUE(seq->IsComplete());
}

TEST_F(SequenceTest, OneLargeStepRunsEveryChildToItsEndInTimeOrder) {
    auto seq = Build();
    tweens.Add(seq);
    ++frame;
    // Far more than the 0.625 s there are. The order must match the frame by frame run, since C
    // needs A's end value to start from.
    tweens.Advance(10.0f, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"B@1", "D@1", "A@1", "C@1", "call 0.5@1", "call 0.625@1", "seq@1"}));
    EXPECT_EQ(x, 2.0f);  // C ran from A's end value
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(z, 1.0f);
}

TEST_F(SequenceTest, StepEndingInsideAChildPassesTheRestToTheNext) {
    auto seq = MakeSequence();
    // Both drive x, so the second must start only after the first has written its end value, 1.
    seq->Append(Drive(x, 1, 0.25f)).Append(Drive(x, 2, 0.25f));
    tweens.Add(seq);
    Step(15);
    ++frame;
    // 15 + 5 frames make 20: the first child ends at 16, and 4 of the second's 16 frames give 1 +
    // 0.25.
    tweens.Advance(5 * kFrame, 5 * kFrame);  // 1 frame into the first child's end, 4 into the second
    EXPECT_EQ(x, 1.25f);
}

TEST_F(SequenceTest, PrependedDelayShiftsEverything) {
    auto seq = MakeSequence();
    // Put in front although added last: the tween moves to 0.125 and the call to 0.375 s, which is
    // frame 24.
    seq->Append(Drive(x, 1, 0.25f)).AppendCall(Note("call")).PrependDelay(0.125f);
    EXPECT_EQ(seq->Duration(), 0.375f);
    tweens.Add(seq);
    Step(8);
    EXPECT_EQ(x, 0.0f);
    Step(8);
    EXPECT_EQ(x, 0.5f);
    Step(8);
    EXPECT_EQ(log, (std::vector<std::string>{"call@24"}));
}

TEST_F(SequenceTest, LoopingSequenceReplaysItsChildren) {
    auto seq = MakeSequence();
    int calls = 0, loops = 0;
    seq->Append(Drive(x, 1, 0.25f)).AppendCall([&] { ++calls; });
    seq->Loop(2).WhenLoopDone([&] { ++loops; });
    tweens.Add(seq);
    // One loop of 16 frames and 4 more. The children are set back for the new loop, so x runs from
    // 0 again and the call is ready to fire once more.
    Step(20);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(calls, 1);
    Step(12);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(seq->IsComplete());
}

TEST_F(SequenceTest, YoyoSequenceComesBackToTheStart) {
    auto seq = MakeSequence();
    seq->Append(Drive(x, 1, 0.25f)).Append(Drive(y, 1, 0.25f));
    seq->Loop(2, LoopMode::Yoyo);
    tweens.Add(seq);
    Step(32);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    // On the way back the children run in reverse order: frames 32 to 48 undo y while x stays at
    // 1, and the last 16 undo x.
    Step(16);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    Step(16);
    EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(seq->IsComplete());
}

TEST_F(SequenceTest, NestedSequenceRunsInsideItsParent) {
    auto inner = MakeSequence();
    inner->Append(Drive(x, 1, 0.125f)).AppendCall(Note("inner call")).Append(Drive(y, 1, 0.125f));
    inner->WhenCompleted(Note("inner"));
    auto outer = MakeSequence();
    outer->AppendDelay(0.125f).Append(inner).AppendCall(Note("outer call"));
    tweens.Add(outer);
    // The inner sequence starts at frame 8, so x is done at 16, where its call fires, and y has
    // yet to move.
    Step(16);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    Step(8);
    // The inner sequence completes before the outer call that follows it, though both fall on
    // frame 24.
    EXPECT_EQ(log, (std::vector<std::string>{"inner call@16", "inner@24", "outer call@24"}));
}

TEST_F(SequenceTest, KillingASequenceEndsItsChildrenOnce) {
    auto seq = MakeSequence();
    auto a = Drive(x, 1, 0.25f), b = Drive(y, 1, 0.25f);
    a->WhenCompleted(Mark("a complete")).Finally(Mark("a end"));
    b->WhenCompleted(Mark("b complete")).Finally(Mark("b end"));
    seq->Append(a).Append(b).Finally(Mark("seq end"));
    tweens.Add(seq);
    // The first child completed at frame 16; the second is 4 frames in, at 0.25.
    Step(20);
    seq->Kill();
    seq->Kill();
    // The finished child hears nothing more, the running one ends without completing, and the
    // sequence ends after its children. The second kill adds no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"a complete", "a end", "b end", "seq end"}));
    EXPECT_FALSE(b->IsActive());
    Step(4);
    EXPECT_EQ(y, 0.25f);
}

TEST_F(SequenceTest, ChildLeavesTheManagerAndRunsOnlyThroughTheSequence) {
    auto a = Drive(x, 1, 0.25f);
    tweens.Add(a);
    auto seq = MakeSequence();
    // Appending takes the tween out of the manager. Otherwise both would advance it and x would
    // reach 1 in 8 frames.
    seq->Append(a);
    tweens.Add(seq);
    EXPECT_TRUE(a->InSequence());
    Step(8);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    tweens.Add(a);  // refused: it belongs to the sequence
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(SequenceTest, RefusesChildrenItCannotOwnAndAddingOnceStarted) {
    auto seq = MakeSequence();
    auto other = MakeSequence();
    auto taken = Drive(x, 1, 0.25f);
    other->Append(taken);
    auto started = Drive(y, 1, 0.25f);
    // A single frame run outside any sequence is enough to count as started.
    started->Advance(kFrame);
    // Refused in turn: null, the sequence itself, a tween owned by another sequence, and one
    // already started. A refused append still answers the sequence, so the chain goes on.
    seq->Append(nullptr).Append(seq).Append(taken).Append(started);
    EXPECT_EQ(seq->ChildCount(), 0u);
    auto inner = MakeSequence();
    other->Append(inner);
    // The outer sequence already holds the inner one. Taking it in would have each own the other,
    // and walking the children would never end.
    inner->Append(other);  // would make a cycle
    EXPECT_EQ(inner->ChildCount(), 0u);

    seq->Append(Drive(z, 1, 0.25f));
    tweens.Add(seq);
    Step(1);
    // Once started, the layout is fixed: neither the child count nor the duration changes.
    seq->Append(Drive(z, 5, 0.25f)).AppendCall(Mark("late"));
    EXPECT_EQ(seq->ChildCount(), 1u);
    EXPECT_EQ(seq->Duration(), 0.25f);
}

TEST_F(SequenceTest, ChildDelayIsPartOfItsTime) {
    auto seq = MakeSequence();
    auto a = Drive(x, 1, 0.25f);
    a->Delay(0.125f);
    seq->Append(a).Append(Drive(y, 1, 0.25f));
    // 0.125 of delay, then 0.25 for each tween. At frame 16 the first is 8 frames past its delay;
    // it ends at 24, and at 32 the second is halfway.
    EXPECT_EQ(seq->Duration(), 0.625f);
    tweens.Add(seq);
    Step(16);
    EXPECT_EQ(x, 0.5f);
    Step(16);
    EXPECT_EQ(y, 0.5f);
}

TEST_F(SequenceTest, ChildWhoseOwnerIsGoneIsSkippedAndTheRestRuns) {
    bool ownerAlive = true;
    auto seq = MakeSequence();
    auto a = Drive(x, 1, 0.25f);
    a->AliveWhile([&] { return ownerAlive; }).WhenCompleted(Mark("a complete")).Finally(Mark("a end"));
    seq->Append(a).Join(Drive(y, 1, 0.25f)).WhenCompleted(Mark("seq complete"));
    tweens.Add(seq);
    Step(4);
    ownerAlive = false;
    // The first child stops at its 4 frames, 0.25, without completing. Its joined neighbour still
    // reaches 1, and the sequence completes all the same.
    Step(12);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a end", "seq complete"}));
}

TEST_F(SequenceTest, CallThatKillsItsSequenceStopsTheRest) {
    auto seq = MakeSequence();
    Sequence* self = seq.get();
    seq->Append(Drive(x, 1, 0.125f)).AppendCall([&] { self->Kill(); }).Append(Drive(y, 1, 0.125f));
    seq->WhenCompleted(Mark("complete")).Finally(Mark("end"));
    tweens.Add(seq);
    Step(1);
    // Long enough to run everything in one step, but the call at 0.125 s kills the sequence, so
    // the rest of the step must not start y or complete it.
    tweens.Advance(1.0f, 1.0f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

TEST_F(SequenceTest, CallbackMayDropTheLastOwner) {
    SequencePtr holder = MakeSequence();
    // The callback releases the only pointer to the sequence while that sequence is still
    // advancing. The object has to last until the call returns, or it would go on working in freed
    // memory. The pointer is captured by reference, so the callback itself owns nothing.
    holder->Append(Drive(x, 1, 0.25f)).WhenCompleted([&] { holder.reset(); });
    holder->Advance(1.0f);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(x, 1.0f);

    TweenPtr single = Drive(y, 1, 0.25f);
    // The same for a kill that completes: y must already be at its end when the ending callback
    // drops the tween.
    single->Finally([&] { single.reset(); });
    single->Kill(true);
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(y, 1.0f);
}

// ---------------------------------------------------------------- path, jump, punch, shake

float DistanceToClosest(const std::vector<Vec3>& trail, Vec3 p) {
    // An empty trail leaves this huge value, which fails a nearness check. Distances are to the
    // samples and not to the lines between them, so the trail must be dense.
    float best = 1e9f;
    for (Vec3 q : trail) best = std::min(best, Vec3::Distance(p, q));
    return best;
}

TEST_F(TweenTest, CatmullRomPathPassesThroughEveryPoint) {
    const std::vector<Vec3> points{{1, 1, 0}, {2, 0, 0}, {3, 1, 1}};
    auto t = TweenPath(GetV(), SetV(), points, 1.0f);
    t->Easing(Ease::Linear);
    std::vector<Vec3> trail;
    // Ends because a tween that completes turns inactive; one kept after completing would loop
    // here forever.
    while (t->IsActive()) {
        // The straight legs add up to about 4.56 units, so samples lie some 0.0045 apart on
        // average, close enough for the tolerance below.
        t->Advance(1.0f / 1024.0f);
        trail.push_back(v);
    }
    for (Vec3 p : points) EXPECT_LT(DistanceToClosest(trail, p), 0.005f);
    EXPECT_EQ(v, points.back());
    // The path begins at the current value, which is not among the given points.
    EXPECT_LT(Vec3::Distance(trail.front(), {0, 0, 0}), 0.01f);
}

TEST_F(TweenTest, LinearPathMovesAtConstantSpeed) {
    auto t = TweenPath(GetV(), SetV(), {{1, 0, 0}, {1, 1, 0}}, 1.0f, PathKind::Linear);
    t->Easing(Ease::Linear);
    // The two legs from the origin are 1 unit each, 2 in all, so a quarter of the time covers 0.5
    // unit and half of it reaches the corner.
    t->Goto(0.25f);
    EXPECT_EQ(v, (Vec3{0.5f, 0, 0}));
    t->Goto(0.5f);
    EXPECT_EQ(v, (Vec3{1, 0, 0}));
    t->Goto(0.75f);
    EXPECT_EQ(v, (Vec3{1, 0.5f, 0}));
}

TEST_F(TweenTest, RelativeSpeedBasedPathMeasuresItsLength) {
    v = {5, 5, 0};
    auto t = TweenPath(GetV(), SetV(), {{1, 0, 0}, {1, 1, 0}}, 8.0f, PathKind::Linear);  // 2 units at 8 per second
    // The points are offsets from the start: (5, 5) goes by (6, 5) to (6, 6). 2 units at 8 per
    // second take 0.25 s, which is 16 frames.
    t->Easing(Ease::Linear).Relative().SpeedBased();
    tweens.Add(t);
    Step(15);
    EXPECT_FALSE(t->IsComplete());
    Step(1);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(v, (Vec3{6, 6, 0}));
}

TEST_F(TweenTest, JumpHopsAndLandsOnTheEnd) {
    auto t = TweenJump(GetV(), SetV(), {4, 0, 0}, 1.0f, 2, 1.0f);
    t->Easing(Ease::Linear);
    struct Point { float at; Vec3 v; };
    // Two hops share the second, 0.5 s each. Their tops, 1 high, are at 0.25 and 0.75 with the
    // ground between them, while x runs evenly to 4.
    for (Point m : {Point{0.25f, {1, 1, 0}}, Point{0.5f, {2, 0, 0}}, Point{0.75f, {3, 1, 0}}}) {
        t->Goto(m.at);
        EXPECT_EQ(v, m.v) << "at " << m.at;
    }
    t->Goto(1.0f);
    EXPECT_EQ(v, (Vec3{4, 0, 0}));
    EXPECT_TRUE(t->IsComplete());
}

TEST_F(TweenTest, PunchSwingsBothWaysAndReturnsToTheStart) {
    for (float elasticity : {1.0f, 0.0f}) {
        SCOPED_TRACE(elasticity);
        v = Vec3::One();
        auto t = TweenPunch(GetV(), SetV(), {0.5f, 0.5f, 0.5f}, 0.5f, 4, elasticity);
        // Both begin at the start value, so lowest stays exactly 1 unless the swing really goes
        // below it, which it may do only with elasticity.
        float lowest = 1, highest = 1;
        while (t->IsActive()) {
            // A quarter frame gives 128 samples over the 0.5 s, enough not to step over a short
            // swing.
            t->Advance(kFrame / 4);
            lowest = std::min(lowest, v.x);
            highest = std::max(highest, v.x);
        }
        EXPECT_GT(highest, 1.2f);
        if (elasticity > 0)
            EXPECT_LT(lowest, 0.9f);
        else
            EXPECT_EQ(lowest, 1.0f);
        EXPECT_EQ(v, Vec3::One());
    }
}

TEST_F(TweenTest, ShakeIsSeedableBoundedFadingAndEndsAtTheStart) {
    auto run = [&](unsigned seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> dist(0.0f, 1.0f);
        // The tween takes its start from v, so each run sets it again; only the seed then differs
        // between runs.
        v = {2, 3, 0};
        // Scaled because float rounding can let the distribution answer its upper bound; this
        // keeps the numbers below 1.
        auto t = TweenShake(GetV(), SetV(), {0.5f, 0.5f, 0}, 1.0f, [&] { return dist(gen) * 0.999f; }, 10, 90, true);
        t->Easing(Ease::Linear);
        std::vector<Vec3> trail;
        // One second at 64 frames leaves 64 entries, the last being the resting value.
        while (t->IsActive()) {
            t->Advance(kFrame);
            trail.push_back(v);
        }
        return trail;
    };
    std::vector<Vec3> first = run(42), again = run(42), other = run(7);
    ASSERT_EQ(first.size(), 64u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(first.back(), (Vec3{2, 3, 0}));

    float early = 0, late = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        Vec3 off = first[i] - Vec3{2, 3, 0};
        // Each axis stays within its own strength, with a little room for rounding. The strength
        // along z is 0, so z must not move at all.
        EXPECT_LE(std::fabs(off.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(off.y), 0.5f + 1e-5f);
        EXPECT_EQ(off.z, 0.0f);
        // The largest offset in the first quarter is compared with that in the last; single
        // samples would not do, as a strong shake can still pass near its centre.
        if (i < 16) early = std::max(early, off.Length());
        if (i >= 48) late = std::max(late, off.Length());
    }
    EXPECT_GT(early, 0.1f);
    EXPECT_LT(late, early);
}

}  // namespace
