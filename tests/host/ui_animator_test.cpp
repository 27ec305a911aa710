// Animator stand-ins: clips with lengths, triggers and booleans, normalized time, end events, effects.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/animator.h"
#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::Animator;

// These tests drive an Animator built from a JSON template and compare its state, normalized time,
// events and effects after a counted number of frames. Step advances the engine by frames of 1/64
// s, so the clip lengths convert to exact frame counts, such as 0.5 s to 32 frames. MakeDialog
// builds the shared dialog and hooks listeners that append to the fixture's vectors, which the
// tests then read. Tests that need transitions, bad data, a parent object or event receivers
// instantiate their own template instead.
class AnimatorTest : public UiTest {
protected:
    // A dialog whose animator has a 0.5 s "show" that pops in and a 0.25 s "hide" that pops out.
    Animator& MakeDialog() {
        // An effect is given either by a preset name, as in "show", or as start and end pairs with
        // an ease, as in "hide". The "hide" pairs take scale from 1 to 0.5 and alpha from 1 to 0.
        nlohmann::json node = R"({"name": "Dialog", "components": [
            {"type": "UiImage", "size": [500, 400]},
            {"type": "Animator", "clips": [
                {"name": "show", "length": 0.5, "effect": "popIn", "events": [{"time": 0.25, "name": "halfway"}]},
                {"name": "hide", "length": 0.25, "effect": {"scale": [1, 0.5], "alpha": [1, 0], "ease": "linear"}},
                {"name": "idle", "length": 1, "loop": true}]}]})"_json;
        host::Object* o = host::InstantiateJson(node, ui, "test");
        EXPECT_NE(o, nullptr);
        Animator* a = o->Get<Animator>();
        // The frame number is stored beside the clip name, so a test can check the exact frame of
        // an end as well as that it happened.
        a->clipEnded.Add([this](const std::string& c) {
            ended.push_back(c);
            endFrames.push_back(engine().clock().frameCount);
        });
        a->eventFired.Add([this](const std::string& e) { events.push_back(e); });
        return *a;
    }
    std::vector<std::string> ended, events;
    std::vector<std::uint64_t> endFrames;
};

TEST_F(AnimatorTest, ClipsComeFromTheTemplate) {
    Animator& a = MakeDialog();
    EXPECT_FLOAT_EQ(a.ClipLength("show"), 0.5f);
    EXPECT_FLOAT_EQ(a.ClipLength("hide"), 0.25f);
    // An unknown clip reports length 0, the same as a clip that has no length, so the length alone
    // does not tell whether a clip exists.
    EXPECT_FLOAT_EQ(a.ClipLength("missing"), 0);
    EXPECT_TRUE(a.FindClip("idle")->loop);
    EXPECT_EQ(a.CurrentState(), "");
    EXPECT_FALSE(a.IsPlaying());
    // A failed Play returns false and leaves the current state as it was, here still empty.
    EXPECT_FALSE(a.Play("missing"));
    EXPECT_EQ(a.CurrentState(), "");
    // Its effects fade through a group, added when the template has none.
    EXPECT_NE(a.object().Get<host::UiGroup>(), nullptr);
}

