// Particle systems as timed effects, trails as recent positions, and the clip player's track 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/clip_player.h"
#include "host/components.h"
#include "host/object_tweens.h"
#include "host/particles.h"
#include "host/render.h"
#include "host/templates.h"

namespace {

using namespace host;

class EffectsTest : public EngineTest {
protected:
    // Building from text sends the component settings through the same reader the templates use.
    // Malformed JSON makes parse throw, which fails the test at once. The tests do not delete the
    // object they get back.
    Object* Make(const char* json) { return InstantiateJson(nlohmann::json::parse(json), nullptr, "test"); }
};

// The parent plays once for 32 frames of 1/64 s. Its child loops but starts inactive, so the tests
// can tell what reaches a system that is not showing.
constexpr const char* kBurst = R"({"name": "Burst",
    "components": [{"type": "ParticleSystem", "duration": 0.5, "startColor": "#ff000080"}],
    "children": [{"name": "Sparks", "active": false,
                  "components": [{"type": "ParticleSystem", "duration": 1, "loop": true}]}]})";

TEST_F(EffectsTest, AParticleSystemPlaysForItsDurationAndStops) {
    Object* b = Make(kBurst);
    auto* ps = b->Get<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->IsPlaying());  // plays when it becomes active
    EXPECT_FLOAT_EQ(ps->startColor.r, 1.0f);
    // The last hex pair is the alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence a tolerance
    // instead of a plain 0.5.
    EXPECT_NEAR(ps->startColor.a, 128.0f / 255.0f, 1e-3);
    // 31 frames make 0.484 s, the last frame before the 0.5 s duration is reached.
    Step(31);  // 31/64 s
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_NEAR(ps->time(), 31.0f / 64.0f, 1e-5);
    // Both 1/64 and 0.5 are exact in binary, so the 32nd frame lands on the end with no rounding
    // frame to spare.
    Step(1);  // 0.5 s
    EXPECT_TRUE(ps->IsStopped());
}

TEST_F(EffectsTest, SpeedPauseAndPlayWithChildrenReachInactiveSystemsToo) {
    Object* b = Make(kBurst);
    auto* ps = b->Get<ParticleSystem>();
    auto* sparks = b->Find("Sparks")->Get<ParticleSystem>();
    ps->simulationSpeed = 4;
    // 4 / 64 * 4 = 0.25, half the duration, so the system is still playing when it is paused.
    Step(4);  // 1/16 s at speed 4
    EXPECT_NEAR(ps->time(), 0.25f, 1e-5);
    ps->Pause();
    EXPECT_TRUE(ps->IsPaused());
    // Unpaused, ten frames at speed 4 would add 0.625 s and run past the end, so an unchanged time
    // shows the pause holds.
    Step(10);
    EXPECT_NEAR(ps->time(), 0.25f, 1e-5);
    // The inactive child was held: it starts paused when it shows.
    EXPECT_TRUE(sparks->IsHeld());
    b->Find("Sparks")->SetActive(true);
    EXPECT_TRUE(sparks->IsPaused());
    // The call is made on the parent alone. The child, active by now, has to leave its paused
    // state through it.
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_TRUE(sparks->IsPlaying());
    // Playing goes on from the held 0.25 instead of starting over: one frame at speed 4 adds
    // 0.0625.
    Step(1);
    EXPECT_NEAR(ps->time(), 0.25f + 4.0f / 64.0f, 1e-5);
    ps->SetStartColor(Color{0, 1, 0, 1});
    EXPECT_EQ(sparks->startColor, (Color{0, 1, 0, 1}));
    ps->Stop();
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_TRUE(sparks->IsStopped());
}

TEST_F(EffectsTest, ALoopingSystemKeepsPlaying) {
    Object* b = Make(R"({"name": "Glow", "components": [{"type": "ParticleSystem", "duration": 0.25, "loop": true}]})");
    auto* ps = b->Get<ParticleSystem>();
    // 20 frames are 0.3125 s. The time wraps by one duration and keeps the remainder, 0.0625, so a
    // loop does not drift.
    Step(20);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_NEAR(ps->time(), 20.0f / 64.0f - 0.25f, 1e-5);
}

