/*
 * Finds which areas overlap as the main camera sees them and tells the behaviours on both objects.
 * OnEnable and OnDisable maintain the list of live areas; TestContacts projects those areas to
 * flat footprints, compares the pairs with the contacts kept from the pass before, and delivers
 * the differences. Both lists are shared statics of raw pointers, so an area must leave them
 * before it is gone. Handlers may disable or destroy areas, so deliveries go through Ref handles
 * that are checked again before use.
 */
#include "host/trigger_area.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(TriggerArea);

namespace {

// The pair has no direction: the lookups below match it either way round.
struct Contact {
    TriggerArea* a;
    TriggerArea* b;
};

// An area as the camera sees it: screen-plane coordinates in world units.
struct Footprint {
    // Selects the fields that count: the radius for a circle, the half extents for a box.
    bool circle = false;
    float cx = 0, cy = 0;  // centre
    float hx = 0, hy = 0;  // box half extents
    float r = 0;           // circle radius
};

// Enabled areas in active objects, in the order they went live.
std::vector<TriggerArea*>& Live() {
    static std::vector<TriggerArea*> v;
    return v;
}

// Pairs overlapping at the last pass; both areas are always live.
std::vector<Contact>& Contacts() {
    static std::vector<Contact> v;
    return v;
}

bool Involves(const Contact& c, const TriggerArea* t) { return c.a == t || c.b == t; }

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Projects onto the two camera axes and drops the depth, so areas at different distances from the
// camera can overlap.
Footprint FootprintOf(const TriggerArea& t, Vec3 right, Vec3 up) {
    const Object& o = t.object();
    Footprint f;
    if (t.shape == TriggerArea::Shape::Circle) {
        const Vec3 c = o.TransformPoint({t.offset.x, t.offset.y, 0});
        const Vec3 s = o.lossyScale();
        f.circle = true;
        f.cx = Dot(c, right), f.cy = Dot(c, up);
        // The larger scale wins, as the footprint stays a circle: radius 0.5 under scale (2, -3)
        // gives 1.5. The absolute value keeps a mirrored object's radius positive.
        f.r = t.radius * std::max(std::fabs(s.x), std::fabs(s.y));
        return f;
    }
    // A box by its bounds on the screen plane.
    const float hw = t.size.x / 2, hh = t.size.y / 2;
    // All four corners are needed because the object may be turned. A 2 x 2 box turned by 45
    // degrees in the screen plane gets half extents of about 1.41, more than its own 1.
    const Vec3 corners[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec3 w = o.TransformPoint(corners[i] + Vec3{t.offset.x, t.offset.y, 0});
        const float x = Dot(w, right), y = Dot(w, up);
        // The first corner seeds the bounds; starting from the zeros would stretch them to the
        // origin.
        x0 = i ? std::min(x0, x) : x, x1 = i ? std::max(x1, x) : x;
        y0 = i ? std::min(y0, y) : y, y1 = i ? std::max(y1, y) : y;
    }
    f.cx = (x0 + x1) / 2, f.cy = (y0 + y1) / 2;
    f.hx = (x1 - x0) / 2, f.hy = (y1 - y0) / 2;
    return f;
}

// The comparisons are strict, so touching is not overlapping: two boxes of half width 1 whose
// centres are 2 apart on x do not overlap.
bool Overlap(const Footprint& a, const Footprint& b) {
    const float dx = a.cx - b.cx, dy = a.cy - b.cy;
    if (a.circle && b.circle) return dx * dx + dy * dy < (a.r + b.r) * (a.r + b.r);
    if (!a.circle && !b.circle) return std::fabs(dx) < a.hx + b.hx && std::fabs(dy) < a.hy + b.hy;
    const Footprint& box = a.circle ? b : a;
    const Footprint& circle = a.circle ? a : b;
    // The box's point nearest to the circle's centre.
    const float nx = std::clamp(circle.cx, box.cx - box.hx, box.cx + box.hx);
    const float ny = std::clamp(circle.cy, box.cy - box.hy, box.cy + box.hy);
    // A centre inside the box is its own nearest point, so the distance is 0 and any positive
    // radius overlaps.
    const float ex = circle.cx - nx, ey = circle.cy - ny;
    return ex * ex + ey * ey < circle.r * circle.r;
}

// On false the two axes are not written, so callers must stop there.
bool ScreenAxes(Vec3& right, Vec3& up) {
    const Camera* cam = Camera::Main();  // cached by the host: no search in a frame
    if (!cam) return false;
    right = cam->right(), up = cam->up();
    return true;
}

// Tells every enabled behaviour of `receiver` about `other`; a handler that throws is reported.
void Deliver(Object& receiver, Object& other, bool begin) {
    // Handles are collected first because a handler may add or destroy behaviours, which would
    // upset a loop over the object's own list.
    std::vector<Ref<Behaviour>> targets;
    for (const auto& b : receiver.behaviours())
        if (!b->DestroyPending()) targets.push_back(b->ref());
    for (const auto& r : targets) {
        Behaviour* b = r.get();
        // Checked at the moment of the call: an earlier handler in this loop may have destroyed or
        // disabled this behaviour.
        if (!b || !b->Woken() || !b->IsActiveAndEnabled()) continue;
        try {
            if (begin) b->OnContactBegin(other);
            else b->OnContactEnd(other);
        } catch (const std::exception& ex) {
            if (Engine::Running()) Engine::Get().ReportException(ex.what(), begin ? "contact begin" : "contact end");
        } catch (...) {
            if (Engine::Running()) Engine::Get().ReportException("unknown exception", begin ? "contact begin" : "contact end");
        }
    }
}

// Both sides hear of it; either may be gone by the time the first handler returns.
void DeliverPair(const Ref<TriggerArea>& a, const Ref<TriggerArea>& b, bool begin) {
    // The handles are tested again for the second call, as the first one may have destroyed either
    // side.
    if (a && b) Deliver(a->object(), b->object(), begin);
    if (a && b) Deliver(b->object(), a->object(), begin);
}

bool IsLive(const TriggerArea* t) {
    const auto& live = Live();
    return std::find(live.begin(), live.end(), t) != live.end();
}

bool InContact(const TriggerArea* a, const TriggerArea* b) {
    const auto& cs = Contacts();
    return std::any_of(cs.begin(), cs.end(),
                       [&](const Contact& c) { return (c.a == a && c.b == b) || (c.a == b && c.b == a); });
}

// The result tells the caller whether the contact was still there, and so whether its end remains
// to be told.
bool RemoveContact(const TriggerArea* a, const TriggerArea* b) {
    auto& cs = Contacts();
    auto it = std::find_if(cs.begin(), cs.end(),
                           [&](const Contact& c) { return (c.a == a && c.b == b) || (c.a == b && c.b == a); });
    if (it == cs.end()) return false;
    cs.erase(it);
    return true;
}

}  // namespace

