/*
 * Arrange collects the active children with their scaled sizes, resizes the container if
 * fitContent is set, and then writes each child's local position. The order matters because
 * placement starts from the container's edges, which fitting moves. Coordinates have their origin
 * at the container's centre with y upwards, so the top edge is at half the height. Only x and y
 * are written; z keeps its value.
 */
#include "host/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/templates.h"
#include "host/ui_settings.h"

namespace host {

// Takes the first element in behaviour order that is not about to be destroyed, enabled or not;
// null when there is none.
static UiElement* FirstElement(const Object& o) {
    for (auto& b : o.behaviours())
        if (auto* u = dynamic_cast<UiElement*>(b.get()); u && !u->DestroyPending()) return u;
    return nullptr;
}

void UiLayout::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    std::string k = SettingOr(s, "layout", std::string());
    if (k == "vertical") kind = Kind::Vertical;
    else if (k == "horizontal") kind = Kind::Horizontal;
    else if (k == "grid") kind = Kind::Grid;
    if (s.contains("spacing") && s["spacing"].is_number()) {
        float v = s["spacing"].get<float>();
        spacing = {v, v};
    } else {
        spacing = JsonVec2(s, "spacing", spacing);
    }
    if (s.contains("padding")) {
        const auto& p = s["padding"];
        // The four numbers are checked together before any is read, so a list of the wrong length
        // or with another type in it leaves all four paddings as they were.
        if (p.is_number()) padLeft = padRight = padTop = padBottom = p.get<float>();
        else if (p.is_array() && p.size() == 4 && std::all_of(p.begin(), p.end(), [](auto& v) { return v.is_number(); })) {
            padLeft = p[0].get<float>();
            padRight = p[1].get<float>();
            padTop = p[2].get<float>();
            padBottom = p[3].get<float>();
        }
    }
    cellSize = JsonVec2(s, "cellSize", cellSize);
    // A negative count becomes 0, which lets Arrange work out the columns from the width.
    columns = std::max(0, SettingOr(s, "columns", columns));
    std::string a = SettingOr(s, "childAlignment", std::string());
    if (a == "start") childAlignment = Align::Start;
    else if (a == "center") childAlignment = Align::Center;
    else if (a == "end") childAlignment = Align::End;
    fitContent = SettingOr(s, "fitContent", fitContent);
}