TEST_F(EffectsTest, APlayingSystemDrawsAPuffInItsStartColourAndAStoppedOneNothing) {
    engine().CreateObject("Camera").Add<Camera>();
    Object* b = Make(kBurst);
    DrawList list;
    BuildDrawList(engine(), list);
    // There is one command for two systems, because the inactive child draws nothing.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_FLOAT_EQ(list.commands[0].color.r, 1.0f);
    EXPECT_FLOAT_EQ(list.commands[0].color.g, 0.0f);
    b->Get<ParticleSystem>()->Stop();
    // The same list is passed again, so it ends up empty only if building replaces the earlier
    // commands.
    BuildDrawList(engine(), list);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(EffectsTest, ATrailKeepsItsRecentPositionsWhileEmittingAndClearForgetsThem) {
    Object* o = Make(R"({"name": "Flyer", "components": [{"type": "TrailRenderer", "time": 0.125}]})");
    auto* trail = o->Get<TrailRenderer>();
    // Each point needs a frame of its own. Four frames are well inside the trail's 8-frame life,
    // so none has expired yet.
    for (int i = 1; i <= 4; ++i) {
        o->SetPosition({static_cast<float>(i), 0, 0});
        Step(1);
    }
    ASSERT_EQ(trail->points().size(), 4u);
    EXPECT_EQ(trail->points().back().position, (Vec3{4, 0, 0}));
    // Points older than 0.125 s (8 frames) go.
    trail->emitting = false;
    // The first point is now 9 frames old, 0.141 s, and gone. The second is exactly 8 frames old,
    // right at the limit, so the check asks only for fewer than four.
    Step(6);
    EXPECT_LT(trail->points().size(), 4u);
    trail->emitting = true;
    // Emitting is switched on and the object moved first, so that Clear has a fresh point to
    // remove.
    o->SetPosition({9, 0, 0});
    Step(1);
    trail->Clear();
    EXPECT_TRUE(trail->points().empty());
    // Emitting stays on here, so the pause alone must keep the move to 10 from adding a point.
    trail->SetPaused(true);
    o->SetPosition({10, 0, 0});
    Step(1);
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(EffectsTest, MaterialColourOffsetAndScaleTweenByPropertyName) {
    Object* o = Make(R"({"name": "Line", "components": [{"type": "MeshRenderer",
        "material": {"colors": {"_TintColor": [1, 1, 1, 0.5]}, "offsets": {"_MainTex": [17, 0]}}}]})");
    auto* mesh = o->Get<MeshRenderer>();
    // Linear easing makes half the time give half the change, so the values below can be worked
    // out by hand.
    TweenTextureOffset(*mesh, "_MainTex", {19, 0}, 0.5f)->Easing(Ease::Linear);
    TweenTextureScale(*mesh, "_MainTex", {3, 1}, 0.5f)->Easing(Ease::Linear);
    TweenMaterialColor(*mesh, "_TintColor", {1, 0, 0, 0}, 0.5f)->Easing(Ease::Linear);
    // 16 frames are 0.25 of 0.5 s. The offset goes 17 to 19, so 18; alpha 0.5 to 0, so 0.25; green
    // 1 to 0, so 0.5.
    Step(16);  // half way
    EXPECT_NEAR(mesh->material.GetTextureOffset("_MainTex").x, 18.0f, 1e-4);
    // The JSON sets no scale. The tween starts from the default 1, and half way to 3 is 2.
    EXPECT_NEAR(mesh->material.GetTextureScale("_MainTex").x, 2.0f, 1e-4);
    EXPECT_NEAR(mesh->material.GetColor("_TintColor").a, 0.25f, 1e-4);
    EXPECT_NEAR(mesh->material.GetColor("_TintColor").g, 0.5f, 1e-4);
    Step(16);
    EXPECT_NEAR(mesh->material.GetTextureOffset("_MainTex").x, 19.0f, 1e-4);
    // The main colour untouched.
    EXPECT_FALSE(mesh->material.HasColor("_Color"));
}

// "open1" plays once and stretches x to 1.5, while "idle" loops and names no scale.
constexpr const char* kChest = R"({"name": "Chest", "components": [{"type": "ClipPlayer", "clips": [
    {"name": "open1", "length": 0.5, "scale": [1, 1.5]},
    {"name": "idle", "length": 0.25, "loop": true}]}]})";

TEST_F(EffectsTest, TheClipPlayerPlaysANamedClipOnTrackZeroAtItsSpeed) {
    Object* o = Make(kChest);
    auto* player = o->Get<ClipPlayer>();
    std::vector<std::string> ended;
    player->clipEnded.Add([&](const std::string& n) { ended.push_back(n); });
    // A refused call returns false and starts nothing, so the current clip is still empty after
    // both.
    EXPECT_FALSE(player->SetAnimation(1, "open1", false));  // one track only
    EXPECT_FALSE(player->SetAnimation(0, "nope", false));
    EXPECT_TRUE(player->CurrentClip().empty());
    ASSERT_TRUE(player->SetAnimation(0, "open1", false));
    // The speed is set after the clip has started and applies to the run already under way.
    player->SetSpeed("open1", 0.5f);
    EXPECT_FLOAT_EQ(player->Speed("open1"), 0.5f);
    Step(32);  // 0.5 s at half speed: half the clip
    EXPECT_TRUE(player->IsPlaying("open1"));
    EXPECT_NEAR(player->Track0().time, 0.25f, 1e-5);
    // At 0.25 of 0.5 s the x scale is half way from 1 to 1.5.
    EXPECT_NEAR(o->localScale().x, 1.25f, 1e-4);
    // The second half second brings the clip to its end. It reports once, and the object keeps the
    // final scale.
    Step(32);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(ended, (std::vector<std::string>{"open1"}));
    EXPECT_NEAR(o->localScale().x, 1.5f, 1e-4);
    // A disabled player stands still.
    player->SetAnimation(0, "idle", true);
    player->SetEnabled(false);
    Step(8);
    EXPECT_EQ(player->Track0().time, 0.0f);
    player->SetEnabled(true);
    // 0.375 s less one 0.25 s loop leaves 0.125 s. A finished loop is reported through clipEnded
    // as well, although the clip goes on playing.
    Step(24);  // 0.375 s: one loop done
    EXPECT_TRUE(player->IsPlaying("idle"));
    EXPECT_NEAR(player->Track0().time, 0.125f, 1e-5);
    EXPECT_EQ(ended.back(), "idle");
}

}  // namespace
