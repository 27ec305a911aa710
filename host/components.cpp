/*
 * Turns cameras, world renderers and UI elements into one flat list of draw commands a frame, and
 * finds the UI element under a point. BuildDrawList takes the main camera's view, sorts the world
 * renderers, places them on the canvas and then appends the canvases, so UI lies over the world.
 * Picking uses the same element collection and clip rules but walks them backwards, so what is
 * drawn last is hit first. The Configure methods read JSON over the present values. Function
 * statics hold the main camera, the layer names, the live sorting group count and the pick lists;
 * version counters tell when the cached ones are stale.
 */
#include "host/components.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/render.h"
#include "host/particles.h"
#include "host/sprite_mask.h"
#include "host/templates.h"
#include "host/tilemap.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(Camera);
HOST_REGISTER_BEHAVIOUR(Sprite);
HOST_REGISTER_BEHAVIOUR(MeshRenderer);
HOST_REGISTER_BEHAVIOUR(SortingGroup);
HOST_REGISTER_BEHAVIOUR(Canvas);
HOST_REGISTER_BEHAVIOUR(UiGroup);
HOST_REGISTER_BEHAVIOUR(UiImage);
HOST_REGISTER_BEHAVIOUR(UiText);

// The present values are passed as defaults, so a template may name just the keys it changes. The
// JSON library throws when `s` is not an object or a key holds a value of an unfitting type.
void Camera::Configure(const nlohmann::json& s) {
    orthographicSize = s.value("orthographicSize", orthographicSize);
    background = JsonColor(s, "background", background);
    orthographic = s.value("orthographic", orthographic);
    fieldOfView = s.value("fieldOfView", fieldOfView);
    drawing = s.value("drawing", drawing);
}

// Each side falls back to the canvas size by itself when it is zero or negative. The conversions
// below divide by these sizes, so a zero must not get through.
void Camera::SetPixelSize(int width, int height) {
    pixelWidth_ = width > 0 ? width : kCanvasWidth;
    pixelHeight_ = height > 0 ? height : kCanvasHeight;
}

// An inactive or dying root is dropped here with its whole subtree; Main still has to test
// `enabled` and `drawing` on what is collected.
static void CollectCameras(Object& o, std::vector<Camera*>& out) {
    if (!o.activeInHierarchy() || o.DestroyPending()) return;
    o.GetAllInChildren<Camera>(out, false);
}

namespace {
// The main camera, looked up again only when a camera turned on or off (or went), or was made main.
struct MainCameraCache {
    std::uint64_t version = 0;  // of CamerasChanged below; 0: never looked up
    Ref<Camera> camera;
    // Lets "no camera" be remembered too; with a null reference alone, a scene without cameras
    // would be searched on every call.
    bool none = false;   // no camera was found
    // A camera chosen for its tag must still carry it to stay valid; one chosen as the first
    // usable camera is not held to a tag.
    bool byTag = false;  // it was found for its tag
};
MainCameraCache& MainCache() {
    static MainCameraCache cache;
    return cache;
}
std::uint64_t& CamerasChanged() {
    // Starts at 1, so it differs from the 0 of a fresh cache and the first lookup has to search.
    static std::uint64_t version = 1;
    return version;
}
}  // namespace

// A new camera counts at once: what wakes before it is switched on may already ask for it.
Camera::Camera() { ++CamerasChanged(); }
// Moving the counter does no search itself; it makes the next call of Main search again.
void Camera::OnEnable() { ++CamerasChanged(); }
void Camera::OnDisable() { ++CamerasChanged(); }

// Setting the tag does not move the counter by itself. Without the increment a cached untagged
// camera, or a cached "none", would go on being returned.
void Camera::MakeMain() {
    object().tag = "MainCamera";
    ++CamerasChanged();
}

// Picks the first enabled, drawing camera tagged "MainCamera", else the first enabled, drawing
// one; null when there is none or no engine runs. The running test must come before Engine::Get.
Camera* Camera::Main() {
    if (!Engine::Running()) return nullptr;
    MainCameraCache& cache = MainCache();
    // The counter covers cameras switched on, off or made main. The tests below it catch changes
    // that leave the counter alone, such as `drawing` being cleared, and then fall through to a
    // new search.
    if (cache.version == CamerasChanged()) {
        Camera* c = cache.camera.get();
        if (cache.none) return nullptr;
        // Still what a search would find: on, and still tagged when it was chosen for its tag.
        if (c && c->IsActiveAndEnabled() && c->drawing && !c->DestroyPending() &&
            (!cache.byTag || c->object().tag == "MainCamera"))
            return c;
    }
    auto& e = Engine::Get();
    std::vector<Camera*> all;
    // The active scene is searched before the persistent one, so of two equally good cameras the
    // active scene's wins.
    for (Scene* s : {&e.activeScene(), &e.persistentScene()})
        for (auto& r : s->roots()) CollectCameras(*r, all);
    Camera* first = nullptr;
    Camera* found = nullptr;
    for (Camera* c : all) {
        if (!c->enabled() || !c->drawing) continue;
        if (c->object().tag == "MainCamera") {
            found = c;
            break;
        }
        if (!first) first = c;
    }
    // Has to be noted before the fallback below overwrites `found`, or an untagged camera would
    // count as chosen by tag.
    cache.byTag = found != nullptr;
    if (!found) found = first;
    cache.camera = found ? found->ref<Camera>() : Ref<Camera>{};
    cache.none = found == nullptr;
    cache.version = CamerasChanged();
    return found;
}