TEST_F(AnimatorTest, ATriggerPlaysTheClipOfItsNameToItsEnd) {
    Animator& a = MakeDialog();
    Step();
    std::uint64_t start = engine().clock().frameCount;
    // The trigger takes effect inside this call: the state is already "show" before any frame has
    // run, and time starts to pass with the next Step.
    a.SetTrigger("show");
    EXPECT_EQ(a.CurrentState(), "show");
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);
    Step(16);  // 0.25 s
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.5f);
    // The event sits at 0.25 s, which frame 16 reaches exactly (16/64), so an event fires on the
    // frame that reaches its time.
    EXPECT_EQ(events, (std::vector<std::string>{"halfway"}));
    // That makes 31 frames, about 0.484 s, one frame short of the end.
    Step(15);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(ended.empty());
    Step();  // 32 frames of 1/64 s: 0.5 s
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1);
    // A finished clip stays the current state with its time held at 1; only IsPlaying tells that
    // it is over.
    EXPECT_EQ(a.CurrentState(), "show");
    EXPECT_EQ(ended, (std::vector<std::string>{"show"}));
    EXPECT_EQ(endFrames, (std::vector<std::uint64_t>{start + 32}));
    // Further frames must not repeat the end or the event of a clip that does not loop.
    Step(10);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(events.size(), 1u);
    // A trigger that names no clip stays set until reset.
    a.SetTrigger("wave");
    EXPECT_TRUE(a.IsTriggerSet("wave"));
    EXPECT_EQ(a.CurrentState(), "show");
    a.ResetTrigger("wave");
    EXPECT_FALSE(a.IsTriggerSet("wave"));
}

TEST_F(AnimatorTest, TimeIsScaledUnlessToldOtherwise) {
    Animator& a = MakeDialog();
    Step();
    engine().clock().timeScale = 0.5f;
    a.Play("hide");
    Step(16);  // 0.25 s real, 0.125 s scaled
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.5f);
    // The switch applies to the running clip: 8 frames are 0.125 s of real time, the half of
    // "hide" still to play. At the 0.5 time scale they would have added only a quarter.
    a.unscaledTime = true;
    Step(8);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1);
    EXPECT_EQ(ended, (std::vector<std::string>{"hide"}));
    // This has to be turned off again, or the zero time scale below would not hold the clip at its
    // start.
    a.unscaledTime = false;
    engine().clock().timeScale = 0;
    a.Play("show");
    Step(100);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);
    // Play from the middle; speed doubles the rate.
    engine().clock().timeScale = 1;
    // The second argument is a normalized time. Starting at 0.5 leaves 0.25 s of the clip, and at
    // speed 2 that takes 0.125 s, or 8 frames.
    a.Play("show", 0.5f);
    a.speed = 2;
    Step(8);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(ended.back(), "show");
}

TEST_F(AnimatorTest, ALoopingClipWrapsEndsEachLoopAndCountsTheLoopsInItsTime) {
    Animator& a = MakeDialog();
    Step();
    a.Play("idle");
    Step(96);  // 1.5 loops
    EXPECT_TRUE(a.IsPlaying());
    // Normalized time is not wrapped back to 0..1 for a loop: the whole part counts finished loops
    // and the fraction is the place in the current one.
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1.5f);
    EXPECT_EQ(ended, (std::vector<std::string>{"idle"}));
    // The total is now 160 frames, or 2.5 loops, so the end at 2 is the second one heard.
    Step(64);
    EXPECT_EQ(ended, (std::vector<std::string>{"idle", "idle"}));
    // One long frame runs every loop end it passes.
    a.Advance(3.0f);
    EXPECT_EQ(ended.size(), 5u);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 5.5f);
    // Played again, the count starts over.
    a.Play("idle");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);
    a.Stop();
    // These 64 frames would complete a whole loop if the clip were still running, so the unchanged
    // count shows that Stop ended it.
    Step(64);
    EXPECT_EQ(ended.size(), 5u);
}

