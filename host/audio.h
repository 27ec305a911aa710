#pragma once
// Sound: clips by name from Resources/<folder>/<name>, and playback sources whose state runs on
// the game clock.
//
// Everything here is main-thread only. The state of every source (playing, paused, time, the end
// of a clip) moves only in Audio::Advance, from the frame time the engine hands it, so a run
// without sound behaves exactly like a run with it, and tests can step it frame by frame. The
// mixer only follows that state: it is told to start, pause, resume, stop and change volume.
//
// The mixer device is opened the first time a clip is loaded or played, and only when the program
// asked for sound (EnableDevice(true)). When no device can be opened, one line goes to stderr and
// the game runs silent; that is never an error.
//
// Clip files: <name>.ogg, <name>.wav, <name>.mp3, tried in that order. A clip's length in seconds:
//  - with a device, from the decoded sound (bytes / (rate * channels * bytes per sample));
//  - without a device (or when the file cannot be decoded), for a .wav file from its header
//    (fmt and data chunks); for .ogg and .mp3, and for a missing file, from an optional text file
//    "<name>.len" beside it that holds the seconds; else 0.
// A clip whose file is missing is remembered as missing (the folder is searched once per name) and
// plays silently: it is "playing" for its length (0 without a .len file: until the next Advance).
//
// Pitch (0.5 .. 3) speeds up a source's clock: time advances by dt * pitch, so a clip at pitch 2
// ends in half its length. With a device the sound is resampled to match (roughly: linear
// interpolation, in steps of 0.05); a pitch change reaches the mixer at the next start of the
// sound (Play, PlayOnce, or the next pass of a loop the mixer does not loop itself).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace host {

class Audio;
class AudioSource;

// A sound clip, shared by every source that plays it. Made by Audio::LoadClip, never null.
class AudioClip final {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // Full path of the file; empty when the clip is missing.
    const std::string& path() const { return path_; }
    bool Found() const { return !path_.empty(); }
    // Seconds (see the header comment for where the length comes from).
    float length() const { return length_; }

private:
    friend class Audio;
    friend class AudioSource;
    struct Pitched;
    AudioClip(std::string folder, std::string name);
    std::string folder_, name_, path_;
    float length_ = 0;
    Mix_Chunk* chunk_ = nullptr;                       // decoded sound, only while the device is open
    bool chunkTried_ = false;                          // decode once per device opening
    std::map<int, std::unique_ptr<Pitched>> pitched_;  // resampled copies by pitch * 20
};

// A playback source: one clip, its volume, mute, loop and pitch, and where it is in the clip.
// Made by Audio::CreateSource. Play restarts the clip; PlayOnce layers a further copy on the source
// without interrupting what it plays; Stop silences all of it.
class AudioSource final {
public:
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Setting a clip stops what the source plays.
    void SetClip(std::shared_ptr<AudioClip> clip);
    void SetClip(const std::string& folder, const std::string& name);
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Seconds; 0 without a clip.
    float ClipLength() const { return clip_ ? clip_->length() : 0.0f; }

    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0 .. 1; not a number is ignored
    float pitch() const { return pitch_; }
    void SetPitch(float p);  // clamped to 0.5 .. 3; not a number is ignored
    bool mute() const { return mute_; }
    void SetMute(bool on);  // playback goes on silently

    // Starts the clip from its beginning (copies from PlayOnce go on). Without a clip: nothing.
    void Play();
    // Plays the clip once more on top of whatever the source plays, at the present pitch.
    void PlayOnce();
    // Stops the clip and every copy; the time goes back to 0.
    void Stop();
    // Holds the clip and its copies where they are; UnPause goes on from there.
    void Pause();
    void UnPause();

    // True while the clip or a copy of it plays (not while paused).
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // Seconds into the clip (0 when it is not playing); wraps when looping.
    float Time() const;
    // Copies from PlayOnce still sounding.
    int OnceCount() const { return static_cast<int>(copies_.size()); }

private:
    friend class Audio;
    struct Voice {
        double time = 0;
        int channel = -1;           // mixer channel, -1: none
        std::uint64_t token = 0;    // our claim on that channel
        bool channelLoops = false;  // the mixer loops it by itself
    };
    explicit AudioSource(Audio* audio) : audio_(audio) {}
    void Advance(double dt);
    void StartVoice(Voice& v, bool looping);
    void ReleaseVoice(Voice& v);
    void ApplyVolume();
    int Volume128() const;

    Audio* audio_;  // null once the audio service has shut down
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool mute_ = false;
    bool paused_ = false;
    bool playing_ = false;  // in the service's list of sources with a voice
    std::optional<Voice> main_;
    std::vector<Voice> copies_;
};

// The process-wide audio service, created on first use.
class Audio final {
public:
    static Audio& Get();
    // Stops everything, closes the device and forgets every clip. Sources still held elsewhere keep
    // their settings but no longer play or advance. The next Get starts afresh.
    static void Shutdown();
    // Whether the program wants real sound (default: no, so tests and headless runs never touch a
    // device). Turning it off closes an open device; the state of every source goes on.
    static void EnableDevice(bool on);
    static bool DeviceEnabled();

    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();

    // The clip Resources/<folder>/<name>; looked up once, remembered whether found or not.
    std::shared_ptr<AudioClip> LoadClip(const std::string& folder, const std::string& name);
    // Names (without extension) of the clip files directly in Resources/<folder>, sorted.
    std::vector<std::string> ListClips(const std::string& folder) const;

    std::shared_ptr<AudioSource> CreateSource();
    std::shared_ptr<AudioSource> CreateSource(const std::string& folder, const std::string& name);

    // Once a frame, with the real (unscaled) frame time: moves every playing source on and ends
    // the ones that reach the end of their clip. Not a number or not positive: nothing.
    void Advance(float realDt);

    bool DeviceOpen() const { return deviceOpen_; }
    // Mixer channels allocated (0 without a device); grown when every one is busy.
    int DeviceChannels() const { return static_cast<int>(owners_.size()); }

private:
    friend class AudioSource;
    Audio() = default;
    bool EnsureDevice();
    void CloseDevice();
    void EnsureChunk(AudioClip& clip);
    Mix_Chunk* ChunkFor(AudioClip& clip, float pitch);
    static void ReleaseChunks(AudioClip& clip);
    int FreeChannel();
    // Starts a chunk on a free channel; answers the channel and fills in the claim, or -1.
    int StartChannel(Mix_Chunk* chunk, bool looping, int volume128, std::uint64_t& token);
    bool Owns(int channel, std::uint64_t token) const;
    void HaltChannel(int channel, std::uint64_t token);
    void PauseChannel(int channel, std::uint64_t token, bool paused);
    void VolumeChannel(int channel, std::uint64_t token, int volume128);

    // A source started a voice: it is moved on by Advance until it has none left.
    void NowPlaying(AudioSource& source);
    void Forget(const AudioSource& source);

    std::map<std::string, std::shared_ptr<AudioClip>> clips_;  // "folder/name"
    std::vector<std::weak_ptr<AudioSource>> sources_;          // creation order
    std::size_t sourcesKept_ = 0;                              // sources_ after its last clean-up
    std::vector<AudioSource*> playing_;                        // the sources with a voice
    bool deviceTried_ = false;
    bool deviceOpen_ = false;
    int deviceRate_ = 0;
    int deviceChannelsPerFrame_ = 0;
    int deviceBytesPerSample_ = 0;
    bool deviceSigned16_ = false;
    std::vector<std::uint64_t> owners_;  // per mixer channel: the claim that started it (0: none)
    std::uint64_t nextToken_ = 0;
};

}  // namespace host