static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Camera::right() const { return object().rotation().Rotate({1, 0, 0}); }
Vec3 Camera::up() const { return object().rotation().Rotate({0, 1, 0}); }
Vec3 Camera::forward() const { return object().rotation().Rotate({0, 0, 1}); }

// Takes the pose and scale once, so many points can be projected without rotating the axes for
// each. The result is a snapshot: take a new one after the camera moves.
CameraView Camera::View() const {
    const Quat rot = object().rotation();
    CameraView v;
    v.position = object().position();
    v.right = rot.Rotate({1, 0, 0});
    v.up = rot.Rotate({0, 1, 0});
    v.forward = rot.Rotate({0, 0, 1});
    v.pixelsPerUnit = PixelsPerUnit();
    v.width = static_cast<float>(pixelWidth_);
    v.height = static_cast<float>(pixelHeight_);
    return v;
}

// Measures the offset from the camera along its own axes, with the camera's position at the middle
// of the screen. There is no division by depth; z just reports the distance along the view
// direction. With a width of 1000 and 50 pixels per unit, a point 2 units to the right lands at x
// = 500 + 100 = 600.
Vec3 CameraView::WorldToScreen(Vec3 world) const {
    const Vec3 d = world - position;
    return {width / 2.0f + Dot(d, right) * pixelsPerUnit, height / 2.0f + Dot(d, up) * pixelsPerUnit, Dot(d, forward)};
}

// Rescales camera pixels to canvas units, each axis by itself: if the camera is twice as wide as
// the canvas, screen x 300 becomes 150. Equal sizes skip the arithmetic and so its rounding.
Vec2 CameraView::WorldToCanvas(Vec3 world) const {
    const Vec3 s = WorldToScreen(world);
    if (width == kCanvasWidth && height == kCanvasHeight) return {s.x, s.y};
    return {s.x * kCanvasWidth / width, s.y * kCanvasHeight / height};
}

Vec3 Camera::WorldToScreen(Vec3 world) const { return View().WorldToScreen(world); }

// The inverse of WorldToScreen: screen.z is the distance in front of the camera, in world units.
// The scale is a divisor, so PixelsPerUnit must not be zero here.
Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    const Quat rot = object().rotation();
    const float ppu = PixelsPerUnit();
    const float dx = (screen.x - static_cast<float>(pixelWidth_) / 2.0f) / ppu;
    const float dy = (screen.y - static_cast<float>(pixelHeight_) / 2.0f) / ppu;
    return object().position() + rot.Rotate({1, 0, 0}) * dx + rot.Rotate({0, 1, 0}) * dy + rot.Rotate({0, 0, 1}) * screen.z;
}

// Maps the screen to 0..1 on both axes and leaves the depth as it is: x = 250 on a width of 1000
// gives 0.25.
Vec3 Camera::ScreenToViewport(Vec3 screen) const {
    return {screen.x / static_cast<float>(pixelWidth_), screen.y / static_cast<float>(pixelHeight_), screen.z};
}

Vec2 Camera::WorldToCanvas(Vec3 world) const { return View().WorldToCanvas(world); }

// Finds the world point on the plane z = 0 that lies under a canvas point, by undoing the canvas
// scaling first and the camera second.
Vec3 Camera::CanvasToWorld(Vec2 canvas) const {
    Vec3 p = pixelWidth_ == kCanvasWidth && pixelHeight_ == kCanvasHeight
                 ? ScreenToWorld({canvas.x, canvas.y, 0})
                 : ScreenToWorld({canvas.x * static_cast<float>(pixelWidth_) / kCanvasWidth,
                                  canvas.y * static_cast<float>(pixelHeight_) / kCanvasHeight, 0});
    const Vec3 f = forward();
    // Slides the point along the view direction until z is 0: from z = -10 with f.z = 1 the step
    // is 10. When the view runs almost parallel to that plane the division would blow up, so the
    // point stays on the camera's own plane.
    if (std::fabs(f.z) > 1e-6f) p = p + f * (-p.z / f.z);
    return p;
}

static std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Default"};
    return layers;
}

// The order of the names is the drawing order: a layer later in the list is drawn over the earlier
// ones.
void SetSortingLayers(std::vector<std::string> names) { Layers() = std::move(names); }

// An unknown name takes the place of "Default", or 0 when the list has no such layer. With layers
// Back, Default, Front the name "Fog" gives 1.
int SortingLayerIndex(const std::string& name) {
    auto& l = Layers();
    auto it = std::find(l.begin(), l.end(), name);
    if (it != l.end()) return static_cast<int>(it - l.begin());
    auto d = std::find(l.begin(), l.end(), std::string("Default"));
    return d != l.end() ? static_cast<int>(d - l.begin()) : 0;
}

