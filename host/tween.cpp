/*
 * Moves values over time. A tween reads its start value when its delay is over, turns its clock
 * into a progress from 0 to 1, shapes that by the easing and writes the result through a setter;
 * subclasses supply Begin and Apply. MoveTo is the common engine for delay, loops and callbacks:
 * TweenManager reaches it through Advance, and a Sequence calls it on its children with its own
 * clock. A callback may kill, restart or seek the tween that is running it, so those operations
 * raise epoch_, and code under way compares it with the value it saved and stops. Ending is final,
 * while a completed tween that is kept can be restarted.
 */
#include "host/tween.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

namespace host {
namespace {

// Sums of frame times are exact for 1/64 s steps but not for every frame time; a clock this close
// to a loop end counts as having reached it, so a 0.3 s tween does not run one frame long.
constexpr double kEps = 1e-6;
constexpr double kPi = 3.14159265358979323846;

// (1 - t) a + t b rather than a + (b - a) t: exact at both ends.
float Mix(float a, float b, float t) { return (1.0f - t) * a + t * b; }
Vec2 Mix(Vec2 a, Vec2 b, float t) { return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)}; }
Vec3 Mix(Vec3 a, Vec3 b, float t) { return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)}; }
Color Mix(Color a, Color b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)}; }

float Sum(float a, float b) { return a + b; }
Vec2 Sum(Vec2 a, Vec2 b) { return a + b; }
Vec3 Sum(Vec3 a, Vec3 b) { return a + b; }
Color Sum(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

double Distance(float a, float b) { return std::fabs(double(b) - double(a)); }
double Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }
double Distance(Vec3 a, Vec3 b) { return (b - a).Length(); }
// Treats the channels as four coordinates, so a speed for colours is in channel units per second:
// opaque black to opaque white is a distance of about 1.73.
double Distance(Color a, Color b) {
    double r = b.r - a.r, g = b.g - a.g, bl = b.b - a.b, al = b.a - a.a;
    return std::sqrt(r * r + g * g + bl * bl + al * al);
}

