/*
 * Runs named clips on one object: Configure fills the clip, parameter and transition tables from
 * JSON, Play selects a clip, and OnFrame feeds frame time to Advance, which fires events, applies
 * the clip's effect and announces its end. SetBool and SetTrigger lead back to Play through the
 * transitions. Listeners may start another clip in the middle of Advance, so Play changes epoch_,
 * and the end and loop paths compare it to notice the switch. OnWake has to run before effects are
 * applied, since they are computed from the scale and position it stores.
 */
#include "host/animator.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "host/components.h"
#include "host/engine.h"
#include "host/ui_settings.h"

namespace host {

// Built once, on the first call. Lookups are case-sensitive, so "OutBack" counts as unknown.
static const std::map<std::string, Ease>& EaseNames() {
    static const std::map<std::string, Ease> names = {
        {"linear", Ease::Linear},         {"inQuad", Ease::InQuad},         {"outQuad", Ease::OutQuad},
        {"inOutQuad", Ease::InOutQuad},   {"inCubic", Ease::InCubic},       {"outCubic", Ease::OutCubic},
        {"inOutCubic", Ease::InOutCubic}, {"inSine", Ease::InSine},         {"outSine", Ease::OutSine},
        {"inOutSine", Ease::InOutSine},   {"inBack", Ease::InBack},         {"outBack", Ease::OutBack},
        {"inOutBack", Ease::InOutBack},   {"inBounce", Ease::InBounce},     {"outBounce", Ease::OutBounce},
        {"inOutBounce", Ease::InOutBounce}, {"inElastic", Ease::InElastic}, {"outElastic", Ease::OutElastic},
        {"inOutElastic", Ease::InOutElastic},
    };
    return names;
}

// A missing key quietly leaves that part of the effect unset. A malformed value is reported and
// then treated the same way, so the other parts still apply.
static std::optional<std::pair<float, float>> Pair(const nlohmann::json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return std::nullopt;
    const auto& a = j[key];
    if (a.is_array() && a.size() == 2 && a[0].is_number() && a[1].is_number())
        return std::make_pair(a[0].get<float>(), a[1].get<float>());
    std::cerr << "animator: " << where << ": effect \"" << key << "\" must be [from, to]\n";
    return std::nullopt;
}

// Same contract as Pair, for two points. [[0, -50], [0, 0]] starts at y - 50 from the rest
// position and ends on it.
static std::optional<std::pair<Vec2, Vec2>> Offsets(const nlohmann::json& j, const std::string& where) {
    if (!j.contains("offset")) return std::nullopt;
    const auto& a = j["offset"];
    auto point = [](const nlohmann::json& p) {
        return p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number();
    };
    if (a.is_array() && a.size() == 2 && point(a[0]) && point(a[1]))
        return std::make_pair(Vec2{a[0][0].get<float>(), a[0][1].get<float>()},
                              Vec2{a[1][0].get<float>(), a[1][1].get<float>()});
    std::cerr << "animator: " << where << ": effect \"offset\" must be [[fromX, fromY], [toX, toY]]\n";
    return std::nullopt;
}

// Gives nothing only for an unknown preset name or a wrong JSON type. An object with bad fields
// still yields an effect, with those parts unset.
static std::optional<Animator::Effect> ParseEffect(const nlohmann::json& j, const std::string& where) {
    Animator::Effect e;
    if (j.is_string()) {
        std::string p = j.get<std::string>();
        if (p == "popIn") {
            e.scale = {0.8f, 1.0f};
            e.alpha = {0.0f, 1.0f};
            // An outBack curve runs past its target before it settles, so the scale briefly
            // exceeds 1; ApplyEffect clamps the alpha.
            e.ease = Ease::OutBack;
        } else if (p == "popOut") {
            e.scale = {1.0f, 0.8f};
            e.alpha = {1.0f, 0.0f};
            e.ease = Ease::InQuad;
        } else if (p == "fadeIn") {
            e.alpha = {0.0f, 1.0f};
        } else if (p == "fadeOut") {
            e.alpha = {1.0f, 0.0f};
        } else {
            std::cerr << "animator: " << where << ": unknown effect \"" << p << "\"\n";
            return std::nullopt;
        }
        return e;
    }
    if (!j.is_object()) {
        std::cerr << "animator: " << where << ": an effect is a name or an object\n";
        return std::nullopt;
    }
    e.scale = Pair(j, "scale", where);
    e.alpha = Pair(j, "alpha", where);
    e.offset = Offsets(j, where);
    std::string ease = SettingOr(j, "ease", "linear");
    auto it = EaseNames().find(ease);
    // With an unknown name the effect keeps its default, Ease::Linear.
    if (it != EaseNames().end()) e.ease = it->second;
    else std::cerr << "animator: " << where << ": unknown ease \"" << ease << "\"\n";
    return e;
}

// Settings merge into what is already there: absent keys keep the current values, clips of the
// same name are replaced, and transitions are appended.
void Animator::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    const std::string here = object().Path();
    speed = std::max(0.0f, SettingOr(s, "speed", speed));
    unscaledTime = SettingOr(s, "unscaledTime", unscaledTime);
    defaultState = SettingOr(s, "defaultState", defaultState);
    if (auto it = s.find("clips"); it != s.end() && it->is_array()) {
        for (const auto& c : *it) {
            std::string name = SettingOr(c, "name", "");
            if (name.empty()) {
                std::cerr << "animator: " << here << ": a clip without a name is ignored\n";
                continue;
            }
            Clip clip;
            clip.name = name;
            float len = SettingOr(c, "length", 0.0f);
            // A length that is negative or not finite becomes 0. Such a clip shows its start on
            // Play and ends at the next Advance, even when marked as looping.
            clip.length = std::isfinite(len) && len > 0 ? len : 0;
            clip.loop = SettingOr(c, "loop", false);
            if (c.contains("effect")) clip.effect = ParseEffect(c["effect"], here + ": clip " + name);
            if (auto ev = c.find("events"); ev != c.end() && ev->is_array())
                for (const auto& e : *ev) {
                    Event event{SettingOr(e, "time", 0.0f), SettingOr(e, "name", ""), SettingOr(e, "function", ""),
                                {SettingOr<int>(e, "int", 0), SettingOr<float>(e, "float", 0.0f), SettingOr(e, "string", "")}};
                    // An event that names neither a listener event nor a function would do
                    // nothing, so it is dropped. One timed beyond the clip's length is kept but is
                    // never reached.
                    if ((!event.name.empty() || !event.function.empty()) && std::isfinite(event.time))
                        clip.events.push_back(std::move(event));
                }
            AddClip(std::move(clip));
        }
    }
    // Written straight to the table instead of through SetBool, so initial values fire no
    // transition.
    if (auto it = s.find("bools"); it != s.end() && it->is_object())
        for (auto& [k, v] : it->items())
            if (v.is_boolean()) bools_[k] = v.get<bool>();
    if (auto it = s.find("transitions"); it != s.end() && it->is_array())
        for (const auto& t : *it) {
            Transition tr;
            tr.to = SettingOr(t, "to", "");
            tr.boolName = SettingOr(t, "bool", "");
            tr.value = SettingOr(t, "value", true);
            tr.trigger = SettingOr(t, "trigger", "");
            // One of the two conditions is enough. A transition that has both can be fired by
            // either.
            if (tr.to.empty() || (tr.boolName.empty() && tr.trigger.empty())) {
                std::cerr << "animator: " << here << ": a transition needs \"to\" and a \"bool\" or a \"trigger\"\n";
                continue;
            }
            AddTransition(std::move(tr));
        }
}

