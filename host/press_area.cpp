/*
 * Turns pointer presses into down and up calls on the receivers of the frontmost pressed object.
 * Areas add themselves to a shared list while enabled; on a press, DispatchPressAreas tests each
 * live one against the pointer and ranks the hits by draw order, then by place in the tree. One
 * shared press record remembers the object that was hit, so the up call goes to it wherever the
 * pointer is by then.
 */
#include "host/press_area.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_listeners.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(PressArea);

PressAreaReceiver::~PressAreaReceiver() = default;

namespace {

// The enabled areas, kept as they switch on and off: a press never walks the tree to find them.
std::vector<Ref<PressArea>>& LiveAreas() {
    static std::vector<Ref<PressArea>> areas;
    return areas;
}

// While pressing is true, an empty ref means that the press hit no area or that its object is
// gone.
struct AreaPress {
    Ref<Object> pressed;
    bool pressing = false;
};

AreaPress& State() {
    static AreaPress s;
    return s;
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Where something is drawn: an area that draws nothing lies below every one that does.
struct DrawKey {
    // The defaulted comparison goes by declaration order, so this must stay first: {1, 0, -5}
    // still beats the {0, 0, 0} of an area that shows nothing.
    int shows = 0;
    int layer = 0, order = 0;
    auto operator<=>(const DrawKey&) const = default;
};

// A renderer is drawn by its outermost enabled sorting group when it lies in one.
DrawKey KeyOf(const Renderer& r) {
    const SortingGroup* outer = nullptr;
    // The walk goes on to the root and overwrites its find, so the last enabled group met is the
    // outermost.
    for (const Object* o = &r.object(); o; o = o->parent())
        if (auto* g = o->Get<SortingGroup>(); g && g->enabled()) outer = g;
    if (outer) return {1, SortingLayerIndex(outer->sortingLayer), outer->sortingOrder};
    return {1, SortingLayerIndex(r.sortingLayer), r.sortingOrder};
}

// The frontmost of what shows under the object.
DrawKey FrontKey(const Object& o) {
    std::vector<Renderer*> renderers;
    o.GetAllInChildren<Renderer>(renderers, false);
    DrawKey best;
    for (const Renderer* r : renderers)
        if (r->enabled() && !r->DestroyPending()) best = std::max(best, KeyOf(*r));
    return best;
}

// Scene (the active one first, as they are drawn), then sibling indices from the root down.
std::vector<int> TreePlace(const Object& o) {
    // Gathered from the object upwards, then reversed for a comparison from the root down. In the
    // active scene, child 2 of root 1 gives {0, 1, 2}, which beats its parent's {0, 1} and its
    // earlier sibling's {0, 1, 1}.
    std::vector<int> place;
    for (const Object* at = &o; at; at = at->parent()) place.push_back(at->SiblingIndex());
    place.push_back(o.scene() == &Engine::Get().persistentScene() ? 1 : 0);
    std::reverse(place.begin(), place.end());
    return place;
}

// Collects refs to the receivers before calling any, since a call may destroy or disable others;
// each is checked again just before its turn. An exception is reported and the remaining receivers
// still get their call.
template <class Fn>
void Deliver(Object* o, const char* what, Fn&& fn) {
    if (!o || o->DestroyPending()) return;
    std::vector<Ref<Behaviour>> targets;
    for (auto& b : o->behaviours())
        if (dynamic_cast<PressAreaReceiver*>(b.get())) targets.push_back(b->ref());
    for (auto& r : targets) {
        Behaviour* b = r.get();
        if (!b || !b->IsActiveAndEnabled() || b->DestroyPending()) continue;
        try {
            fn(*dynamic_cast<PressAreaReceiver*>(b));
        } catch (const std::exception& ex) {
            ReportListenerError(ex.what(), std::string("press area ") + what + " on " + o->Path());
        } catch (...) {
            ReportListenerError("unknown exception", std::string("press area ") + what + " on " + o->Path());
        }
    }
}

Object* TopmostAreaUnder(Vec2 point) {
    const Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    auto& areas = LiveAreas();
    std::erase_if(areas, [](const Ref<PressArea>& a) { return !a; });
    Object* best = nullptr;
    DrawKey bestKey;
    for (const auto& ref : std::vector<Ref<PressArea>>(areas)) {
        PressArea* area = ref.get();
        if (!area || !area->IsActiveAndEnabled() || area->DestroyPending()) continue;
        if (!area->Contains(point, camera)) continue;
        Object* o = &area->object();
        // An object may carry several areas; one that already leads need not be ranked again.
        if (o == best) continue;
        auto key = FrontKey(*o);
        // The tree place is worked out only when the draw keys tie.
        const bool front = !best || key > bestKey || (key == bestKey && TreePlace(*o) > TreePlace(*best));
        if (front) {
            best = o;
            bestKey = key;
        }
    }
    return best;
}

void Release(AreaPress& s) {
    Object* o = s.pressed.get();
    // The record is cleared before the call, so a receiver that asks for the pressed object during
    // its up call gets null.
    s.pressed = {};
    s.pressing = false;
    Deliver(o, "up", [](PressAreaReceiver& r) { r.OnPressAreaUp(); });
}

}  // namespace

void PressArea::Configure(const nlohmann::json& s) {
    const std::string kind = s.value("shape", std::string(shape == Shape::Box ? "box" : "circle"));
    // Any text other than "circle" selects the box.
    shape = kind == "circle" ? Shape::Circle : Shape::Box;
    center = JsonVec2(s, "center", center);
    size = JsonVec2(s, "size", size);
    radius = s.value("radius", radius);
}

void PressArea::OnEnable() {
    auto& areas = LiveAreas();
    // Keeps one entry per area, so no area is tested twice for a press.
    if (std::none_of(areas.begin(), areas.end(), [this](const Ref<PressArea>& a) { return a.get() == this; }))
        areas.push_back(ref<PressArea>());
}

void PressArea::OnDisable() {
    std::erase_if(LiveAreas(), [this](const Ref<PressArea>& a) { return !a || a.get() == this; });
}

bool PressArea::Contains(Vec2 p, const Camera* camera) const {
    if (!camera) camera = Camera::Main();
    if (!camera) return false;
    // Scales the pointer from canvas units to camera pixels: a camera twice as wide as the canvas
    // gives 2.
    const float sx = static_cast<float>(camera->pixelWidth()) / kCanvasWidth;
    const float sy = static_cast<float>(camera->pixelHeight()) / kCanvasHeight;
    // The pointer's ray through the camera, met with the area's plane.
    const Vec3 origin = camera->ScreenToWorld({p.x * sx, p.y * sy, 0});
    const Vec3 along = camera->forward();
    const Vec3 normal = object().rotation().Rotate({0, 0, 1});
    const float facing = Dot(along, normal);
    // The ray runs along the plane and would meet it nowhere, or divide by almost zero below. The
    // sign is not tested, so an area can be hit from either face.
    if (std::fabs(facing) < 1e-6f) return false;
    // With the origin at z -10, looking along +z at an unrotated area at z 0, the distance is 10 /
    // 1 and the hit lies at z 0.
    const Vec3 hit = origin + along * (Dot(object().position() - origin, normal) / facing);
    // Center, size and radius are compared in the object's own space, so the area moves, turns and
    // scales with it.
    const Vec3 local = object().InverseTransformPoint(hit);
    const float dx = local.x - center.x, dy = local.y - center.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    if (shape == Shape::Circle) return dx * dx + dy * dy <= radius * radius;
    // Size is the full extent, edges included: a width of 2 reaches 1 to each side of the center.
    return std::fabs(dx) <= size.x / 2 && std::fabs(dy) <= size.y / 2;
}

void DispatchPressAreas(Engine& e) {
    const PointerState& p = e.input().pointer;
    AreaPress& s = State();
    // Without a change there is work only when a press is on record but the pointer is no longer
    // down; that press is then released below.
    if (!p.wentDown && !p.wentUp && (p.down || !s.pressing)) return;
    // Both flags in one frame: released and pressed again when it is down now, else a quick tap.
    if (s.pressing && (p.wentDown || !p.down)) Release(s);
    if (p.wentDown) {
        Object* hit = TopmostAreaUnder(p.position);
        // Set even when nothing was hit, and before the down call, so receivers already see the
        // new press.
        s.pressing = true;
        s.pressed = hit ? hit->ref() : Ref<Object>{};
        Deliver(hit, "down", [](PressAreaReceiver& r) { r.OnPressAreaDown(); });
        // A tap that began and ended within one frame gets its up call right after its down call.
        if (!p.down) Release(s);
    }
}

Object* PressedAreaObject() { return State().pressing ? State().pressed.get() : nullptr; }

}  // namespace host
