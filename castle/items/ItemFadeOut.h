#pragma once
// A build-only castle item whose build lifts the pieces of its unbuilt look away one after another:
// its style objects show beneath, each sprite under the unbuilt look rises (its step-animation
// string) as it fades out, a puff of the effect template on each, the pieces "perItemWaitTime"
// apart. The build is reported once the last piece has started and its wait is over; the unbuilt
// look goes "fadeOutTime" + "perItemWaitTime" after that.
//
// Template settings: "animStep" ("M(0,1,0)2"), "fadeOutTime" (2), "perItemWaitTime" (0.5),
// "audioSource" (a sound clip's name, played once as the pieces go; "" none) and the item's.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/items/StepAnimation.h"

namespace fh {

class ItemFadeOut : public ItemAnim {
public:
    std::string animStep = "M(0,1,0)2";
    float fadeOutTime = 2;
    float perItemWaitTime = 0.5f;
    std::string audioSource;

    void Configure(const nlohmann::json& s) override;
    void PlayEffect(float roleAnimWaitEffectTime) override;

private:
    host::Routine Build(float delay);
    void StartPiece(host::Sprite& piece, const std::vector<AnimStep>& steps);
    host::Routine FadeSprite(host::Ref<host::Sprite> sprite);
};

}  // namespace fh
