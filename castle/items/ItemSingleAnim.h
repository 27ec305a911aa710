#pragma once
// A castle item built without a style choice by one animation: after the character part and the
// delay its first style shows while the build animator plays its state once; the build is reported
// and then the animator stops.
//
// Template setting: "effectAnimator", the path below the item of the object whose Animator plays
// the build (switched off until then).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemAnim.h"

namespace host {
class Animator;
}

namespace fh {

class ItemSingleAnim : public ItemAnim {
public:
    host::Ref<host::Animator> effectAnimator;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void PlayEffect(float roleAnimWaitEffectTime) override;

private:
    host::Routine Build(float delay);
    std::string animatorPath_;
};

}  // namespace fh
