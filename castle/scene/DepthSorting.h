#pragma once
// The castle's depth rule: what stands lower on the screen is drawn in front. An order is
//   (offset x H) / 720 + 10000 - trunc(y x 10)
// with y the screen height in pixels from the bottom as the castle's default camera sees the point,
// H that camera's pixel height, both divisions truncating toward zero. The offset moves a thing
// forward (positive) or back by tenths of a pixel of a 720-pixel-high screen. Items, doors, the bed
// and the characters all take their orders from here.
#include <optional>

#include "host/math.h"

namespace host {
class Camera;
class Object;
}  // namespace host

namespace fh {

int DepthSortingOrder(int offset, float screenY, int pixelHeight);
int DepthSortingOrder(const host::Camera& camera, int offset, host::Vec3 world);
// The castle facade's default camera, else the drawing camera; null outside a scene with one.
const host::Camera* DepthSortingCamera();
// Through DepthSortingCamera; nothing without a camera.
std::optional<int> DepthSortingOrderAt(int offset, host::Vec3 world);

// A walk that orders the sprites of a tree, node first, children in order.
struct DepthWalk {
    int offset = 0;
    // Also order the sorting group of each visited node, with y taken at this object.
    const host::Object* groupsAt = nullptr;
    bool single = false;                // the node only, not its descendants
    const host::Object* skip = nullptr;  // a child that is not visited
};
void ApplyDepthOrder(host::Object& node, const DepthWalk& walk);

}  // namespace fh