float Whole(float v) { return std::round(v); }
Vec2 Whole(Vec2 v) { return {std::round(v.x), std::round(v.y)}; }
Vec3 Whole(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
Color Whole(Color c) { return c; }  // colour channels live in [0, 1]: rounding them makes no sense

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalized(Vec3 v) {
    float l = v.Length();
    // A zero vector has no direction; the x axis stands in and avoids a division by zero.
    return l > 0 ? v / l : Vec3{1, 0, 0};
}

// ---- Path: a polyline of samples walked at constant speed.
class PathTween final : public Tween {
public:
    PathTween(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> points, float duration, PathKind kind)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), points_(std::move(points)), kind_(kind) {}

protected:
    void Begin() override {
        static constexpr int kSamplesPerSegment = 10;
        Vec3 start = get_ ? get_() : Vec3{};
        std::vector<Vec3> way{start};
        // Relative points count from the start and not from the point before: from x = 1, points 1
        // and 2 lead to 2 and 3.
        for (Vec3 p : points_) way.push_back(relative_ ? start + p : p);
        samples_.assign(1, way.front());
        const std::size_t n = way.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (kind_ == PathKind::Linear) { samples_.push_back(way[i + 1]); continue; }
            // The ends get mirrored neighbours, so the curve leaves and arrives straight.
            Vec3 p1 = way[i], p2 = way[i + 1];
            // Mirroring p2 about p1 gives the missing neighbour: with p1 = 0 and p2 = 4 it is -4.
            Vec3 p0 = i > 0 ? way[i - 1] : p1 * 2.0f - p2;
            Vec3 p3 = i + 2 < n ? way[i + 2] : p2 * 2.0f - p1;
            // Runs from 1 to 9: the segment's first point is already there and its last is added
            // below. Three curved segments give 1 + 3 * 10 = 31 samples.
            for (int k = 1; k < kSamplesPerSegment; ++k) {
                float u = float(k) / kSamplesPerSegment, u2 = u * u, u3 = u2 * u;
                // The uniform Catmull-Rom polynomial, which gives p1 at u = 0 and p2 at u = 1; the
                // outer two points shape the slopes.
                samples_.push_back((p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
                                    (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
                                   0.5f);
            }
            samples_.push_back(p2);  // exactly through the point
        }
        // Running length at each sample, starting at 0, so that Apply can search by distance and
        // the speed stays even where samples lie closer together.
        lengths_.assign(1, 0.0);
        for (std::size_t i = 1; i < samples_.size(); ++i)
            lengths_.push_back(lengths_.back() + Vec3::Distance(samples_[i - 1], samples_[i]));
        // Has to come after the lengths, as a speed becomes a duration through the total.
        UseSpeed(lengths_.back());
    }

    void Apply(double t) override {
        const double total = lengths_.back();
        // The last sample is the answer at t >= 1 and also for a path of no length. An easing that
        // overshoots is held at the path's ends.
        Vec3 v = samples_.back();
        if (t <= 0 && total > 0) {
            v = samples_.front();
        } else if (t < 1 && total > 0) {
            double want = t * total;
            // Finds the first length beyond the wanted one and steps back to the segment's start.
            // That length is strictly greater, so repeated points cannot cause a division by zero
            // below. With lengths 0, 2, 5 and t = 0.6, want is 3, i is 1 and u is 1/3.
            std::size_t i = std::size_t(std::upper_bound(lengths_.begin(), lengths_.end(), want) - lengths_.begin()) - 1;
            double u = (want - lengths_[i]) / (lengths_[i + 1] - lengths_[i]);
            v = Mix(samples_[i], samples_[i + 1], float(u));
        }
        if (snap_) v = Whole(v);
        if (set_) set_(v);
    }

private:
    Getter<Vec3> get_;
    Setter<Vec3> set_;
    std::vector<Vec3> points_;
    PathKind kind_;
    std::vector<Vec3> samples_;
    std::vector<double> lengths_;  // along the polyline, at each sample
};

// ---- Jump: a straight move with a parabola per hop added on y.
class JumpTween final : public Tween {
public:
    JumpTween(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float power, int jumps, float duration)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), target_(end), power_(power),
          jumps_(std::max(1, jumps)) {}

protected:
    void Begin() override {
        start_ = get_ ? get_() : Vec3{};
        // Resolved here and not in the constructor, because Relative is set after construction.
        end_ = relative_ ? start_ + target_ : target_;
    }
    void Apply(double t) override {
        Vec3 v = end_;
        // From t = 1 on the end value is written as it is, with no hop added.
        if (t < 1) {
            v = Mix(start_, end_, float(t));
            double hop = t * jumps_;
            double u = hop - std::floor(hop);
            // The parabola 4u(1 - u) is 0 at both ends of a hop and 1 in its middle. With 2 jumps
            // and power 3, t = 0.25 gives u = 0.5 and a height of 3; t = 0.5 is the landing
            // between the hops.
            v.y += float(power_ * 4.0 * u * (1.0 - u));
        }
        if (snap_) v = Whole(v);
        if (set_) set_(v);
    }

private:
    Getter<Vec3> get_;
    Setter<Vec3> set_;
    Vec3 target_, start_, end_;
    float power_;
    int jumps_;
};

// ---- Punch: start + punch * a decaying sine that is 0 at both ends.
class PunchTween final : public Tween {
public:
    PunchTween(Getter<Vec3> get, Setter<Vec3> set, Vec3 punch, float duration, int vibrato, float elasticity)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), punch_(punch), vibrato_(std::max(1, vibrato)),
          elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {}

protected:
    void Begin() override { start_ = get_ ? get_() : Vec3{}; }
    void Apply(double t) override {
        t = std::clamp(t, 0.0, 1.0);
        // The sine makes vibrato half swings, damped by (1 - t). With vibrato 2 and elasticity
        // 0.5, t = 0.25 gives 0.75, and t = 0.75 gives -0.25, which the next line halves.
        double f = std::sin(kPi * vibrato_ * t) * (1.0 - t);
        // Scales the swings against the punch: at elasticity 0 the value does not go behind its
        // start.
        if (f < 0) f *= elasticity_;
        // The sine of a multiple of pi is not exactly 0 in floating point, so the start itself is
        // written at the end.
        if (set_) set_(t >= 1 ? start_ : start_ + punch_ * float(f));
    }

private:
    Getter<Vec3> get_;
    Setter<Vec3> set_;
    Vec3 punch_, start_;
    int vibrato_;
    float elasticity_;
};

