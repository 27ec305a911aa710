/*
 * Checks how a text becomes three numbers and how a key is drawn by weight. A text that fails to
 * parse gives an empty result and a line on stderr, while a draw without a usable weight gives the
 * key "None". The parsing tests need no engine; the drawing tests use an EngineTest fixture and
 * seed its random generator before any draw whose outcome is random.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EngineFixture.h"
#include "core/config/MathTool.h"

using fh::MathTool;

TEST(MathToolVec3, ReadsThreeNumbersWithOrWithoutParentheses) {
    auto a = MathTool::GetVec3ByString("(1.5,2,-3)");
    auto b = MathTool::GetVec3ByString("1.5,2,-3");
    auto c = MathTool::GetVec3ByString(" ( 1.5 , 2 , -3 ) ");
    // An assert, because the loop below dereferences all three results.
    ASSERT_TRUE(a && b && c);
    for (const auto& v : {*a, *b, *c}) {
        EXPECT_FLOAT_EQ(v.x, 1.5f);
        EXPECT_FLOAT_EQ(v.y, 2.0f);
        EXPECT_FLOAT_EQ(v.z, -3.0f);
    }
}

TEST(MathToolVec3, ExtraPartsAfterTheThirdAreIgnored) {
    auto v = MathTool::GetVec3ByString("(0.25,-0.5,7,99)");
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(v->z, 7.0f);
}

TEST(MathToolVec3, RejectsTextsThatAreNotThreeNumbersAndReportsThem) {
    // Covers missing parts, an empty middle part, trailing letters and a wrong separator. "nan" is
    // refused too, although C's own number parsers accept it.
    const char* bad[] = {"", "()", "1,2", "(1.5,2)", "a,b,c", "1,,3", "1,2,x", "1,2,3abc", "1;2;3", "1,2,nan"};
    for (const char* text : bad) {
        testing::internal::CaptureStderr();
        auto v = MathTool::GetVec3ByString(text, "Config/Plot/Chapter1.xml");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(v) << "\"" << text << "\"";
        EXPECT_NE(err.find("Config/Plot/Chapter1.xml"), std::string::npos) << err;
    }
}

class WeightedPick : public EngineTest {};

TEST_F(WeightedPick, EmptyOrWeightlessMapsGiveNone) {
    EXPECT_EQ(MathTool::GetRandomKeyFromWeightDict({}), "None");
    EXPECT_EQ(MathTool::GetRandomKeyFromWeightDict({{"a", 0}, {"b", 0}}), "None");
    EXPECT_EQ(MathTool::GetRandomKeyFromWeightDict({{"a", -4}}), "None");
}

TEST_F(WeightedPick, KeysOfWeightZeroOrLessAreNeverPicked) {
    engine().rng().Seed(77);
    // std::map iterates in key order, so zero weights stand first, between and last, where a
    // boundary slip in a running sum would pick them. Only b and e can win, with 2 + 1 = 3 as the
    // usable total.
    const std::map<std::string, int> dict{{"a", 0}, {"b", 2}, {"c", 0}, {"d", -5}, {"e", 1}, {"z", 0}};
    std::map<std::string, int> seen;
    for (int i = 0; i < 20000; ++i) ++seen[MathTool::GetRandomKeyFromWeightDict(dict)];
    EXPECT_EQ(seen.count("a"), 0u);
    EXPECT_EQ(seen.count("c"), 0u);
    EXPECT_EQ(seen.count("d"), 0u);
    EXPECT_EQ(seen.count("z"), 0u);
    EXPECT_EQ(seen.count("None"), 0u);
    EXPECT_EQ(seen["b"] + seen["e"], 20000);
}

TEST_F(WeightedPick, FollowsTheWeights) {
    engine().rng().Seed(2024);
    int a = 0, b = 0;
    for (int i = 0; i < 40000; ++i) (MathTool::GetRandomKeyFromWeightDict({{"a", 1}, {"b", 3}}) == "a" ? a : b)++;
    // Weights 1 and 3 should give about 10000 and 30000 draws, a ratio of 3. The bounds allow a to
    // lie between roughly 9300 and 10800.
    const double ratio = static_cast<double>(b) / a;
    EXPECT_GT(ratio, 2.7);
    EXPECT_LT(ratio, 3.3);
}

TEST_F(WeightedPick, TheSameSeedGivesTheSameDraws) {
    const std::map<std::string, int> dict{{"x", 5}, {"y", 1}, {"z", 4}};
    auto run = [&] {
        // Seeding inside the lambda puts both runs at the same starting state; the second would
        // otherwise continue the first one's sequence.
        engine().rng().Seed(9);
        std::string s;
        for (int i = 0; i < 50; ++i) s += MathTool::GetRandomKeyFromWeightDict(dict);
        return s;
    };
    EXPECT_EQ(run(), run());
}
