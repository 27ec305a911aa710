#pragma once
// Tweens bound to scene objects: each is added to the engine's tween manager and dies with its target.
#include <string>

#include "host/components.h"
#include "host/object.h"
#include "host/tween.h"

namespace host {

TweenPtr TweenMove(Object& o, Vec3 worldEnd, float duration, bool snapping = false);
TweenPtr TweenLocalMove(Object& o, Vec3 localEnd, float duration, bool snapping = false);
TweenPtr TweenScale(Object& o, Vec3 end, float duration);
TweenPtr TweenLocalRotate(Object& o, Vec3 endEulerDeg, float duration);
// The world rotation to the Euler angles given, by the shorter way round.
TweenPtr TweenRotate(Object& o, Vec3 endEulerDeg, float duration);
TweenPtr TweenFadeSprite(Sprite& s, float endAlpha, float duration);
TweenPtr TweenColorSprite(Sprite& s, Color end, float duration);
TweenPtr TweenFadeImage(UiImage& s, float endAlpha, float duration);
TweenPtr TweenFadeText(UiText& t, float endAlpha, float duration);
TweenPtr TweenFadeGroup(UiGroup& g, float endAlpha, float duration);
TweenPtr TweenPathWorld(Object& o, std::vector<Vec3> points, float duration, PathKind kind = PathKind::CatmullRom);
TweenPtr TweenLocalJump(Object& o, Vec3 localEnd, float power, int jumps, float duration, bool snapping = false);
TweenPtr TweenLocalPunchScale(Object& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
TweenPtr TweenLocalPunchRotation(Object& o, Vec3 punchDeg, float duration, int vibrato = 10, float elasticity = 1);
TweenPtr TweenLocalShakeScale(Object& o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                              bool fadeOut = true);
TweenPtr TweenShakePosition(Object& o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                            bool fadeOut = true);
// A renderer's material by property name ("_Color", "_TintColor", "_MainTex"): a colour, and a
// texture's offset and scale. Nothing happens (the tween runs empty) on a renderer without a material.
TweenPtr TweenMaterialColor(Renderer& r, const std::string& property, Color end, float duration);
TweenPtr TweenTextureOffset(Renderer& r, const std::string& property, Vec2 end, float duration);
TweenPtr TweenTextureScale(Renderer& r, const std::string& property, Vec2 end, float duration);
// A float driven through functions, bound to a behaviour (counters, bars, volumes).
TweenPtr TweenValue(Behaviour& owner, std::function<float()> get, std::function<void(float)> set, float end,
                    float duration);

// Binds an existing tween to a behaviour or object and starts it in the engine's manager.
TweenPtr Run(TweenPtr t, const std::shared_ptr<AliveToken>& owner);

}  // namespace host