// Remembers the rest pose that effects are relative to. The UiGroup is added only if a clip known
// by now fades; for a fading clip added later to an object without one, ApplyEffect skips the
// alpha.
void Animator::OnWake() {
    restScale_ = object().localScale();
    restPosition_ = object().localPosition();
    bool fades = std::any_of(clips_.begin(), clips_.end(), [](const Clip& c) { return c.effect && c.effect->alpha; });
    if (fades && !object().Get<UiGroup>()) object().Add<UiGroup>();
}

void Animator::OnEnable() {
    // Switching only the component off and on resumes the paused state. The default clip is
    // replayed only after the object left the hierarchy, or when nothing has been played yet.
    const bool replay = rewind_ || state_.empty();
    rewind_ = false;
    if (defaultState.empty() || !replay) return;
    if (!Play(defaultState))
        std::cerr << "animator: " << object().Path() << ": no clip \"" << defaultState << "\" to start with\n";
}

void Animator::OnDisable() {
    // Switched off by itself it pauses; with its object leaving the hierarchy it starts over.
    if (!object().activeInHierarchy()) rewind_ = true;
}

void Animator::AddClip(Clip clip) {
    for (auto& c : clips_)
        if (c.name == clip.name) {
            c = std::move(clip);
            return;
        }
    // Growing the vector can move every clip, so a pointer from FindClip must not be kept across
    // this call.
    clips_.push_back(std::move(clip));
}

