// Scroll views: dragging within bounds, clipping, inertia, the wheel, rows that are buttons; layouts.
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/render.h"
#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::Rect;
using host::ScrollView;

class ScrollTest : public UiTest {
protected:
    // A 400 x 400 view centred on the canvas (y from 440 to 840) holding `rows` rows of 100 pixels
    // (90 high, 10 apart, no padding): 1000 pixels of content for 10 rows.
    ScrollView& MakeList(int rows) {
        ScrollView& sv = host::MakeScrollView(*ui, "List", {0, 0}, {400, 400}, 0);
        auto* layout = sv.content()->Get<host::UiLayout>();
        layout->padTop = layout->padBottom = 0;
        layout->spacing = {10, 10};
        for (int i = 0; i < rows; ++i) {
            auto& b = host::MakeButton(*sv.content(), "Row " + std::to_string(i), "Row " + std::to_string(i), {0, 0},
                                       {360, 90}, host::ui_look::kBlue);
            b.clicked.Add([this, i] { clickedRows.push_back(i); });
        }
        layout->Arrange();
        Step();
        return sv;
    }
    static float Top(const Rect& r) { return r.y + r.h; }
    std::vector<int> clickedRows;
};

TEST_F(ScrollTest, ContentStartsAtTheTopAndDragsWithinItsBounds) {
    ScrollView& sv = MakeList(10);
    Rect view = sv.ViewportRect();
    EXPECT_FLOAT_EQ(view.y, 440);
    EXPECT_FLOAT_EQ(view.h, 400);
    EXPECT_FLOAT_EQ(sv.ContentRect().h, 990);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(view));
    EXPECT_FLOAT_EQ(sv.ScrollPosition().y, 1);

    std::vector<float> heard;
    sv.scrolled.Add([&](host::Vec2 p) { heard.push_back(p.y); });
    sv.inertia = false;
    // Drag up 295 pixels in five steps: the content follows the pointer.
    host::DragFromTo(At(0, -100), At(0, 195), 5);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(view) + 295);
    EXPECT_NEAR(sv.ScrollPosition().y, 0.5f, 1e-5);
    EXPECT_EQ(heard.size(), 5u);
    // Dragging on past the end stops at the bottom edge.
    host::DragFromTo(At(0, -150), At(0, 190), 4);
    EXPECT_FLOAT_EQ(sv.ContentRect().y, view.y);
    EXPECT_FLOAT_EQ(sv.ScrollPosition().y, 0);
    // And back past the top.
    host::DragFromTo(At(0, 190), At(0, -190), 2);
    host::DragFromTo(At(0, 190), At(0, -190), 2);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(view));
    // It does not scroll sideways.
    host::DragFromTo(At(-100, 0), At(100, 0), 2);
    EXPECT_FLOAT_EQ(sv.ContentRect().x + sv.ContentRect().w / 2, 360);
    // A drag that began outside it does nothing.
    host::DragFromTo(At(0, 300), At(0, 100), 2);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(view));
}

TEST_F(ScrollTest, ShortContentStaysAtTheTop) {
    ScrollView& sv = MakeList(2);
    host::DragFromTo(At(0, 100), At(0, -100), 4);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()));
    host::DragFromTo(At(0, -100), At(0, 100), 4);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()));
    EXPECT_FLOAT_EQ(sv.ScrollPosition().y, 1);
}

TEST_F(ScrollTest, EveryDrawCommandOfTheContentIsClipped) {
    ScrollView& sv = MakeList(10);
    host::DrawList list;
    host::BuildDrawList(engine(), list);
    Rect view = sv.ViewportRect();
    int clipped = 0, free = 0;
    for (const auto& c : list.commands) {
        if (c.clip) {
            ++clipped;
            EXPECT_EQ(c.clipRect, view);
        } else {
            ++free;
        }
    }
    EXPECT_EQ(clipped, 10 * 3);  // each row: its image, the caption and its shadow
    EXPECT_EQ(free, 1);          // the view's own frame
    // Rows out of sight do not take the pointer: the eighth row lies below the viewport.
    host::Object* row7 = engine().Find("UI/List/Viewport/Content/Row 7");
    ASSERT_NE(row7, nullptr);
    EXPECT_FALSE(host::ClickPath("UI/List/Viewport/Content/Row 7"));
    EXPECT_TRUE(host::ClickPath("UI/List/Viewport/Content/Row 1"));
    EXPECT_EQ(clickedRows, (std::vector<int>{1}));
    // Nested views clip to the intersection.
    ScrollView& inner = host::MakeScrollView(*sv.content(), "Inner", {0, 0}, {200, 800}, 0);
    host::MakeImage(*inner.content(), "Tall", {0, 0}, {100, 1000}, {1, 0, 0, 1});
    host::BuildDrawList(engine(), list);
    bool found = false;
    for (const auto& c : list.commands)
        if (c.rect.h == 1000) {
            found = true;
            Rect want{260, 440, 200, 305};  // the inner view runs from y -55 to 745, the outer from 440 to 840
            EXPECT_EQ(c.clipRect, want);
        }
    EXPECT_TRUE(found);
}

