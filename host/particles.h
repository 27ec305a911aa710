#pragma once
// Stand-ins for particle systems and trail renderers. Nothing is simulated per particle: a particle
// system is a timed effect that draws one puff (its placeholder quad, growing and fading over the
// duration) tinted by its start colour and material; a trail keeps the last world positions of its
// object for `time` seconds and draws them as fading dots.
//
// Time: both advance in their per-frame call by the scaled frame time (a particle system times its
// `simulationSpeed`); a paused one stands still and keeps its look.
//
// Template settings:
//   ParticleSystem: { "duration": 1, "loop": false, "playOnAwake": true, "simulationSpeed": 1,
//                     "startColor": "#rrggbbaa", "size": [w, h], "sortingLayer": "", "sortingOrder": 0,
//                     "material": { ...see material.h... } }
//   TrailRenderer:  { "time": 0.3, "emitting": true, "width": 0.2, "color": "#rrggbbaa",
//                     "sortingLayer": "", "sortingOrder": 0, "material": { ... } }
#include <cstddef>
#include <vector>

#include "host/components.h"

namespace host {

class ParticleSystem : public Renderer {
public:
    float duration = 1;  // seconds of one cycle
    bool loop = false;
    bool playOnAwake = true;
    float simulationSpeed = 1;  // the effect's own speed: 4 plays a one-second effect in 0.25 s
    Color startColor = Color::White();
    Vec2 size{1, 1};  // world units of the puff at full growth
    Material material;

    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnFrame() override;
    Material* GetMaterial() override { return &material; }

    // Each of these reaches the particle systems under this object too when withChildren is on
    // (inactive ones included, so an effect taken from a pool is paused before it shows).
    // Play: from the start when stopped, else resumes a pause. Pause on a stopped, inactive one holds
    // its next start (an effect handed out while the level is paused shows its first frame and waits).
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Stops emitting; what was emitted is cleared at once (this stand-in has no tail).
    void Stop(bool withChildren = true);
    // Sets the start colour here and below.
    void SetStartColor(Color c, bool withChildren = true);

    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsStopped() const { return state_ == State::Stopped; }
    // Paused before it started: the next activation starts it paused, at its beginning.
    bool IsHeld() const { return held_; }
    // Seconds into the current cycle (0 when stopped).
    float time() const { return time_; }
    // The share of the cycle shown, 0..1, for drawing.
    float Progress() const { return duration > 0 ? time_ / duration : 1; }

    // Advances by dt seconds of effect time now (the per-frame call does this with the frame time).
    void Advance(float dt);

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void Each(bool withChildren, F&& f);
    State state_ = State::Stopped;
    float time_ = 0;
    bool held_ = false;
};

class TrailRenderer : public Renderer {
public:
    struct Point {
        Vec3 position;
        float age = 0;
    };
    float time = 0.3f;  // seconds a point stays
    bool emitting = true;
    float width = 0.2f;  // world units of a dot
    Color color = Color::White();
    Material material;
    static constexpr std::size_t kMaxPoints = 48;

    void Configure(const nlohmann::json& s) override;
    void OnFrame() override;
    Material* GetMaterial() override { return &material; }

    // Forgets every point (an effect going back to its pool must not draw its old path next time).
    void Clear() { points_.clear(); }
    // Holds the points' ageing (a paused level); emitting is left as it is.
    void SetPaused(bool paused) { paused_ = paused; }
    bool IsPaused() const { return paused_; }
    const std::vector<Point>& points() const { return points_; }

    // Ages the points by dt and, while emitting, adds the object's world position.
    void Advance(float dt);

private:
    std::vector<Point> points_;
    bool paused_ = false;
};

}  // namespace host
