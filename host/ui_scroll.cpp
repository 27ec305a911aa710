/*
 * Dragging, the wheel, gliding and calls from code all shift the content through Move, which drops
 * the axes that do not scroll and then pulls the content back within the bounds given by
 * BoundsOffset. Rectangles are in canvas pixels with y upwards, so the top of one is y + h. During
 * a drag, OnDrag moves the content while OnFrame measures its speed from lastContentPos_; after
 * release OnFrame uses that speed to glide. NotifyIfMoved then compares scroll positions and tells
 * listeners about a difference.
 */
#include "host/ui_scroll.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/ui_geometry.h"
#include "host/ui_settings.h"

namespace host {

void ScrollView::Configure(const nlohmann::json& s) {
    UiElement::Configure(s);
    if (!s.is_object()) return;
    contentPath_ = SettingOr(s, "content", contentPath_);
    viewportPath_ = SettingOr(s, "viewport", viewportPath_);
    horizontal = SettingOr(s, "horizontal", horizontal);
    vertical = SettingOr(s, "vertical", vertical);
    inertia = SettingOr(s, "inertia", inertia);
    // Kept within 0 to 1 so that gliding cannot speed up.
    decelerationRate = std::clamp(SettingOr(s, "decelerationRate", decelerationRate), 0.0f, 1.0f);
    scrollSensitivity = SettingOr(s, "scrollSensitivity", scrollSensitivity);
    clipContent = SettingOr(s, "clip", clipContent);
}

void ScrollView::OnWake() { Resolve(); }

void ScrollView::OnStart() {
    // Looks again for content that was not there at wake-up; references already found are kept.
    Resolve();
    if (Object* c = content_.get()) lastContentPos_ = CanvasPosition(*c);
}

void ScrollView::Resolve() {
    Object& self = object();
    if (!viewport_) {
        Object* v = viewportPath_.empty() ? self.Find("Viewport") : self.Find(viewportPath_);
        if (!v && !viewportPath_.empty())
            std::cerr << "interface: " << self.Path() << ": no viewport at \"" << viewportPath_ << "\"\n";
        // Falls back to the view's own object, so viewport_ is set after the first call and is not
        // searched for again. Content has no such fallback: it stays empty, and the methods that
        // use it check for that.
        viewport_ = (v ? v : &self)->ref();
    }
    if (!content_) {
        Object* c = nullptr;
        if (!contentPath_.empty()) {
            c = self.Find(contentPath_);
            if (!c) std::cerr << "interface: " << self.Path() << ": no content at \"" << contentPath_ << "\"\n";
        } else {
            c = self.Find("Viewport/Content");
            if (!c) c = self.Find("Content");
        }
        if (c) content_ = c->ref();
    }
}

void ScrollView::SetContent(Object* o) {
    content_ = o ? o->ref() : Ref<Object>{};
    velocity_ = {};
    // Without this, a drag in progress would measure the distance between the old and new content
    // as speed.
    if (o) lastContentPos_ = CanvasPosition(*o);
}

void ScrollView::SetViewport(Object* o) { viewport_ = (o ? o : &object())->ref(); }

// Does not test enabled(), so a disabled element still supplies its rectangle, unlike in Bounds.
static UiElement* FirstElementOf(const Object& o, const UiElement* except) {
    for (auto& b : o.behaviours())
        if (auto* u = dynamic_cast<UiElement*>(b.get()); u && u != except && !u->DestroyPending()) return u;
    return nullptr;
}

Rect ScrollView::ViewportRect() const {
    Object* v = viewport_.get();
    if (v && v != &object())
        if (UiElement* e = FirstElementOf(*v, this)) return e->CanvasRect();
    return CanvasRect();
}

static void Union(Rect& acc, bool& any, const Rect& r) {
    // The first rectangle is copied rather than merged: joining {100, 100, 50, 50} with an empty
    // one at the origin would give {0, 0, 150, 150}.
    if (!any) {
        acc = r;
        any = true;
        return;
    }
    float x0 = std::min(acc.x, r.x), y0 = std::min(acc.y, r.y);
    float x1 = std::max(acc.x + acc.w, r.x + r.w), y1 = std::max(acc.y + acc.h, r.y + r.h);
    acc = {x0, y0, x1 - x0, y1 - y0};
}

// An inactive object drops its whole subtree, while a disabled element drops only itself and the
// children below still count.
static void Bounds(const Object& o, Rect& acc, bool& any) {
    if (!o.activeSelf() || o.DestroyPending()) return;
    for (auto& b : o.behaviours())
        if (auto* u = dynamic_cast<UiElement*>(b.get()); u && u->enabled() && !u->DestroyPending())
            Union(acc, any, u->CanvasRect());
    for (auto& c : o.children()) Bounds(*c, acc, any);
}

Rect ScrollView::ContentRect() const {
    Object* c = content_.get();
    if (!c) return {};
    // An element on the content decides the size alone, even if children reach beyond it.
    if (UiElement* e = FirstElementOf(*c, nullptr)) return e->CanvasRect();
    Rect acc;
    bool any = false;
    for (auto& ch : c->children()) Bounds(*ch, acc, any);
    if (!any) {
        Vec2 p = CanvasPosition(*c);
        return {p.x, p.y, 0, 0};
    }
    return acc;
}

bool ScrollView::ClipsDescendants(Rect& clip) const {
    if (!clipContent) return false;
    clip = ViewportRect();
    return true;
}

Vec2 ScrollView::BoundsOffset() const {
    Rect c = ContentRect(), v = ViewportRect();
    Vec2 d;
    if (vertical) {
        float ct = c.y + c.h, vt = v.y + v.h;
        // With a viewport from 0 to 300 and content 500 high, y = -250 leaves the top at 250 and
        // gives +50, y = 20 gives -20, and y = -150 needs nothing. The fitting case belongs to the
        // first test so that small content sticks to the top.
        if (c.h <= v.h || ct < vt) d.y = vt - ct;  // a gap at the top (or it all fits): to the top
        else if (c.y > v.y) d.y = v.y - c.y;       // a gap at the bottom
    }
    if (horizontal) {
        float cr = c.x + c.w, vr = v.x + v.w;
        if (c.w <= v.w || c.x > v.x) d.x = v.x - c.x;
        else if (cr < vr) d.x = vr - cr;
    }
    return d;
}

// The correction is measured after the move, so the rectangles must already reflect it. If 80
// pixels are asked for and 30 fit, the answer is -50. A zero move just restores the bounds.
Vec2 ScrollView::Move(Vec2 px) {
    Object* c = content_.get();
    if (!c) return {};
    if (!horizontal) px.x = 0;
    if (!vertical) px.y = 0;
    if (px.x != 0 || px.y != 0) MoveByPixels(*c, px);
    Vec2 back = BoundsOffset();
    if (back.x != 0 || back.y != 0) MoveByPixels(*c, back);
    return back;
}

void ScrollView::ScrollBy(Vec2 pixels) {
    Move(pixels);
    NotifyIfMoved();
}

Vec2 ScrollView::ScrollPosition() const {
    Rect c = ContentRect(), v = ViewportRect();
    Vec2 p{0, 1};
    if (c.w > v.w) p.x = std::clamp((v.x - c.x) / (c.w - v.w), 0.0f, 1.0f);
    // The size test also keeps the divisor above zero. Content 500 high whose top is 50 above that
    // of a 300 viewport gives 1 - 50 / 200 = 0.75.
    if (c.h > v.h) p.y = std::clamp(1 - ((c.y + c.h) - (v.y + v.h)) / (c.h - v.h), 0.0f, 1.0f);
    return p;
}

void ScrollView::SetScrollPosition(Vec2 pos) {
    Object* o = content_.get();
    if (!o) return;
    velocity_ = {};
    Rect c = ContentRect(), v = ViewportRect();
    Vec2 d;
    // The inverse of ScrollPosition, expressed as a distance from the current place. A coordinate
    // that is not finite leaves its axis where it is.
    if (std::isfinite(pos.x) && c.w > v.w) d.x = (v.x - std::clamp(pos.x, 0.0f, 1.0f) * (c.w - v.w)) - c.x;
    if (std::isfinite(pos.y) && c.h > v.h)
        d.y = ((v.y + v.h) + (1 - std::clamp(pos.y, 0.0f, 1.0f)) * (c.h - v.h)) - (c.y + c.h);
    Move(d);
    lastContentPos_ = CanvasPosition(*o);
    NotifyIfMoved();
}

void ScrollView::OnBeginDrag(const PointerEvent&) {
    dragging_ = true;
    velocity_ = {};
    if (Object* c = content_.get()) lastContentPos_ = CanvasPosition(*c);
}

void ScrollView::OnDrag(const PointerEvent& e) {
    // After OnDisable has cancelled a drag, further drag events are ignored until a new one
    // begins.
    if (!dragging_) return;
    Move(e.delta);
    NotifyIfMoved();
}

// velocity_ is kept, since it is what the glide starts from.
void ScrollView::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollView::OnScroll(const PointerEvent& e) {
    // The wheel turned away from the player shows what lies above (or, scrolling sideways, to the left).
    float step = e.wheel * scrollSensitivity;
    velocity_ = {};
    // Content moves down to reveal what is above: one step at sensitivity 40 shifts it by -40.
    // When both axes scroll, the wheel drives the vertical one.
    if (vertical) Move({0, -step});
    else Move({step, 0});
    NotifyIfMoved();
}

void ScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollView::OnFrame() {
    Object* c = content_.get();
    if (!c) return;
    float dt = Engine::Get().clock().unscaledDeltaTime;
    if (dragging_) {
        Vec2 now = CanvasPosition(*c);
        if (dt > 0) {
            Vec2 v = (now - lastContentPos_) * (1.0f / dt);
            // Smooths the measured speed: at dt 0.02 a fifth of the difference is taken, so a
            // steady 500 reads 100, then 180. The cap stops a long frame from overshooting.
            // Holding still before release lets the speed fade, so there is little or no glide.
            float k = std::min(1.0f, dt * 10);
            velocity_ = velocity_ + (v - velocity_) * k;
        }
    } else if (inertia && (velocity_.x != 0 || velocity_.y != 0) && dt > 0) {
        Vec2 back = Move(velocity_ * dt);
        if (back.x != 0) velocity_.x = 0;  // stopped by an edge
        if (back.y != 0) velocity_.y = 0;
        // Raising the rate to dt makes the slowdown independent of frame rate: a rate of 0.25
        // keeps half the speed after half a second, however many frames that took.
        float keep = std::pow(decelerationRate, dt);
        velocity_ = velocity_ * keep;
        // Multiplying alone would only approach zero, so speeds under one pixel per second are
        // ended here.
        if (std::abs(velocity_.x) < 1) velocity_.x = 0;
        if (std::abs(velocity_.y) < 1) velocity_.y = 0;
    } else {
        velocity_ = {};
        Move({});  // the content may have changed size or been moved by code
    }
    // Taken after this frame's moves, so the next frame of a drag measures just what happened in
    // between.
    lastContentPos_ = CanvasPosition(*c);
    NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
    Vec2 p = ScrollPosition();
    if (p == lastNotified_) return;
    // Real positions lie within 0 to 1, so the initial -1 marks that none has been recorded yet;
    // the first one is stored silently.
    bool first = lastNotified_.x < 0;
    // Stored before the listeners run, so one that scrolls the view again is compared with the new
    // position.
    lastNotified_ = p;
    if (!first) scrolled.Invoke("scroll on " + object().Path(), p);
}

}  // namespace host
