// The full-screen fader: fades on fixed steps at transVelo of the fade per second, ends at once
// when the screen already is what it is asked to become, and the mask routines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/debug/DebugUtils.h"
#include "core/scene/SceneTransition.h"
#include "host/components.h"
#include "host/templates.h"

namespace {

using fh::SceneTransition;

// The length of one Step, used to add up time by hand, so it has to match the frame time the
// engine runs with.
constexpr double kFrame = 1.0 / 64.0;

class FaderTest : public CoreTest {
protected:
    // Builds a fader with the given speed and starting colour and runs one frame so that it has
    // started. A test that makes several has to destroy each before the next.
    SceneTransition& Fader(float transVelo, host::Color start = {0, 0, 0, 0}) {
        nlohmann::json node = R"({"name": "Fader", "components": [{"type": "Canvas", "sortingOrder": 300},
            {"type": "SceneTransition", "min": 0.25, "max": 1.5}],
            "children": [{"name": "MaskBackground", "components": [{"type": "UiImage", "size": [720, 1280]}]},
                         {"name": "Mask"}]})"_json;
        // These indexes follow the order in the text above: component 1 is the SceneTransition,
        // and component 0 of child 0 is the image. Reordering the nodes would set the wrong part.
        node["components"][1]["transVelo"] = transVelo;
        node["children"][0]["components"][0]["color"] = {start.r, start.g, start.b, start.a};
        host::Object* o = host::InstantiateJson(node, nullptr, "test");
        EXPECT_NE(o, nullptr);
        Step();
        return *o->Get<SceneTransition>();
    }
    static host::Color Colour(const SceneTransition& f) { return f.bg->Get<host::UiImage>()->color; }
    double fixedStep() { return engine().clock().fixedDeltaTime; }
};

