#pragma once
// Canvas-pixel geometry of interface objects, shared by the controls.
#include "host/components.h"
#include "host/object.h"

namespace host {

// Canvas pixels per local unit of the space of `o` (where its children are placed), per axis.
inline Vec2 PixelsPerUnit(const Object& o) {
    Canvas* c = o.GetInParent<Canvas>();
    Vec3 s = o.lossyScale();
    Vec3 cs = c ? c->object().lossyScale() : Vec3::One();
    return {cs.x != 0 ? s.x / cs.x : s.x, cs.y != 0 ? s.y / cs.y : s.y};
}

// Where the object's origin lies on its canvas, in canvas pixels.
inline Vec2 CanvasPosition(const Object& o) {
    Canvas* c = o.GetInParent<Canvas>();
    if (c) return c->ToCanvasPixels(o);
    Vec3 p = o.position();
    return {p.x, p.y};
}

// Moves the object by an offset given in canvas pixels.
inline void MoveByPixels(Object& o, Vec2 px) {
    Vec2 ppu = o.parent() ? PixelsPerUnit(*o.parent()) : Vec2{1, 1};
    Vec3 p = o.localPosition();
    p.x += ppu.x != 0 ? px.x / ppu.x : 0;
    p.y += ppu.y != 0 ? px.y / ppu.y : 0;
    o.SetLocalPosition(p);
}

inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace host
