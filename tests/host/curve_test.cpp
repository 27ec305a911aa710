// Animation curves as template data, evaluated by time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/curve.h"

namespace {

using host::AnimationCurve;

TEST(CurveTest, KeysAreHitExactlyAndTheEndsHold) {
    // The text form of a key is a [time, value] pair with no slopes.
    const auto c = AnimationCurve::FromJson(nlohmann::json::parse("[[0, 1], [0.5, 1.2], [1, 0.6]]"), "test");
    ASSERT_EQ(c.keys().size(), 3u);
    struct Case {
        float t, value;
    };
    // Times -1 and 7 lie outside the keys, so they give the value of the nearest end key, 1 and
    // 0.6.
    for (Case k : {Case{-1, 1}, Case{0, 1}, Case{0.5f, 1.2f}, Case{1, 0.6f}, Case{7, 0.6f}})
        EXPECT_NEAR(c.Evaluate(k.t), k.value, 1e-5) << "t " << k.t;
}

TEST(CurveTest, GivenSlopesShapeTheSegment) {
    // Flat ends: an ease in and out from 0 to 1.
    const auto c = AnimationCurve::FromJson(
        nlohmann::json::parse(R"([{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
                                 {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}])"),
        "test");
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5);
    // A straight line would give 0.1 here, so easing in must stay below it and easing out above
    // 0.9 near the end.
    EXPECT_LT(c.Evaluate(0.1f), 0.1f);
    EXPECT_GT(c.Evaluate(0.9f), 0.9f);
    // Straight line when the slopes say so.
    const auto line = AnimationCurve::FromKeys({{0, 0, 2, 2}, {1, 2, 2, 2}});
    // From 0 to 2 over one unit of time the slope is 2, so 0.25 gives 0.5.
    EXPECT_NEAR(line.Evaluate(0.25f), 0.5f, 1e-5);
    auto ease = line.AsEasing();
    // The easing keeps the curve's own values: 0.5, not 0.25 as if rescaled to end at 1.
    EXPECT_NEAR(ease(0.25f), 0.5f, 1e-5);
}

TEST(CurveTest, BadKeysAreSkippedAndAnEmptyCurveIsZero) {
    // Only [1, 2] and [0, 4] carry both a time and a value.
    const auto c = AnimationCurve::FromJson(nlohmann::json::parse(R"([[1, 2], "x", [0], {"time": 0}, [0, 4]])"), "test");
    ASSERT_EQ(c.keys().size(), 2u);
    EXPECT_EQ(c.keys().front().time, 0.0f);  // sorted
    EXPECT_EQ(AnimationCurve::FromJson(nlohmann::json::parse("{}"), "test").Evaluate(3), 0.0f);
}

}  // namespace
