/*
 * Wraps the host's tween builders so that the level's pause and resume reach what they start. The
 * host builds the tween first, then UpdateManager is given it: plain tweens pass through Reg into
 * the tween list, while the jump is wrapped in a sequence and joins the sequence list. The caller
 * gets back the same handle that was registered.
 */
#include "core/loop/ExtendMethod.h"

#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/object_tweens.h"

namespace fh {

// Works without an UpdateManager too, but then PauseGame cannot reach the tween. With one,
// AddTweenToList ignores null and repeats, and pauses the tween at once if the game is already
// paused, so it waits for PlayGame.
static host::TweenPtr Reg(host::TweenPtr t) {
    if (UpdateManager::Instance()) UpdateManager::Instance()->AddTweenToList(t);
    return t;
}

host::TweenPtr ExtendMethod::DOGameTweenMove(host::Object& t, host::Vec3 end, float d, bool snapping) {
    return Reg(host::TweenMove(t, end, d, snapping));
}
host::TweenPtr ExtendMethod::DOGameTweenLocalMove(host::Object& t, host::Vec3 end, float d, bool snapping) {
    return Reg(host::TweenLocalMove(t, end, d, snapping));
}
host::TweenPtr ExtendMethod::DOGameTweenScale(host::Object& t, host::Vec3 end, float d) { return Reg(host::TweenScale(t, end, d)); }
host::TweenPtr ExtendMethod::DOGameTweenFade(host::Sprite& s, float a, float d) { return Reg(host::TweenFadeSprite(s, a, d)); }
host::TweenPtr ExtendMethod::DOGameTweenColor(host::Sprite& s, host::Color c, float d) { return Reg(host::TweenColorSprite(s, c, d)); }
host::TweenPtr ExtendMethod::DOGameTweenOffset(host::Renderer& r, host::Vec2 end, float d) {
    return Reg(host::TweenTextureOffset(r, host::Material::kMainTex, end, d));
}
host::TweenPtr ExtendMethod::DOGameTweenColor(host::Renderer& r, host::Color c, float d) {
    return Reg(host::TweenMaterialColor(r, host::Material::kColor, c, d));
}
host::TweenPtr ExtendMethod::DOGameTweenColor(host::Renderer& r, const std::string& property, host::Color c, float d) {
    return Reg(host::TweenMaterialColor(r, property, c, d));
}
host::TweenPtr ExtendMethod::DOGameLocalPath(host::Object& t, std::vector<host::Vec3> path, float d, host::PathKind kind) {
    // The points are followed in world space, unlike DOGameLocalJump, which drives the local
    // position.
    return Reg(host::TweenPathWorld(t, std::move(path), d, kind));
}

host::SequencePtr ExtendMethod::DOGameLocalJump(host::Object& t, host::Vec3 end, float power, int jumps, float d,
                                                bool snapping) {
    // The jump runs inside a sequence, which is what the level registers and pauses.
    auto r = t.ref();
    // Both callbacks test the object reference, so a step taken after the object is gone reads
    // zero and writes nothing.
    auto jump = host::TweenJump([r] { return r ? r->localPosition() : host::Vec3{}; },
                                [r](host::Vec3 v) { if (r) r->SetLocalPosition(v); }, end, power, jumps, d);
    jump->Snap(snapping);
    auto seq = host::MakeSequence();
    seq->Append(jump);
    host::Run(seq, t.aliveToken());
    // Reg serves the tween list, so the sequence is registered here directly; the inner jump is
    // not listed itself and is paused through its sequence.
    if (UpdateManager::Instance()) UpdateManager::Instance()->AddSequenceToList(seq);
    return seq;
}

host::TweenPtr ExtendMethod::DOGameLocalPunchScale(host::Object& t, host::Vec3 punch, float d, int vibrato) {
    return Reg(host::TweenLocalPunchScale(t, punch, d, vibrato, 1.0f));
}
host::TweenPtr ExtendMethod::DOGameLocalPunchRotation(host::Object& t, host::Vec3 punch, float d, int vibrato) {
    return Reg(host::TweenLocalPunchRotation(t, punch, d, vibrato, 1.0f));
}
host::TweenPtr ExtendMethod::DOGameLocalShakeScale(host::Object& t, float d, host::Vec3 strength, int vibrato) {
    return Reg(host::TweenLocalShakeScale(t, d, strength, vibrato, 90, true));
}

}  // namespace fh
