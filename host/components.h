#pragma once
// The drawing parts an object can carry: camera, sprite (world space), canvas and its elements
// (screen space). All of them are behaviours, so templates describe them like any other.
#include <string>
#include <vector>

#include "host/draw_list.h"
#include "host/object.h"

namespace host {

// An orthographic camera. The main camera is the active one tagged "MainCamera", else the first.
// It is looked up again only when a camera turns on or off, goes, or is made main: a tag given to
// a camera's object after it woke counts only through MakeMain.
class Camera : public Behaviour {
public:
    float orthographicSize = 6.4f;  // half the visible height in world units
    Color background{0.10f, 0.12f, 0.16f, 1};
    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;

    static Camera* Main();
    // Tags this camera's object "MainCamera".
    void MakeMain();
    float PixelsPerUnit() const { return (kCanvasHeight / 2.0f) / orthographicSize; }
    Vec2 WorldToCanvas(Vec3 world) const;
    Vec3 CanvasToWorld(Vec2 canvas) const;
};

// Sorting layers by name, drawn in list order; unknown names draw with "Default".
void SetSortingLayers(std::vector<std::string> names);
int SortingLayerIndex(const std::string& name);

// A picture in world space. Without its file it draws a labelled placeholder.
class Sprite : public Behaviour {
public:
    std::string picture;                 // resource path without extension
    Color color = Color::White();
    Vec2 size{1, 1};                     // world units at scale 1
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    bool flipX = false;
    PlaceholderShape shape = PlaceholderShape::RoundBox;
    std::string label;                   // placeholder label; empty: from the picture name
    void Configure(const nlohmann::json& s) override;
};

// A screen-space canvas: its descendants' elements are laid out in canvas pixels relative to the
// canvas object (its origin is the canvas centre).
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    void Configure(const nlohmann::json& s) override;
    // Canvas pixels (origin lower-left) of a point given in this canvas's object space.
    Vec2 ToCanvasPixels(const Object& element) const;
};

// Multiplies the alpha of everything under it; can block input to its subtree.
class UiGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    void Configure(const nlohmann::json& s) override;
};

// Base of the interface elements: a rectangle of `size` canvas pixels centred on the object.
class UiElement : public Behaviour {
public:
    Vec2 size{100, 100};
    bool raycastTarget = true;
    void Configure(const nlohmann::json& s) override;
    Canvas* canvas() const;
    Rect CanvasRect() const;       // in canvas pixels, scale applied
    float EffectiveAlpha() const;  // product of the UiGroups above
    bool Interactable() const;     // no UiGroup above says otherwise
    // Draw order inside its canvas: filled in by the renderer.
    virtual void Emit(DrawList& out, const Rect& rect, float alpha) const = 0;
    // Where the pointer hits it, in canvas pixels (controls that take their target's rect override it).
    virtual Rect HitRect() const { return CanvasRect(); }
    // An element that clips what lies below it in the tree (scroll views) answers true and the rect.
    // Only descendants are clipped, never the elements on its own object.
    virtual bool ClipsDescendants(Rect& /*clip*/) const { return false; }
};

// The intersection of the clips of every element above `element`; false when nothing clips it.
bool UiClipRect(const UiElement& element, Rect& clip);

class UiImage : public UiElement {
public:
    std::string picture;  // empty: a plain filled rectangle, or the shape asked for
    Color color = Color::White();
    PlaceholderShape shape = PlaceholderShape::Box;
    std::string label;
    float fillAmount = 1;  // horizontal fill (bars)
    void Configure(const nlohmann::json& s) override;
    void Emit(DrawList& out, const Rect& rect, float alpha) const override;
};

class UiText : public UiElement {
public:
    std::string text;
    std::string font = "Font/Poetsen One";
    int fontSize = 36;
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool wrap = false;
    UiText() { raycastTarget = false; }
    void Configure(const nlohmann::json& s) override;
    void Emit(DrawList& out, const Rect& rect, float alpha) const override;
};

}  // namespace host
