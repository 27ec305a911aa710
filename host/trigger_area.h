#pragma once
// Trigger areas: 2D shapes on objects that tell when they start and stop overlapping.
//
// Once a frame, right after the fixed steps, every pair of live areas on two different objects is
// tested in the main camera's screen plane (the plane every sprite of a turned castle faces, so two
// areas overlap where the player sees them overlap). A pair that begins to overlap calls
// OnContactBegin on each enabled behaviour of both objects, with the other object; a pair that
// stops calls OnContactEnd. An area that is disabled, deactivated or destroyed ends its contacts at
// once: the other side's behaviours get OnContactEnd while the leaving object still exists.
// Only the live areas are looked at (a list kept as they are enabled and disabled), never the tree.
//
// Settings: "shape": "box" (default, "size": [w, h]) or "circle" ("radius"), "offset": [x, y], all
// in the object's own x/y plane and scaled with it.
#include <cstddef>

#include "host/object.h"

namespace host {

class TriggerArea : public Behaviour {
public:
    enum class Shape { Box, Circle };
    Shape shape = Shape::Box;
    Vec2 size{1, 1};
    float radius = 0.5f;
    Vec2 offset;

    ~TriggerArea() override;
    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the two areas overlap now, in the main camera's screen plane (false without one).
    bool Overlaps(const TriggerArea& other) const;
    // Whether a contact with that area is under way.
    bool InContactWith(const TriggerArea& other) const;

    // The engine's pass; tests may call it too.
    static void TestContacts();
    static std::size_t LiveCount();
    static std::size_t ContactCount();
};

}  // namespace host