// ---- Shake: straight moves through swings drawn at the start, back to the start value.
class ShakeTween final : public Tween {
public:
    ShakeTween(Getter<Vec3> get, Setter<Vec3> set, Vec3 strength, float duration, RandomSource random, int vibrato,
               float randomness, bool fadeOut)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), random_(std::move(random)), strength_(strength),
          vibrato_(std::max(1, vibrato)), randomness_(std::clamp(randomness, 0.0f, 180.0f)), fadeOut_(fadeOut) {}

protected:
    void Begin() override {
        start_ = get_ ? get_() : Vec3{};
        // The vibrato counts swings per second: 10 over 0.5 s makes 5. At least two are made,
        // however short the shake.
        const int swings = std::max(2, int(std::lround(vibrato_ * duration_)));
        points_.assign(1, start_);
        // First direction: anywhere on the sphere. Each next one: the opposite of the last, turned by
        // up to `randomness` degrees about a random axis across it.
        float z = 2.0f * Draw() - 1.0f, phi = float(2.0 * kPi) * Draw();
        // Radius of the sphere's circle at height z; the maximum guards the root against a value
        // rounded below 0.
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vec3 dir = Flat(Vec3{r * std::cos(phi), r * std::sin(phi), z}, FirstAxis());
        for (int i = 0; i < swings; ++i) {
            if (i > 0) {
                Vec3 w = -dir;
                // The helper must not be nearly parallel to w, or their cross product would be
                // close to zero and give no usable axis.
                Vec3 helper = std::fabs(w.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
                Vec3 e1 = Normalized(Cross(w, helper)), e2 = Cross(w, e1);
                // A randomness of 0 swings straight back and forth, and 180 lets the next swing go
                // any way. The declarators run in order, so a repeatable source gives a repeatable
                // shake.
                float tilt = randomness_ * float(kDegToRad) * Draw(), around = float(2.0 * kPi) * Draw();
                Vec3 across = e1 * std::cos(around) + e2 * std::sin(around);
                dir = Flat(w * std::cos(tilt) + across * std::sin(tilt), w);
            }
            // Four swings fade as 1, 0.75, 0.5 and 0.25.
            float fade = fadeOut_ ? float(swings - i) / float(swings) : 1.0f;
            points_.push_back(start_ + dir.Scaled(strength_) * fade);
        }
        points_.push_back(start_);
    }
    void Apply(double t) override {
        Vec3 v = start_;
        if (t > 0 && t < 1) {
            // Each move between neighbouring points takes the same share of the time. Five swings
            // make 7 points and 6 moves, so t = 0.5 gives s = 3, exactly the third swing.
            double s = t * double(points_.size() - 1);
            // Keeps i + 1 inside the list should rounding bring s up to the last point.
            std::size_t i = std::min(points_.size() - 2, std::size_t(s));
            v = Mix(points_[i], points_[i + 1], float(s - double(i)));
        }
        if (set_) set_(v);
    }

private:
    // Directions stay on the axes that shake: a flat (x, y) shake should not spend its swings on z.
    Vec3 Flat(Vec3 d, Vec3 fallback) const {
        if (strength_.x == 0) d.x = 0;
        if (strength_.y == 0) d.y = 0;
        if (strength_.z == 0) d.z = 0;
        // Clearing axes can leave almost nothing to normalise, for example a z direction in a flat
        // shake; the fallback keeps the swing at full length.
        return d.Length() > 1e-4f ? Normalized(d) : fallback;
    }
    Vec3 FirstAxis() const {
        if (strength_.x != 0) return {1, 0, 0};
        if (strength_.y != 0) return {0, 1, 0};
        return {0, 0, 1};
    }
    float Draw() {
        // Without a source each draw is the middle value, so the shake is the same every time. A
        // source's NaN or infinity is replaced likewise, and other values are clamped.
        if (!random_) return 0.5f;
        float v = random_();
        return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.5f;
    }

    Getter<Vec3> get_;
    Setter<Vec3> set_;
    RandomSource random_;
    Vec3 strength_, start_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    std::vector<Vec3> points_;  // start, the swings, start
};

}  // namespace

// ======================================================================== Tween

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)) {}
Tween::~Tween() = default;

