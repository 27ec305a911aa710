// The animator's offset effect: a clip slides its object between two offsets from where the object
// stood when it woke (curtains, panels that slide in).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/animator.h"
#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::Animator;

class AnimatorOffsetTest : public UiTest {
protected:
    Animator& Panel(const nlohmann::json& effect) {
        nlohmann::json node = {
            {"name", "Panel"},
            {"position", {100, 50, 0}},
            {"components",
             {{{"type", "UiImage"}, {"size", {200, 200}}},
              {{"type", "Animator"}, {"clips", {{{"name", "in"}, {"length", 1.0}, {"effect", effect}}}}}}}};
        host::Object* o = host::InstantiateJson(node, ui, "test");
        EXPECT_NE(o, nullptr);
        return *o->Get<Animator>();
    }
};

TEST_F(AnimatorOffsetTest, AClipSlidesFromItsStartOffsetToItsEndOffset) {
    Animator& a = Panel(R"({"offset": [[-400, 20], [0, 0]]})"_json);
    host::Object& o = a.object();
    Step();
    ASSERT_TRUE(a.Play("in"));
    EXPECT_EQ(o.localPosition(), (host::Vec3{-300, 70, 0}));  // at once, before the first frame is drawn
    Step(32);                                                 // half of the clip
    EXPECT_NEAR(o.localPosition().x, -100, 1e-3);
    EXPECT_NEAR(o.localPosition().y, 60, 1e-3);
    Step(40);
    EXPECT_EQ(o.localPosition(), (host::Vec3{100, 50, 0}));
    // Played again, it starts over from the same place: offsets are from the resting position.
    a.Play("in");
    EXPECT_EQ(o.localPosition(), (host::Vec3{-300, 70, 0}));
}

TEST_F(AnimatorOffsetTest, OffsetsJoinTheOtherEffectsAndTheEase) {
    Animator& a = Panel(R"({"offset": [[0, 0], [0, -200]], "alpha": [1, 0], "ease": "inQuad"})"_json);
    Step();
    a.Play("in");
    Step(32);
    // inQuad at one half: a quarter of the way.
    EXPECT_NEAR(a.object().localPosition().y, 50 - 50, 1e-3);
    EXPECT_NEAR(a.object().Get<host::UiGroup>()->alpha, 0.75f, 1e-3);
}

TEST_F(AnimatorOffsetTest, AMalformedOffsetIsReportedAndLeavesThePlaceAlone) {
    for (const char* bad : {R"({"offset": [-400, 0]})", R"({"offset": [[-400], [0, 0]]})", R"({"offset": "left"})"}) {
        SCOPED_TRACE(bad);
        testing::internal::CaptureStderr();
        Animator& a = Panel(nlohmann::json::parse(bad));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("offset"), std::string::npos) << err;
        ASSERT_TRUE(a.FindClip("in")->effect.has_value());
        EXPECT_FALSE(a.FindClip("in")->effect->offset.has_value());
        a.Play("in");
        Step(70);
        EXPECT_EQ(a.object().localPosition(), (host::Vec3{100, 50, 0}));
        host::Engine::Get().Destroy(a.object());
        Step();
    }
}

}  // namespace
