#pragma once
// Plain areas and automatic layout of children on the canvas.
//
// UiArea: a rectangle that only has a size (content of a scroll view, layout containers, viewports).
//   Draws nothing and does not take the pointer unless "raycastTarget" is set.
//
// UiLayout: places the active children of its object one after another, every frame (and when
// Arrange is called). Sizes are those of each child's first interface element, times its scale; the
// container is the first interface element of the layout's own object.
//   "layout": "vertical" | "horizontal" | "grid"     (default vertical, from the top)
//   "spacing": 8 or [x, y]                           pixels between children
//   "padding": 0 or [left, right, top, bottom]
//   "cellSize": [w, h]                               grid cells (children are centred in theirs)
//   "columns": 0                                     grid columns; 0: as many as fit the width
//   "childAlignment": "start" | "center" | "end"     across the layout's direction (default center)
//   "fitContent": false                              grow or shrink the container along the layout's
//                                                    direction to hold the children (scroll contents),
//                                                    keeping its top edge (a row: its left edge) in place
#include "host/components.h"

namespace host {

class UiArea : public UiElement {
public:
    UiArea() { raycastTarget = false; }
    void Emit(DrawList&, const Rect&, float) const override {}
};

class UiLayout : public Behaviour {
public:
    enum class Kind { Vertical, Horizontal, Grid };
    enum class Align { Start, Center, End };
    Kind kind = Kind::Vertical;
    Vec2 spacing{8, 8};
    float padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
    Vec2 cellSize{100, 100};
    int columns = 0;
    Align childAlignment = Align::Center;
    bool fitContent = false;

    void Configure(const nlohmann::json& s) override;
    void OnStart() override { Arrange(); }
    void OnFrame() override { Arrange(); }
    void Arrange();
};

}  // namespace host