// The last Easing call wins: a preset drops a custom curve, and an empty curve falls back to
// linear.
Tween& Tween::Easing(Ease e) { ease_ = e; curve_ = nullptr; return *this; }
Tween& Tween::Easing(EaseFn curve) {
    curve_ = std::move(curve);
    if (!curve_) ease_ = Ease::Linear;
    return *this;
}
Tween& Tween::Delay(float seconds) { delay_ = std::max(0.0f, seconds); return *this; }
Tween& Tween::Loop(int count, LoopMode mode) {
    // A negative count means endless; 0 is taken as 1.
    loops_ = count < 0 ? -1 : std::max(1, count);
    loopMode_ = mode;
    return *this;
}
Tween& Tween::Relative(bool on) { relative_ = on; return *this; }
Tween& Tween::Snap(bool on) { snap_ = on; return *this; }
// Ignored once the tween has started or sits in a sequence, since its duration has then been used
// already.
Tween& Tween::SpeedBased(bool on) { if (!nested_ && !started_) speedBased_ = on; return *this; }
Tween& Tween::RealTime(bool on) { realTime_ = on; return *this; }
Tween& Tween::Tagged(std::uint64_t tag) { tag_ = tag; return *this; }
Tween& Tween::AliveWhile(std::function<bool()> alive) { alive_ = std::move(alive); return *this; }
Tween& Tween::KeepAfterComplete(bool on) { keep_ = on; return *this; }
Tween& Tween::WhenStarted(TweenCallback f) { onStart_ = std::move(f); return *this; }
Tween& Tween::WhenUpdated(TweenCallback f) { onUpdate_ = std::move(f); return *this; }
Tween& Tween::WhenLoopDone(TweenCallback f) { onLoop_ = std::move(f); return *this; }
Tween& Tween::WhenCompleted(TweenCallback f) { onComplete_ = std::move(f); return *this; }
Tween& Tween::Finally(TweenCallback f) { onEnd_ = std::move(f); return *this; }

// Advance is what honours the pause; Goto and Complete still move a paused tween.
void Tween::Pause() { paused_ = true; }
void Tween::Play() { paused_ = false; }

void Tween::Kill(bool complete) {
    auto self = weak_from_this().lock();  // a callback may drop the last owner
    if (ended_) return;
    // Complete normally ends the tween itself; one that is kept or was restarted by a callback is
    // still open afterwards and is ended below.
    if (complete && !complete_) {
        Complete();
        if (ended_) return;
    }
    End();
}

void Tween::Complete() {
    auto self = weak_from_this().lock();
    if (ended_ || complete_) return;
    // Stops a MoveTo that may be further up the call stack, when this is called from a callback.
    ++epoch_;
    // An endless tween finishes with the loop it is in: after 2 completed loops the total becomes
    // 3. Otherwise the infinite target below would never be used up.
    if (loops_ < 0) loops_ = completedLoops_ + 1;
    MoveTo(std::numeric_limits<double>::infinity());
}

void Tween::Restart() {
    auto self = weak_from_this().lock();
    if (ended_) return;
    paused_ = false;
    // The start value is not read again and WhenStarted does not run again, since started_ stays
    // set; the delay is waited out anew.
    ResetToStart();
}

// The time counts from the end of the delay. Going forward runs the callbacks on the way, going
// back just sets values.
void Tween::Goto(float seconds) {
    auto self = weak_from_this().lock();
    if (ended_) return;
    ++epoch_;
    MoveTo(delay_ + std::max(0.0f, seconds));
}

// Returns the time it did not use: a 0.5 s tween at 0.4 s given 0.3 s returns 0.2. A paused, ended
// or completed one returns the whole step.
float Tween::Advance(float dt) {
    auto self = weak_from_this().lock();
    if (ended_ || paused_ || complete_) return dt;
    if (!CheckAlive()) return dt;
    const double target = pos_ + (dt > 0 ? double(dt) : 0.0);
    MoveTo(target);
    return complete_ ? float(std::max(0.0, target - pos_)) : 0.0f;
}

bool Tween::CheckAlive() {
    if (ended_) return false;
    // A target that is gone ends the tween without another write to it: no completion, just the
    // Finally callback.
    if (alive_ && !alive_()) {
        auto self = weak_from_this().lock();
        End();
        return false;
    }
    return true;
}

float Tween::Elapsed() const { return float(std::max(0.0, pos_ - delay_)); }

double Tween::TotalTime() const {
    const int n = LoopsToRun();
    // A delay of 1 s and 3 loops of 2 s give 7 s.
    return n < 0 ? std::numeric_limits<double>::infinity() : delay_ + duration_ * n;
}

double Tween::Shape(double t) const {
    if (curve_) return curve_(float(t));
    if (ease_ == Ease::Linear) return t;  // stays in double: sequences map their clock through it
    return EaseAt(ease_, float(t));
}

