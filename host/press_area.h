#pragma once
// Press areas: a box or a circle in its object's local x/y plane that the pointer presses in world
// space, seen through the main camera (the castle's furniture, say).
//
// Once a frame, right after the interface's pointer events, the engine calls DispatchPressAreas.
// Only a frame in which the pointer went down or up does any work: a press tests the enabled areas
// under the pointer and gives it to the topmost one, by the drawing order of the sprites under the
// area's object (an area that draws nothing lies below every one that does; equal orders go to the
// one later in the tree, drawn later); the release goes to the area that took the press, wherever
// the pointer is then. The behaviours of that object that are PressAreaReceivers get the down and
// the up. Presses over the interface are delivered too: a receiver that must not react there asks
// the interface itself (PointerOverUi).
//
// Template settings of PressArea: "shape" ("box" or "circle"), "center" [x, y], "size" [w, h]
// (box), "radius" (circle), in the object's local units (those of its sprites at scale 1).
// Switching the behaviour off takes the area out of the test.
#include <nlohmann/json_fwd.hpp>

#include "host/math.h"
#include "host/object.h"

namespace host {

class Engine;

class PressArea : public Behaviour {
public:
    enum class Shape { Box, Circle };
    Shape shape = Shape::Box;
    Vec2 center;
    Vec2 size{1, 1};
    float radius = 0.5f;

    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the canvas point (pixels, origin lower-left) lies on the area, seen through `camera`
    // (the main camera when null); false without a camera or when the area is seen edge-on.
    bool Contains(Vec2 canvasPoint, const class Camera* camera = nullptr) const;
};

// Implemented by behaviours on an area's object (next to Behaviour, as PointerReceiver is).
class PressAreaReceiver {
public:
    virtual ~PressAreaReceiver();
    virtual void OnPressAreaDown() {}
    virtual void OnPressAreaUp() {}
};

// Called by the engine once a frame, after the interface's pointer events.
void DispatchPressAreas(Engine& engine);
// The object whose area holds the current press, or null.
Object* PressedAreaObject();

}  // namespace host
