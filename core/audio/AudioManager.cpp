/*
 * Plays the game's sound effects and music from two dictionaries of ready-made sources, filled
 * once on wake and keyed by clip name. Direct calls play or stop a source at once, while fades,
 * delayed repeats and cutscene or idle rows run as routines that change the same sources frame by
 * frame. Since a clip has one source, whichever call or routine touches it last decides its volume
 * and looping. The frame loop of UpdateManager drives the timed volume changes and the countdown
 * that keeps an effect from being repeated too soon.
 */
#include "core/audio/AudioManager.h"

#include <cmath>

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/loop/UpdateManager.h"
#include "cutscene/IdleMusicManager.h"
#include "cutscene/PlotMusicManager.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(AudioManager);

namespace {
float FrameTime() { return host::Time().deltaTime; }
}  // namespace

void AudioManager::OnWake() {
    SceneSingleton::OnWake();
    // Created once at start-up; the music goes on through every scene switch.
    host::Engine::Get().KeepAcrossScenes(object());
    DebugUtils::Log(DebugType::Other, "load audio listener");
    // Both effect folders fill one dictionary, so the order counts: for a name found in both, the
    // clip from "Sound" is the one kept.
    LoadFolder("Sound", soundDictionary, false);
    LoadFolder("PlotSound", soundDictionary, false);
    LoadFolder("Music", musicDictionary, true);
    JoinRepeatBlock();
}

void AudioManager::OnStart() {
    // A second attempt, for the case that UpdateManager did not exist yet when this object woke.
    JoinRepeatBlock();
    if (!blockJoined_)
        DebugUtils::LogWarning(DebugType::Other, "AudioManager: no frame loop, repeat blocks never expire");
    // The start-up loads the save before anything starts; without one there is nothing to follow.
    auto& data = UserDataManager::Instance();
    if (!data.HasRecord()) return;
    const UserData& record = data.GetService();
    // The saved switches are applied only when they are off; otherwise the sources stay as they
    // were created.
    if (!record.soundEnabled) SetAudioEffectMute(true);
    if (!record.musicEnabled) SetAudioMusicMute(true);
}

void AudioManager::OnDestroy() {
    SceneSingleton::OnDestroy();
    for (auto* dict : {&soundDictionary, &musicDictionary})
        for (auto& [name, source] : *dict) source->Stop();
}

void AudioManager::LoadFolder(const std::string& folder,
                              std::map<std::string, std::shared_ptr<host::AudioSource>>& into, bool loop) {
    auto& audio = host::Audio::Get();
    for (const auto& name : audio.ListClips(folder)) {
        // A name in both effect folders keeps the first clip.
        if (into.count(name)) {
            DebugUtils::LogWarning(DebugType::Other, "sound \"" + name + "\" of " + folder + " is already loaded");
            continue;
        }
        if (loop) DebugUtils::Log(DebugType::Other, "load music " + name);
        auto source = audio.CreateSource(folder, name);
        source->SetLoop(loop);
        into.emplace(name, std::move(source));
    }
}

// Adds the repeat-block countdown to the frame loop at most once; a second registration would make
// the blocks run out twice as fast. Without a loop it leaves the flag unset, so a later call can
// try again.
void AudioManager::JoinRepeatBlock() {
    if (blockJoined_) return;
    auto* loop = UpdateManager::Instance();
    if (!loop) return;
    // The callback holds a handle instead of `this`, because the loop may still call it after this
    // object is gone; it then returns true to end itself.
    auto self = ref<AudioManager>();
    loop->AddNormalUpdateToManager(MakeAction([self](float dt) {
        auto* audio = self.get();
        if (!audio) return true;
        audio->RepeatBlockStep(dt);
        return false;
    }));
    blockJoined_ = true;
}

