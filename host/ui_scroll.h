#pragma once
// A scroll view: a viewport that clips its content, which the player drags (or wheels) inside it.
//
// The content stays inside its bounds: when it is larger than the viewport along a scrolling axis,
// no gap opens at either edge; when it is smaller, it sits at the top (vertical) or the left
// (horizontal). After a drag it glides on (inertia), slowing down, and stops at the edges.
// Every draw command of its descendants is clipped to the viewport, and the pointer does not reach
// the parts of the content scrolled out of sight.
//
// Template settings:
//   "content": path of the content object (default "Viewport/Content", then "Content"). Its size is
//              that of its first interface element (a UiArea, often with a fitting UiLayout), or,
//              without one, the bounds of the elements below it.
//   "viewport": path of the viewport object (default "Viewport" when there is one, else the scroll
//              view's own object, whose "size" is then the viewport)
//   "horizontal": false, "vertical": true, "inertia": true,
//   "decelerationRate": 0.135   share of the speed left after one second of gliding
//   "scrollSensitivity": 40     pixels per wheel step
//   "clip": true
#include <string>

#include "host/components.h"
#include "host/ref.h"
#include "host/ui_input.h"
#include "host/ui_listeners.h"

namespace host {

class ScrollView : public UiElement, public PointerReceiver {
public:
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    bool clipContent = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 40;
    // The scroll position after each change (see ScrollPosition).
    Listeners<Vec2> scrolled;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnDisable() override;
    void OnFrame() override;
    void Emit(DrawList&, const Rect&, float) const override {}
    Rect HitRect() const override { return ViewportRect(); }
    bool ClipsDescendants(Rect& clip) const override;

    Object* content() const { return content_.get(); }
    void SetContent(Object* o);
    Object* viewport() const { return viewport_.get(); }
    void SetViewport(Object* o);
    Rect ViewportRect() const;  // canvas pixels
    Rect ContentRect() const;

    // x: 0 shows the left edge, 1 the right edge; y: 1 shows the top, 0 the bottom. An axis whose
    // content fits the viewport answers 0 (x) or 1 (y).
    Vec2 ScrollPosition() const;
    // Moves the content there (clamped to 0..1), for the axes that scroll; stops any gliding.
    void SetScrollPosition(Vec2 position);
    // Moves the content by canvas pixels along the axes that scroll, then keeps it in bounds.
    void ScrollBy(Vec2 pixels);
    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    bool AcceptsDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    bool AcceptsScroll() const override { return true; }
    void OnScroll(const PointerEvent& e) override;

private:
    void Resolve();
    Vec2 BoundsOffset() const;  // pixels that bring the content back inside its bounds
    // Moves and clamps; answers the part of the move the bounds took back.
    Vec2 Move(Vec2 pixels);
    void NotifyIfMoved();
    std::string contentPath_, viewportPath_;
    Ref<Object> content_, viewport_;
    Vec2 velocity_;
    Vec2 lastContentPos_;
    Vec2 lastNotified_{-1, -1};
    bool dragging_ = false;
};

}  // namespace host
