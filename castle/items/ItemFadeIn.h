#pragma once
// A build-only castle item whose build fades its showing sprites in from clear (their colour,
// tint included, becomes white as they come), then squashes and stretches as ItemDesignAnim does.
//
// Template setting: "fadeInTime" (seconds, 1.5).
#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemDesignAnim.h"

namespace fh {

class ItemFadeIn : public ItemDesignAnim {
public:
    float fadeInTime = 1.5f;

    void Configure(const nlohmann::json& s) override;
    void PlayEffect(float roleAnimWaitEffectTime) override;

private:
    host::Routine FadeIn(float delay);
};

}  // namespace fh