void AudioManager::RepeatBlockStep(float dt) {
    if (AudioEffectDic.empty()) return;
    // The loop walks a copy and collects expired names, so the dictionary loses entries only after
    // the walk.
    const auto copy = AudioEffectDic;
    for (const auto& [name, left] : copy) {
        // Expiry is tested before the time is subtracted. A block of 0.5 with frames of 0.2 goes
        // to 0.3, 0.1 and -0.1 and is removed on the fourth step, and a block of 0 lasts until the
        // next step.
        if (left <= 0)
            delList.push_back(name);
        else
            AudioEffectDic[name] = left - dt;
    }
    for (const auto& name : delList) AudioEffectDic.erase(name);
    delList.clear();
}

host::AudioSource* AudioManager::Sound(const std::string& name) const {
    auto it = soundDictionary.find(name);
    return it == soundDictionary.end() ? nullptr : it->second.get();
}

host::AudioSource* AudioManager::Music(const std::string& name) const {
    auto it = musicDictionary.find(name);
    return it == musicDictionary.end() ? nullptr : it->second.get();
}

host::AudioSource* AudioManager::SoundOrLog(const std::string& name) const {
    auto* s = Sound(name);
    if (!s) DebugUtils::LogWarning(DebugType::Other, "no sound named \"" + name + "\"");
    return s;
}

host::AudioSource* AudioManager::MusicOrLog(const std::string& name) const {
    auto* s = Music(name);
    if (!s) DebugUtils::LogWarning(DebugType::Other, "no music named \"" + name + "\"");
    return s;
}

void AudioManager::PlayAudioEffect(const std::string& audioEffectName, bool loop, float speed) {
    auto* s = SoundOrLog(audioEffectName);
    if (!s) return;
    // The speed applies to looped playback only; a single play ignores it.
    if (!loop) {
        s->PlayOnce();
        return;
    }
    s->SetLoop(true);
    s->SetPitch(speed);
    s->Play();
}

void AudioManager::PlayAudioEffect(const std::string& audioEffectName, float time) {
    auto* s = SoundOrLog(audioEffectName);
    // While the name is still blocked the request is dropped, and the running block is not
    // extended by it.
    if (!s || AudioEffectDic.count(audioEffectName)) return;
    s->PlayOnce();
    // A block that is not a number would never run out.
    AudioEffectDic[audioEffectName] = std::isfinite(time) ? time : 0.0f;
}

void AudioManager::StopAudioEffect(const std::string& audioEffectName, bool underPlotControl) {
    if (auto* s = SoundOrLog(audioEffectName)) s->Stop();
    if (!underPlotControl) return;
    // Under plot control every routine of this object ends, including a music switch in mid-fade,
    // so all the stored handles are cleared with them. Sources other than the named effect are not
    // stopped here.
    StopAllRoutines();
    plotMusicRoutine = plotEffectRoutine = idleMusicRoutine = idleEffectRoutine = musicSwitch_ = {};
}

void AudioManager::PlayAudioMusic(const std::string& musicName) {
    // Two switches running together would each start their music; the newer one takes over the
    // fade from wherever the older one left the volumes.
    if (musicSwitch_.Valid()) StopRoutine(musicSwitch_);
    musicSwitch_ = StartRoutine(MusicSwitch(musicName, MusicSwitchFadeOut, MusicSwitchFadeIn));
}

void AudioManager::StopAllBackgroundMusic() {
    for (auto& [name, source] : musicDictionary) source->Stop();
    // With the name cleared, ChangeMusicVolume has no target until the next music switch sets one.
    PlayingMusicName.clear();
}

void AudioManager::SetAudioEffectMute(bool isMute) {
    for (auto& [name, source] : soundDictionary) source->SetMute(isMute);
}

void AudioManager::SetAudioMusicMute(bool isMute) {
    for (auto& [name, source] : musicDictionary) source->SetMute(isMute);
}

void AudioManager::ChangeMusicVolume(float volume) {
    if (PlayingMusicName.empty()) return;
    if (auto* s = MusicOrLog(PlayingMusicName)) s->SetVolume(volume);
}