void Tween::UseSpeed(double distance) {
    if (!speedBased_) return;
    speedBased_ = false;  // once: a restart keeps the duration found
    // Until now duration_ held the speed: distance 10 at speed 4 becomes 2.5 s. A speed of 0 gives
    // no duration, so the value goes to its end at once.
    const double speed = duration_;
    duration_ = speed > 0 ? distance / speed : 0;
}

// True tells the caller to return at once, because the callback ended, restarted or moved this
// tween.
bool Tween::Call(const TweenCallback& f, unsigned epoch) {
    if (f) {
        TweenCallback copy = f;  // the callback may replace itself
        copy();
    }
    return Interrupted(epoch);
}

void Tween::MoveTo(double target) {
    if (ended_) return;
    const unsigned e = epoch_;
    // Written as a negation so that NaN becomes 0 as well.
    if (!(target > 0)) target = 0;

    if (target + kEps < pos_) {
        // Backwards (Goto, a yoyo sequence): set values only.
        pos_ = target;
        // Nothing has been written yet, so there is no value to set back.
        if (!started_) return;
        complete_ = false;
        int loop = 0;
        if (duration_ > 0 && target > delay_)
            loop = int(std::min<double>(completedLoops_, std::floor((target - delay_) / duration_)));
        completedLoops_ = loop;
        RenderAt(pos_);
        return;
    }

    if (!started_) {
        // Begin waits until the delay is over, so the start value is the one the target has then.
        if (target + kEps < delay_) {
            pos_ = std::max(pos_, target);
            return;
        }
        started_ = true;
        Begin();
        if (Call(onStart_, e)) return;
    }
    const int loops = LoopsToRun();
    // Each turn finishes one loop, so a long step still runs the callbacks of each loop it passes.
    while (!complete_) {
        const double end = LoopEnd(completedLoops_);
        if (target + kEps < end) break;
        const int loop = completedLoops_;
        pos_ = end;
        // Written at exactly 1, or 0 for a loop that runs backwards, however far the step
        // overshoots the end.
        Apply(Shape(LoopRunsForward(loop) ? 1.0 : 0.0));
        if (Interrupted(e)) return;
        ++completedLoops_;
        if (loops >= 0 && completedLoops_ >= loops) {
            // Set before the callbacks, so a Complete called from one of them returns without
            // doing anything.
            complete_ = true;
            if (Call(onUpdate_, e) || Call(onLoop_, e) || Call(onComplete_, e)) return;
            if (!keep_ && !nested_) End();  // children end with their sequence, which may loop them
            return;
        }
        if (Call(onLoop_, e)) return;
        if (loopMode_ == LoopMode::Restart) {
            // Puts a sequence's children back to their starts before the next loop plays them
            // again.
            Rewind();
            if (Interrupted(e)) return;
        }
    }
    if (complete_) return;
    // The tolerance may have counted a loop end slightly ahead of the target; the maximum keeps
    // the clock from slipping back.
    pos_ = std::max(pos_, target);
    if (pos_ + kEps < delay_) return;  // restarted: waiting out the delay again
    RenderAt(pos_);
    if (Interrupted(e)) return;
    Call(onUpdate_, e);
}

void Tween::RenderAt(double pos) {
    double t = 1;
    // Progress inside the current loop: with delay 1, duration 2 and one loop done, position 3.5
    // gives 0.25, which a backward loop turns into 0.75. Without a duration the progress is 1.
    if (duration_ > 0) t = std::clamp((pos - delay_ - duration_ * completedLoops_) / duration_, 0.0, 1.0);
    if (!LoopRunsForward(completedLoops_)) t = 1 - t;
    Apply(Shape(t));
}

void Tween::ResetToStart() {
    ++epoch_;
    pos_ = 0;
    completedLoops_ = 0;
    complete_ = false;
    if (started_) Rewind();
}

void Tween::End() {
    if (ended_) return;
    // Set before anything else runs, so an End or Kill from the final callback returns at once.
    ended_ = true;
    ++epoch_;
    Ended();
    // Moved out so that it can run last, after the sequence's children have ended and the members
    // are cleared.
    TweenCallback last = std::move(onEnd_);
    // Drop every callback: they often hold the tween or its target, which would keep both alive.
    onEnd_ = onStart_ = onUpdate_ = onLoop_ = onComplete_ = nullptr;
    alive_ = nullptr;
    if (last) last();
}