TEST_F(ScrollTest, DraggingARowScrollsATapClicksIt) {
    ScrollView& sv = MakeList(10);
    sv.inertia = false;
    host::Object* row0 = engine().Find("UI/List/Viewport/Content/Row 0");
    host::Vec2 start = Centre(*row0);
    host::DragFromTo(start, start + host::Vec2{0, 100}, 4);
    EXPECT_TRUE(clickedRows.empty());
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()) + 100);
    EXPECT_FALSE(row0->Get<host::Button>()->IsPressed());  // the drag took the press over
    // A small wobble under the drag threshold is still a tap.
    host::Object* row2 = engine().Find("UI/List/Viewport/Content/Row 2");
    host::Vec2 c = Centre(*row2);
    host::PressAt(c);
    Step();
    host::MoveTo(c + host::Vec2{3, 4});
    Step();
    host::ReleaseAt(c + host::Vec2{3, 4});
    Step();
    EXPECT_EQ(clickedRows, (std::vector<int>{2}));
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()) + 100);
}

TEST_F(ScrollTest, AFlingGlidesOnSlowsDownAndStopsAtTheEdge) {
    ScrollView& sv = MakeList(30);  // 2990 pixels of content
    host::DragFromTo(At(0, -150), At(0, 150), 6);  // 50 pixels a frame: 3200 pixels a second
    float atRelease = Top(sv.ContentRect());
    float speed = sv.velocity().y;
    EXPECT_GT(speed, 1000);
    Step();
    float after1 = Top(sv.ContentRect());
    EXPECT_GT(after1, atRelease);
    Step(10);
    EXPECT_LT(sv.velocity().y, speed);
    EXPECT_GT(Top(sv.ContentRect()), after1);
    Step(600);
    EXPECT_FLOAT_EQ(sv.velocity().y, 0);
    float rest = Top(sv.ContentRect());
    Step(10);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), rest);
    EXPECT_LE(rest, Top(sv.ViewportRect()) + 2590 + 1e-3);

    // A fast fling on short content stops dead at the edge.
    ScrollView& small = host::MakeScrollView(*ui, "Small", {0, -500}, {300, 200}, 0);
    host::MakeImage(*small.content(), "Tall", {0, 0}, {200, 300}, {1, 1, 1, 1});
    Step();
    host::DragFromTo(At(0, -560), At(0, -440), 2);
    Step(120);
    EXPECT_FLOAT_EQ(small.ContentRect().y, small.ViewportRect().y);
    EXPECT_FLOAT_EQ(small.velocity().y, 0);

    // Without inertia it stops where it was let go.
    sv.inertia = false;
    sv.SetScrollPosition({0, 1});
    host::DragFromTo(At(0, -150), At(0, 150), 6);
    float held = Top(sv.ContentRect());
    Step(30);
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), held);
}

TEST_F(ScrollTest, WheelAndCodeMoveTheContent) {
    ScrollView& sv = MakeList(10);
    host::MoveTo(At(0, 0));
    engine().input().wheel = -2;  // towards the player: further down the list
    Step();
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()) + 80);
    engine().input().wheel = 5;
    Step();
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()));
    // The wheel elsewhere does nothing.
    host::MoveTo(At(0, 400));
    engine().input().wheel = -2;
    Step();
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()));

    for (float p : {0.0f, 0.25f, 1.0f}) {
        sv.SetScrollPosition({0, p});
        EXPECT_NEAR(sv.ScrollPosition().y, p, 1e-5);
        EXPECT_NEAR(Top(sv.ContentRect()), Top(sv.ViewportRect()) + (1 - p) * 590, 1e-3);
    }
    sv.SetScrollPosition({0, 7});
    EXPECT_FLOAT_EQ(sv.ScrollPosition().y, 1);
    // Content moved out of bounds by code comes back at the next frame.
    sv.content()->SetLocalPosition({0, -5000, 0});
    Step();
    EXPECT_FLOAT_EQ(Top(sv.ContentRect()), Top(sv.ViewportRect()));
}