void Renderer::Configure(const nlohmann::json& s) {
    sortingLayer = s.value("sortingLayer", sortingLayer);
    sortingOrder = s.value("sortingOrder", sortingOrder);
}

void Sprite::Configure(const nlohmann::json& s) {
    Renderer::Configure(s);
    picture = s.value("picture", picture);
    color = JsonColor(s, "color", color);
    size = JsonVec2(s, "size", size);
    flipX = s.value("flipX", flipX);
    placeholder = JsonColor(s, "placeholder", placeholder);
    shape = JsonShape(s, "shape", shape);
    label = s.value("label", label);
    // Looked up with find, so that a missing key stays silent and keeps the present value while a
    // wrong one is reported.
    if (auto m = s.find("maskInteraction"); m != s.end()) {
        // A value that is not a string becomes an empty kind and ends in the message below;
        // calling get on it directly would throw.
        const std::string kind = m->is_string() ? m->get<std::string>() : std::string();
        if (kind == "visibleInside") maskInteraction = MaskInteraction::VisibleInside;
        else if (kind == "none") maskInteraction = MaskInteraction::None;
        // Pictures of the tables are read through a sprite that is on no object: no path to name.
        else std::cerr << "template: Sprite.maskInteraction \"" << kind << "\" is not \"none\" or \"visibleInside\"\n";
    }
}

void MeshRenderer::Configure(const nlohmann::json& s) {
    Renderer::Configure(s);
    size = JsonVec2(s, "size", size);
    if (auto m = s.find("material"); m != s.end()) material = Material::FromJson(*m, object().Path());
}

// Counts the enabled sorting groups, so that SortRenderers can skip all group work when there are
// none.
static int& LiveGroups() {
    static int n = 0;
    return n;
}

void SortingGroup::Configure(const nlohmann::json& s) {
    sortingLayer = s.value("sortingLayer", sortingLayer);
    sortingOrder = s.value("sortingOrder", sortingOrder);
}

void SortingGroup::OnEnable() { ++LiveGroups(); }
// Held at zero, so a disable without a matching enable cannot make the count negative and upset
// the test for zero.
void SortingGroup::OnDisable() { LiveGroups() = std::max(0, LiveGroups() - 1); }
int SortingGroup::LiveCount() { return LiveGroups(); }

void Canvas::Configure(const nlohmann::json& s) { sortingOrder = s.value("sortingOrder", sortingOrder); }

// The canvas object's own position is the middle of the canvas. Going through its local space
// cancels the canvas's own placement, turn and scale.
Vec2 Canvas::ToCanvasPixels(const Object& element) const {
    Vec3 local = object().InverseTransformPoint(element.position());
    return {kCanvasWidth / 2.0f + local.x, kCanvasHeight / 2.0f + local.y};
}

void UiGroup::Configure(const nlohmann::json& s) {
    alpha = s.value("alpha", alpha);
    interactable = s.value("interactable", interactable);
    blocksRaycasts = s.value("blocksRaycasts", blocksRaycasts);
}

void UiElement::Configure(const nlohmann::json& s) {
    size = JsonVec2(s, "size", size);
    raycastTarget = s.value("raycastTarget", raycastTarget);
}

Canvas* UiElement::canvas() const { return object().GetInParent<Canvas>(); }

