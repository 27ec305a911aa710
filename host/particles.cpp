/*
 * Runs timed effects and trails off the scaled frame time. A particle system is a small state
 * machine with a clock: activation or Play starts it, Advance moves the clock and wraps or stops
 * it at the end of the duration, and Pause and Stop change the state that Advance checks first.
 * The calls that can reach child systems share one helper, Each. A trail keeps a list of points,
 * oldest first, that it ages, trims and extends on each advance.
 */
#include "host/particles.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(ParticleSystem);
HOST_REGISTER_BEHAVIOUR(TrailRenderer);

namespace {
// Callers pass the field's current value as the fallback, so a negative, infinite or NaN setting
// leaves the field as it was.
float NonNegative(float v, float fallback) { return std::isfinite(v) && v >= 0 ? v : fallback; }
}  // namespace

void ParticleSystem::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    Renderer::Configure(s);
    duration = NonNegative(SettingOr(s, "duration", duration), duration);
    loop = SettingOr(s, "loop", loop);
    playOnAwake = SettingOr(s, "playOnAwake", playOnAwake);
    simulationSpeed = NonNegative(SettingOr(s, "simulationSpeed", simulationSpeed), simulationSpeed);
    startColor = JsonColor(s, "startColor", startColor);
    size = JsonVec2(s, "size", size);
    if (auto m = s.find("material"); m != s.end()) material = Material::FromJson(*m, object().Path());
}

void ParticleSystem::OnEnable() {
    // Every activation starts the effect again, as a pooled burst expects when it is handed out.
    if (!playOnAwake) return;
    // The hold is not used up here: it lasts over further activations until Play or Stop clears
    // it.
    state_ = held_ ? State::Paused : State::Playing;
    time_ = 0;
}

void ParticleSystem::OnFrame() {
    if (state_ == State::Playing) Advance(Time().deltaTime * simulationSpeed);
}

void ParticleSystem::Advance(float dt) {
    if (state_ != State::Playing || dt <= 0) return;
    time_ += dt;
    if (time_ < duration) return;
    // Wrapping keeps the overshoot: with duration 1, a clock at 0.9 advanced by 0.3 goes on from
    // 0.2. A zero duration would make fmod give NaN, so such an effect stops even when it loops.
    if (loop && duration > 0) {
        time_ = std::fmod(time_, duration);
    } else {
        state_ = State::Stopped;
        time_ = 0;
    }
}

template <class F>
void ParticleSystem::Each(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // The list is complete before the first call to f.
    std::vector<ParticleSystem*> all;
    object().GetAllInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        // Only a stopped system rewinds; a paused or playing one keeps its clock.
        if (p.state_ == State::Stopped) p.time_ = 0;
        p.state_ = State::Playing;
        p.held_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        // A stopped system that is active in the scene is left untouched.
        if (p.state_ == State::Playing) p.state_ = State::Paused;
        else if (p.state_ == State::Stopped && !p.object().activeInHierarchy()) p.held_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        p.state_ = State::Stopped;
        p.time_ = 0;
        p.held_ = false;
    });
}

void ParticleSystem::SetStartColor(Color c, bool withChildren) {
    Each(withChildren, [c](ParticleSystem& p) { p.startColor = c; });
}

void TrailRenderer::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    Renderer::Configure(s);
    time = NonNegative(SettingOr(s, "time", time), time);
    emitting = SettingOr(s, "emitting", emitting);
    width = NonNegative(SettingOr(s, "width", width), width);
    color = JsonColor(s, "color", color);
    if (auto m = s.find("material"); m != s.end()) material = Material::FromJson(*m, object().Path());
}

void TrailRenderer::OnFrame() {
    if (!paused_) Advance(Time().deltaTime);
}

void TrailRenderer::Advance(float dt) {
    for (Point& p : points_) p.age += dt;
    // Runs before the emitting check, so a trail that no longer emits still fades out.
    std::erase_if(points_, [this](const Point& p) { return p.age > time; });
    if (!emitting) return;
    const Vec3 here = object().position();
    if (!points_.empty() && points_.back().position == here) {
        points_.back().age = 0;  // standing still: one dot, kept fresh
        return;
    }
    // The front is the oldest point, so a full list loses its tail end first.
    if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
    if (points_.capacity() < kMaxPoints) points_.reserve(kMaxPoints);
    points_.push_back({here, 0});
}

}  // namespace host
