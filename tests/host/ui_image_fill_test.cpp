// How much of an interface image shows for its fill: a bar from the left, or the dots of a ring.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/ui_build.h"

namespace {

using namespace host;

class ImageFillTest : public EngineTest {
protected:
    UiImage& Image(const nlohmann::json& settings) {
        Object& canvas = MakeUiCanvas("UI");
        UiImage& image = MakeImage(canvas, "Ring", {0, 0}, {100, 100}, Color::White());
        image.Configure(settings);
        return image;
    }
    static DrawList Emitted(UiImage& image, float fill) {
        image.fillAmount = fill;
        DrawList out;
        image.Emit(out, {0, 0, 100, 100}, 1);
        return out;
    }
};

TEST_F(ImageFillTest, ARadialFillShowsItsShareOfTheRingsDotsClockwiseFromTheTop) {
    UiImage& ring = Image({{"fillMethod", "radial"}, {"fillSegments", 8}, {"size", {100, 100}}});
    ASSERT_EQ(ring.fillMethod, UiImage::FillMethod::Radial);
    for (const auto& [fill, dots] : std::vector<std::pair<float, std::size_t>>{{0, 0}, {0.5f, 4}, {0.6f, 4}, {1, 8}, {2, 8}}) {
        SCOPED_TRACE(fill);
        EXPECT_EQ(Emitted(ring, fill).commands.size(), dots);
    }
    const DrawList all = Emitted(ring, 1);
    auto centre = [&](std::size_t i) {
        const Rect& r = all.commands[i].rect;
        return Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    // The first at the top, the next a quarter turn on at the right, all inside the image.
    EXPECT_NEAR(centre(0).x, 50, 0.01);
    EXPECT_GT(centre(0).y, 80);
    EXPECT_GT(centre(2).x, 80);
    EXPECT_NEAR(centre(2).y, 50, 0.01);
    for (const auto& c : all.commands) {
        EXPECT_GE(c.rect.x, 0);
        EXPECT_LE(c.rect.x + c.rect.w, 100.01f);
    }
}

TEST_F(ImageFillTest, AHorizontalFillShowsTheLeftPartOfTheImage) {
    UiImage& bar = Image({{"fillAmount", 1}});
    EXPECT_EQ(bar.fillMethod, UiImage::FillMethod::Horizontal);
    const DrawList half = Emitted(bar, 0.25f);
    ASSERT_EQ(half.commands.size(), 1u);
    EXPECT_EQ(half.commands[0].rect, (Rect{0, 0, 25, 100}));
}

}  // namespace
