// Sprite masks: sprites marked to show inside masks are drawn only where a mask that acts on their
// layer and order lies, clipped to it on the canvas; other sprites never notice a mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/render.h"
#include "host/sprite_mask.h"
#include "host/templates.h"

namespace {

using namespace host;

// The camera sees 100 canvas pixels a world unit, the world's origin at the canvas centre.
constexpr float kPpu = 100;
constexpr float kCx = 360, kCy = 640;

class SpriteMaskTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine().CreateObject("Camera").Add<Camera>();
        SetSortingLayers({"Back", "Default"});
    }
    void TearDown() override {
        SetSortingLayers({"Default"});
        EngineTest::TearDown();
    }
    std::vector<DrawCommand> Commands(const std::string& picture) {
        DrawList list;
        BuildDrawList(engine(), list);
        std::vector<DrawCommand> out;
        for (const auto& c : list.commands)
            if (c.picture == picture) out.push_back(c);
        return out;
    }
    // A 2 x 2 sprite at the origin, marked to show inside masks, at this layer and order.
    Sprite& Masked(int order, const char* layer = "Default") {
        Object* o = InstantiateJson(nlohmann::json{{"name", "Paper"},
                                                   {"components",
                                                    {{{"type", "Sprite"},
                                                      {"picture", "Paper"},
                                                      {"size", {2, 2}},
                                                      {"sortingOrder", order},
                                                      {"sortingLayer", layer},
                                                      {"maskInteraction", "visibleInside"}}}}},
                                    nullptr, "test");
        return *o->Get<Sprite>();
    }
    // A mask of `size` at (x, y) acting on orders above `back` up to `front`.
    SpriteMask& Mask(float x, float y, float w, float h, int front, int back) {
        Object* o = InstantiateJson(nlohmann::json{{"name", "Mask"},
                                                   {"position", {x, y, 0}},
                                                   {"components",
                                                    {{{"type", "SpriteMask"},
                                                      {"size", {w, h}},
                                                      {"frontSortingOrder", front},
                                                      {"backSortingOrder", back}}}}},
                                    nullptr, "test");
        return *o->Get<SpriteMask>();
    }
    static Rect Canvas(float x, float y, float w, float h) {
        return {kCx + (x - w / 2) * kPpu, kCy + (y - h / 2) * kPpu, w * kPpu, h * kPpu};
    }
};

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

TEST_F(SpriteMaskTest, AMarkedSpriteShowsOnlyInsideTheMaskThatActsOnItsOrder) {
    Masked(32);
    SpriteMask& mask = Mask(0.5f, 0, 1, 1, 32, 31);
    const auto drawn = Commands("Paper");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].clip);
    ExpectRect(drawn[0].clipRect, Canvas(0.5f, 0, 1, 1));
    // The picture itself keeps its place and size: only what shows is cut.
    ExpectRect(drawn[0].rect, Canvas(0, 0, 2, 2));
    // Reaching past the sprite, the clip stops at the sprite's edge; wholly beside it, nothing shows.
    mask.object().SetPosition({1.5f, 0, 0});
    mask.object().SetLocalScale({2, 1, 1});
    ASSERT_EQ(Commands("Paper").size(), 1u);
    ExpectRect(Commands("Paper")[0].clipRect, Canvas(0.75f, 0, 0.5f, 1));
    mask.object().SetPosition({3, 0, 0});
    EXPECT_TRUE(Commands("Paper").empty());
}

TEST_F(SpriteMaskTest, AMaskActsOnlyAboveItsBackOrderUpToItsFrontOnItsLayer) {
    struct Case {
        int order;
        const char* layer;
        bool shows;
    } cases[] = {{32, "Default", true}, {31, "Default", false}, {33, "Default", false}, {32, "Back", false}};
    Mask(0, 0, 1, 1, 32, 31);
    for (const auto& c : cases) {
        Sprite& s = Masked(c.order, c.layer);
        EXPECT_EQ(Commands("Paper").size(), c.shows ? 1u : 0u) << c.order << " " << c.layer;
        engine().Destroy(s.object());
        Step();
    }
}