// ======================================================================== ValueTween

template <class T>
ValueTween<T>::ValueTween(Getter<T> get, Setter<T> set, T end, float duration)
    : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end), target_(end) {}

template <class T>
void ValueTween<T>::Begin() {
    // A given start value wins over the getter; with neither, the type's default value is used.
    start_ = from_ ? *from_ : (get_ ? get_() : T{});
    end_ = relative_ ? Sum(start_, target_) : target_;
    UseSpeed(Distance(start_, end_));
}

template <class T>
void ValueTween<T>::Apply(double t) {
    // An easing above 1 carries on past the end: 1.1 between 0 and 10 gives 11.
    T v = Mix(start_, end_, float(t));
    if (snap_) v = Whole(v);
    if (set_) set_(v);
}

// The template bodies are in this source file, so each value type in use needs an instantiation
// here.
template class ValueTween<float>;
template class ValueTween<Vec2>;
template class ValueTween<Vec3>;
template class ValueTween<Color>;

// ======================================================================== Sequence

Sequence::Sequence() : Tween(0) { Easing(Ease::Linear); }

// Children are shared and may outlive the sequence, so their raw pointer back to it is cleared.
Sequence::~Sequence() {
    for (auto& e : entries_)
        if (e.tween) e.tween->parent_ = nullptr;
}

bool Sequence::CanAdd(const TweenPtr& t) const {
    // A refused tween is left untouched and the builder call has no other effect. The timeline is
    // fixed once the sequence has started.
    if (started_ || ended_ || !t || t.get() == this) return false;
    if (t->nested_ || t->started_ || t->ended_) return false;
    // Walks up through the enclosing sequences, as adding one of them here would close a cycle.
    for (const Sequence* s = parent_; s; s = s->parent_)
        if (s == t.get()) return false;
    return true;
}

double Sequence::Span(const Entry& e) { return e.tween ? e.tween->TotalTime() : 0.0; }

void Sequence::Place(double start, TweenPtr t, TweenCallback call) {
    Entry e;
    e.start = start;
    e.call = std::move(call);
    if (t) {
        t->nested_ = true;
        t->parent_ = this;
        // A child's span must be finite and known now: an endless child plays once, and its
        // duration counts as seconds, not as a speed.
        if (t->loops_ < 0) t->loops_ = 1;
        t->speedBased_ = false;
        // Callbacks do not move this mark, so Join lines up with the last tween placed.
        lastStart_ = start;
    }
    e.tween = std::move(t);
    const double end = start + Span(e);
    // Keeps the entries sorted by start, with equal starts in the order they were added.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), start,
                               [](double s, const Entry& x) { return s < x.start; });
    entries_.insert(at, std::move(e));
    // Appending 1 s and then 2 s gives starts 0 and 1 and a duration of 3; joining 0.5 s then
    // starts at 1 and leaves the 3.
    duration_ = std::max(duration_, end);
}

