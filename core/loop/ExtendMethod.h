/*
 * Static entry points that animate objects, sprites and renderers with one call each. The returned
 * handle is the one UpdateManager holds, so what a caller does to it shows in the level's lists: a
 * tween that no longer reports itself playing is dropped on the next level step, and later pauses
 * do not reach it.
 */
#pragma once
// Tween helpers that start a tween and register it with the frame loop, so pausing a level reaches it.
#include <string>
#include <vector>

#include "host/components.h"
#include "host/object.h"
#include "host/tween.h"

namespace fh {

class ExtendMethod final {
public:
    ExtendMethod() = delete;
    static host::TweenPtr DOGameTweenMove(host::Object& t, host::Vec3 end, float duration, bool snapping = false);
    static host::TweenPtr DOGameTweenLocalMove(host::Object& t, host::Vec3 end, float duration, bool snapping = false);
    static host::TweenPtr DOGameTweenScale(host::Object& t, host::Vec3 end, float duration);
    static host::TweenPtr DOGameTweenFade(host::Sprite& s, float endAlpha, float duration);
    static host::TweenPtr DOGameTweenColor(host::Sprite& s, host::Color end, float duration);
    // A material's main-texture offset ("_MainTex"), and its main colour ("_Color") or a named colour.
    static host::TweenPtr DOGameTweenOffset(host::Renderer& r, host::Vec2 end, float duration);
    static host::TweenPtr DOGameTweenColor(host::Renderer& r, host::Color end, float duration);
    static host::TweenPtr DOGameTweenColor(host::Renderer& r, const std::string& property, host::Color end, float duration);
    static host::TweenPtr DOGameLocalPath(host::Object& t, std::vector<host::Vec3> path, float duration,
                                          host::PathKind kind = host::PathKind::CatmullRom);
    // Returns the sequence around the jump, not the jump tween itself; the end point is a local
    // position.
    static host::SequencePtr DOGameLocalJump(host::Object& t, host::Vec3 end, float jumpPower, int numJumps,
                                             float duration, bool snapping = false);
    // For both punches vibrato is the one tuning value left to callers; the host's last argument
    // is fixed at 1.0f.
    static host::TweenPtr DOGameLocalPunchScale(host::Object& t, host::Vec3 punch, float duration, int vibrato = 10);
    static host::TweenPtr DOGameLocalPunchRotation(host::Object& t, host::Vec3 punch, float duration, int vibrato = 10);
    // Unlike in the punches, the duration comes before the vector here.
    static host::TweenPtr DOGameLocalShakeScale(host::Object& t, float duration, host::Vec3 strength, int vibrato = 10);
};

}  // namespace fh
