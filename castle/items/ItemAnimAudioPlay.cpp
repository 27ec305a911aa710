/*
 * Turns the integer of an animation event into a clip name from the settings and hands that clip
 * to the AudioManager.
 */
#include "castle/items/ItemAnimAudioPlay.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "core/audio/AudioManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemAnimAudioPlay);

void ItemAnimAudioPlay::Configure(const nlohmann::json& s) { audioArray = PathList(s, "audioArray", object().Path()); }

void ItemAnimAudioPlay::PlayAudioClip(int index) {
    // The index comes from animation data, so both ends are checked: with three clips, 0 to 2 play
    // while -1 and 3 do nothing.
    if (index < 0 || index >= static_cast<int>(audioArray.size())) return;
    const std::string& clip = audioArray[static_cast<std::size_t>(index)];
    if (clip.empty()) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(clip, false, 1.0f);
}

bool ItemAnimAudioPlay::ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument& argument) {
    if (function != "PlayAudioClip") return false;
    PlayAudioClip(argument.intParameter);
    return true;
}

}  // namespace fh
