/*
 * Sets the camera's size once, in OnStart, on the camera that OnWake found.
 */
#include "castle/camera/CameraHelper.h"

#include "host/components.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CameraHelper);

void CameraHelper::OnWake() {
    if (auto* c = object().Get<host::Camera>()) cam_ = c->ref<host::Camera>();
}

void CameraHelper::OnStart() {
    host::Camera* c = cam_.get();
    if (!c) return;
    // A 1920 x 1080 screen gives 0.5625 x 3.8 = 2.14.
    c->orthographicSize = static_cast<float>(c->pixelHeight()) / static_cast<float>(c->pixelWidth()) * 3.8f;
}

}  // namespace fh
