/*
 * Turns a world position into a drawing order through the castle's camera and writes it to one
 * object or a whole tree. The overloads build on each other: the camera supplies the screen height
 * and the pixel height, and the integer formula does the rest. The camera is chosen once per walk,
 * so a tree is ordered from a single view.
 */
#include "castle/scene/DepthSorting.h"

#include "castle/camera/CameraControl.h"
#include "host/components.h"

namespace fh {

// Offset 20, height 1080 and y 300.5 give 20 x 1080 / 720 = 30, then 30 + 10000 - 3005 = 7025. The
// product comes before the division, so small offsets are not lost to truncation.
int DepthSortingOrder(int offset, float screenY, int pixelHeight) {
    // 32-bit integer arithmetic, as the orders were always computed.
    return offset * pixelHeight / 720 + 10000 - static_cast<int>(screenY * 10.0f);
}

int DepthSortingOrder(const host::Camera& camera, int offset, host::Vec3 world) {
    return DepthSortingOrder(offset, camera.WorldToScreen(world).y, camera.pixelHeight());
}

const host::Camera* DepthSortingCamera() {
    if (auto* facade = CameraControl::Instance(); facade && facade->defaultCamera) return facade->defaultCamera.get();
    return host::Camera::Main();
}

std::optional<int> DepthSortingOrderAt(int offset, host::Vec3 world) {
    const host::Camera* camera = DepthSortingCamera();
    if (!camera) return std::nullopt;
    return DepthSortingOrder(*camera, offset, world);
}

static void Walk(const host::Camera& camera, host::Object& node, const DepthWalk& w) {
    // The group's order uses the place of groupsAt, while the sprite below uses the node's own.
    if (w.groupsAt)
        if (auto* group = node.Get<host::SortingGroup>())
            group->sortingOrder = DepthSortingOrder(camera, w.offset, w.groupsAt->position());
    if (auto* sprite = node.Get<host::Sprite>()) sprite->sortingOrder = DepthSortingOrder(camera, w.offset, node.position());
    if (w.single) return;
    for (const auto& child : node.children())
        if (child.get() != w.skip) Walk(camera, *child, w);
}

void ApplyDepthOrder(host::Object& node, const DepthWalk& walk) {
    if (const host::Camera* camera = DepthSortingCamera()) Walk(*camera, node, walk);
}

}  // namespace fh
