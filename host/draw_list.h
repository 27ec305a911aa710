#pragma once
// What one frame asks the back-end to draw, in the order it must be drawn.
// The scene builds it (sprites by sorting layer and order, then the interface canvas);
// the back-end only turns commands into pixels, so the headless back-end can ignore it.
#include <array>
#include <string>
#include <vector>

#include "host/math.h"

namespace host {

// All coordinates are in canvas pixels: 720 x 1280, origin at the lower-left corner, y up.
constexpr int kCanvasWidth = 720;
constexpr int kCanvasHeight = 1280;

enum class DrawKind {
    Picture,  // a named picture from Resources/ (PNG), or a placeholder drawn from the name
    Rect,     // a filled rectangle (interface panels, masks, bars)
    Text,     // a line or block of text
};

enum class PlaceholderShape { Box, RoundBox, Circle, Diamond };

enum class TextAlign { Left, Center, Right };

struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    Rect rect;                    // where, in canvas pixels (before rotation)
    float rotationDeg = 0;        // about the rect's centre, counter-clockwise
    Color color;                  // tint (pictures), fill (rects and placeholders), text colour
    Color placeholderTint;        // Picture: multiplies the fill of its placeholder only (a texture's own look)
    std::string picture;          // Picture: resource path without extension, e.g. "Sprites/Element/1"
    PlaceholderShape shape = PlaceholderShape::RoundBox;
    std::string label;            // Picture placeholder: short label drawn on it
    bool flipX = false;
    // Picture seen at an angle: it fills this quadrilateral (canvas pixels: the picture's lower-left,
    // lower-right, upper-right and upper-left corners) instead of `rect`, which is then its bounding
    // box, with no rotation.
    bool quad = false;
    std::array<Vec2, 4> corners{};
    // Picture: the part of the texture it shows, repeating past its edges (a material's "_MainTex"
    // offset and scale); (0, 0) and (1, 1) show it once, as it is.
    Vec2 uvOffset{0, 0};
    Vec2 uvScale{1, 1};
    bool Repeats() const { return uvOffset != Vec2{0, 0} || uvScale != Vec2{1, 1}; }
    // Text
    std::string text;             // UTF-8
    std::string font;             // content font name; the back-end resolves it to a system font
    int fontSize = 32;            // canvas pixels
    TextAlign align = TextAlign::Center;
    bool wrap = false;            // wrap inside rect.w
    // Clipping (scroll views): when clip is set only the part inside clipRect is drawn.
    bool clip = false;
    Rect clipRect;
};

struct DrawList {
    Color clearColor{0.10f, 0.12f, 0.16f, 1};
    std::vector<DrawCommand> commands;
    void Clear() { commands.clear(); }
};

}  // namespace host