const Animator::Clip* Animator::FindClip(const std::string& name) const {
    for (auto& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

float Animator::ClipLength(const std::string& name) const {
    const Clip* c = FindClip(name);
    return c ? c->length : 0;
}

bool Animator::Play(const std::string& name, float normalizedTime) {
    const Clip* c = FindClip(name);
    if (!c) return false;
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    state_ = name;
    // Starting a clip of length 2 at 0.5 sets elapsed_ to 1. Playing the current state again
    // restarts it.
    elapsed_ = std::clamp(normalizedTime, 0.0f, 1.0f) * c->length;
    loops_ = 0;
    playing_ = true;
    ++epoch_;
    startedFrame_ = Engine::Running() ? Engine::Get().clock().frameCount : 0;
    // Shows the starting pose at once, because OnFrame does not advance the clip in this frame.
    ApplyEffect(*c, c->length > 0 ? elapsed_ / c->length : 0);
    return true;
}

// Only the first matching transition counts, so list order decides. When its target is already the
// current state, the clip is not restarted.
void Animator::SetBool(const std::string& name, bool value) {
    bools_[name] = value;
    for (const auto& t : transitions_)
        if (t.boolName == name && t.value == value) {
            if (state_ != t.to) Play(t.to);
            return;
        }
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// Tries transitions whose target clip exists, then a clip with the trigger's own name. Only a
// trigger that matched neither is stored. Unlike SetBool, this restarts a clip that is already the
// current state.
void Animator::SetTrigger(const std::string& name) {
    for (const auto& t : transitions_)
        if (t.trigger == name && HasClip(t.to)) {
            Play(t.to);
            return;
        }
    if (HasClip(name)) {
        Play(name);
        return;
    }
    triggers_.insert(name);
}

void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }

float Animator::NormalizedTime() const {
    const Clip* c = FindClip(state_);
    if (!c) return 0;
    // A clip without length has no fraction to divide out, so it reads 0 while playing and 1 once
    // it is not.
    if (c->length <= 0) return playing_ ? 0 : 1;
    const float part = std::clamp(elapsed_ / c->length, 0.0f, 1.0f);
    return c->loop ? static_cast<float>(loops_) + part : part;
}

void Animator::OnFrame() {
    if (!playing_ || Engine::Get().clock().frameCount == startedFrame_) return;
    const Clock& clock = Engine::Get().clock();
    Advance(unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime);
}

void Animator::FireEvents(const Clip& c, float from, float to) {
    for (const auto& e : c.events) {
        // The start is exclusive and the end inclusive, so steps 0.3 to 0.5 and 0.5 to 0.7 fire an
        // event at 0.5 in the first one only. Events at or before 0 need the special case, as
        // nothing lies before the start.
        bool passed = (e.time > from || (from == 0 && e.time <= 0)) && e.time <= to;
        if (!passed) continue;
        if (!e.name.empty()) eventFired.Invoke("animation event on " + object().Path(), e.name);
        if (!e.function.empty()) CallFunction(e);
    }
}

void Animator::CallFunction(const Event& e) {
    bool received = false;
    for (const auto& b : object().behaviours()) {
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(b.get());
        if (!receiver || b->DestroyPending()) continue;
        try {
            // The call stands left of the ||, so later receivers are asked even after one has
            // accepted.
            received = receiver->ReceiveAnimationEvent(e.function, e.argument) || received;
        } catch (const std::exception& ex) {
            Engine::Get().ReportException(ex.what(), "animation event " + e.function + " on " + object().Path());
            // A method that threw was still found, so the missing-receiver message is not due.
            received = true;
        }
    }
    // insert reports whether the name is new, which limits the message to once per function.
    if (!received && unreceived_.insert(e.function).second)
        std::cerr << "animator: " << object().Path() << ": no behaviour receives the event \"" << e.function << "\"\n";
}

void Animator::Advance(float dt) {
    // Written as a negation so that a NaN step is refused as well as a negative one.
    if (!playing_ || !(dt >= 0)) return;
    const unsigned epoch = epoch_;
    const Clip* c = FindClip(state_);
    if (!c) {
        playing_ = false;
        return;
    }
    const std::string name = c->name;  // listeners may replace the clip list
    float from = elapsed_;
    elapsed_ += dt * speed;
    if (!c->loop || c->length <= 0) {
        // The small tolerance lets a sum of frame times that rounds just under the length count as
        // the end, instead of costing one more frame.
        if (elapsed_ + 1e-6f < c->length) {
            FireEvents(*c, from, elapsed_);
            ApplyEffect(*c, elapsed_ / c->length);
            return;
        }
        elapsed_ = c->length;
        // Cleared before the listeners run: they see the clip as ended, and a Play they make is
        // not undone afterwards.
        playing_ = false;
        FireEvents(*c, from, c->length);
        // A listener started another clip, so the old one's final pose and its end announcement no
        // longer apply.
        if (epoch != epoch_) return;
        if ((c = FindClip(name))) ApplyEffect(*c, 1);
        clipEnded.Invoke("animation end on " + object().Path(), name);
        return;
    }
    // One pass per completed loop. With length 0.5 and elapsed_ at 1.2, two passes run, loops_
    // grows by 2, and 0.2 is left for the events and effect below.
    for (int loops = 0; elapsed_ + 1e-6f >= c->length; ++loops) {
        if (loops == 100) {  // a tiny clip and a long frame: skip ahead
            // The skipped loops are counted, but they fire no events and no clipEnded.
            loops_ += static_cast<int>(elapsed_ / c->length);
            elapsed_ = std::fmod(elapsed_, c->length);
            break;
        }
        FireEvents(*c, from, c->length);
        if (epoch != epoch_) return;
        // The tolerance above can admit a value just under the length, which would leave a tiny
        // negative remainder.
        elapsed_ = std::max(0.0f, elapsed_ - c->length);
        ++loops_;
        // Starting the next pass from exactly 0 makes events at time 0 fire again.
        from = 0;
        clipEnded.Invoke("animation end on " + object().Path(), name);
        if (epoch != epoch_ || !(c = FindClip(name))) return;
    }
    FireEvents(*c, from, elapsed_);
    if (epoch == epoch_) ApplyEffect(*c, elapsed_ / c->length);
}

// Works from the rest pose instead of the current one, so repeated calls do not add up. With popIn
// halfway along its eased curve, k is 0.9, and a rest scale of 2 becomes 1.8.
void Animator::ApplyEffect(const Clip& c, float t) {
    if (!c.effect) return;
    float e = EaseAt(c.effect->ease, std::clamp(t, 0.0f, 1.0f));
    if (auto& s = c.effect->scale) {
        float k = s->first + (s->second - s->first) * e;
        object().SetLocalScale({restScale_.x * k, restScale_.y * k, restScale_.z});
    }
    if (auto& o = c.effect->offset) {
        Vec2 d{o->first.x + (o->second.x - o->first.x) * e, o->first.y + (o->second.y - o->first.y) * e};
        object().SetLocalPosition({restPosition_.x + d.x, restPosition_.y + d.y, restPosition_.z});
    }
    if (auto& a = c.effect->alpha)
        if (auto* g = object().Get<UiGroup>()) g->alpha = std::clamp(a->first + (a->second - a->first) * e, 0.0f, 1.0f);
}

}  // namespace host
