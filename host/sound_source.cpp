/*
 * Plays a named clip through an audio source made at the first Play and kept for later ones. Play
 * copies the public settings into it, so a change made while it sounds waits for the next Play.
 */
#include "host/sound_source.h"

#include <nlohmann/json.hpp>

#include "host/audio.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(SoundSource);

void SoundSource::Configure(const nlohmann::json& s) {
    clip = SettingOr(s, "clip", clip);
    folder = SettingOr(s, "folder", folder);
    loop = SettingOr(s, "loop", loop);
    volume = SettingOr(s, "volume", volume);
}

void SoundSource::Play() {
    if (clip.empty()) return;
    if (!source_) source_ = Audio::Get().CreateSource();
    // Set again only when name or folder differs from what the source holds.
    if (!source_->clip() || source_->clip()->name() != clip || source_->clip()->folder() != folder)
        source_->SetClip(folder, clip);
    source_->SetLoop(loop);
    source_->SetVolume(volume);
    source_->Play();
}

void SoundSource::Stop() {
    if (source_) source_->Stop();
}

bool SoundSource::IsPlaying() const { return source_ && source_->IsPlaying(); }

void SoundSource::OnDisable() { Stop(); }

}  // namespace host
