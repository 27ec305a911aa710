#pragma once
// Tweens and sequences: values driven over time through getter and setter functions.
//
//   auto t = host::TweenVec3([o] { return o->localPosition(); }, [o](host::Vec3 p) { o->SetLocalPosition(p); },
//                            {0, 2, 0}, 0.5f);
//   t->Easing(host::Ease::OutBack).AliveWhile([r = o->ref()] { return bool(r); }).WhenCompleted(Land);
//   engine.tweens().Add(t);
//
// A tween is a function of normalized time: the value it sets at t in [0, 1] depends on t only.
// Delay, loops and easing only remap the tween's clock onto t, and a sequence maps its own clock
// onto its children's, so a large step lands every child exactly where a run of small steps would.
//
// Knows nothing of scene objects: a tween is tied to its owner by an "alive" predicate, and
// killed (without completing) on the first advance at which the predicate answers false.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ease.h"
#include "host/math.h"

namespace host {

class Tween;
class Sequence;
class TweenManager;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;
using TweenCallback = std::function<void()>;

enum class LoopMode {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // odd loops run back from the end value to the start value
};

enum class PathKind { Linear = 0, CatmullRom = 1 };

// Base of every tween. Options are set before the tween first advances; each returns the tween
// so they chain. Callbacks have one slot each: setting one again replaces it.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- Options.
    Tween& Easing(Ease e);        // default OutQuad (sequences: Linear)
    Tween& Easing(EaseFn curve);  // a curve of the game's own; an empty function means Linear
    Tween& Delay(float seconds);  // waited once, before the start (not between loops)
    // count loops (-1: for ever). Inside a sequence, "for ever" counts as one loop.
    Tween& Loop(int count, LoopMode mode = LoopMode::Restart);
    // End values are offsets from the start value (value, path and jump tweens).
    Tween& Relative(bool on = true);
    // Values set are rounded to whole numbers (float, vector, path and jump tweens).
    Tween& Snap(bool on = true);
    // The duration given is a speed in units per second; the duration becomes distance / speed when
    // the tween starts (value and path tweens). Ignored inside a sequence, which needs durations up front.
    Tween& SpeedBased(bool on = true);
    // Advances with the unscaled frame time (ignored inside a sequence).
    Tween& RealTime(bool on = true);
    // A tag for TweenManager::KillByTag (an object's serial, say). 0 means none.
    Tween& Tagged(std::uint64_t tag);
    // While it answers true the tween lives; once false the tween is killed without completing.
    Tween& AliveWhile(std::function<bool()> alive);
    // Keeps the tween after it completes (active, not playing) so that Restart can replay it.
    // Such a tween ends only when killed.
    Tween& KeepAfterComplete(bool on = true);

    // ---- Callbacks.
    Tween& WhenStarted(TweenCallback f);    // once, when the delay is over and start values are taken
    Tween& WhenUpdated(TweenCallback f);    // after every advance that set the value
    Tween& WhenLoopDone(TweenCallback f);   // at the end of every loop, the last one included
    Tween& WhenCompleted(TweenCallback f);  // once, when the last loop ends (also Complete, Kill(true))
    // Once when the tween ends, completed or killed. Children of a sequence end with their sequence.
    Tween& Finally(TweenCallback f);

    // ---- Control.
    void Pause();
    void Play();
    // Ends the tween. With complete, it first jumps to its end value and runs its completion.
    void Kill(bool complete = false);
    // Jumps to the end (for ever looping tweens: the end of the current loop) and completes.
    void Complete();
    // Back to the start value and the start of the delay, playing.
    void Restart();
    // Moves to `seconds` of play after the delay (across loops). Moving forward runs what is passed
    // on the way (loop ends, children, completion); moving back only sets values.
    void Goto(float seconds);
    // Advances by dt seconds unless paused; answers the time left over once the tween completed.
    // The manager calls this; call it yourself only for a tween that is in no manager.
    float Advance(float dt);
    // Asks the alive predicate; kills the tween when it answers false. Answers whether it lives.
    bool CheckAlive();

