#pragma once
// The pointer dispatcher: turns the frame's pointer state into interface events.
//
// Once a frame, right after input is sampled and before starts and per-frame calls, the engine
// calls DispatchPointer. It picks the topmost element under the pointer (PickUiElement: groups with
// blocksRaycasts off let the pointer through) and walks up from that element's object to the first
// object carrying an enabled PointerReceiver: that object gets the events, all of its receivers in
// behaviour order. A panel's background with no receiver above it swallows the pointer.
//
//   press     the pointer went down over the object          OnPointerDown
//   held      every later frame while it stays down          OnPointerHeld (long presses)
//   release   the pointer went up (wherever it is)           OnPointerUp to the pressed object
//   click     released over the object that was pressed      OnPointerClick
//   drag      moved DragThreshold() pixels from the press    OnBeginDrag / OnDrag / OnEndDrag to the first
//             object at or above the pressed element whose receiver AcceptsDrag(); when that is not
//             the pressed object, the press is cancelled (OnPointerUp, no click): a list scrolls
//             instead of clicking its row
//   hover     the receiver object under the pointer changed  OnPointerExit / OnPointerEnter
//   wheel     input().wheel over an AcceptsScroll() receiver OnScroll
//   selection a press selects the pressed object (nothing: clears); the selected object's receivers
//             get OnSelect / OnDeselect, and OnKeyboard every frame while selected (input fields)
// Whether a receiver reacts is its own business: a Selectable that is not interactable, or lies
// under a UiGroup with interactable off, ignores the events.
//
// Tests drive it through the input state: ClickPath("UI/Dialog/Close") presses at the centre of
// the element's hit rect, steps one frame (frame A: press delivered), releases there and steps one
// more frame (frame B: release and click delivered at the start of frame B, before its starts and
// per-frame calls, so those already see what the click did). When ClickPath returns, frame B has
// run to its end. A press and a release set within one frame (a quick tap) click in that frame.
#include <string>
#include <string_view>

#include "host/math.h"

namespace host {

class Engine;
class Object;
class UiElement;
struct InputState;

// Movement that turns a press into a drag, in canvas pixels.
inline constexpr float kDefaultDragThreshold = 10.0f;

struct PointerEvent {
    Vec2 position;        // canvas pixels now (origin lower-left, y up)
    Vec2 pressPosition;   // where the press began
    Vec2 delta;           // movement since the last frame
    float heldSeconds = 0;  // real seconds since the press
    bool inside = false;  // the pointer is over the receiving object now
    float wheel = 0;      // OnScroll: wheel steps, positive away from the user
};

// Implemented by behaviours that take pointer events (next to Behaviour: `class X : public Behaviour,
// public PointerReceiver`). All hooks are called at the dispatch point of the frame; structural
// changes made in them follow the usual rules (destroys at frame end).
class PointerReceiver {
public:
    virtual ~PointerReceiver();
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerHeld(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual bool AcceptsDrag() const { return false; }
    virtual float DragThreshold() const { return kDefaultDragThreshold; }
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual bool AcceptsScroll() const { return false; }
    virtual void OnScroll(const PointerEvent&) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual void OnKeyboard(const InputState&) {}
};

// Called by the engine once a frame, after input sampling.
void DispatchPointer(Engine& engine);

// ---- Queries for world input (the board, the castle): ignore presses that land on the interface.
// The pointer is over an element that takes raycasts this frame (a dialog's background shields the
// world as much as its buttons do).
bool PointerOverUi();
// The current (or last) press began over the interface.
bool PressBeganOverUi();
// The element under the pointer this frame, or null.
UiElement* UiElementUnderPointer();
// The object whose receivers got the current press, or null.
Object* PressedObject();

// ---- Selection (keyboard focus).
Object* SelectedObject();
void SelectObject(Object* object);  // null clears; OnDeselect / OnSelect as for a press
void ClearSelection();

// ---- Test and tool helpers. They set the engine's input state; the Step helpers run frames.
void PressAt(Vec2 canvasPoint);    // pointer down there (delivered by the next frame)
void MoveTo(Vec2 canvasPoint);     // pointer moves there
void ReleaseAt(Vec2 canvasPoint);  // pointer up there
// The centre of the hit rect of the first element on the object at `path` (active scene, then kept
// objects); false when there is no such active element.
bool ElementCentre(std::string_view path, Vec2& centre);
bool ElementCentre(const Object& object, Vec2& centre);
// Press, step a frame, release, step a frame (see above). Answers whether the press reached the
// object at `path`: the element hit lies on it or below it, or the receiver that took the press is
// on it or above it (a toggle's label). False when the path names no active element, or something
// on top took the press. Whether that became a click is for the receiver to say.
bool ClickPath(std::string_view path);
bool Click(Object& object);
// Press at the path's centre and keep holding for `seconds` of frames, then release (one more frame).
bool HoldPath(std::string_view path, float seconds);
// Press at `from`, step, move to `to` in `frames` equal steps (one frame each), release, step.
void DragFromTo(Vec2 from, Vec2 to, int frames);

}  // namespace host
