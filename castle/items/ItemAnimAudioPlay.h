#pragma once
// Sounds an item's animations play: an animation event "PlayAudioClip" with an int argument plays
// the clip at that index once. Setting: "audioArray", the clips' names.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/animator.h"

namespace fh {

class ItemAnimAudioPlay : public host::Behaviour, public host::AnimationEventReceiver {
public:
    std::vector<std::string> audioArray;

    void Configure(const nlohmann::json& s) override;
    // The clip at `index`, once; nothing past the end of the list.
    void PlayAudioClip(int index);
    bool ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument& argument) override;
};

}  // namespace fh