    // ---- Queries.
    bool IsActive() const { return !ended_; }  // neither killed nor completed (kept tweens: not killed)
    bool IsPlaying() const { return !ended_ && !paused_ && !complete_; }
    bool IsComplete() const { return complete_; }
    bool IsPaused() const { return paused_; }
    bool IsStarted() const { return started_; }
    bool IsRealTime() const { return realTime_; }
    float Elapsed() const;                                  // seconds of play after the delay, all loops
    float Duration() const { return float(duration_); }     // one loop, without delay
    float StartDelay() const { return float(delay_); }
    int CompletedLoops() const { return completedLoops_; }
    std::uint64_t tag() const { return tag_; }
    bool InSequence() const { return nested_; }

protected:
    explicit Tween(float duration);
    // Once, when the delay is over: take start values (and, speed-based, the duration).
    virtual void Begin() {}
    // Sets the value for eased time t: 0 is the start, 1 the end; may leave [0, 1] with overshooting curves.
    virtual void Apply(double t) = 0;
    // A restart loop or a Restart begins: show the start. Sequences also rewind their children.
    virtual void Rewind() { Apply(Shape(0.0)); }
    // The tween ended (completed or killed), before its Finally runs.
    virtual void Ended() {}

    double Shape(double t) const;  // the easing curve
    void UseSpeed(double distance);
    bool Interrupted(unsigned epoch) const { return ended_ || epoch_ != epoch; }
    bool relative_ = false;
    bool snap_ = false;
    bool speedBased_ = false;
    double duration_ = 0;
    unsigned epoch_ = 0;  // changes on every jump of the clock made from outside (kill, restart, goto)

private:
    friend class Sequence;
    friend class TweenManager;

    int LoopsToRun() const { return duration_ > 0 ? loops_ : 1; }  // -1: for ever
    double LoopEnd(int loop) const { return delay_ + duration_ * (loop + 1); }
    double TotalTime() const;
    bool LoopRunsForward(int loop) const { return loopMode_ == LoopMode::Restart || loop % 2 == 0; }
    void MoveTo(double target);
    void RenderAt(double pos);
    void ResetToStart();
    void End();
    bool Call(const TweenCallback& f, unsigned epoch);

    double delay_ = 0;
    double pos_ = 0;  // the tween's clock: seconds since it was first advanced, delay included
    int loops_ = 1;
    int completedLoops_ = 0;
    LoopMode loopMode_ = LoopMode::Restart;
    Ease ease_ = Ease::OutQuad;
    EaseFn curve_;
    std::uint64_t tag_ = 0;
    std::function<bool()> alive_;
    TweenCallback onStart_, onUpdate_, onLoop_, onComplete_, onEnd_;
    bool realTime_ = false;
    bool keep_ = false;
    bool paused_ = false;
    bool started_ = false;
    bool complete_ = false;
    bool ended_ = false;
    bool nested_ = false;   // owned by a sequence
    bool managed_ = false;  // in a TweenManager's list
    Sequence* parent_ = nullptr;
};

template <class T>
using Getter = std::function<T()>;
template <class T>
using Setter = std::function<void(T)>;

// A value driven from its start to an end value. T is float, Vec2, Vec3 or Color.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(Getter<T> get, Setter<T> set, T end, float duration);
    // Starts from v instead of the getter's value.
    ValueTween& FromValue(T v) { from_ = v; return *this; }
    T StartValue() const { return start_; }
    T EndValue() const { return end_; }

protected:
    void Begin() override;
    void Apply(double t) override;

private:
    Getter<T> get_;
    Setter<T> set_;
    T start_{}, end_{}, target_{};
    std::optional<T> from_;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vec2>;
extern template class ValueTween<Vec3>;
extern template class ValueTween<Color>;

// A sequence of timed children. Build it before it first advances: once started, adding is ignored.
// A child is owned by the sequence from then on (it leaves the manager's top level and is driven
// only by the sequence; its own pause and real-time options do not apply). Adding a tween that is
// null, started, ended, already in a sequence, or the sequence itself is ignored.
class Sequence final : public Tween {
public:
    Sequence();
    ~Sequence() override;

    // At the end of the sequence as built so far.
    Sequence& Append(TweenPtr t);
    // At the start of the tween added last (by Append, Join or Insert); at 0 when there is none.
    Sequence& Join(TweenPtr t);
    // At `time` seconds from the start of the sequence.
    Sequence& Insert(float time, TweenPtr t);
    Sequence& AppendDelay(float seconds);
    // Shifts everything already in the sequence later by `seconds`.
    Sequence& PrependDelay(float seconds);
    Sequence& AppendCall(TweenCallback f);
    Sequence& InsertCall(float time, TweenCallback f);