void AudioManager::ChangeMusicVolume(float volume, float time) {
    if (PlayingMusicName.empty()) return;
    auto it = musicDictionary.find(PlayingMusicName);
    if (it == musicDictionary.end()) {
        MusicOrLog(PlayingMusicName);
        return;
    }
    auto* loop = UpdateManager::Instance();
    // Written as !(time > 0) so that a time that is not a number also takes the immediate path, as
    // zero and negative times do.
    if (!loop || !(time > 0)) {
        it->second->SetVolume(volume);
        return;
    }
    // The callback shares ownership of the source, so the change can finish even if this manager
    // goes away first.
    std::shared_ptr<host::AudioSource> source = it->second;
    const float start = source->volume();
    loop->AddNormalUpdateToManager(MakeAction([source, start, volume, time, elapsed = 0.0f](float dt) mutable {
        // The end value is set exactly once the time has passed, as frame times seldom add up to
        // it. From 1 to 0.2 over 1 second with frames of 0.5, the volume is 1, 0.6, 0.2, and the
        // fourth call sets 0.2 again and ends.
        if (elapsed > time) {
            source->SetVolume(volume);
            return true;
        }
        source->SetVolume(start + (volume - start) * elapsed / time);
        elapsed += dt;
        return false;
    }));
}

// Lowers every audible music source by the share of a full fade that this frame covers: with a
// fade of 2 seconds and a frame of 0.5, each loses 0.25. A source that starts at half volume is
// therefore silent in half the time. Sources that reach zero are stopped, and a fade time of zero
// or less silences them in one step.
void AudioManager::FadeAllMusicStep(float dt, float fadeOutTime) {
    for (auto& [name, source] : musicDictionary) {
        if (source->volume() <= 0) continue;
        const float v = fadeOutTime > 0 ? source->volume() - dt / fadeOutTime : 0.0f;
        if (v <= 0) {
            source->SetVolume(0);
            source->Stop();
        } else {
            source->SetVolume(v);
        }
    }
}

// Fades out whatever music is audible and starts nothing in its place.
host::Routine AudioManager::MusicFadeInOut(float fadeOutTime) {
    float elapsed = 0;
    while (elapsed < fadeOutTime) {
        const float dt = FrameTime();
        elapsed += dt;
        FadeAllMusicStep(dt, fadeOutTime);
        co_await host::NextFrame();
    }
}

// cppcheck-suppress passedByValue ; a routine keeps its own copy past the call
host::Routine AudioManager::MusicSwitch(std::string musicName, float fadeOutTime, float fadeInTime) {
    // The name is recorded before the fade, so PlayingMusicName already means the new piece while
    // the old one is still fading.
    PlayingMusicName = musicName;
    float elapsed = 0;
    while (elapsed < fadeOutTime) {
        const float dt = FrameTime();
        elapsed += dt;
        FadeAllMusicStep(dt, fadeOutTime);
        co_await host::NextFrame();
    }
    // An empty name asks for silence: the old music fades out and nothing follows.
    if (musicName.empty()) co_return;
    auto* s = MusicOrLog(musicName);
    if (!s) co_return;
    s->SetVolume(0);
    s->SetLoop(true);
    s->Play();
    while (s->volume() < 1) {
        // A fade time of zero or less jumps straight to full volume, which also avoids dividing by
        // zero.
        s->SetVolume(fadeInTime > 0 ? s->volume() + FrameTime() / fadeInTime : 1.0f);
        co_await host::NextFrame();
    }
}

void AudioManager::PlotPlayMusic(const MusicConfigData& musicData) { MusicStep(musicData, plotMusicRoutine); }

void AudioManager::IdlePlayMusic(const MusicConfigData& musicData, int /*roleType*/) {
    MusicStep(musicData, idleMusicRoutine);
}

