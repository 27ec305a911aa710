/*
 * Plays named, timed clips on a single track and, where a clip asks for it, scales the object as
 * the track runs. Settings fill the clip list first; waking then records the object's scale and
 * starts the default clip. Each frame feeds scaled time to the track, which wraps or completes at
 * the clip's end and tells the listeners. The track holds its clip by name and looks it up on
 * every advance, so entries can be replaced while one plays.
 */
#include "host/clip_player.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(ClipPlayer);

void ClipPlayer::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    const std::string here = object().Path();
    // With 0 as the first argument, a NaN also ends up as 0, because its comparison is false.
    timeScale = std::max(0.0f, SettingOr(s, "timeScale", timeScale));
    defaultClip = SettingOr(s, "defaultClip", defaultClip);
    defaultLoop = SettingOr(s, "defaultLoop", defaultLoop);
    auto it = s.find("clips");
    if (it == s.end()) return;
    if (!it->is_array()) {
        std::cerr << "clip player: " << here << ": \"clips\" must be a list\n";
        return;
    }
    for (const auto& c : *it) {
        Clip clip;
        clip.name = SettingOr(c, "name", "");
        if (clip.name.empty()) {
            std::cerr << "clip player: " << here << ": a clip without a name is ignored\n";
            continue;
        }
        const float len = SettingOr(c, "length", 0.0f);
        clip.length = std::isfinite(len) && len > 0 ? len : 0;
        clip.loop = SettingOr(c, "loop", false);
        const float speed = SettingOr(c, "speed", 1.0f);
        clip.speed = std::isfinite(speed) && speed >= 0 ? speed : 1;
        if (auto sc = c.find("scale"); sc != c.end()) {
            if (sc->is_array() && sc->size() == 2 && (*sc)[0].is_number() && (*sc)[1].is_number())
                clip.scale = std::make_pair((*sc)[0].get<float>(), (*sc)[1].get<float>());
            else
                std::cerr << "clip player: " << here << ": clip " << clip.name << ": \"scale\" must be [from, to]\n";
        }
        AddClip(std::move(clip));
    }
}

void ClipPlayer::OnWake() {
    woken_ = true;
    restScale_ = object().localScale();
    if (!defaultClip.empty() && !SetAnimation(0, defaultClip, defaultLoop))
        std::cerr << "clip player: " << object().Path() << ": no clip \"" << defaultClip << "\"\n";
}

void ClipPlayer::OnFrame() { Advance(Time().deltaTime * timeScale); }

void ClipPlayer::AddClip(Clip clip) {
    for (Clip& c : clips_)
        if (c.name == clip.name) {
            c = std::move(clip);
            return;
        }
    clips_.push_back(std::move(clip));
}

const ClipPlayer::Clip* ClipPlayer::FindClip(const std::string& name) const {
    for (const Clip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

float ClipPlayer::Speed(const std::string& name) const {
    const Clip* c = FindClip(name);
    return c ? c->speed : 1;
}

void ClipPlayer::SetSpeed(const std::string& name, float speed) {
    for (Clip& c : clips_)
        if (c.name == name) c.speed = std::isfinite(speed) && speed >= 0 ? speed : c.speed;
}

bool ClipPlayer::SetAnimation(int track, const std::string& name, bool loop) {
    const Clip* c = track == 0 ? FindClip(name) : nullptr;
    if (!c) return false;
    // Before waking no scale has been recorded, so the present one becomes the base. After that
    // the base stays fixed; otherwise each clip would scale the result of the one before.
    if (!woken_) restScale_ = object().localScale();
    track_ = {name, loop, 0, false};
    Apply(*c);
    return true;
}

void ClipPlayer::Stop() { track_ = {}; }

void ClipPlayer::Advance(float dt) {
    if (track_.complete || dt <= 0) return;
    const Clip* c = FindClip(track_.clip);
    if (!c) return;
    track_.time += dt * c->speed;
    // With length 0.5, a looping track at 0.45 that moves on by 0.1 wraps to 0.05. A step across
    // several loops still raises clipEnded once, and a zero-length clip completes even when
    // looping.
    if (track_.time >= c->length) {
        if (track_.loop && c->length > 0) {
            track_.time = std::fmod(track_.time, c->length);
        } else {
            track_.time = c->length;
            track_.complete = true;
        }
        Apply(*c);
        const std::string name = c->name;  // a listener may replace the clip list's entries
        // A listener may start another clip from here, so nothing after this call may touch the
        // track or c.
        clipEnded.Invoke("ClipPlayer.clipEnded", name);
        return;
    }
    Apply(*c);
}

void ClipPlayer::Apply(const Clip& c) {
    if (!c.scale) return;
    // A clip of length 0 takes its end scale at once. For scale [1, 1.2], length 0.5 and time
    // 0.25, t is 0.5 and k is 1.1.
    const float t = c.length > 0 ? std::clamp(track_.time / c.length, 0.0f, 1.0f) : 1.0f;
    const float k = c.scale->first + (c.scale->second - c.scale->first) * t;
    object().SetLocalScale({restScale_.x * k, restScale_.y * k, restScale_.z * k});
}

}  // namespace host
