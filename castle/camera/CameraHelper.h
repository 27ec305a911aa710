#pragma once
// Fits its camera's size to the screen's shape when it starts: height / width x 3.8.
#include "host/object.h"

namespace host {
class Camera;
}

namespace fh {

class CameraHelper final : public host::Behaviour {
public:
    void OnWake() override;
    void OnStart() override;

private:
    host::Ref<host::Camera> cam_;
};

}  // namespace fh