void AudioManager::PlotPlayEffect(const EffectConfigData& effectData) {
    EffectStep(effectData, plotEffectRoutine, EffectReport::Plot, -1);
}

void AudioManager::IdlePlayEffect(const EffectConfigData& effectData, int roleType) {
    EffectStep(effectData, idleEffectRoutine, EffectReport::Idle, roleType);
}

// Carries out one music row: Stop 0 starts the piece, Stop 1 ends it, and other values do nothing.
// Fade 1 selects the gradual form of either. The slot holds the routine of the last start row, so
// plot and idle music can be ended separately.
void AudioManager::MusicStep(const MusicConfigData& row, host::RoutineHandle& slot) {
    if (row.Stop == 0) {
        // A routine already in the slot goes on; only the handle is replaced.
        slot = StartRoutine(row.Fade == 1 ? MusicFadeInPlay(row) : MusicPlay(row));
    } else if (row.Stop == 1) {
        // The playing routine has to end first, or a looping one would start the piece again
        // during or after the fade-out.
        if (slot.Valid()) StopRoutine(slot);
        if (row.Fade == 1)
            StartRoutine(MusicFadeOut(row.MusicName, row.FadeOutTime));
        else
            StopAllBackgroundMusic();
    }
}

// Works like MusicStep, but a stop row ends only the effect it names. The report and role travel
// with a plain start, so that EffectPlay can tell the right sequence when the clip is over.
void AudioManager::EffectStep(const EffectConfigData& row, host::RoutineHandle& slot, EffectReport report,
                              int roleType) {
    if (row.Stop == 0) {
        slot = StartRoutine(row.Fade == 1 ? EffectFadeInPlay(row) : EffectPlay(row, report, roleType));
    } else if (row.Stop == 1) {
        if (slot.Valid()) StopRoutine(slot);
        if (row.Fade == 1)
            StartRoutine(EffectFadeOut(row.EffectName, row.FadeOutTime));
        else if (auto* s = SoundOrLog(row.EffectName))
            s->Stop();
    }
}

// Tells the cutscene or the idle sequence that its effect step is done. The role matters only to
// the idle one; plot effects carry -1.
void AudioManager::ReportEffectEnd(EffectReport report, int roleType) {
    if (report == EffectReport::Plot) {
        if (auto* m = PlotMusicManager::Instance()) m->FinishEffectStep();
    } else {
        if (auto* m = IdleMusicManager::Instance()) m->FinishEffectStep(roleType);
    }
}

// Plays the row's music at full volume, once or repeatedly. The source's own looping stays off
// because repeats have a pause between them: a clip of 10 seconds with a delay of 3 starts at
// about 0, 13 and 26 seconds. The row is taken by value, since the routine reads it long after the
// caller has returned.
host::Routine AudioManager::MusicPlay(MusicConfigData row) {
    auto* s = MusicOrLog(row.MusicName);
    if (!s) co_return;
    s->SetVolume(1);
    s->SetLoop(false);
    s->Play();
    if (row.Loop != 1) co_return;
    co_await host::Seconds(s->ClipLength());
    for (;;) {
        // This silences every music source, not just this one, before the pause.
        StopAllBackgroundMusic();
        co_await host::Seconds(row.LoopDelayTime);
        s->Play();
        co_await host::Seconds(s->ClipLength());
    }
}

host::Routine AudioManager::MusicFadeInPlay(MusicConfigData row) {
    auto* s = MusicOrLog(row.MusicName);
    if (!s) co_return;
    s->SetVolume(0);
    s->SetLoop(false);
    s->Play();
    while (s->volume() < 1) {
        s->SetVolume(row.FadeInTime > 0 ? s->volume() + FrameTime() / row.FadeInTime : 1.0f);
        co_await host::NextFrame();
    }
    if (row.Loop != 1) co_return;
    // The clip has been playing since the fade began, so the fade time is taken off the wait: 30
    // seconds with a fade of 2 leaves 28. Later repeats start at the volume reached here, without
    // a new fade.
    co_await host::Seconds(s->ClipLength() - row.FadeInTime);
    for (;;) {
        StopAllBackgroundMusic();
        co_await host::Seconds(row.LoopDelayTime);
        s->Play();
        co_await host::Seconds(s->ClipLength());
    }
}