Sequence& Sequence::Append(TweenPtr t) {
    if (CanAdd(t)) Place(duration_, std::move(t), nullptr);
    return *this;
}
Sequence& Sequence::Join(TweenPtr t) {
    if (CanAdd(t)) Place(lastStart_, std::move(t), nullptr);
    return *this;
}
Sequence& Sequence::Insert(float time, TweenPtr t) {
    if (CanAdd(t)) Place(std::max(0.0f, time), std::move(t), nullptr);
    return *this;
}
Sequence& Sequence::AppendDelay(float seconds) {
    if (!started_ && !ended_) duration_ += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependDelay(float seconds) {
    if (started_ || ended_ || !(seconds > 0)) return *this;
    // All starts shift equally, so the order holds without sorting again.
    for (auto& e : entries_) e.start += seconds;
    lastStart_ += seconds;
    duration_ += seconds;
    return *this;
}
Sequence& Sequence::AppendCall(TweenCallback f) {
    if (!started_ && !ended_ && f) Place(duration_, nullptr, std::move(f));
    return *this;
}
Sequence& Sequence::InsertCall(float time, TweenCallback f) {
    if (!started_ && !ended_ && f) Place(std::max(0.0f, time), nullptr, std::move(f));
    return *this;
}

std::vector<TweenPtr> Sequence::Children() const {
    std::vector<TweenPtr> out;
    for (auto& e : entries_)
        if (e.tween) out.push_back(e.tween);
    return out;
}

void Sequence::Apply(double t) {
    const double local = std::clamp(t, 0.0, 1.0) * duration_;
    // The cursor is the child time reached so far. A difference within the tolerance counts as
    // forward and does not pull it back.
    if (local + kEps >= cursor_)
        Forward(std::max(local, cursor_));
    else
        Backward(local);
}

void Sequence::Forward(double target) {
    const unsigned e = epoch_;
    // Stop at every child start and end on the way, so that what happens in the step happens in
    // time order: a child ends (and its completion runs) before a later one starts from its value.
    std::vector<double> stops;
    for (const Entry& en : entries_) {
        const double s = en.start, f = en.start + Span(en);
        // Stepping from 0.5 to 2 over children at 0 to 1 and 1 to 3 stops at 1 and 2, so the first
        // completes before the second begins.
        if (s > cursor_ && s < target) stops.push_back(s);
        if (f > cursor_ && f < target) stops.push_back(f);
    }
    stops.push_back(target);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());

    for (double b : stops) {
        // entries_ cannot change here: adding is refused once the sequence started.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& en = entries_[i];
            if (en.start > b + kEps) break;
            if (!en.tween) {
                if (en.called) continue;
                // Marked before the call, so the callback does not run twice should it move the
                // sequence.
                en.called = true;
                if (Call(en.call, e)) return;
                continue;
            }
            TweenPtr child = en.tween;
            if (child->ended_ || child->complete_) continue;
            if (child->CheckAlive()) child->MoveTo(b - en.start);
            // A child's callback may have killed or moved this sequence; going on would overwrite
            // what it set.
            if (Interrupted(e)) return;
        }
        cursor_ = b;
    }
}

void Sequence::Backward(double target) {
    for (std::size_t i = entries_.size(); i-- > 0;) {
        Entry& en = entries_[i];
        if (!en.tween) {
            if (en.start >= target) en.called = false;  // passed back over: runs again going forward
            continue;
        }
        Tween& child = *en.tween;
        if (child.ended_ || !child.started_) continue;
        // A child that starts after the target is taken back to 0 and so shows its start value
        // again.
        const double local = std::max(0.0, target - en.start);
        if (local < child.pos_) child.MoveTo(local);
    }
    cursor_ = target;
}

void Sequence::Rewind() {
    // Latest first, so that where children share a value the earliest one's start is what remains.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        Entry& en = entries_[i];
        en.called = false;
        if (en.tween && !en.tween->ended_) en.tween->ResetToStart();
    }
    cursor_ = 0;
}

void Sequence::Ended() {
    // Children end without completing, each running its own Finally callback, before that of the
    // sequence.
    for (auto& en : entries_) {
        en.call = nullptr;  // may hold the sequence itself
        if (en.tween) en.tween->End();
    }
}

// ======================================================================== makers

std::shared_ptr<ValueTween<float>> TweenFloat(Getter<float> get, Setter<float> set, float end, float duration) {
    // Tweens need a shared owner: the functions above hold the tween alive through weak_from_this,
    // which gives nothing for one on the stack.
    return std::make_shared<ValueTween<float>>(std::move(get), std::move(set), end, duration);
}
std::shared_ptr<ValueTween<Vec2>> TweenVec2(Getter<Vec2> get, Setter<Vec2> set, Vec2 end, float duration) {
    return std::make_shared<ValueTween<Vec2>>(std::move(get), std::move(set), end, duration);
}
std::shared_ptr<ValueTween<Vec3>> TweenVec3(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration) {
    return std::make_shared<ValueTween<Vec3>>(std::move(get), std::move(set), end, duration);
}
std::shared_ptr<ValueTween<Color>> TweenColor(Getter<Color> get, Setter<Color> set, Color end, float duration) {
    return std::make_shared<ValueTween<Color>>(std::move(get), std::move(set), end, duration);
}
TweenPtr TweenPath(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> points, float duration, PathKind kind) {
    return std::make_shared<PathTween>(std::move(get), std::move(set), std::move(points), duration, kind);
}
TweenPtr TweenJump(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float power, int jumps, float duration) {
    return std::make_shared<JumpTween>(std::move(get), std::move(set), end, power, jumps, duration);
}
TweenPtr TweenPunch(Getter<Vec3> get, Setter<Vec3> set, Vec3 punch, float duration, int vibrato, float elasticity) {
    return std::make_shared<PunchTween>(std::move(get), std::move(set), punch, duration, vibrato, elasticity);
}
TweenPtr TweenShake(Getter<Vec3> get, Setter<Vec3> set, Vec3 strength, float duration, RandomSource random,
                    int vibrato, float randomness, bool fadeOut) {
    return std::make_shared<ShakeTween>(std::move(get), std::move(set), strength, duration, std::move(random), vibrato,
                                        randomness, fadeOut);
}
SequencePtr MakeSequence() { return std::make_shared<Sequence>(); }

