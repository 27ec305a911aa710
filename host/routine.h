#pragma once
// Routines: work that spans frames, written as C++20 coroutines and owned by a behaviour.
//
//   host::Routine Blink(Sprite* s) { for (;;) { s->visible = !s->visible; co_await host::Seconds(0.5f); } }
//   behaviour.StartRoutine(Blink(sprite));
//
// A routine runs synchronously up to its first wait when started. It is resumed in the routine
// phase of a later frame (never in the frame in which it waited) once its wait is over; only
// EndOfFrame resumes in the same frame, after drawing.
// Deactivating or destroying the owner's object stops it for good. An exception ends that routine
// only; it is logged.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace host {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, FixedStep, Until, EndOfFrame };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double target = 0;               // scaled or real time at which the wait ends
    std::function<bool()> until;     // Until: resume when it answers true
    std::uint64_t frame = 0;         // frame in which the routine waited
    int skipGroup = 0;               // non-zero: a skip of this group ends the wait at once
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle handle() const { return h_; }
    bool Done() const { return !h_ || h_.done(); }

private:
    void Reset() { if (h_) { h_.destroy(); h_ = {}; } }
    Handle h_;
};

// Shared between the scheduler and the handles given out.
struct RoutineStatus {
    bool done = false;
    bool stopped = false;
};

// Returned by StartRoutine: lets the caller stop the routine or wait for it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineStatus> s) : status_(std::move(s)) {}
    bool Done() const { return !status_ || status_->done || status_->stopped; }
    bool Valid() const { return status_ != nullptr; }
    void Stop() const { if (status_) status_->stopped = true; }
    bool operator==(const RoutineHandle& o) const { return status_ == o.status_; }

private:
    std::shared_ptr<RoutineStatus> status_;
};

namespace detail {
// The engine's current clock readings, for the awaiters below.
std::uint64_t CurrentFrame();
double CurrentScaledTime();
double CurrentRealTime();
}  // namespace detail

template <WaitKind K>
struct TimedWait {
    double seconds = 0;
    int skipGroup = 0;
    // Marks the wait skippable: a skip of `group` ends it at once.
    TimedWait Skippable(int group) const { return {seconds, group}; }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w.kind = K;
        w.frame = detail::CurrentFrame();
        w.skipGroup = skipGroup;
        w.until = nullptr;
        if constexpr (K == WaitKind::ScaledSeconds) w.target = detail::CurrentScaledTime() + seconds;
        else if constexpr (K == WaitKind::RealSeconds) w.target = detail::CurrentRealTime() + seconds;
        else w.target = 0;
    }
    void await_resume() const noexcept {}
};

using NextFrame = TimedWait<WaitKind::NextFrame>;
// Waits until the end of the current frame, after drawing (also in the frame in which it waited).
using EndOfFrame = TimedWait<WaitKind::EndOfFrame>;
using NextFixedStep = TimedWait<WaitKind::FixedStep>;
// Waits for seconds of scaled game time (stops with a time scale of 0).
inline TimedWait<WaitKind::ScaledSeconds> Seconds(double s) { return {s, 0}; }
// Waits for seconds of real time, whatever the time scale.
inline TimedWait<WaitKind::RealSeconds> RealSeconds(double s) { return {s, 0}; }

struct Until {
    mutable std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    // The predicate moves into the wait: this compiler can destroy a co_await temporary twice,
    // which is harmless only for an emptied function.
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w.kind = WaitKind::Until;
        w.frame = detail::CurrentFrame();
        w.until = std::move(pred);
        pred = nullptr;
        w.skipGroup = 0;
    }
    void await_resume() const noexcept {}
};

// Waits until another routine has finished (or was stopped).
inline Until WaitFor(RoutineHandle other) { return Until{[other] { return other.Done(); }}; }

}  // namespace host
