#pragma once
// The drawing parts an object can carry: camera, sprite (world space), canvas and its elements
// (screen space). All of them are behaviours, so templates describe them like any other.
#include <string>
#include <vector>

#include "host/draw_list.h"
#include "host/material.h"
#include "host/object.h"

namespace host {

// A camera's projection taken once, for projecting many points in a row (drawing).
struct CameraView {
    Vec3 position, right, up, forward;
    float pixelsPerUnit = 1;
    float width = kCanvasWidth, height = kCanvasHeight;  // pixels
    Vec3 WorldToScreen(Vec3 world) const;
    Vec2 WorldToCanvas(Vec3 world) const;
};

// An orthographic camera, turned by its object's world rotation: screen right is rotation x (1,0,0),
// screen up rotation x (0,1,0), and it looks along rotation x (0,0,1). Screen positions are pixels
// from the lower-left corner of its pixel size, which is the canvas's unless a test sets another;
// the scene is drawn onto the canvas through the camera that `Main` answers.
class Camera : public Behaviour {
public:
    float orthographicSize = 6.4f;  // half the visible height in world units
    Color background{0.10f, 0.12f, 0.16f, 1};
    bool orthographic = true;  // state only: every camera draws orthographically
    float fieldOfView = 60;    // degrees; state only
    bool drawing = true;       // false: the camera only projects (depth sorting), it never draws
    Camera();
    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;

    // The active drawing camera tagged "MainCamera", else the first active drawing one.
    static Camera* Main();
    // Looked up again only when a camera is made, turns on or off, goes, or is made main: a tag given to a
    // camera's object after it woke, or a drawing switch turned, counts only through MakeMain.
    // Tags this camera's object "MainCamera".
    void MakeMain();
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    void SetPixelSize(int width, int height);
    float PixelsPerUnit() const { return (static_cast<float>(pixelHeight_) / 2.0f) / orthographicSize; }
    Vec3 right() const;
    Vec3 up() const;
    Vec3 forward() const;
    CameraView View() const;
    // Pixels from the lower-left; z is the distance in front of the camera along its view.
    Vec3 WorldToScreen(Vec3 world) const;
    // The point at screen (x, y), screen.z in front of the camera (0: on its view plane).
    Vec3 ScreenToWorld(Vec3 screen) const;
    // Screen pixels as fractions of the pixel size (0..1 inside the view); z kept.
    Vec3 ScreenToViewport(Vec3 screen) const;
    // Canvas pixels of a world point.
    Vec2 WorldToCanvas(Vec3 world) const;
    // The point of the world's z = 0 plane under a canvas point (the view plane's point when the
    // camera looks along that plane).
    Vec3 CanvasToWorld(Vec2 canvas) const;

private:
    int pixelWidth_ = kCanvasWidth;
    int pixelHeight_ = kCanvasHeight;
};

// Sorting layers by name, drawn in list order; unknown names draw with "Default".
void SetSortingLayers(std::vector<std::string> names);
int SortingLayerIndex(const std::string& name);

// Something drawn in world space, by sorting layer and then order (a larger order in front).
// Under a SortingGroup the group's layer and order place the whole subtree as one unit, and its
// renderers are ordered among themselves by their own layers and orders.
class Renderer : public Behaviour {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    void Configure(const nlohmann::json& s) override;
    // The renderer's own material, for the renderers that have one (mesh parts, particles, trails).
    virtual Material* GetMaterial() { return nullptr; }
};

// A picture in world space. Without its file it draws a labelled placeholder, filled with
// `placeholder` x `color`: `placeholder` stands for the picture's own look and `color` tints it,
// as it tints a real picture (a sprite given only "color" is filled with that colour).
class Sprite : public Renderer {
public:
    std::string picture;                 // resource path without extension
    Color color = Color::White();
    Color placeholder = Color::White();  // setting "placeholder"
    Vec2 size{1, 1};                     // world units at scale 1
    bool flipX = false;
    PlaceholderShape shape = PlaceholderShape::RoundBox;
    std::string label;                   // placeholder label; empty: from the picture name
    // Setting "maskInteraction": "none" (the default) or "visibleInside": drawn only inside the
    // sprite masks that act on its layer and order (sprite_mask.h).
    enum class MaskInteraction { None, VisibleInside };
    MaskInteraction maskInteraction = MaskInteraction::None;
    void Configure(const nlohmann::json& s) override;
};

// A flat mesh part: a quad of `size` world units showing its material's main texture, tinted by
// the material. Settings: "size", "sortingLayer", "sortingOrder", "material" (see material.h).
class MeshRenderer : public Renderer {
public:
    Vec2 size{1, 1};
    Material material;  // this renderer's own
    void Configure(const nlohmann::json& s) override;
    Material* GetMaterial() override { return &material; }
};

// Draws its subtree as one unit at its own layer and order (settings "sortingLayer", "sortingOrder").
class SortingGroup : public Behaviour {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;
    // How many groups are enabled in an active hierarchy: drawing skips the group walk when none is.
    static int LiveCount();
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
    // Whether the pointer at canvas point `p` lands on it; elements of another shape than their
    // rectangle (a mask with holes) narrow it.
    virtual bool Hits(Vec2 p) const { return HitRect().Contains(p); }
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
    // How much shows: a horizontal fill (bars) from the left, or a radial one (rings): the first
    // trunc(fillAmount x fillSegments) of fillSegments dots on the rect's circle, clockwise from the top.
    enum class FillMethod { Horizontal, Radial };
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillSegments = 24;
    // Settings: "fillAmount", "fillMethod" ("horizontal" or "radial"), "fillSegments".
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