// cppcheck-suppress passedByValue ; a routine keeps its own copy past the call
host::Routine AudioManager::MusicFadeOut(std::string musicName, float fadeOutTime) {
    auto* s = MusicOrLog(musicName);
    if (!s) co_return;
    // The fade starts from full volume, whatever the volume was before.
    s->SetVolume(1);
    while (s->volume() > 0) {
        s->SetVolume(fadeOutTime > 0 ? s->volume() - FrameTime() / fadeOutTime : 0.0f);
        co_await host::NextFrame();
    }
    StopAllBackgroundMusic();
    // The stopped source is left at full volume, so a later play that does not set the volume is
    // still heard.
    s->SetVolume(1);
}

host::Routine AudioManager::EffectPlay(EffectConfigData row, EffectReport report, int roleType) {
    auto* s = SoundOrLog(row.EffectName);
    if (!s) {
        // A missing clip must not hold the cutscene or the idle sequence up: it ends at once.
        if (row.Loop != 1) {
            // Waiting a frame keeps the report from arriving while the sequence is still inside
            // the call that started this effect.
            co_await host::NextFrame();
            ReportEffectEnd(report, roleType);
        }
        co_return;
    }
    s->SetVolume(1);
    s->SetLoop(false);
    s->Play();
    co_await host::Seconds(s->ClipLength());
    // The end is reported only for an effect that plays once; a looping one has no end and runs
    // until a stop row or StopAudioEffect under plot control ends its routine.
    if (row.Loop != 1) {
        ReportEffectEnd(report, roleType);
        co_return;
    }
    for (;;) {
        s->Stop();
        co_await host::Seconds(row.LoopDelayTime);
        s->Play();
        co_await host::Seconds(s->ClipLength());
    }
}

host::Routine AudioManager::EffectFadeInPlay(EffectConfigData row) {
    auto* s = SoundOrLog(row.EffectName);
    if (!s) co_return;
    s->SetVolume(0);
    s->SetLoop(false);
    s->Play();
    while (s->volume() < 1) {
        s->SetVolume(row.FadeInTime > 0 ? s->volume() + FrameTime() / row.FadeInTime : 1.0f);
        co_await host::NextFrame();
    }
    if (row.Loop != 1) co_return;
    // As with faded-in music, the time spent fading counts as part of the first pass; the pause
    // that follows stops this effect alone.
    co_await host::Seconds(s->ClipLength() - row.FadeInTime);
    for (;;) {
        s->Stop();
        co_await host::Seconds(row.LoopDelayTime);
        s->Play();
        co_await host::Seconds(s->ClipLength());
    }
}

// cppcheck-suppress passedByValue ; a routine keeps its own copy past the call
host::Routine AudioManager::EffectFadeOut(std::string effectName, float fadeOutTime) {
    auto* s = SoundOrLog(effectName);
    if (!s) co_return;
    s->SetVolume(1);
    while (s->volume() > 0) {
        s->SetVolume(fadeOutTime > 0 ? s->volume() - FrameTime() / fadeOutTime : 0.0f);
        co_await host::NextFrame();
    }
    s->Stop();
    // PlayAudioEffect does not set a volume, so without this reset the effect would stay silent
    // there after a fade-out.
    s->SetVolume(1);
}

// A shortcut for callers without a manager at hand; when no AudioManager exists, the request is
// dropped silently.
void AudioManager::PlayOnce(const std::string& audioEffectName) {
    if (AudioManager* audio = Instance()) audio->PlayAudioEffect(audioEffectName, false, 1.0f);
}

}  // namespace fh
