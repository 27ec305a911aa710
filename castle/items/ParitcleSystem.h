#pragma once
// The script on a particle build-effect template: it does no dressing, and tells its item that the
// effect is over when its lifetime has run out. Every copy tells. Setting: "lifetime" (seconds, 5).
#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace fh {

class ItemAnim;

class ParitcleSystem : public host::Behaviour {
public:
    float lifetime = 5;
    float timer = 0;
    bool isFinish = false;
    host::Ref<ItemAnim> currItemAnim;

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    void OnFrame() override;
    // Takes the item on `tempTransform`.
    void Enter(host::Object& tempTransform);
};

}  // namespace fh