// ======================================================================== TweenManager

void TweenManager::Add(TweenPtr t) {
    // The managed_ mark keeps a tween from being listed, and so advanced, twice.
    if (!t || t->managed_ || t->nested_ || t->ended_) return;
    t->managed_ = true;
    (busy_ > 0 ? pending_ : tweens_).push_back(std::move(t));
}

void TweenManager::Report(const std::string& what) {
    if (errorSink_)
        errorSink_(what);
    else
        std::fprintf(stderr, "[tween] %s\n", what.c_str());
}

template <class Fn>
void TweenManager::Guarded(const TweenPtr& t, Fn&& fn) {
    std::string failure;
    try {
        fn();
        return;
    } catch (const std::exception& ex) {
        failure = ex.what();
    } catch (...) {
        failure = "unknown exception";
    }
    // A tween that throws is killed, so it does not fail again each frame, and the others go on.
    // Killing runs its Finally callback, which may throw too, hence the second try.
    Report("a tween callback failed: " + failure);
    try {
        t->Kill(false);
    } catch (const std::exception& ex) {
        Report(std::string("a tween's final callback failed: ") + ex.what());
    } catch (...) {
        Report("a tween's final callback failed");
    }
}

void TweenManager::Advance(float scaledDt, float realDt) {
    // A count and not a flag, because a callback may call KillAll, whose own Flush must leave the
    // list alone while this loop walks it.
    ++busy_;
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenPtr t = tweens_[i];  // a callback may drop every other owner
        // A listed tween may have been put into a sequence since; its parent moves it now, and
        // Flush drops it from the list.
        if (t->ended_ || t->nested_) continue;
        Guarded(t, [&] {
            if (t->CheckAlive()) t->Advance(t->realTime_ ? realDt : scaledDt);
        });
    }
    --busy_;
    Flush();
}

void TweenManager::Flush() {
    if (busy_ > 0) return;
    auto gone = [](const TweenPtr& t) {
        if (!t->ended_ && !t->nested_) return false;
        // Clears the mark as a side effect, for tweens leaving either list.
        t->managed_ = false;
        return true;
    };
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), gone), tweens_.end());
    for (auto& t : pending_)
        if (!gone(t)) tweens_.push_back(std::move(t));
    pending_.clear();
}

std::vector<TweenPtr> TweenManager::Snapshot() const {
    // A copy of both lists, so tweens added by a callback during a kill are not caught by it.
    std::vector<TweenPtr> all(tweens_);
    all.insert(all.end(), pending_.begin(), pending_.end());
    return all;
}

void TweenManager::KillAll(bool complete) {
    ++busy_;
    for (const TweenPtr& t : Snapshot())
        if (!t->nested_) Guarded(t, [&] { t->Kill(complete); });
    --busy_;
    Flush();
}

int TweenManager::KillTagged(Tween& t, std::uint64_t tag, bool complete) {
    if (t.ended_) return 0;
    // A matching sequence counts as one and takes its children along; an untagged one is searched,
    // so two tagged children in it count as 2.
    if (t.tag_ == tag) {
        t.Kill(complete);
        return 1;
    }
    int killed = 0;
    if (auto* s = dynamic_cast<Sequence*>(&t))
        for (const TweenPtr& c : s->Children()) killed += KillTagged(*c, tag, complete);
    return killed;
}

int TweenManager::KillByTag(std::uint64_t tag, bool complete) {
    // Tag 0 selects nothing here.
    if (tag == 0) return 0;
    int killed = 0;
    ++busy_;
    for (const TweenPtr& t : Snapshot())
        if (!t->nested_) Guarded(t, [&] { killed += KillTagged(*t, tag, complete); });
    --busy_;
    Flush();
    return killed;
}

// Ended and nested tweens can remain listed until the next Flush, so they are left out of the
// count.
std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (auto* list : {&tweens_, &pending_})
        for (auto& t : *list)
            if (!t->ended_ && !t->nested_) ++n;
    return n;
}

}  // namespace host