TriggerArea::~TriggerArea() {
    // Normally gone at its disable already; never leave a dangling entry behind.
    std::erase(Live(), this);
    std::erase_if(Contacts(), [this](const Contact& c) { return Involves(c, this); });
}

void TriggerArea::Configure(const nlohmann::json& s) {
    const std::string kind = SettingOr(s, "shape", "box");
    if (kind == "circle") shape = Shape::Circle;
    else if (kind == "box") shape = Shape::Box;
    else std::cerr << "template: " << object().Path() << ": TriggerArea.shape \"" << kind << "\" is not box or circle\n";
    size = JsonVec2(s, "size", size);
    radius = SettingOr(s, "radius", radius);
    offset = JsonVec2(s, "offset", offset);
}

void TriggerArea::OnEnable() {
    // A second entry would have the area tested and counted twice.
    if (!IsLive(this)) Live().push_back(this);
}

void TriggerArea::OnDisable() {
    // The area leaves the live list before any handler runs, so a begin still waiting in the
    // current pass fails its IsLive check.
    std::erase(Live(), this);
    // Its contacts end now, while both objects are still there to be told.
    std::vector<Ref<TriggerArea>> others;
    for (const Contact& c : Contacts())
        if (Involves(c, this)) others.push_back((c.a == this ? c.b : c.a)->ref<TriggerArea>());
    // The contacts go before the handlers are called, so InContactWith already answers false
    // inside them and the same end is not told twice.
    std::erase_if(Contacts(), [this](const Contact& c) { return Involves(c, this); });
    const Ref<TriggerArea> self = ref<TriggerArea>();
    for (const auto& other : others) DeliverPair(self, other, false);
}

// Computed afresh from the present transforms, whereas InContactWith answers from the recorded
// contacts. Neither area has to be live.
bool TriggerArea::Overlaps(const TriggerArea& other) const {
    Vec3 right, up;
    if (!ScreenAxes(right, up)) return false;
    return Overlap(FootprintOf(*this, right, up), FootprintOf(other, right, up));
}

bool TriggerArea::InContactWith(const TriggerArea& other) const { return InContact(this, &other); }

std::size_t TriggerArea::LiveCount() { return Live().size(); }
std::size_t TriggerArea::ContactCount() { return Contacts().size(); }

void TriggerArea::TestContacts() {
    auto& live = Live();
    // One area alone can begin no contact, and with none recorded there is none to end.
    if (live.size() < 2 && Contacts().empty()) return;
    Vec3 right, up;
    // Without a camera the recorded contacts stay as they are: none begins and none ends.
    if (!ScreenAxes(right, up)) return;
    // Decide on the state at the start of the pass, then tell: a handler may change the areas.
    static std::vector<Footprint> prints;
    // Static so that the vectors keep their capacity from one pass to the next.
    static std::vector<std::pair<Ref<TriggerArea>, Ref<TriggerArea>>> ended, begun;
    prints.clear(), ended.clear(), begun.clear();
    for (const TriggerArea* t : live) prints.push_back(FootprintOf(*t, right, up));
    // The footprints run parallel to the live list, so a position in one serves for the other.
    // Contacts hold live areas, so the search finds them.
    auto index = [&](const TriggerArea* t) {
        return static_cast<std::size_t>(std::find(live.begin(), live.end(), t) - live.begin());
    };
    for (const Contact& c : Contacts())
        if (!Overlap(prints[index(c.a)], prints[index(c.b)]))
            ended.emplace_back(c.a->ref<TriggerArea>(), c.b->ref<TriggerArea>());
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j = i + 1; j < live.size(); ++j) {
            // Areas on one object form a compound shape and do not contact each other.
            if (&live[i]->object() == &live[j]->object()) continue;
            if (Overlap(prints[i], prints[j]) && !InContact(live[i], live[j]))
                begun.emplace_back(live[i]->ref<TriggerArea>(), live[j]->ref<TriggerArea>());
        }
    // Ends are told before begins. An earlier handler may have disabled one of the areas, which
    // told this end already; RemoveContact then answers false.
    for (const auto& [a, b] : ended)
        if (a && b && RemoveContact(a.get(), b.get())) DeliverPair(a, b, false);
    for (const auto& [a, b] : begun) {
        if (!a || !b || !IsLive(a.get()) || !IsLive(b.get()) || InContact(a.get(), b.get())) continue;
        // Recorded before it is told, so a begin handler that disables one of the areas finds the
        // contact and its end is delivered.
        Contacts().push_back({a.get(), b.get()});
        DeliverPair(a, b, true);
    }
}

}  // namespace host
