#pragma once
// The game's one audio player: a playback source per clip of "Sound" and "PlotSound" (effects) and
// of "Music", the per-name repeat block, the background-music cross-fade, the mute switches, the
// music volume ramps and the music and sound steps of cutscenes and idle sequences.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/MusicConfig.h"
#include "core/scene/SceneSingleton.h"
#include "host/audio.h"
#include "host/routine.h"

namespace fh {

class AudioManager final : public SceneSingleton<AudioManager> {
public:
    static constexpr float MusicSwitchFadeOut = 0.5f;
    static constexpr float MusicSwitchFadeIn = 1.0f;

    // Builds every source and joins the repeat block to the frame loop; keeps its object across
    // scene switches (as a root).
    void OnWake() override;
    // Mutes what the save record's switches say is off.
    void OnStart() override;
    void OnDestroy() override;

    // Loop false: once more on top of what the source plays, at its present pitch (speed ignored).
    // Loop true: the source loops at pitch `speed` until stopped; the pitch stays on the source.
    void PlayAudioEffect(const std::string& audioEffectName, bool loop, float speed);
    // One shot at normal speed on the running audio manager, if there is one.
    static void PlayOnce(const std::string& audioEffectName);
    // Once, unless the name is still blocked; then the name is blocked for `time` seconds.
    void PlayAudioEffect(const std::string& audioEffectName, float time);
    // With underPlotControl every routine of the player stops too (fades, step loops, music switch).
    void StopAudioEffect(const std::string& audioEffectName, bool underPlotControl);
    // Fades all music out over 0.5 s, then starts `musicName` looping with a 1 s fade-in.
    void PlayAudioMusic(const std::string& musicName);
    void StopAllBackgroundMusic();
    // Playback goes on silently while muted.
    void SetAudioEffectMute(bool isMute);
    void SetAudioMusicMute(bool isMute);
    // Only while a music started by PlayAudioMusic is current.
    void ChangeMusicVolume(float volume);
    void ChangeMusicVolume(float volume, float time);

    // Music and sound steps of a cutscene and of an idle sequence (roleType: the character slot).
    void PlotPlayMusic(const MusicConfigData& musicData);
    void IdlePlayMusic(const MusicConfigData& musicData, int roleType);
    void PlotPlayEffect(const EffectConfigData& effectData);
    void IdlePlayEffect(const EffectConfigData& effectData, int roleType);

    // Fades every music out over fadeOutTime seconds and stops it; start it with StartRoutine.
    host::Routine MusicFadeInOut(float fadeOutTime);

    // Null when no clip of that name was loaded.
    host::AudioSource* Sound(const std::string& name) const;
    host::AudioSource* Music(const std::string& name) const;

    std::map<std::string, std::shared_ptr<host::AudioSource>> soundDictionary;
    std::map<std::string, std::shared_ptr<host::AudioSource>> musicDictionary;
    std::map<std::string, float> AudioEffectDic;  // repeat block: name -> seconds left
    std::vector<std::string> delList;
    std::string PlayingMusicName;
    host::RoutineHandle plotMusicRoutine, plotEffectRoutine, idleMusicRoutine, idleEffectRoutine;
    std::shared_ptr<host::AudioSource> musicAudioSource, effectAudioSource;

private:
    enum class EffectReport { Plot, Idle };
    void LoadFolder(const std::string& folder, std::map<std::string, std::shared_ptr<host::AudioSource>>& into,
                    bool loop);
    void JoinRepeatBlock();
    void RepeatBlockStep(float dt);
    host::AudioSource* SoundOrLog(const std::string& name) const;
    host::AudioSource* MusicOrLog(const std::string& name) const;
    // One frame of fading every music source out; answers whether the fade time is over.
    void FadeAllMusicStep(float dt, float fadeOutTime);
    static void ReportEffectEnd(EffectReport report, int roleType);

    host::Routine MusicSwitch(std::string musicName, float fadeOutTime, float fadeInTime);
    host::Routine MusicPlay(MusicConfigData row);
    host::Routine MusicFadeInPlay(MusicConfigData row);
    host::Routine MusicFadeOut(std::string musicName, float fadeOutTime);
    host::Routine EffectPlay(EffectConfigData row, EffectReport report, int roleType);
    host::Routine EffectFadeInPlay(EffectConfigData row);
    host::Routine EffectFadeOut(std::string effectName, float fadeOutTime);

    void MusicStep(const MusicConfigData& row, host::RoutineHandle& slot);
    void EffectStep(const EffectConfigData& row, host::RoutineHandle& slot, EffectReport report, int roleType);

    host::RoutineHandle musicSwitch_;
    bool blockJoined_ = false;
};

}  // namespace fh