TEST_F(AnimatorTest, EffectsPopTheDialogInAndOut) {
    Animator& a = MakeDialog();
    auto* group = a.object().Get<host::UiGroup>();
    Step();
    a.SetTrigger("show");
    // At once, before the first frame is drawn: the start of the effect.
    EXPECT_FLOAT_EQ(a.object().localScale().x, 0.8f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Step(8);
    // Only the range is checked a quarter of the way in, so the test does not depend on the exact
    // curve of the preset.
    EXPECT_GT(group->alpha, 0);
    EXPECT_LE(group->alpha, 1);
    Step(24);
    EXPECT_FLOAT_EQ(a.object().localScale().x, 1);
    EXPECT_FLOAT_EQ(a.object().localScale().y, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    a.SetTrigger("hide");
    Step(8);  // half of 0.25 s, linear
    // Halfway between 1 and 0.5 is 0.75. This figure holds only because the clip asks for linear
    // easing.
    EXPECT_FLOAT_EQ(a.object().localScale().x, 0.75f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    Step(8);
    // The last values of the effect stay on the object after the clip ends; nothing returns it to
    // full scale.
    EXPECT_FLOAT_EQ(a.object().localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(ended, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(AnimatorTest, BooleansAndTriggersFollowTransitions) {
    nlohmann::json node = R"({"name": "Cat", "components": [{"type": "Animator",
        "defaultState": "idle", "bools": {"walking": false},
        "clips": [{"name": "idle", "length": 2, "loop": true}, {"name": "walk", "length": 0.8, "loop": true},
                  {"name": "jump", "length": 0.4}],
        "transitions": [{"to": "walk", "bool": "walking", "value": true},
                        {"to": "idle", "bool": "walking", "value": false},
                        {"to": "jump", "trigger": "hop"},
                        {"trigger": "broken"}]}]})"_json;
    // The last transition has no "to"; the template must still instantiate and the other
    // transitions must still work.
    host::Object* cat = host::InstantiateJson(node, nullptr, "test");
    auto* a = cat->Get<Animator>();
    ASSERT_NE(a, nullptr);
    // The default state is playing as soon as the template is instantiated, without a frame in
    // between.
    EXPECT_EQ(a->CurrentState(), "idle");
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(a->GetBool("walking"));
    // Setting a boolean applies its matching transition at once, so the state changes within the
    // call.
    a->SetBool("walking", true);
    EXPECT_TRUE(a->GetBool("walking"));
    EXPECT_EQ(a->CurrentState(), "walk");
    a->SetTrigger("hop");
    EXPECT_EQ(a->CurrentState(), "jump");
    // A trigger that causes a transition is used up by it, unlike one that matches nothing and
    // stays set.
    EXPECT_FALSE(a->IsTriggerSet("hop"));
    // The transitions name no source state, so this one leaves "jump" before that clip has
    // finished.
    a->SetBool("walking", false);
    EXPECT_EQ(a->CurrentState(), "idle");
    EXPECT_FALSE(a->GetBool("unknown"));
}

TEST_F(AnimatorTest, AnEndListenerMayPlayTheNextClip) {
    Animator& a = MakeDialog();
    a.clipEnded.Add([&](const std::string& c) {
        // Play is called from within the end notification of "hide". The state it sets must
        // survive the rest of that frame's work, which the checks after Step(16) confirm.
        if (c == "hide") a.Play("idle");
    });
    Step();
    a.Play("hide");
    Step(16);
    EXPECT_EQ(a.CurrentState(), "idle");
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);
    Step(32);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.5f);
}

TEST_F(AnimatorTest, BadClipDataIsSkipped) {
    nlohmann::json node = R"({"name": "Odd", "components": [{"type": "Animator", "speed": "fast", "clips": [
        {"length": 1}, {"name": "neg", "length": -3}, {"name": "text", "length": "long"},
        {"name": "pop", "length": 0.2, "effect": "wobble"}, {"name": "half", "length": 0.2, "effect": {"scale": [1]}}]}]})"_json;
    host::Object* o = host::InstantiateJson(node, nullptr, "test");
    ASSERT_NE(o, nullptr);
    auto* a = o->Get<Animator>();
    ASSERT_NE(a, nullptr);
    // A speed that is not a number falls back to 1.
    EXPECT_FLOAT_EQ(a->speed, 1);
    // A negative length becomes 0 instead of reaching the time calculation.
    EXPECT_FLOAT_EQ(a->ClipLength("neg"), 0);
    EXPECT_FLOAT_EQ(a->ClipLength("text"), 0);
    // An unknown effect name drops only the effect; the clip itself is kept.
    EXPECT_FALSE(a->FindClip("pop")->effect.has_value());
    // A zero-length clip ends at the next frame.
    std::vector<std::string> ends;
    a->clipEnded.Add([&](const std::string& c) { ends.push_back(c); });
    a->Play("neg");
    EXPECT_TRUE(a->IsPlaying());
    Step();
    EXPECT_EQ(ends, (std::vector<std::string>{"neg"}));
    // A zero length must still give a finished time of 1, not the result of a division by zero.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1);
}