// The size is scaled relative to the canvas: size 100 with a world scale of 0.02 on a canvas of
// scale 0.01 is 200 wide. A canvas scale of 0 is not divided by, and without a canvas the world
// position and scale serve directly. A mirrored element gets a negative width or height, which
// BuildDrawList turns positive later.
Rect UiElement::CanvasRect() const {
    Canvas* c = canvas();
    Vec3 scale = object().lossyScale();
    Vec3 cscale = c ? c->object().lossyScale() : Vec3::One();
    float w = size.x * (cscale.x != 0 ? scale.x / cscale.x : scale.x);
    float h = size.y * (cscale.y != 0 ? scale.y / cscale.y : scale.y);
    Vec2 centre = c ? c->ToCanvasPixels(object()) : Vec2{object().position().x, object().position().y};
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

// Multiplies the alphas of the enabled groups from the element's own object up to the root, so two
// nested groups of 0.5 give 0.25. The walk does not stop at a canvas.
float UiElement::EffectiveAlpha() const {
    float a = 1;
    for (const Object* o = &object(); o; o = o->parent())
        if (auto* g = o->Get<UiGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

// One enabled group with either switch off is enough to disable the element, however far up it is.
bool UiElement::Interactable() const {
    for (const Object* o = &object(); o; o = o->parent())
        if (auto* g = o->Get<UiGroup>(); g && g->enabled() && (!g->interactable || !g->blocksRaycasts)) return false;
    return true;
}

void UiImage::Configure(const nlohmann::json& s) {
    UiElement::Configure(s);
    picture = s.value("picture", picture);
    color = JsonColor(s, "color", color);
    shape = JsonShape(s, "shape", shape);
    label = s.value("label", label);
    fillAmount = s.value("fillAmount", fillAmount);
    // A missing or unknown method leaves the present one in place.
    const std::string method = s.value("fillMethod", std::string());
    if (method == "radial") fillMethod = FillMethod::Radial;
    else if (method == "horizontal") fillMethod = FillMethod::Horizontal;
    // At least 1, since Emit divides by this number to space the dots.
    fillSegments = std::clamp(s.value("fillSegments", fillSegments), 1, 360);
}

// A horizontal fill gives one command; otherwise each shown segment gives one, so a radial fill of
// zero adds nothing to the list.
void UiImage::Emit(DrawList& out, const Rect& rect, float alpha) const {
    DrawCommand c;
    // Without a picture a shape other than a box is drawn as the shape's placeholder.
    c.kind = picture.empty() && shape == PlaceholderShape::Box ? DrawKind::Rect : DrawKind::Picture;
    c.rect = rect;
    c.color = color;
    c.color.a *= alpha;
    c.picture = picture;
    c.shape = shape;
    c.label = picture.empty() && label.empty() ? " " : label;
    c.rotationDeg = object().rotation().ToEuler().z;
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
        // The left edge stays and the right one moves in: a 200 wide bar at 0.25 is drawn 50 wide.
        c.rect.w *= fill;
        out.commands.push_back(std::move(c));
        return;
    }
    // Radial: dots of the image's shape around its circle.
    const int shown = static_cast<int>(fill * static_cast<float>(fillSegments) + 1e-4f);
    // The shorter side sets the circle, and the ring is pulled in by half a dot so the dots stay
    // within it: across 100 gives dots of 16 on a radius of 42, reaching 42 + 8 = 50.
    const float across = std::min(rect.w, rect.h);
    const float dot = across * 0.16f;
    const float ring = (across - dot) / 2;
    const Vec2 mid{rect.x + rect.w / 2, rect.y + rect.h / 2};
    // `shown` is rounded down, with a small amount added first so that a product just under a
    // whole number through rounding does not lose its last dot.
    for (int i = 0; i < shown; ++i) {
        // Sine goes to x and cosine to y, so dot 0 sits at the top and the rest follow clockwise:
        // with 4 segments, dot 1 is at the right.
        const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(fillSegments);
        DrawCommand d = c;
        d.rect = {mid.x + ring * std::sin(angle) - dot / 2, mid.y + ring * std::cos(angle) - dot / 2, dot, dot};
        out.commands.push_back(std::move(d));
    }
}

void UiText::Configure(const nlohmann::json& s) {
    UiElement::Configure(s);
    text = s.value("text", text);
    font = s.value("font", font);
    fontSize = s.value("fontSize", fontSize);
    color = JsonColor(s, "color", color);
    // Read into a separate string, so that a missing or unknown word keeps the present alignment.
    std::string a = s.value("align", "");
    if (a == "left") align = TextAlign::Left;
    else if (a == "right") align = TextAlign::Right;
    else if (a == "center") align = TextAlign::Center;
    wrap = s.value("wrap", wrap);
}

void UiText::Emit(DrawList& out, const Rect& rect, float alpha) const {
    if (text.empty()) return;
    DrawCommand c;
    c.kind = DrawKind::Text;
    c.rect = rect;
    c.color = color;
    c.color.a *= alpha;
    c.text = text;
    c.font = font;
    Vec3 scale = object().lossyScale();
    // Rounded to the nearest whole size and never below 1: size 15 at scale 1.5 is 22.5 and
    // becomes 23, while a zero or negative scale gives 1.
    c.fontSize = std::max(1, static_cast<int>(fontSize * scale.y + 0.5f));
    c.align = align;
    c.wrap = wrap;
    out.commands.push_back(std::move(c));
}

// ---- the renderer ----

static Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a zero width or height, never a negative one: spans 0..10
    // and 20..30 give x = 20, w = 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Gathers the clips of the ancestors, starting at the parent because an element does not clip
// itself. Returns false and leaves `clip` untouched when there are none.
bool UiClipRect(const UiElement& element, Rect& clip) {
    bool any = false;
    for (const Object* o = element.object().parent(); o; o = o->parent()) {
        for (auto& b : o->behaviours()) {
            auto* u = dynamic_cast<const UiElement*>(b.get());
            Rect r;
            if (!u || !u->enabled() || u->DestroyPending() || !u->ClipsDescendants(r)) continue;
            // The first rectangle is taken as it is, since the caller's `clip` holds nothing
            // meaningful yet; the later ones can only narrow it.
            clip = any ? Intersect(clip, r) : r;
            any = true;
        }
        if (o->Get<Canvas>()) break;  // clips end at the canvas
    }
    return any;
}

// An object's own elements come before those of its children, and siblings follow in order. This
// is the drawing order, so children lie over their parent, and PickAmong relies on it.
static void CollectCanvasElements(const Object& o, std::vector<UiElement*>& out) {
    if (!o.activeInHierarchy() || o.DestroyPending()) return;
    for (auto& b : o.behaviours())
        if (auto* e = dynamic_cast<UiElement*>(b.get()); e && e->enabled() && !e->DestroyPending()) out.push_back(e);
    for (auto& c : o.children()) {
        if (c->Get<Canvas>()) continue;  // a nested canvas sorts on its own
        CollectCanvasElements(*c, out);
    }
}

// Holds plain pointers and owns nothing, so it is good just as long as the hierarchy it was
// collected from stays unchanged.
struct CanvasDraw {
    Canvas* canvas;
    std::vector<UiElement*> elements;
};

// In tree order: the active scene's, then the kept objects'.
static void CollectCanvasesInTreeOrder(Engine& e, std::vector<Canvas*>& canvases) {
    for (Scene* s : {&e.activeScene(), &e.persistentScene()})
        for (auto& r : s->roots()) {
            if (!r->activeInHierarchy() || r->DestroyPending()) continue;
            r->GetAllInChildren<Canvas>(canvases, false);
        }
}

static void CollectCanvases(Engine& e, std::vector<Canvas*>& canvases) {
    CollectCanvasesInTreeOrder(e, canvases);
    // The sort has to be stable: canvases of equal order keep their tree order, and the later one
    // is drawn on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

// Where a world quad of `size` units on `o` lands on the canvas: a rectangle when it is turned only
// about the view direction, else the quadrilateral of its corners. False when it is out of view.
// `at` is the quad's centre in the object's own space.
static bool PlaceWorldQuad(const Object& o, Vec2 size, const CameraView& view, const Quat& toCamera, bool unturned,
                           float ppu, DrawCommand& d, Vec3 at = {}) {
    // `rel` is the object's rotation as the camera sees it. With its x and y parts near zero only
    // a turn about the view direction is left, which a rectangle and one angle can express.
    const Quat rot = o.rotation();
    const Quat rel = unturned ? rot : toCamera * rot;
    if (std::fabs(rel.x) < 1e-6f && std::fabs(rel.y) < 1e-6f) {
        Vec3 sc = o.lossyScale();
        Vec2 c = view.WorldToCanvas(at == Vec3{} ? o.position() : o.TransformPoint(at));
        float w = std::fabs(size.x * sc.x * ppu), h = std::fabs(size.y * sc.y * ppu);
        if (c.x + w < 0 || c.x - w > kCanvasWidth || c.y + h < 0 || c.y - h > kCanvasHeight) return false;
        d.rect = {c.x - w / 2, c.y - h / 2, w, h};
        d.rotationDeg = rel.ToEuler().z;
        // A mirrored scale: across x it is a flip, across y a flip and a half turn, across both a half turn.
        const bool mx = sc.x < 0, my = sc.y < 0;
        // Toggled rather than set, because the sprite may ask for a flip itself: flipX together
        // with a negative x scale shows the picture unflipped.
        if (mx != my) d.flipX = !d.flipX;
        if (my) d.rotationDeg += 180.0f;
        return true;
    }
    // Its rectangle's corners in the object's x/y plane, through the object and the camera.
    const float hw = size.x / 2, hh = size.y / 2;
    // From the lower left counter-clockwise before any transform; d.corners keeps this order.
    const Vec3 local[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 p = view.WorldToCanvas(o.TransformPoint(local[i] + at));
        d.corners[static_cast<std::size_t>(i)] = p;
        x0 = i ? std::min(x0, p.x) : p.x, x1 = i ? std::max(x1, p.x) : p.x;
        y0 = i ? std::min(y0, p.y) : p.y, y1 = i ? std::max(y1, p.y) : p.y;
    }
    if (x1 < 0 || x0 > kCanvasWidth || y1 < 0 || y0 > kCanvasHeight) return false;
    // The corners already carry turn and mirroring, so rotationDeg and flipX are not adjusted
    // here. The rectangle is just the bounding box of the corners.
    d.quad = true;
    d.rect = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

namespace {
// One step of a renderer's drawing key: a sorting group it lies in (outermost first), or itself.
// `unit` keeps a group's renderers together: the list position of its first renderer.
struct SortStep {
    // The order of the fields matters: the defaulted comparison goes by layer, then order, then
    // unit.
    int layer, order;
    std::size_t unit;
    auto operator<=>(const SortStep&) const = default;
};
}  // namespace

// By layer and order; a sorting group's subtree as one unit at the group's place, ordered inside by
// the renderers' own layers and orders; ties keep the list's (hierarchy) order.
static void SortRenderers(std::vector<Renderer*>& renderers) {
    auto own = [](const Renderer* r) { return std::pair{SortingLayerIndex(r->sortingLayer), r->sortingOrder}; };
    if (SortingGroup::LiveCount() == 0) {
        std::stable_sort(renderers.begin(), renderers.end(),
                         [&](Renderer* a, Renderer* b) { return own(a) < own(b); });
        return;
    }
    // Keys compare step by step from the outermost group inwards. Say A (order 0) and C (order 9)
    // lie in a group of order 5, and B (order 7) stands between them in the list, all on one
    // layer. A and C both start with 5 and B with 7, so the result is A, C, B; without the group
    // it would be A, B, C.
    std::vector<std::vector<SortStep>> keys(renderers.size());
    std::unordered_map<const SortingGroup*, std::size_t> firstOf;
    std::vector<const SortingGroup*> chain;
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        chain.clear();
        for (const Object* o = &renderers[i]->object(); o; o = o->parent())
            if (auto* g = o->Get<SortingGroup>(); g && g->enabled()) chain.push_back(g);
        auto& key = keys[i];
        // The chain was gathered from the inside out, so it is read in reverse to put the
        // outermost group first.
        for (auto g = chain.rbegin(); g != chain.rend(); ++g) {
            // try_emplace keeps the first index stored: a group whose renderers stand at 3 and 7
            // has unit 3 for both, which also separates it from another group of the same layer
            // and order.
            std::size_t unit = firstOf.try_emplace(*g, i).first->second;
            key.push_back({SortingLayerIndex((*g)->sortingLayer), (*g)->sortingOrder, unit});
        }
        auto [layer, order] = own(renderers[i]);
        // The last step ends in the renderer's own list position, so no two keys are equal and the
        // plain std::sort below still gives a fixed order.
        key.push_back({layer, order, i});
    }
    std::vector<std::size_t> index(renderers.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<Renderer*> sorted;
    sorted.reserve(renderers.size());
    for (std::size_t i : index) sorted.push_back(renderers[i]);
    renderers.swap(sorted);
}

// One quad per filled cell, the farthest (highest on the layer) first.
static void EmitTiles(const Tilemap& map, const CameraView& view, const Quat& toCamera, bool unturned, float ppu,
                      DrawList& out) {
    // The whole map is emitted at its one place in the renderer order, so another renderer is
    // drawn before or after all its tiles, not between them.
    if (map.TileCount() == 0) return;
    const Grid* grid = map.grid();
    const bool iso = grid && grid->layout == Grid::Layout::Isometric;
    std::vector<std::pair<CellPos, const Tile*>> cells;
    cells.reserve(map.TileCount());
    for (const auto& [c, t] : map.tiles()) cells.emplace_back(c, t.get());
    // On an isometric grid depth goes by x + y, so cell (2, 3) is drawn before (1, 1); on other
    // layouts by y alone. Nearer tiles then cover the farther ones.
    std::stable_sort(cells.begin(), cells.end(), [iso](const auto& a, const auto& b) {
        return iso ? a.first.x + a.first.y > b.first.x + b.first.y : a.first.y > b.first.y;
    });
    const Vec2 size = map.TileSize();
    for (const auto& [cell, tile] : cells) {
        DrawCommand d;
        d.kind = DrawKind::Picture;
        d.color = map.color;
        d.placeholderTint = tile->look;
        d.picture = tile->picture;
        d.shape = tile->shape.value_or(iso ? PlaceholderShape::Diamond : PlaceholderShape::Box);
        d.label = tile->label;
        if (PlaceWorldQuad(map.object(), size, view, toCamera, unturned, ppu, d, map.CellCenterLocal(cell)))
            out.commands.push_back(std::move(d));
    }
}

// A trail's points as dots, the oldest faintest and smallest.
static void EmitTrail(const TrailRenderer& t, const CameraView& view, float ppu, DrawList& out) {
    const Color tint = t.material.Tint();
    for (const TrailRenderer::Point& p : t.points()) {
        // Runs from 1 for a new point to 0 at the end of its life: age 0.5 of 2 seconds gives
        // 0.75, and so a width factor of 0.4 + 0.45 = 0.85. A time of zero or less counts as fresh
        // and avoids the division.
        const float fresh = t.time > 0 ? std::clamp(1.0f - p.age / t.time, 0.0f, 1.0f) : 1.0f;
        const float w = t.width * ppu * (0.4f + 0.6f * fresh);
        const Vec2 c = view.WorldToCanvas(p.position);
        if (c.x + w < 0 || c.x - w > kCanvasWidth || c.y + w < 0 || c.y - w > kCanvasHeight) continue;
        DrawCommand d;
        d.kind = DrawKind::Picture;
        d.rect = {c.x - w / 2, c.y - w / 2, w, w};
        d.color = {t.color.r * tint.r, t.color.g * tint.g, t.color.b * tint.b, t.color.a * tint.a * fresh};
        d.shape = PlaceholderShape::Circle;
        d.label = " ";
        out.commands.push_back(std::move(d));
    }
}

namespace {
// The live masks' canvas rectangles, taken once a frame and only when a masked sprite is drawn.
struct MaskClips {
    // A flag of its own, since an empty mask list is also a valid result that should not be read
    // again for each sprite.
    bool read = false;
    std::vector<std::pair<const SpriteMask*, Rect>> masks;
    std::vector<Rect> regions;

    // The sprite's command once for each part of the canvas that its masks show, clipped to it.
    void Emit(const Sprite& s, const CameraView& view, DrawCommand d, DrawList& out) {
        if (!read) {
            read = true;
            for (const SpriteMask* m : SpriteMask::Live())
                if (m->IsActiveAndEnabled() && !m->DestroyPending()) masks.emplace_back(m, m->CanvasBounds(view));
        }
        MaskedRegions(masks, s.sortingLayer, s.sortingOrder, regions);
        for (const Rect& r : regions) {
            const Rect clip = Intersect(r, d.rect);
            // A region that misses the sprite adds no command, so a masked sprite that no region
            // touches is not drawn at all.
            if (clip.w <= 0 || clip.h <= 0) continue;
            DrawCommand c = d;
            c.clip = true;
            c.clipRect = clip;
            out.commands.push_back(std::move(c));
        }
    }
};
}  // namespace

// Rebuilds the whole list. Without a main camera the world part is skipped but the canvases are
// still drawn.
void BuildDrawList(Engine& e, DrawList& out) {
    out.Clear();
    Camera* cam = Camera::Main();
    if (cam) out.clearColor = cam->background;
    // World renderers.
    if (cam) {
        std::vector<Renderer*> renderers;
        for (Scene* s : {&e.activeScene(), &e.persistentScene()})
            for (auto& r : s->roots())
                if (r->activeInHierarchy() && !r->DestroyPending()) r->GetAllInChildren<Renderer>(renderers, false);
        // Filtered before sorting, so that renderers which will not be drawn take no part in the
        // ordering.
        std::erase_if(renderers, [](Renderer* r) { return !r->enabled() || r->DestroyPending(); });
        SortRenderers(renderers);
        float ppu = cam->PixelsPerUnit();
        // PixelsPerUnit counts camera pixels while the list is in canvas units: a camera twice as
        // high as the canvas turns 100 into 50.
        if (cam->pixelHeight() != kCanvasHeight) ppu = ppu * kCanvasHeight / static_cast<float>(cam->pixelHeight());
        const CameraView view = cam->View();
        const Quat camRot = cam->object().rotation();
        // The conjugate, which for a unit rotation is the inverse; it takes world rotations into
        // camera space.
        const Quat toCamera{-camRot.x, -camRot.y, -camRot.z, camRot.w};
        const bool unturned = camRot == Quat{};
        MaskClips masks;
        for (Renderer* r : renderers) {
            DrawCommand d;
            Vec2 size;
            const Sprite* masked = nullptr;
            // The branches for sprites, meshes and particles fill in `d` and `size` for the shared
            // placement below. Trails and tilemaps add their own commands and skip it.
            if (auto* s = dynamic_cast<Sprite*>(r)) {
                if (s->maskInteraction == Sprite::MaskInteraction::VisibleInside) masked = s;
                size = s->size;
                d.color = s->color;
                d.placeholderTint = s->placeholder;
                d.picture = s->picture;
                d.shape = s->shape;
                d.label = s->label;
                d.flipX = s->flipX;
            } else if (auto* m = dynamic_cast<MeshRenderer*>(r)) {
                const Texture tex = m->material.mainTexture();
                size = m->size;
                d.color = m->material.Tint();
                d.placeholderTint = tex.placeholder;
                d.picture = tex.picture;
                d.shape = tex.shape;
                d.label = tex.label.empty() && tex.picture.empty() ? " " : tex.label;
                d.uvOffset = m->material.GetTextureOffset(Material::kMainTex);
                d.uvScale = m->material.GetTextureScale(Material::kMainTex);
            } else if (auto* p = dynamic_cast<ParticleSystem*>(r)) {
                if (p->IsStopped()) continue;
                // One puff that grows and fades over the cycle.
                const float k = p->Progress();
                const Texture tex = p->material.mainTexture();
                const Color tint = p->material.Tint();
                // Halfway through the cycle (k = 0.5) the puff has 0.8 of its size and 0.65 of its
                // alpha; at the end it has full size and 0.3 of its alpha.
                size = p->size * (0.6f + 0.4f * k);
                d.color = {p->startColor.r * tint.r, p->startColor.g * tint.g, p->startColor.b * tint.b,
                           p->startColor.a * tint.a * (1.0f - 0.7f * k)};
                d.placeholderTint = tex.placeholder;
                d.picture = tex.picture;
                d.shape = tex.picture.empty() && tex.label.empty() ? PlaceholderShape::Circle : tex.shape;
                d.label = tex.label.empty() ? " " : tex.label;
            } else if (auto* tr = dynamic_cast<TrailRenderer*>(r)) {
                EmitTrail(*tr, view, ppu, out);
                continue;
            } else if (auto* t = dynamic_cast<Tilemap*>(r)) {
                EmitTiles(*t, view, toCamera, unturned, ppu, out);
                continue;
            } else {
                continue;
            }
            // Placing comes before masking because the mask code cuts its regions against the
            // rectangle set here.
            if (!PlaceWorldQuad(r->object(), size, view, toCamera, unturned, ppu, d)) continue;
            d.kind = DrawKind::Picture;
            if (masked) {
                masks.Emit(*masked, view, std::move(d), out);
                continue;
            }
            out.commands.push_back(std::move(d));
        }
    }
    // Canvases.
    std::vector<Canvas*> canvases;
    CollectCanvases(e, canvases);
    for (Canvas* cv : canvases) {
        if (!cv->enabled()) continue;
        std::vector<UiElement*> elements;
        CollectCanvasElements(cv->object(), elements);
        for (UiElement* el : elements) {
            float a = el->EffectiveAlpha();
            // The same threshold as in PickAmong, so an element too faint to be drawn does not
            // catch the pointer either.
            if (a <= 0.001f) continue;
            // An element may add several commands or none; this index limits the two passes below
            // to its own.
            std::size_t first = out.commands.size();
            el->Emit(out, el->CanvasRect(), a);
            // A mirrored element (negative scale) draws flipped in its own place.
            for (std::size_t i = first; i < out.commands.size(); ++i) {
                DrawCommand& d = out.commands[i];
                // With centre 80 and width -40 the rectangle starts at 100; it becomes x = 60, w =
                // 40 and covers the same place with the picture flipped.
                if (d.rect.w < 0) {
                    d.rect.x += d.rect.w;
                    d.rect.w = -d.rect.w;
                    d.flipX = !d.flipX;
                }
                if (d.rect.h < 0) {
                    d.rect.y += d.rect.h;
                    d.rect.h = -d.rect.h;
                }
            }
            Rect clip;
            if (!UiClipRect(*el, clip)) continue;
            for (std::size_t i = first; i < out.commands.size(); ++i) {
                DrawCommand& d = out.commands[i];
                // A clip that the element set on its own command is kept and narrowed, not
                // replaced.
                d.clipRect = d.clip ? Intersect(d.clipRect, clip) : clip;
                d.clip = true;
            }
        }
    }
}

// A group with blocksRaycasts off lets the pointer through its whole subtree.
static bool TakesRaycasts(const UiElement& u) {
    // Just blocksRaycasts counts here. An element under a group that is merely not interactable is
    // still picked, and so covers what lies behind it.
    for (const Object* o = &u.object(); o; o = o->parent())
        if (auto* g = o->Get<UiGroup>(); g && g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

namespace {
// The canvases and their elements as the last hierarchy change left them, made again only after
// the next change (see Engine::NoteUiChange). What may change without one (placement, sizes, alpha,
// the raycast switches, a canvas's sorting order) is asked at every pick.
struct HitCache {
    std::uint64_t version = 0;
    bool built = false;
    std::vector<CanvasDraw> canvases;  // in tree order; sorted at every pick
};
HitCache& Hits() {
    static HitCache cache;
    return cache;
}
// The reference points into the static cache and its contents change at the next rebuild, so
// callers use it at once and do not keep it.
const std::vector<CanvasDraw>& HitCanvases(Engine& e) {
    HitCache& c = Hits();
    // `built` is tested as well because the engine's version could equal the cache's starting 0
    // before anything was collected.
    if (c.built && c.version == Engine::UiVersion()) return c.canvases;
    std::vector<Canvas*> canvases;
    CollectCanvasesInTreeOrder(e, canvases);
    c.canvases.clear();
    for (Canvas* cv : canvases) {
        CanvasDraw d{cv, {}};
        CollectCanvasElements(cv->object(), d.elements);
        c.canvases.push_back(std::move(d));
    }
    c.version = Engine::UiVersion();
    c.built = true;
    return c.canvases;
}

// The topmost of a canvas's elements (in drawing order) under the point.
UiElement* PickAmong(const std::vector<UiElement*>& elements, Vec2 p) {
    // Goes from the last drawn to the first, so the first element that passes every test is the
    // topmost.
    for (auto el = elements.rbegin(); el != elements.rend(); ++el) {
        UiElement* u = *el;
        // The rectangle first: most elements are elsewhere.
        if (!u->raycastTarget || !u->Hits(p)) continue;
        if (u->EffectiveAlpha() <= 0.001f || !TakesRaycasts(*u)) continue;
        Rect clip;
        if (UiClipRect(*u, clip) && !clip.Contains(p)) continue;  // scrolled out of sight
        return u;
    }
    return nullptr;
}
}  // namespace

// Picks within one canvas, whatever other canvases cover it. A canvas that the cached lists do not
// hold, or a call without a running engine, has its elements collected afresh.
UiElement* PickUiElementIn(const Canvas& canvas, Vec2 p) {
    if (!canvas.enabled() || !canvas.object().activeInHierarchy() || canvas.DestroyPending()) return nullptr;
    if (Engine::Running())
        for (const CanvasDraw& d : HitCanvases(Engine::Get()))
            if (d.canvas == &canvas) return PickAmong(d.elements, p);
    std::vector<UiElement*> elements;
    CollectCanvasElements(canvas.object(), elements);
    return PickAmong(elements, p);
}

UiElement* PickUiElement(Engine& e, Vec2 p) {
    const std::vector<CanvasDraw>& cached = HitCanvases(e);
    // Pointers are sorted instead of the cache itself, which has to stay in tree order: the stable
    // sort of the next pick needs that order to settle ties.
    std::vector<const CanvasDraw*> canvases;
    canvases.reserve(cached.size());
    for (const CanvasDraw& d : cached) canvases.push_back(&d);
    std::stable_sort(canvases.begin(), canvases.end(), [](const CanvasDraw* a, const CanvasDraw* b) {
        return a->canvas->sortingOrder < b->canvas->sortingOrder;
    });
    // The reverse of BuildDrawList's canvas order. A canvas with nothing under the point lets the
    // next one below it be tried.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (!(*it)->canvas->enabled()) continue;
        if (UiElement* u = PickAmong((*it)->elements, p)) return u;
    }
    return nullptr;
}

}  // namespace host