TEST_F(FaderTest, AFadeToWhatTheScreenAlreadyIsEndsAtOnce) {
    struct Case {
        const char* what;
        bool toBlack;
        host::Color start;
    };
    // A red start shows whether any blend was applied: a fade step would make it black.
    const Case cases[] = {{"to black when opaque", true, {1, 0, 0, 1}},
                          {"to clear when transparent", false, {1, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTransition& f = Fader(2, c.start);
        // Counted before the call and compared right after it: an equal number means that no
        // routine was started at all, not that one ended quickly.
        std::size_t routines = engine().RoutineCount();
        if (c.toBlack)
            f.PlayFadeOutAnim();
        else
            f.PlayFadeInAnim();
        EXPECT_EQ(engine().RoutineCount(), routines);
        Step(8);
        EXPECT_EQ(Colour(f), c.start);
        host::Engine::Get().Destroy(f.object());
        Step();
    }
}

TEST_F(FaderTest, AFadeTakesOneOverTransVeloSecondsAndBlendsInBlack) {
    // The speeds 1, 2 and 4 should give fades of 1, 0.5 and 0.25 seconds.
    for (float v : {1.0f, 2.0f, 4.0f})
        for (bool toBlack : {true, false}) {
            SCOPED_TRACE("transVelo " + std::to_string(v) + (toBlack ? " to black" : " to clear"));
            // Starts at the opposite end, since a fade to what the screen already is would end at
            // once.
            SceneTransition& f = Fader(v, {0, 0, 0, toBlack ? 0.0f : 1.0f});
            if (toBlack)
                f.PlayFadeOutAnim();
            else
                f.PlayFadeInAnim();
            double t = 0, doneAt = -1;
            float last = f.BgAlpha();
            bool monotonic = true, sawBetween = false;
            while (doneAt < 0 && t < 3) {
                Step();
                t += kFrame;
                float a = f.BgAlpha();
                // Equal values pass, so a frame in which no fixed step falls does not count as a
                // fault.
                monotonic = monotonic && (toBlack ? a >= last : a <= last);
                // Catches a fade that jumps from end to end. Even the fastest one, 16 frames long,
                // spends about 6 of them between 0.3 and 0.7.
                sawBetween = sawBetween || (a > 0.3f && a < 0.7f);
                last = a;
                host::Color c = Colour(f);
                EXPECT_EQ(c.r + c.g + c.b, 0);
                if (toBlack ? a >= 1 : a <= 0) doneAt = t;
            }
            EXPECT_TRUE(monotonic);
            EXPECT_TRUE(sawBetween);
            EXPECT_GE(doneAt, 1.0 / v - kFrame);
            // The fade moves on fixed steps but is watched on frames, so the end may be seen up to
            // two fixed steps and one frame late. At speed 2 that is 0.5 seconds plus this margin.
            EXPECT_LE(doneAt, 1.0 / v + 2 * fixedStep() + kFrame);
            host::Engine::Get().Destroy(f.object());
            Step();
        }
}

TEST_F(FaderTest, ANewFadeTakesOverFromOneStillRunning) {
    SceneTransition& f = Fader(2);
    f.PlayFadeOutAnim();
    // 16 frames are a quarter of a second, which at speed 2 leaves the fade about half way.
    Step(16);
    ASSERT_GT(f.BgAlpha(), 0);
    ASSERT_LT(f.BgAlpha(), 1);
    f.PlayFadeInAnim();
    // Two seconds are far more than either fade needs. If the old routine were still running, it
    // would pull the alpha away from 0 again.
    Step(64 * 2);
    EXPECT_EQ(f.BgAlpha(), 0);
}

TEST_F(FaderTest, FadeToBlackLogsWhereItStarts) {
    std::vector<std::string> lines;
    // The sink is in place before the fader is built, so other lines may come first, and the last
    // one is the line to check.
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    SceneTransition& f = Fader(2, {0, 0, 0, 0.5f});
    f.PlayFadeOutAnim();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Transition bg transparency: 0.5"), std::string::npos) << lines.back();
}

TEST_F(FaderTest, TheMaskShrinksFromMaxToMinAndGrowsBack) {
    SceneTransition& f = Fader(4);
    host::Object* mask = f.maskTransform.get();
    ASSERT_NE(mask, nullptr);
    struct Run {
        bool shrink;
        float from, to;
    };
    // The order matters: shrinking leaves the mask at min, which is where growing starts.
    for (const Run& r : {Run{true, f.max, f.min}, Run{false, f.min, f.max}}) {
        SCOPED_TRACE(r.shrink ? "shrink" : "grow");
        // The mask routines are started by hand here, apart from the background fade that the Play
        // methods run.
        auto handle = f.StartRoutine(r.shrink ? f.SceneTransFadeOut() : f.SceneTransFadeIn());
        EXPECT_FLOAT_EQ(mask->localScale().x, r.from);  // applied at once
        float last = r.from;
        bool monotonic = true;
        ASSERT_TRUE(engine().StepUntil(
            [&] {
                float s = mask->localScale().x;
                monotonic = monotonic && (r.shrink ? s <= last : s >= last);
                last = s;
                return handle.Done();
            },
            64 * 2));
        EXPECT_TRUE(monotonic);
        EXPECT_FLOAT_EQ(mask->localScale().x, r.to);
        EXPECT_FLOAT_EQ(mask->localScale().y, r.to);
        EXPECT_FLOAT_EQ(f.x, r.to);
        EXPECT_FLOAT_EQ(f.y, r.to);
    }
}

TEST_F(FaderTest, ASpeedThatWouldNeverFinishIsRefused) {
    testing::internal::CaptureStderr();
    // A fade lasts one over transVelo seconds, so zero would have no end. The value is reported
    // and replaced when the fader starts, hence the capture before this call.
    SceneTransition& f = Fader(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("transVelo"), std::string::npos) << err;
    EXPECT_GT(f.transVelo, 0);
    f.PlayFadeOutAnim();
    // The replaced speed must be usable as well as positive: finishing within 3 seconds takes at
    // least about a third of the fade per second.
    EXPECT_TRUE(engine().StepUntil([&] { return f.BgAlpha() >= 1; }, 64 * 3));
}

}  // namespace
