#pragma once
// A decoration that keeps turning about the world's forward (z) axis: the windmill's sails.
//
// Template setting: "speed" (degrees a second, default 3).
#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace fh {

class Rotate final : public host::Behaviour {
public:
    float speed = 3;
    void Configure(const nlohmann::json& s) override;
    void OnFrame() override;
};

}  // namespace fh
