// Step-animation strings: how they read, how long a transform plays one and how long an item waits
// for it; the squash, fade-in and fade-out builds; the stand-alone animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"
#include "castle/items/ItemAnimation.h"
#include "castle/items/ItemDesignAnim.h"
#include "castle/items/ItemFadeIn.h"
#include "castle/items/ItemFadeOut.h"
#include "castle/items/StepAnimation.h"
#include "host/animator.h"

namespace {

using fh::AnimStep;
using fh::StepEntry;
using Kind = fh::StepEntry::Kind;
using nlohmann::json;

// Follows a step-animation string from its parsed form to the frames it takes on screen. Parsing
// gives a list of steps, each a list of entries, and E and Pause below build the expected ones.
// The tests then play strings on a bare transform, on castle items of each build kind and on a
// stand-alone object. An item tells the build handler when it is done by setting isStepFinished,
// so that flag must be cleared before a run and is then polled frame by frame. The three kinds of
// player count pauses differently, which is why their expected times differ for the same string.
StepEntry E(Kind k, host::Vec3 v, float t) { return {k, v, t}; }
// A pause has no vector of its own; a parsed one must carry the same default for the comparison to
// hold.
StepEntry Pause(float t) { return {Kind::Pause, {}, t}; }

TEST(StepStrings, ReadAsTheyAreWritten) {
    struct Case {
        const char* text;
        std::vector<AnimStep> steps;
    };
    // Steps are split at ";" and the entries of one step at "|". An entry is a kind letter, three
    // numbers in brackets and a time in seconds; D has only the time. Empty pieces between
    // separators vanish, so ";|S(1,1,1)0.2||;" is one step with one entry.
    const std::vector<Case> cases = {
        {"", {}},
        {"S(1,1,1)0.2;;", {{E(Kind::Scale, {1, 1, 1}, 0.2f)}}},
        {";|S(1,1,1)0.2||;", {{E(Kind::Scale, {1, 1, 1}, 0.2f)}}},
        {"S(0.95,1.05,1)0.2;S(1.05,0.95,0)0.2;S(1,1,1)0.2",
         {{E(Kind::Scale, {0.95f, 1.05f, 1}, 0.2f)}, {E(Kind::Scale, {1.05f, 0.95f, 0}, 0.2f)}, {E(Kind::Scale, {1, 1, 1}, 0.2f)}}},
        {"D0.5|S(1.2,1.2,1)1", {{Pause(0.5f), E(Kind::Scale, {1.2f, 1.2f, 1}, 1)}}},
        {"M(0,1,0)2|R(0,0,-90)0.5", {{E(Kind::Move, {0, 1, 0}, 2), E(Kind::Rotate, {0, 0, -90}, 0.5f)}}},
        // A fourth number is ignored; blanks around numbers and signs are allowed.
        {"S(2,2,2,5)1", {{E(Kind::Scale, {2, 2, 2}, 1)}}},
        {"M( -1 , +2,0.5 ) 1.5", {{E(Kind::Move, {-1, 2, 0.5f}, 1.5f)}}},
        // The time runs up to a further ")".
        {"S(1,1,1)0.25)junk", {{E(Kind::Scale, {1, 1, 1}, 0.25f)}}},
        // Other kinds (lower case, a leading blank) are ignored, and a step of nothing else is gone.
        {"s(1,1,1)1", {}},
        {" S(1,1,1)1", {}},
        {"X;S(1,1,1)1|q", {{E(Kind::Scale, {1, 1, 1}, 1)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fh::ParseAnimSteps(c.text, "Hall/Item"), c.steps);
    }
}

TEST(StepStrings, AMalformedEntryIsReportedWithTheObjectAndLeftOut) {
    // Known kinds with a broken body: a missing bracket, too few numbers, a word for a number, or
    // a time that is missing, negative or not a number.
    const char* malformed[] = {"S1,1,1)1", "S(1,1,1", "M(1,1)1", "R(1,x,1)1", "S(1,1,1)", "S(1,1,1)abc", "Dx", "D", "D-1",
                               "S(1,1,1)-2", "S(1,1,1)nan"};
    for (const char* entry : malformed) {
        SCOPED_TRACE(entry);
        testing::internal::CaptureStderr();
        // The good entry shares a step with the bad one, which shows that only the bad entry is
        // dropped and not its whole step.
        const auto steps = fh::ParseAnimSteps(std::string(entry) + "|S(2,2,2)1", "Land/Hall/Stove");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(steps, (std::vector<AnimStep>{{E(Kind::Scale, {2, 2, 2}, 1)}}));
        EXPECT_NE(err.find("Land/Hall/Stove"), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("\"") + entry + "\""), std::string::npos) << err;
    }
}

TEST(StepStrings, AnItemWaitsForTheLongestTweenPlusItsPauses) {
    // Order counts here. The results fit a running total that a tween raises to its own length if
    // that is longer, and that a pause adds to. "D0.5|S(1.2,1.2,1)1" goes 0.5, then 1; turned
    // round it goes 1, then 1.5. A leading pause is thus swallowed by a longer tween.
    const std::pair<const char*, float> cases[] = {{"S(1,1,1)0.2", 0.2f},
                                                   {"D0.5|S(1.2,1.2,1)1", 1.0f},
                                                   {"S(1.2,1.2,1)1|D0.5", 1.5f},
                                                   {"M(0,1,0)2|S(1,1,1)0.5|D0.25|D0.25", 2.5f}};
    for (const auto& [text, seconds] : cases) {
        SCOPED_TRACE(text);
        const auto steps = fh::ParseAnimSteps(text, "x");
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_FLOAT_EQ(fh::ItemStepTime(steps[0]), seconds);
    }
}

class StepPlayTest : public CastleItemsTest {
protected:
    // Frames from the start of a run until `done` answers true.
    int FramesUntil(const std::function<bool()>& done, int limit = 64 * 10) {
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            Step();
        }
        return -1;
    }
    // Needs the flag cleared before the run starts, or it answers 0 at once.
    int FramesUntilReported(int limit = 64 * 10) {
        return FramesUntil([this] { return handler->isStepFinished; }, limit);
    }
    // The sprite is there because a routine needs a component to run on.
    host::Object& Thing(const char* name) {
        host::Object& o = engine().CreateObject(name);
        o.Add<host::Sprite>();
        return o;
    }
};

TEST_F(StepPlayTest, ATransformPlaysAStepAsItsPausesPlusItsLongestTween) {
    // Each run starts with a frame; a pause holds back the entries after it.
    const std::pair<const char*, double> cases[] = {
        {"D0.5|S(1.2,1.2,1)1", 1.5}, {"S(1.2,1.2,1)1|D0.5", 1.5}, {"S(1,1,1)0.5;M(0,1,0)0.25", 0.75}, {"", 0}, {"q(1,1,1)9", 0}};
    for (const auto& [text, seconds] : cases) {
        SCOPED_TRACE(text);
        host::Object& o = Thing("Runner");
        bool ended = false;
        fh::StepPlayback how;
        how.onEnd = [&ended] { ended = true; };
        o.Get<host::Sprite>()->StartRoutine(fh::PlayAnimSteps(o.ref(), fh::ParseAnimSteps(text, "Runner"), how));
        EXPECT_EQ(FramesUntil([&] { return ended; }), Frames(seconds) + 1);
        engine().Destroy(o);
        Step();
    }
}

TEST_F(StepPlayTest, TweensGoFromTheRunsStartScalePositionAndToAbsoluteAngles) {
    host::Object& o = Thing("Runner");
    // A scale and position other than the defaults, so that the results tell relative numbers from
    // absolute ones. Scale multiplies the start: 2 and 4 times 0.5 give 1 and 2. Moves are added
    // to the start: y goes from 1 to 2.
    o.SetLocalScale({2, 4, 1});
    o.SetPosition({1, 1, 0});
    o.Get<host::Sprite>()->StartRoutine(
        fh::PlayAnimSteps(o.ref(), fh::ParseAnimSteps("S(0.5,0.5,1)0.25|M(0,1,0)0.25|R(0,0,90)0.25;D0.25|M(3,0,0)0.25", "Runner"), {}));
    Step(2 + Frames(0.25));
    EXPECT_NEAR(o.localScale().x, 1, 1e-4);
    EXPECT_NEAR(o.localScale().y, 2, 1e-4);
    EXPECT_NEAR(o.position().y, 2, 1e-4);
    EXPECT_NEAR(o.rotation().ToEuler().z, 90, 1e-2);
    Step(Frames(0.25) - 4);  // the pause of the second step: nothing moves yet
    EXPECT_NEAR(o.position().x, 1, 1e-4);
    // With F for Frames(0.25), the frames so far add up to (2 + F) + (F - 4) + (F + 3) = 3F + 1:
    // the run's 0.75 s and its starting frame.
    Step(Frames(0.25) + 3);
    // From where the run began, not from where the first step left it.
    EXPECT_NEAR(o.position().x, 4, 1e-4);
    EXPECT_NEAR(o.position().y, 1, 1e-4);
}

// An item of the fixture played as the given build kind, its three styles inactive.
class BuildAnimTest : public StepPlayTest {
protected:
    // Builds a castle with one item of the given type and hands it back as that type. The settings
    // overwrite the defaults, so a test can put an effect back in. The last number sets the
    // sprites of the unbuilt look: 1 is the look's own, 3 gives Part0 to Part2.
    template <class T>
    T& Make(const std::string& type, const json& settings = {}, int unbuilt = 1) {
        json s = {{"type", type}, {"effectObj", ""}};
        // The default argument is a null value, and update throws on anything that isn't an
        // object.
        if (settings.is_object()) s.update(settings);
        MakeCastle({ItemNode("Thing", s, unbuilt)});
        Step();
        T* item = dynamic_cast<T*>(&Item("Thing"));
        EXPECT_NE(item, nullptr);
        return *item;
    }
    // Clears the flag before starting, so that a report seen later belongs to this run.
    void Play(fh::ItemAnim& item, float delay) {
        handler->isStepFinished = false;
        item.PlayEffect(delay);
    }
    // Looks at the whole chain of parents, so a part under a hidden one counts as hidden.
    bool Shows(const char* part) { return Part(std::string("Thing/") + part).activeInHierarchy(); }
};

TEST_F(BuildAnimTest, TheSquashReportsSixTenthsAfterTheDelayAndAFrameShowingStyleZero) {
    auto& item = Make<fh::ItemDesignAnim>("ItemDesignAnim");
    EXPECT_EQ(item.buileType, fh::BuildType::Build);
    EXPECT_FALSE(item.JudgeIsSelectItem());
    Play(item, 0.5f);
    const int frames = FramesUntilReported();
    // Three waits of 0.2 s, each over on the first frame at or past its end.
    EXPECT_GE(frames, Frames(0.5) + 1 + Frames(0.6));
    EXPECT_LE(frames, Frames(0.5) + 1 + Frames(0.6) + 3);
    EXPECT_TRUE(Shows("Style0"));
    EXPECT_FALSE(Shows("Unbuilt"));
}

TEST_F(BuildAnimTest, TheItemTimerAndThePlayersCountPausesApart) {
    // "D0.5|S(1.2,1.2,1)1": the item waits 1 s; its transforms start scaling at 0.5 s and end at 1.5 s.
    // "S(1.2,1.2,1)1|D0.5": both 1.5 s.
    const std::pair<const char*, double> cases[] = {{"D0.5|S(1.2,1.2,1)1", 1.0}, {"S(1.2,1.2,1)1|D0.5", 1.5}, {"", 0}};
    for (const auto& [text, timer] : cases) {
        SCOPED_TRACE(text);
        auto& item = Make<fh::ItemDesignAnim>("ItemDesignAnim");
        item.animStep = text;
        Play(item, 0);
        // Even with no delay and no steps the report takes two frames.
        EXPECT_EQ(FramesUntilReported(), 2 + Frames(timer));
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
    auto& item = Make<fh::ItemDesignAnim>("ItemDesignAnim");
    item.animStep = "D0.5|S(1.2,1.2,1)1";
    host::Object& look = Part("Thing/Unbuilt");
    Play(item, 0);
    // The item waits 1 s, but its look is only now at the end of the 0.5 s pause and has yet to
    // grow. The further second below covers the tween, which outlasts the item's own report.
    Step(2 + Frames(0.5));
    EXPECT_FLOAT_EQ(look.localScale().x, 1);  // still paused
    Step(Frames(1) + 2);
    EXPECT_NEAR(look.localScale().x, 1.2f, 1e-4);
}

TEST_F(BuildAnimTest, NestedPartsEachPlayTheStepsSoTheirScalesCompound) {
    auto& item = Make<fh::ItemDesignAnim>("ItemDesignAnim", {}, 2);
    item.animStep = "S(2,2,1)0.25";
    Play(item, 0);
    ASSERT_EQ(FramesUntilReported(), 2 + Frames(0.25));
    // The report can come before the tweens have set their last value.
    Step(2);
    EXPECT_NEAR(item.object().localScale().x, 2, 1e-4);
    EXPECT_NEAR(Part("Thing/Unbuilt").localScale().x, 2, 1e-4);
    // The item, its look and the part each double, and the scales multiply down the tree: 2 x 2 x
    // 2 = 8.
    EXPECT_NEAR(Part("Thing/Unbuilt/Part1").lossyScale().x, 8, 1e-3);
    // The inactive styles played nothing.
    EXPECT_FLOAT_EQ(Part("Thing/Style1").localScale().x, 1);
}

TEST_F(BuildAnimTest, StoppingTheBuildStopsItsPlayersButNotTheirTweens) {
    auto& item = Make<fh::ItemDesignAnim>("ItemDesignAnim");
    item.animStep = "S(2,2,1)0.5;S(4,4,1)0.5";
    Play(item, 0);
    // Halfway through the first tween, so there is both a tween to run out and a second step to
    // hold back.
    Step(2 + Frames(0.25));
    item.StopAllAni();
    Step(Frames(1.5));
    EXPECT_NEAR(item.object().localScale().x, 2, 1e-4);  // the first tween ran out; the second never began
    EXPECT_FALSE(handler->isStepFinished);
    EXPECT_FALSE(Shows("Style0"));
}

TEST_F(BuildAnimTest, TheFadeInWhitensAndFadesTheShowingSpritesThenSquashes) {
    auto& item = Make<fh::ItemFadeIn>("ItemFadeIn", {{"fadeInTime", 1.0}});
    EXPECT_FLOAT_EQ(item.fadeInTime, 1.0f);
    host::Sprite* look = Part("Thing/Unbuilt").Get<host::Sprite>();
    host::Sprite* web = Part("Thing/Cobweb").Get<host::Sprite>();
    // A tint, so that the whitening can be seen; the blue differs from the red to show that each
    // channel goes to 1.
    look->color = {0.5f, 0.5f, 0.6f, 1};
    Play(item, 0);
    // Half of the one-second fade, where alpha should be 0.5 on the look and on the cobweb, which
    // lies outside it.
    Step(2 + Frames(0.5) - 1);
    for (host::Sprite* s : {look, web}) {
        EXPECT_FLOAT_EQ(s->color.r, 1);
        EXPECT_FLOAT_EQ(s->color.b, 1);
        EXPECT_NEAR(s->color.a, 0.5f, 1e-4);
    }
    EXPECT_FALSE(handler->isStepFinished);
    // The fade, its last frame above opaque, two frames, the squash.
    const int frames = 2 + Frames(0.5) - 1 + FramesUntilReported();
    EXPECT_GT(look->color.a, 1);
    EXPECT_GE(frames, 2 + Frames(1) + 2 + Frames(0.6));
    EXPECT_LE(frames, 2 + Frames(1) + 2 + Frames(0.6) + 4);
    EXPECT_TRUE(Shows("Style0"));
    EXPECT_EQ(item.animStep, std::string(fh::ItemDesignAnim::kSquash));
}

TEST_F(BuildAnimTest, TheFadeOutLiftsThePiecesHalfASecondApartAndHidesTheOldLookLater) {
    // The effect has to exist under its path before the item that names it is played.
    Write("Effects/Puff", R"({"name": "Puff", "components": [{"type": "Sprite", "picture": "Fx/Puff"}]})");
    auto& item = Make<fh::ItemFadeOut>("ItemFadeOut", {{"effectObj", "Effects/Puff"}}, 3);
    Play(item, 0);
    Step(2);
    // The styles show beneath; the first piece begins.
    EXPECT_TRUE(Shows("Style0") && Shows("Style1") && Shows("Style2"));
    host::Object& unbuilt = Part("Thing/Unbuilt");
    // Each piece adds one puff to the unbuilt look as it begins, so counting them tells how many
    // pieces have started.
    auto puffs = [&] {
        int n = 0;
        for (const auto& c : unbuilt.children()) n += c->name == "Puff";
        return n;
    };
    Step();
    EXPECT_EQ(puffs(), 1);
    Step(Frames(0.5));
    EXPECT_EQ(puffs(), 2);
    // The third piece begins a full second in, so it hasn't moved yet.
    EXPECT_FLOAT_EQ(Part("Thing/Unbuilt/Part2").position().y, 0);
    EXPECT_NEAR(unbuilt.Find("Puff")->localPosition().x, 0, 1e-5);
    // Reported half a second after the last piece began.
    EXPECT_EQ(FramesUntilReported(), 2 + 3 * Frames(0.5) - (3 + Frames(0.5)));
    EXPECT_EQ(puffs(), 3);
    // Piece 0 has risen a unit and faded out in its 2 s.
    Step(Frames(1) + 4);
    EXPECT_NEAR(Part("Thing/Unbuilt/Part0").position().y, 1, 1e-4);
    EXPECT_LE(Part("Thing/Unbuilt/Part0").Get<host::Sprite>()->color.a, 0.0f);
    EXPECT_TRUE(Shows("Unbuilt"));
    // The old look goes one piece wait and one fade after the report, 0.5 + 2 = 2.5 s: the 1 s and
    // 4 frames above and the rest here.
    Step(Frames(1.5) - 4);
    EXPECT_FALSE(Shows("Unbuilt"));
    EXPECT_TRUE(Shows("Style0"));
}

TEST_F(BuildAnimTest, AFadeOutWithNoPiecesReportsAtOnceAndHidesTheLookLater) {
    auto& item = Make<fh::ItemFadeOut>("ItemFadeOut", {{"perItemWaitTime", 0.25}, {"fadeOutTime", 1.0}, {"animStep", "M(0,2,0)1"}});
    // Its one sprite is the unbuilt look's own, which is no piece.
    Play(item, 0.5f);
    EXPECT_EQ(FramesUntilReported(), Frames(0.5) + 1);
    // The report doesn't wait for the hiding, which comes 0.25 + 1 = 1.25 s later. One frame short
    // of that the look is still there, and the next frame takes it away.
    Step(Frames(1.25) - 1);
    EXPECT_TRUE(Shows("Unbuilt"));
    Step();
    EXPECT_FALSE(Shows("Unbuilt"));
}

class StandAloneTest : public StepPlayTest {
protected:
    // Makes the object outside any castle, at (1,2,0), and gives it a frame. The default is an
    // empty object, not null, so update accepts it.
    fh::ItemAnimation& Vane(const json& settings = json::object()) {
        json s = {{"type", "ItemAnimation"}};
        s.update(settings);
        host::Object* o = host::InstantiateJson(json{{"name", "Vane"}, {"position", {1, 2, 0}}, {"components", {s}}}, nullptr, "test");
        Step();
        return *o->Get<fh::ItemAnimation>();
    }
};

TEST_F(StandAloneTest, APauseRaisesTheClosingWaitOnlyWhenItIsLonger) {
    // A third way of counting: pauses are waited for in place, then a closing wait ends the step.
    // In the first string that is 0.5 + 1. In the second the pause is longer than the 0.25 s tween
    // and is added to it as well, so 0.5 is followed by 0.25 + 0.5.
    const std::pair<const char*, double> cases[] = {{"D0.5|S(1,1,1)1", 1.5}, {"S(1,1,1)0.25|D0.5", 0.5 + 0.75}, {"", 0}};
    for (const auto& [text, seconds] : cases) {
        SCOPED_TRACE(text);
        auto& vane = Vane();
        handler->isStepFinished = false;
        vane.StartAnim(text);
        EXPECT_EQ(FramesUntilReported(), 1 + Frames(seconds));
        engine().Destroy(vane.object());
        Step();
    }
}

TEST_F(StandAloneTest, ScalesToTheNumbersAndMovesFromWhereItStarted) {
    auto& vane = Vane();
    EXPECT_EQ(vane.startPosition, (host::Vec3{1, 2, 0}));
    // Scaled and moved away before the run, to show what is ignored. The scale ends at the numbers
    // themselves, not at a multiple of 3, and the move counts from the recorded startPosition: y
    // ends at 2 + 1 = 3, not at 6.
    vane.object().SetLocalScale({3, 3, 3});
    vane.object().SetPosition({5, 5, 0});
    vane.StartAnim("S(1,2,1)0.25|M(0,1,0)0.25");
    Step(1 + Frames(0.25) + 1);
    EXPECT_NEAR(vane.object().localScale().x, 1, 1e-4);
    EXPECT_NEAR(vane.object().localScale().y, 2, 1e-4);
    EXPECT_NEAR(vane.object().position().x, 1, 1e-4);
    EXPECT_NEAR(vane.object().position().y, 3, 1e-4);
}

TEST_F(StandAloneTest, ANewRunCancelsTheOneInProgress) {
    auto& vane = Vane();
    handler->isStepFinished = false;
    vane.StartAnim("M(0,1,0)0.5;M(0,5,0)0.5");
    // Stops halfway through the first tween. That tween still reaches y = 2 + 1 = 3, while the
    // second step would have gone on to 7.
    Step(Frames(0.25));
    vane.StartAnim("D1");
    // A pause alone waits twice: itself, then as the step's closing wait.
    EXPECT_EQ(FramesUntilReported(), 1 + Frames(2));
    EXPECT_NEAR(vane.object().position().y, 3, 1e-4);  // the first tween ran out; the second step never came
}

TEST_F(StandAloneTest, AnAnimationEventStartsItAndADecorationReportsNothing) {
    // The event at time 0 calls StartAnim by name with its string, once in each one-second loop.
    // The second move has a zero offset, which brings the object back to its start.
    json clip = {{"name", "turn"}, {"length", 1.0}, {"loop", true},
                 {"events", {{{"time", 0.0}, {"function", "StartAnim"}, {"string", "M(0,0.5,0)0.25;M(0,0,0)0.25"}}}}};
    host::Object* o = host::InstantiateJson(
        json{{"name", "Vane"},
             {"components", {{{"type", "ItemAnimation"}, {"reportsEnd", false}},
                             {{"type", "Animator"}, {"defaultState", "turn"}, {"clips", {clip}}}}}},
        nullptr, "test");
    handler->isStepFinished = false;
    // It rises half a unit and comes back down, loop after loop.
    ASSERT_TRUE(engine().StepUntil([o] { return o->position().y > 0.499f; }, Frames(0.5)));
    ASSERT_TRUE(engine().StepUntil([o] { return o->position().y < 0.001f; }, Frames(0.5)));
    // A second rise can only come from the clip's next loop, as one run of the string goes up
    // once; hence the longer limit.
    ASSERT_TRUE(engine().StepUntil([o] { return o->position().y > 0.499f; }, Frames(1)));
    // Another second gives later runs time to end, so a report from them would be seen.
    Step(Frames(1));
    EXPECT_FALSE(handler->isStepFinished);
    EXPECT_FALSE(o->Get<fh::ItemAnimation>()->reportsEnd);
}

}  // namespace