TEST_F(ScrollTest, HorizontalViewFromATemplate) {
    nlohmann::json node = R"({"name": "Strip", "components": [
        {"type": "ScrollView", "size": [300, 100], "horizontal": true, "vertical": false, "inertia": false}],
      "children": [{"name": "Viewport", "components": [{"type": "UiImage", "size": [300, 100]}],
        "children": [{"name": "Content", "components": [
            {"type": "UiArea", "size": [100, 100]},
            {"type": "UiLayout", "layout": "horizontal", "spacing": 20, "padding": [10, 10, 0, 0], "fitContent": true}],
          "children": [
            {"name": "A", "components": [{"type": "UiImage", "size": [80, 80]}]},
            {"name": "B", "components": [{"type": "UiImage", "size": [80, 80]}]},
            {"name": "C", "components": [{"type": "UiImage", "size": [80, 80]}]},
            {"name": "D", "components": [{"type": "UiImage", "size": [80, 80]}]},
            {"name": "E", "components": [{"type": "UiImage", "size": [80, 80]}]}]}]}]})"_json;
    host::Object* strip = host::InstantiateJson(node, ui, "test");
    auto* sv = strip->Get<ScrollView>();
    ASSERT_NE(sv, nullptr);
    Step(2);
    ASSERT_EQ(sv->content(), strip->Find("Viewport/Content"));
    EXPECT_FLOAT_EQ(sv->ContentRect().w, 10 + 5 * 80 + 4 * 20 + 10);
    EXPECT_FLOAT_EQ(sv->ContentRect().x, sv->ViewportRect().x);
    EXPECT_FLOAT_EQ(sv->ScrollPosition().x, 0);
    host::DragFromTo(At(100, 0), At(-100, 0), 4);
    EXPECT_NEAR(sv->ScrollPosition().x, 1, 1e-5);  // 500 - 300 = 200 of room
    EXPECT_FLOAT_EQ(sv->ContentRect().x + sv->ContentRect().w, sv->ViewportRect().x + 300);
    // Children sit in a row, 100 pixels apart.
    float a = Centre(*strip->Find("Viewport/Content/A")).x, b = Centre(*strip->Find("Viewport/Content/B")).x;
    EXPECT_FLOAT_EQ(b - a, 100);
}

TEST_F(ScrollTest, GridLayoutFillsRowsFromTheTopLeft) {
    host::Object& grid = host::MakeUiObject(*ui, "Grid", {0, 0});
    grid.Add<host::UiArea>().size = {330, 0};
    auto& layout = grid.Add<host::UiLayout>();
    layout.kind = host::UiLayout::Kind::Grid;
    layout.cellSize = {100, 50};
    layout.spacing = {10, 10};
    layout.padLeft = layout.padTop = 5;
    layout.padRight = layout.padBottom = 5;
    layout.fitContent = true;
    std::vector<host::Object*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(&host::MakeImage(grid, "C" + std::to_string(i), {0, 0}, {100, 50}, {1, 1, 1, 1}).object());
    layout.Arrange();
    // 330 wide: (330 - 10 + 10) / 110 = 3 columns; 3 rows.
    EXPECT_FLOAT_EQ(grid.Get<host::UiArea>()->size.y, 5 + 3 * 50 + 2 * 10 + 5);
    EXPECT_FLOAT_EQ(cells[0]->localPosition().x, -165 + 5 + 50);
    EXPECT_FLOAT_EQ(cells[2]->localPosition().x, -165 + 5 + 2 * 110 + 50);
    EXPECT_FLOAT_EQ(cells[3]->localPosition().x, cells[0]->localPosition().x);
    EXPECT_FLOAT_EQ(cells[3]->localPosition().y, cells[0]->localPosition().y - 60);
    EXPECT_FLOAT_EQ(cells[6]->localPosition().y, cells[0]->localPosition().y - 120);
    EXPECT_FLOAT_EQ(cells[0]->localPosition().y, 180 / 2.0f - 5 - 25);
    // Inactive children take no cell.
    cells[1]->SetActive(false);
    layout.Arrange();
    EXPECT_FLOAT_EQ(cells[2]->localPosition().x, -165 + 5 + 110 + 50);
}

}  // namespace
