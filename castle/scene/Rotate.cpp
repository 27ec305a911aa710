#include "castle/scene/Rotate.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Rotate);

void Rotate::Configure(const nlohmann::json& s) { speed = host::SettingOr(s, "speed", speed); }

void Rotate::OnFrame() {
    const float deg = speed * host::Engine::Get().clock().deltaTime;
    const float h = deg * 3.14159265358979f / 360.0f;  // half the angle, in radians
    const host::Quat turn{0, 0, std::sin(h), std::cos(h)};
    // About the world axis: the turn applies after the object's own rotation.
    object().SetRotation(turn * object().rotation());
}

}  // namespace fh