TEST_F(SpriteMaskTest, AMarkedSpriteWithoutAMaskIsNotDrawnAndAnUnmarkedOneIsNeverClipped) {
    Sprite& marked = Masked(5);
    EXPECT_TRUE(Commands("Paper").empty());
    Mask(0, 0, 0.5f, 0.5f, 5, 4);
    marked.maskInteraction = Sprite::MaskInteraction::None;
    const auto drawn = Commands("Paper");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FALSE(drawn[0].clip);
}

TEST_F(SpriteMaskTest, UnderTwoOverlappingMasksTheSpriteShowsInTheirUnionAndNothingTwice) {
    Masked(7);
    Mask(-0.25f, 0, 1, 1, 7, 6);
    Mask(0.25f, 0.25f, 1, 1, 7, 6);
    const auto drawn = Commands("Paper");
    ASSERT_GE(drawn.size(), 2u);
    float area = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        area += drawn[i].clipRect.w * drawn[i].clipRect.h;
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const Rect& a = drawn[i].clipRect;
            const Rect& b = drawn[j].clipRect;
            const bool overlap = a.x < b.x + b.w - 1e-3f && b.x < a.x + a.w - 1e-3f && a.y < b.y + b.h - 1e-3f &&
                                 b.y < a.y + a.h - 1e-3f;
            EXPECT_FALSE(overlap) << i << " and " << j;
        }
    }
    // Two unit squares sharing 0.5 by 0.75: 1.625 square units.
    EXPECT_NEAR(area, 1.625f * kPpu * kPpu, 1e-1);
}

TEST_F(SpriteMaskTest, OrdersSizeAndPlaceAreReadAsTheyAreWhenTheFrameIsDrawn) {
    Sprite& paper = Masked(10);
    SpriteMask& mask = Mask(0, 0, 1, 1, 3, 2);
    EXPECT_TRUE(Commands("Paper").empty());
    // Set at run time, as an effect sets them from the sprite it lies on.
    mask.frontSortingOrder = 10;
    mask.backSortingOrder = 9;
    ASSERT_EQ(Commands("Paper").size(), 1u);
    // Grown by its object's scale and moved: the clip follows.
    mask.object().SetLocalScale({0.5f, 0.5f, 1});
    mask.object().SetPosition({-0.5f, 0.5f, 0});
    ExpectRect(Commands("Paper")[0].clipRect, Canvas(-0.5f, 0.5f, 0.5f, 0.5f));
    // A mask of no size shows nothing; one switched off acts no more.
    mask.object().SetLocalScale({0, 0, 1});
    EXPECT_TRUE(Commands("Paper").empty());
    mask.object().SetLocalScale({1, 1, 1});
    mask.object().SetActive(false);
    EXPECT_TRUE(Commands("Paper").empty());
    paper.sortingOrder = 3;
    EXPECT_TRUE(Commands("Paper").empty());
}

TEST_F(SpriteMaskTest, AMaskThatGoesActsNoMoreAndTheOthersGoOnActing) {
    Masked(4);
    std::vector<SpriteMask*> masks;
    for (int i = 0; i < 3; ++i) masks.push_back(&Mask(-0.5f + 0.5f * static_cast<float>(i), 0, 0.25f, 0.25f, 4, 3));
    EXPECT_EQ(Commands("Paper").size(), 3u);
    engine().Destroy(masks[0]->object());
    masks[2]->SetEnabled(false);
    Step();
    const auto drawn = Commands("Paper");
    ASSERT_EQ(drawn.size(), 1u);
    ExpectRect(drawn[0].clipRect, Canvas(0, 0, 0.25f, 0.25f));
    masks[2]->SetEnabled(true);
    EXPECT_EQ(Commands("Paper").size(), 2u);
}

}  // namespace
