/*
 * Reads the sound setting anew at each enable, so a change made while the object is shown counts
 * from the next enable on.
 */
#include "castle/scene/PlayBeeAudio.h"

#include "core/data/UserDataManager.h"
#include "host/sound_source.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PlayBeeAudio);

void PlayBeeAudio::OnEnable() {
    if (!UserDataManager::Instance().GetService().soundEnabled) return;
    auto* source = object().Get<host::SoundSource>();
    if (source && source->enabled()) source->Play();
}

}  // namespace fh