TEST_F(AnimatorTest, ItsDefaultStateStartsOverWhenItsObjectComesBackButNotWhenItIsOnlySwitchedOff) {
    nlohmann::json node = R"({"name": "Lamp", "children": [{"name": "Flame", "components": [{"type": "Animator",
        "defaultState": "flicker", "clips": [{"name": "flicker", "length": 1, "loop": true},
                                             {"name": "out", "length": 0.5}]}]}]})"_json;
    host::Object* lamp = host::InstantiateJson(node, nullptr, "test");
    auto* a = lamp->Find("Flame")->Get<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsInState("flicker"));
    Step(96);
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1.5f);
    // Switched off and on, it holds where it was.
    a->SetEnabled(false);
    // Had time run on while the component was off, these 32 frames would have moved it to 2.0.
    Step(32);
    a->SetEnabled(true);
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1.5f);
    // Its object (here through its parent) leaves and comes back: the default state from its start.
    a->Play("out");
    lamp->SetActive(false);
    Step(8);
    lamp->SetActive(true);
    EXPECT_TRUE(a->IsInState("flicker"));
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0);
    Step(32);
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
}

// Takes the animation events of its object: "Ring" with an int, "Say" with a text.
class Bell : public host::Behaviour, public host::AnimationEventReceiver {
public:
    std::vector<std::string> calls;
    // The return value tells the caller whether the function was known here. False for other names
    // is what lets an unanswered call be reported.
    bool ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument& a) override {
        if (function == "Ring") calls.push_back("Ring " + std::to_string(a.intParameter));
        else if (function == "Say") calls.push_back("Say " + a.stringParameter);
        else return false;
        return true;
    }
};

TEST_F(AnimatorTest, AnEventCallsTheNamedMethodOfItsObjectsReceiversWithItsArgument) {
    nlohmann::json node = R"({"name": "Clock", "components": [{"type": "Animator", "defaultState": "hour",
        "clips": [{"name": "hour", "length": 1, "events": [
            {"time": 0, "function": "Ring", "int": 1}, {"time": 0.5, "name": "half", "function": "Say", "string": "half past"},
            {"time": 0.75, "function": "Chime"}, {"time": 0.9, "function": "Chime"}]}]}]})"_json;
    host::Object* clock = host::InstantiateJson(node, nullptr, "test");
    ASSERT_NE(clock, nullptr);
    // The receiver is added after the default state has started, yet it still gets the event at
    // time 0, because events fire as frames advance.
    Bell& bell = clock->Add<Bell>();
    auto* a = clock->Get<Animator>();
    std::vector<std::string> names;
    a->eventFired.Add([&](const std::string& e) { names.push_back(e); });
    testing::internal::CaptureStderr();
    Step(64);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bell.calls, (std::vector<std::string>{"Ring 1", "Say half past"}));
    // Only an event with a "name" reaches eventFired. The one at 0.5 s has both a name and a
    // function, so it shows up in both lists.
    EXPECT_EQ(names, (std::vector<std::string>{"half"}));
    // A method nobody has is told once, with the object.
    EXPECT_NE(err.find("Clock"), std::string::npos) << err;
    EXPECT_NE(err.find("\"Chime\""), std::string::npos) << err;
    // Equal first and last positions mean the word occurs once, although two events, at 0.75 s and
    // 0.9 s, call it.
    EXPECT_EQ(err.find("Chime"), err.rfind("Chime")) << err;
}

}  // namespace
