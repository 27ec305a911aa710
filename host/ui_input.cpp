/*
 * Turns the pointer state of each frame into calls on PointerReceiver hooks, keeping press, hover
 * and selection between frames in one static state. DispatchPointer finds the element under the
 * pointer, settles hover, runs Release, Press or Hold, and ends with the wheel and the selected
 * object's keyboard hook. Hooks are called through Deliver, which keeps one receiver's exception
 * from stopping the others. Objects are remembered as Refs, since they may be gone by the next
 * frame. The click, hold and drag helpers work from the other end: they set the input and step
 * whole frames, so the same path is exercised.
 */
#include "host/ui_input.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <vector>

#include "host/components.h"
#include "host/engine.h"
#include "host/render.h"
#include "host/ui_listeners.h"

namespace host {

// libhost is a plain archive: the toolkit's type registrations (ui_types.cpp) would be left out of a
// program that never names those classes. The dispatcher is always linked (the frame calls it), so
// it pulls them in.
void LinkUiToolkit();

PointerReceiver::~PointerReceiver() = default;

// Falls back to stderr, so an exception can be reported even when no engine is running.
void ReportListenerError(const std::string& what, const std::string& where) {
    if (Engine::Running()) Engine::Get().ReportException(what, where);
    else std::cerr << "exception in " << where << ": " << what << "\n";
}

namespace {

// What must survive from one frame to the next. A lastFrame of 0 means that nothing has been
// dispatched yet, so lastPosition has no meaning.
struct DispatchState {
    std::uint64_t lastFrame = 0;
    Vec2 lastPosition;
    // Kept apart from underPointer: that reference can become empty when its element goes away,
    // while this answer stands until the next hit test.
    bool overUi = false;
    Ref<UiElement> underPointer;
    Ref<Object> hover;
    // The press.
    bool pressing = false;
    // Not reset by Release, so it can still be asked after the pointer went up.
    bool pressBeganOverUi = false;
    bool pressCancelled = false;  // a drag of another object took it over
    bool dragging = false;
    Vec2 pressPosition;
    double pressTime = 0;
    Ref<UiElement> pressHit;
    Ref<Object> press;
    // Found separately from press: pressing a row inside a scrolling list gives press the row and
    // drag the list.
    Ref<Object> drag;
    Ref<Object> selected;
};

DispatchState& RawState() {
    static DispatchState s;
    return s;
}

// A new engine counts its frames from 1 again: whatever was kept belongs to the last one. The
// dispatcher runs once a frame, so at dispatch an unchanged count means a new engine as well.
DispatchState& State(bool dispatching = false) {
    DispatchState& s = RawState();
    if (Engine::Running()) {
        // A drop from 500 to 1 resets the state. An equal count resets it only when dispatching,
        // because queries made later in the same frame see that same count and must keep what was
        // just stored.
        std::uint64_t frame = Engine::Get().clock().frameCount;
        if (frame < s.lastFrame || (dispatching && frame == s.lastFrame)) s = DispatchState{};
    }
    return s;
}

bool Usable(const Behaviour& b) { return b.IsActiveAndEnabled() && !b.DestroyPending(); }

// A null want accepts any usable receiver.
bool HasReceiver(const Object& o, bool (*want)(const PointerReceiver&)) {
    for (auto& b : o.behaviours())
        if (auto* r = dynamic_cast<PointerReceiver*>(b.get()); r && Usable(*b) && (!want || want(*r))) return true;
    return false;
}

// The search starts at the object itself, and a null start gives null.
Object* ReceiverAbove(Object* o, bool (*want)(const PointerReceiver&)) {
    for (; o; o = o->parent())
        if (HasReceiver(*o, want)) return o;
    return nullptr;
}

bool WantsDrag(const PointerReceiver& r) { return r.AcceptsDrag(); }
bool WantsScroll(const PointerReceiver& r) { return r.AcceptsScroll(); }

// Calls fn on every usable receiver of the object, in behaviour order; exceptions are reported.
template <class Fn>
void Deliver(Object* o, const char* what, Fn&& fn) {
    if (!o || o->DestroyPending()) return;
    // Collected before the first call, because a hook may add or remove behaviours while the list
    // is being walked. Each target is tested again right before its turn, so one that an earlier
    // hook disabled is skipped.
    std::vector<Ref<Behaviour>> targets;
    for (auto& b : o->behaviours())
        if (dynamic_cast<PointerReceiver*>(b.get())) targets.push_back(b->ref());
    for (auto& r : targets) {
        Behaviour* b = r.get();
        if (!b || !Usable(*b)) continue;
        try {
            fn(*dynamic_cast<PointerReceiver*>(b));
        } catch (const std::exception& ex) {
            ReportListenerError(ex.what(), std::string("pointer ") + what + " on " + o->Path());
        } catch (...) {
            ReportListenerError("unknown exception", std::string("pointer ") + what + " on " + o->Path());
        }
    }
}

// The new selection is stored before any hook runs, so hooks that ask for it get the new object.
// If A's deselect hook picks C on the way to B, the nested call selects C and B gets no OnSelect.
// Selecting the same object again sends nothing.
void ChangeSelection(DispatchState& s, Object* next) {
    Object* old = s.selected.get();
    if (old == next) return;
    s.selected = next ? next->ref() : Ref<Object>{};
    Deliver(old, "deselect", [](PointerReceiver& r) { r.OnDeselect(); });
    // A deselect hook may have chosen another selection already.
    if (s.selected.get() == next) Deliver(next, "select", [](PointerReceiver& r) { r.OnSelect(); });
}

// Reads s.hover for the inside flag, so hover must be up to date before events are made. Without a
// press heldSeconds is 0.
PointerEvent MakeEvent(const DispatchState& s, Vec2 pos, Vec2 delta, double now, Object* receiver) {
    PointerEvent ev;
    ev.position = pos;
    ev.pressPosition = s.pressPosition;
    ev.delta = delta;
    ev.heldSeconds = s.pressing ? static_cast<float>(now - s.pressTime) : 0.0f;
    ev.inside = receiver && s.hover.get() == receiver;
    return ev;
}

// The order is up, end drag, click. A cancelled press already had its OnPointerUp in Hold and gets
// neither that nor a click here. An object that is both pressed and dragged gets all three if the
// pointer is still over it.
void Release(DispatchState& s, Vec2 pos, Vec2 delta, double now) {
    Object* press = s.press.get();
    Object* drag = s.drag.get();
    if (!s.pressCancelled && press) {
        PointerEvent ev = MakeEvent(s, pos, delta, now, press);
        Deliver(press, "up", [&](PointerReceiver& r) { r.OnPointerUp(ev); });
    }
    if (s.dragging && drag) {
        PointerEvent ev = MakeEvent(s, pos, delta, now, drag);
        Deliver(drag, "end drag", [&](PointerReceiver& r) { r.OnEndDrag(ev); });
    }
    if (!s.pressCancelled && press && s.hover.get() == press) {
        PointerEvent ev = MakeEvent(s, pos, delta, now, press);
        Deliver(press, "click", [&](PointerReceiver& r) { r.OnPointerClick(ev); });
    }
    // Cleared only after the hooks, which can still ask for the pressed object and see the time
    // held.
    s.pressing = false;
    s.dragging = false;
    s.pressCancelled = false;
    s.press = {};
    s.drag = {};
}

// The press is recorded in full before any hook runs. With no receiver under the pointer the
// selection is cleared and no down event goes out.
void Press(DispatchState& s, Vec2 pos, double now, UiElement* hit, Object* hoverObject) {
    s.pressing = true;
    s.pressBeganOverUi = hit != nullptr;
    s.pressCancelled = false;
    s.dragging = false;
    s.pressPosition = pos;
    s.pressTime = now;
    s.pressHit = hit ? hit->ref<UiElement>() : Ref<UiElement>{};
    s.press = hoverObject ? hoverObject->ref() : Ref<Object>{};
    // Searched from the element hit, not from the pressed object, as a receiver that takes drags
    // may lie above one that does not.
    Object* drag = hit ? ReceiverAbove(&hit->object(), WantsDrag) : nullptr;
    s.drag = drag ? drag->ref() : Ref<Object>{};
    // Before OnPointerDown, so the receiver is already selected when the press arrives.
    ChangeSelection(s, hoverObject);
    PointerEvent ev = MakeEvent(s, pos, {}, now, hoverObject);
    Deliver(hoverObject, "down", [&](PointerReceiver& r) { r.OnPointerDown(ev); });
}

float DragThresholdOf(Object* o) {
    float t = kDefaultDragThreshold;
    bool any = false;
    if (!o) return t;
    for (auto& b : o->behaviours())
        if (auto* r = dynamic_cast<PointerReceiver*>(b.get()); r && Usable(*b) && r->AcceptsDrag()) {
            // The smallest threshold on the object wins. The first one replaces the default even
            // when larger: 15 and 20 give 15, not 10.
            t = any ? std::min(t, r->DragThreshold()) : r->DragThreshold();
            any = true;
        }
    return t;
}

void Hold(DispatchState& s, Vec2 pos, Vec2 delta, double now) {
    Object* drag = s.drag.get();
    if (!s.dragging && drag) {
        Vec2 moved = pos - s.pressPosition;
        // Measured from where the press began, so slow movement adds up: steps of 4 pixels along a
        // line pass a threshold of 10 on the third. The test against 0 keeps a threshold of 0 from
        // starting a drag with the pointer at rest.
        if (moved.Length() > 0 && moved.Length() >= DragThresholdOf(drag)) {
            s.dragging = true;
            Object* press = s.press.get();
            if (press && press != drag) {
                PointerEvent up = MakeEvent(s, pos, delta, now, press);
                Deliver(press, "up", [&](PointerReceiver& r) { r.OnPointerUp(up); });
                // From here on the pressed object gets no held, up or click events. When it is the
                // dragged object itself, the press goes on.
                s.pressCancelled = true;
            }
            PointerEvent ev = MakeEvent(s, pos, delta, now, drag);
            Deliver(drag, "begin drag", [&](PointerReceiver& r) { r.OnBeginDrag(ev); });
        }
    }
    // Also runs in the frame in which the drag began, so that frame's movement reaches OnDrag.
    // Earlier movement below the threshold is found only by comparing position with pressPosition.
    if (s.dragging && drag && (delta.x != 0 || delta.y != 0)) {
        PointerEvent ev = MakeEvent(s, pos, delta, now, drag);
        Deliver(drag, "drag", [&](PointerReceiver& r) { r.OnDrag(ev); });
    }
    if (!s.pressCancelled) {
        Object* press = s.press.get();
        PointerEvent ev = MakeEvent(s, pos, delta, now, press);
        Deliver(press, "held", [&](PointerReceiver& r) { r.OnPointerHeld(ev); });
    }
}

}  // namespace

void DispatchPointer(Engine& e) {
    static const bool linked = (LinkUiToolkit(), true);
    (void)linked;
    DispatchState& s = State(true);
    const InputState& in = e.input();
    const PointerState& p = in.pointer;
    const double now = e.clock().realTime;
    const Vec2 pos = p.position;
    const Vec2 delta = s.lastFrame == 0 ? Vec2{} : pos - s.lastPosition;
    // The interface is hit-tested again only when the pointer moved, pressed, released or scrolled:
    // what changed under a pointer at rest counts from its next event.
    const bool pick = s.lastFrame == 0 || pos.x != s.lastPosition.x || pos.y != s.lastPosition.y || p.wentDown ||
                      p.wentUp || in.wheel != 0;
    // Set after the two tests for the first frame above, which rely on the old value.
    s.lastFrame = e.clock().frameCount;

    // Without a new hit test the last results are used; they are null if their objects are gone.
    UiElement* hit = s.underPointer.get();
    Object* hoverObject = s.hover.get();
    if (pick) {
        hit = PickUiElement(e, pos);
        s.overUi = hit != nullptr;
        s.underPointer = hit ? hit->ref<UiElement>() : Ref<UiElement>{};
        hoverObject = hit ? ReceiverAbove(&hit->object(), nullptr) : nullptr;
    }

    // Hover.
    if (Object* old = s.hover.get(); old != hoverObject) {
        s.hover = hoverObject ? hoverObject->ref() : Ref<Object>{};
        // Made without a receiver, so inside is false for the exit; the same event is then reused
        // for the enter with it set to true.
        PointerEvent ev = MakeEvent(s, pos, delta, now, nullptr);
        Deliver(old, "exit", [&](PointerReceiver& r) { r.OnPointerExit(ev); });
        ev.inside = true;
        Deliver(hoverObject, "enter", [&](PointerReceiver& r) { r.OnPointerEnter(ev); });
    }
    // Dropped without OnDeselect: receivers on an inactive object are not usable, so Deliver would
    // skip them.
    if (Object* sel = s.selected.get(); sel && !sel->activeInHierarchy()) s.selected = {};

    // Both flags in one frame: released and pressed again when it is down now, else a quick tap.
    const bool upFirst = p.wentUp && p.wentDown && p.down;
    // With both flags set and the pointer down, the old press ends here and a new one starts
    // below. With the pointer up, Press runs first and the last Release follows, giving down, up
    // and click in one frame.
    if (upFirst && s.pressing) Release(s, pos, delta, now);
    if (p.wentDown) {
        if (s.pressing) Release(s, pos, delta, now);  // the last release never came
        Press(s, pos, now, hit, hoverObject);
    }
    else if (s.pressing && p.down) Hold(s, pos, delta, now);
    if (s.pressing && !p.down) Release(s, pos, delta, now);  // includes a release that never came

    if (in.wheel != 0 && hit) {
        Object* target = ReceiverAbove(&hit->object(), WantsScroll);
        PointerEvent ev = MakeEvent(s, pos, delta, now, target);
        ev.wheel = in.wheel;
        Deliver(target, "scroll", [&](PointerReceiver& r) {
            // Deliver reaches every usable receiver on the object, but only one of them need
            // accept scrolling, so each is asked again.
            if (r.AcceptsScroll()) r.OnScroll(ev);
        });
    }
    // Read again after the press, so a newly selected object gets the keyboard in the same frame.
    if (Object* sel = s.selected.get())
        Deliver(sel, "keyboard", [&](PointerReceiver& r) { r.OnKeyboard(in); });
    s.lastPosition = pos;
}

bool PointerOverUi() { return State().overUi; }
bool PressBeganOverUi() { return State().pressBeganOverUi; }
UiElement* UiElementUnderPointer() { return State().underPointer.get(); }
Object* PressedObject() { return State().pressing ? State().press.get() : nullptr; }

Object* SelectedObject() { return State().selected.get(); }
// Hooks run inside this call, without waiting for the next dispatch.
void SelectObject(Object* object) { ChangeSelection(State(), object); }
void ClearSelection() { ChangeSelection(State(), nullptr); }

void PressAt(Vec2 p) { Engine::Get().input().PointerDown(p); }
void MoveTo(Vec2 p) { Engine::Get().input().PointerMove(p); }
void ReleaseAt(Vec2 p) { Engine::Get().input().PointerUp(p); }

// Uses the first enabled element in behaviour order; a rect at (100, 50) of 40 by 20 gives (120,
// 60). On false, centre is left untouched.
bool ElementCentre(const Object& o, Vec2& centre) {
    if (!o.activeInHierarchy() || o.DestroyPending()) return false;
    for (auto& b : o.behaviours())
        if (auto* u = dynamic_cast<UiElement*>(b.get()); u && u->enabled() && !u->DestroyPending()) {
            Rect r = u->HitRect();
            centre = {r.x + r.w / 2, r.y + r.h / 2};
            return true;
        }
    return false;
}

bool ElementCentre(std::string_view path, Vec2& centre) {
    Object* o = Engine::Get().Find(path);
    return o && ElementCentre(*o, centre);
}

// An object counts as within itself.
static bool Within(const Object* o, const Object& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// The element hit lies on the target or below it, or the press went to a receiver on the target or
// above it (a toggle's label reaches the toggle).
static bool PressReached(const Object& target) {
    DispatchState& s = State();
    // The element recorded at the press, not the one under the pointer now, which may have changed
    // during the frame.
    UiElement* hit = s.pressHit.get();
    if (!hit) return false;
    if (Within(&hit->object(), target)) return true;
    Object* press = s.press.get();
    return press && Within(&target, *press);
}

bool Click(Object& object) {
    Vec2 c;
    if (!ElementCentre(object, c)) return false;
    // A step runs a whole frame, in which the object may be destroyed; the reference then tests
    // false and the answer is false.
    Ref<Object> keep = object.ref();
    Engine& e = Engine::Get();
    PressAt(c);
    e.Step();
    // Asked before the release is stepped, because Release empties the pressed object. The release
    // follows even when the press missed, so the pointer does not stay down.
    bool reached = keep && PressReached(*keep);
    ReleaseAt(c);
    e.Step();
    return reached;
}

bool ClickPath(std::string_view path) {
    Object* o = Engine::Get().Find(path);
    return o && Click(*o);
}

bool HoldPath(std::string_view path, float seconds) {
    Object* o = Engine::Get().Find(path);
    Vec2 c;
    if (!o || !ElementCentre(*o, c)) return false;
    Ref<Object> keep = o->ref();
    Engine& e = Engine::Get();
    PressAt(c);
    e.Step();
    bool reached = keep && PressReached(*keep);
    // Counted from the end of the press frame. The small tolerance in the loop absorbs rounding:
    // ten steps of 0.1 add up to slightly less than 1 and would otherwise cost an extra frame.
    // With 0 seconds the release follows directly.
    const double until = e.clock().realTime + seconds;
    while (e.clock().realTime + 1e-9 < until) e.Step();
    ReleaseAt(c);
    e.Step();
    return reached;
}

void DragFromTo(Vec2 from, Vec2 to, int frames) {
    Engine& e = Engine::Get();
    PressAt(from);
    e.Step();
    // At least one move, which also keeps the division below from dividing by zero.
    frames = std::max(frames, 1);
    for (int i = 1; i <= frames; ++i) {
        // Taken from the start each time, so rounding does not build up: 0 to 100 in 4 frames
        // visits 25, 50, 75 and 100.
        float t = static_cast<float>(i) / static_cast<float>(frames);
        MoveTo(from + (to - from) * t);
        e.Step();
    }
    ReleaseAt(to);
    e.Step();
}

}  // namespace host