    std::size_t ChildCount() const { return entries_.size(); }
    // Every child tween (not the calls), in time order, for a look through nested sequences.
    std::vector<TweenPtr> Children() const;

protected:
    void Begin() override { cursor_ = 0; }
    void Apply(double t) override;
    void Rewind() override;
    void Ended() override;

private:
    struct Entry {
        double start = 0;
        TweenPtr tween;     // null for a call
        TweenCallback call;
        bool called = false;
    };
    bool CanAdd(const TweenPtr& t) const;
    void Place(double start, TweenPtr t, TweenCallback call);
    static double Span(const Entry& e);
    void Forward(double target);
    void Backward(double target);

    std::vector<Entry> entries_;  // sorted by start; equal starts keep the order they were added in
    double lastStart_ = 0;
    double cursor_ = 0;  // the sequence's own time within the current loop
};

// ---- Makers. None of them adds the tween to a manager.
std::shared_ptr<ValueTween<float>> TweenFloat(Getter<float> get, Setter<float> set, float end, float duration);
std::shared_ptr<ValueTween<Vec2>> TweenVec2(Getter<Vec2> get, Setter<Vec2> set, Vec2 end, float duration);
std::shared_ptr<ValueTween<Vec3>> TweenVec3(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration);
std::shared_ptr<ValueTween<Color>> TweenColor(Getter<Color> get, Setter<Color> set, Color end, float duration);
// Through the start value (taken when the tween starts) and then `points`, at constant speed along the
// curve. A Catmull-Rom path is sampled 10 times per segment; it passes through every point.
TweenPtr TweenPath(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> points, float duration,
                   PathKind kind = PathKind::CatmullRom);
// To `end` in `jumps` hops of height `power` (negative: downwards) on the y axis.
TweenPtr TweenJump(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float power, int jumps, float duration);
// Offsets the value by `punch`, swinging `vibrato` times with a decaying amplitude, back to the start.
// elasticity scales the swings to the other side (1: as far as the punch, 0: none).
TweenPtr TweenPunch(Getter<Vec3> get, Setter<Vec3> set, Vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
// Random source for shakes: a number in [0, 1) per call. Empty: always 0.5.
using RandomSource = std::function<float()>;
// Shakes the value around its start, about vibrato times per second, each swing turned from the opposite of
// the last by up to `randomness` degrees, component-wise at most `strength`; with fadeOut the swings shrink.
// Ends on the start value. The swings are drawn from `random` when the tween starts.
TweenPtr TweenShake(Getter<Vec3> get, Setter<Vec3> set, Vec3 strength, float duration, RandomSource random,
                    int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
SequencePtr MakeSequence();

// The running top-level tweens. The engine advances it once a frame, after the routines.
class TweenManager final {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    // Drops what is left without running any callback (the objects they touch may be gone already).
    ~TweenManager() = default;

    // Adds a tween to run. Adding it twice, or adding one that ended or is in a sequence, does nothing.
    // A tween added outside Advance gets its first advance in the next Advance, with the full frame time;
    // one added during Advance (by a callback) starts in the Advance after.
    void Add(TweenPtr t);
    // Advances every playing tween by its time (real-time tweens by realDt), in the order added, after
    // killing those whose owner is gone. Callbacks run inside. Ended tweens are dropped afterwards.
    // A callback that throws kills its tween; the error goes to the error sink and the rest goes on.
    void Advance(float scaledDt, float realDt);
    // Kills every tween, with or without completing it.
    void KillAll(bool complete = false);
    // Kills the tweens with this tag, children of sequences included; answers how many. Tag 0 kills nothing.
    int KillByTag(std::uint64_t tag, bool complete = false);
    // Top-level tweens that have not ended.
    std::size_t ActiveCount() const;
    // Where the errors of callbacks go (default: stderr).
    void SetErrorSink(std::function<void(const std::string&)> sink) { errorSink_ = std::move(sink); }

private:
    void Report(const std::string& what);
    template <class Fn>
    void Guarded(const TweenPtr& t, Fn&& fn);
    static int KillTagged(Tween& t, std::uint64_t tag, bool complete);
    std::vector<TweenPtr> Snapshot() const;
    void Flush();

    std::vector<TweenPtr> tweens_;
    std::vector<TweenPtr> pending_;  // added while the list is being walked
    std::function<void(const std::string&)> errorSink_;
    int busy_ = 0;  // depth of walks over tweens_; it is not changed while non-zero
};

}  // namespace host