void UiLayout::Arrange() {
    Object& self = object();
    UiElement* box = FirstElement(self);
    // Without an element the container counts as a point, and children are laid out from its
    // origin.
    Vec2 size = box ? box->size : Vec2{0, 0};
    struct Item {
        Object* o;
        Vec2 size;
    };
    std::vector<Item> items;
    for (auto& c : self.children()) {
        // Skipped children leave no gap. A child without an element still gets a position and
        // spacing, with an extent of zero.
        if (!c->activeSelf() || c->DestroyPending()) continue;
        UiElement* e = FirstElement(*c);
        Vec3 sc = c->localScale();
        items.push_back({c.get(), e ? Vec2{e->size.x * sc.x, e->size.y * sc.y} : Vec2{0, 0}});
    }
    const float n = static_cast<float>(items.size());
    // Centre of a child of `extent` across a container running from lo to hi.
    auto across = [&](float lo, float hi, float extent) {
        switch (childAlignment) {
            case Align::Start: return lo + extent / 2;
            case Align::End: return hi - extent / 2;
            case Align::Center: break;
        }
        return (lo + hi) / 2;
    };

    // A fitted container keeps its top edge (its left edge for a row) where it was.
    auto fit = [&](float& extent, float wanted, bool alongX) {
        // The box extends equally to both sides of its position, so growth is balanced by a shift
        // of half as much. From height 100 to 160 at scale 1, y drops by 30 and the top stays at y
        // + 50. The shift is scaled because positions are in the parent's units.
        float grow = wanted - extent;
        // Writes through to the caller's size, so placement uses the new extent even when there is
        // no box to resize.
        extent = wanted;
        if (!box || grow == 0) return;
        if (alongX) box->size.x = wanted;
        else box->size.y = wanted;
        Vec3 p = self.localPosition();
        Vec3 sc = self.localScale();
        if (alongX) p.x += grow / 2 * sc.x;
        else p.y -= grow / 2 * sc.y;
        self.SetLocalPosition(p);
    };

    if (kind == Kind::Vertical) {
        if (fitContent) {
            // n children have n - 1 gaps; the empty case is separate because it would otherwise
            // subtract one. Three children of 30 with spacing 8 and padding 10 at both ends need
            // 20 + 16 + 90 = 126.
            float total = padTop + padBottom + (items.empty() ? 0 : spacing.y * (n - 1));
            for (auto& it : items) total += it.size.y;
            fit(size.y, total, false);
        }
        // y is the top edge of the next child. In a height of 126 with those values it starts at
        // 53, and the centres come out at 38, 0 and -38.
        float y = size.y / 2 - padTop;
        for (auto& it : items) {
            Vec3 p = it.o->localPosition();
            p.y = y - it.size.y / 2;
            // With width 200 and left padding 20 the range is -80 to 100, so a child 40 wide is
            // centred at -60 (start), 10 (center) or 80 (end).
            p.x = across(-size.x / 2 + padLeft, size.x / 2 - padRight, it.size.x);
            it.o->SetLocalPosition(p);
            y -= it.size.y + spacing.y;
        }
    } else if (kind == Kind::Horizontal) {
        if (fitContent) {
            float total = padLeft + padRight + (items.empty() ? 0 : spacing.x * (n - 1));
            for (auto& it : items) total += it.size.x;
            fit(size.x, total, true);
        }
        float x = -size.x / 2 + padLeft;
        for (auto& it : items) {
            Vec3 p = it.o->localPosition();
            p.x = x + it.size.x / 2;
            // Start is the top for a row.
            float top = size.y / 2 - padTop, bottom = -size.y / 2 + padBottom;
            // Not done with `across`, which puts Start at the low end; here Start is the high y.
            switch (childAlignment) {
                case Align::Start: p.y = top - it.size.y / 2; break;
                case Align::End: p.y = bottom + it.size.y / 2; break;
                case Align::Center: p.y = (top + bottom) / 2; break;
            }
            it.o->SetLocalPosition(p);
            x += it.size.x + spacing.x;
        }
    } else {
        int cols = columns;
        if (cols <= 0) {
            // One spacing is added because the last column has no gap after it: four cells of 100
            // with spacing 8 need 424, and (424 + 8) / 108 gives exactly 4. Both lower bounds
            // below matter: one keeps the divisor positive, the other keeps cols at least 1 for
            // the divisions that follow.
            float room = size.x - padLeft - padRight + spacing.x;
            cols = std::max(1, static_cast<int>(std::floor(room / std::max(1.0f, cellSize.x + spacing.x))));
        }
        // Rounds up, so 7 children in 3 columns take 3 rows.
        int rows = items.empty() ? 0 : (static_cast<int>(items.size()) + cols - 1) / cols;
        // Only the height is fitted, since the column count may depend on the width.
        if (fitContent)
            fit(size.y, padTop + padBottom + static_cast<float>(rows) * cellSize.y +
                            static_cast<float>(std::max(0, rows - 1)) * spacing.y,
                false);
        // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1. Cells ignore the
        // children's own sizes and childAlignment.
        for (std::size_t i = 0; i < items.size(); ++i) {
            int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
            Vec3 p = items[i].o->localPosition();
            p.x = -size.x / 2 + padLeft + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x / 2;
            p.y = size.y / 2 - padTop - static_cast<float>(row) * (cellSize.y + spacing.y) - cellSize.y / 2;
            items[i].o->SetLocalPosition(p);
        }
    }
}

}  // namespace host
