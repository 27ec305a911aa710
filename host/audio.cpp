/*
 * Plays clips through SDL_mixer while every voice also keeps its own clock, so sounds advance and
 * end even without a device. Audio caches clips and owns the mixer channels; an AudioSource holds
 * one main voice and a list of one-shot copies, each tied to its channel by a token. Starting a
 * voice registers the source through NowPlaying, and Audio::Advance moves registered sources on
 * and drops those with no voice left. Clip lengths come from a WAV header or a sidecar file until
 * a decoded chunk gives the real one. Chunks live only while the device is open.
 */
#include "host/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/resources.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr int kFirstChannels = 64;
constexpr int kMaxChannels = 512;
// A WAV header is read from the start of the file only; the data chunk's size says the rest.
constexpr std::size_t kHeaderBytes = 64 * 1024;

std::unique_ptr<Audio>& Instance() {
    static std::unique_ptr<Audio> instance;
    return instance;
}

// Kept outside the service, so the choice can be made before Get creates it and outlasts Shutdown.
bool& EnabledFlag() {
    static bool enabled = false;
    return enabled;
}

void LogNoDevice(const char* why) {
    static bool said = false;  // once per process, however often the service restarts
    if (said) return;
    said = true;
    std::cerr << "audio: no sound device (" << (why && *why ? why : "unknown reason") << "); the game runs silent\n";
}

// Each byte goes through unsigned char first, or values from 0x80 up would be sign-extended on
// platforms with signed char. Bytes 44 AC 00 00 give 0xAC44, which is 44100. The caller makes sure
// that four bytes exist at this place.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Seconds of sound in a RIFF/WAVE file, from its fmt and data chunks (and fact, for compressed
// formats). head is the start of the file, fileSize its whole size.
std::optional<double> WavLength(const std::string& head, std::uint64_t fileSize, std::string& why) {
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) {
        why = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    bool haveFmt = false, haveData = false, haveFact = false;
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0, byteRate = 0, factFrames = 0;
    std::uint64_t dataSize = 0;
    // 64 bits wide, so adding a chunk size close to 4 GiB cannot wrap around and send the loop
    // backwards.
    std::uint64_t pos = 12;
    while (pos + 8 <= head.size()) {
        std::string id = head.substr(static_cast<std::size_t>(pos), 4);
        std::uint64_t size = Le32(head, static_cast<std::size_t>(pos + 4));
        pos += 8;
        std::uint64_t inHead = head.size() - pos;
        if (id == "fmt ") {
            // The six fields read below take up 16 bytes, which must lie both within the chunk and
            // within the part of the file that was read.
            if (size < 16 || inHead < 16) {
                why = "fmt chunk too short";
                return std::nullopt;
            }
            auto at = static_cast<std::size_t>(pos);
            tag = Le16(head, at);
            channels = Le16(head, at + 2);
            rate = Le32(head, at + 4);
            byteRate = Le32(head, at + 8);
            blockAlign = Le16(head, at + 12);
            bits = Le16(head, at + 14);
            haveFmt = true;
        } else if (id == "fact" && size >= 4 && inHead >= 4) {
            factFrames = Le32(head, static_cast<std::size_t>(pos));
            haveFact = true;
        } else if (id == "data") {
            // A writer that never came back to fill in the size leaves it too large.
            dataSize = std::min<std::uint64_t>(size, fileSize > pos ? fileSize - pos : 0);
            haveData = true;
        }
        // A size of 5 moves on by 6. A data chunk reaching beyond the header buffer puts pos past
        // its end and stops the loop; chunks after a short one are still read.
        pos += size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFmt) {
        why = "no fmt chunk";
        return std::nullopt;
    }
    if (!haveData) {
        why = "no data chunk";
        return std::nullopt;
    }
    if (rate == 0) {
        why = "sample rate 0";
        return std::nullopt;
    }
    const bool pcmLike = tag == 1 || tag == 3 || tag == 0xFFFE;  // integer, float, extensible
    // Compressed bytes say little about duration, so the frame count is preferred: 88200 frames at
    // 44100 Hz are 2 seconds.
    if (!pcmLike && haveFact) return static_cast<double>(factFrames) / rate;
    double bytesPerSecond = 0;
    if (pcmLike) {
        // Without a block size the frame is worked out from the format: 2 channels of 16 bits make
        // 2 * 2 = 4 bytes, or 176400 bytes per second at 44100 Hz. Bits are rounded up to whole
        // bytes.
        std::uint32_t frame = blockAlign ? blockAlign : static_cast<std::uint32_t>(channels) * ((bits + 7u) / 8u);
        bytesPerSecond = static_cast<double>(frame) * rate;
    } else {
        // For compressed sound without a fact chunk, the header's average byte rate gives an
        // estimate.
        bytesPerSecond = byteRate;
    }
    if (bytesPerSecond <= 0) {
        why = "no byte rate";
        return std::nullopt;
    }
    return static_cast<double>(dataSize) / bytesPerSecond;
}

std::optional<double> WavFileLength(const std::string& path) {
    std::error_code ec;
    auto fileSize = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        std::cerr << "audio: " << path << ": cannot be read\n";
        return std::nullopt;
    }
    // Only the start of the file is loaded, while the true file size goes to WavLength separately
    // to limit the data chunk.
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kHeaderBytes)), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // The read may deliver less than asked for; the zero filling must not be parsed as header.
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::string why;
    auto len = WavLength(head, fileSize, why);
    if (!len) std::cerr << "audio: " << path << ": bad WAV header (" << why << ")\n";
    return len;
}

// "<name>.len" beside the clip: its length in seconds, as text.
std::optional<double> SidecarLength(const std::string& resourcePath) {
    // Having no sidecar is normal and stays quiet. One that is unreadable or malformed is
    // reported.
    auto full = Resources::LocateWith(resourcePath, ".len");
    if (!full) return std::nullopt;
    auto text = ReadFile(*full);
    if (!text) {
        std::cerr << "audio: " << *full << ": cannot be read\n";
        return std::nullopt;
    }
    const char* b = text->data();
    const char* e = b + text->size();
    while (b < e && std::isspace(static_cast<unsigned char>(*b))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    double seconds = 0;
    auto [end, err] = std::from_chars(b, e, seconds);
    // The number must fill the whole trimmed text, so "1.5s" is refused. from_chars also accepts
    // "inf" and "nan", which the finite check turns away.
    if (err != std::errc() || end != e || !std::isfinite(seconds) || seconds < 0) {
        std::cerr << "audio: " << *full << ": not a length in seconds\n";
        return std::nullopt;
    }
    return seconds;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clips

struct AudioClip::Pitched {
    std::vector<std::uint8_t> bytes;  // the chunk points into these; it does not own them
    Mix_Chunk* chunk = nullptr;
    Pitched() = default;
    // A copy would free the same chunk twice.
    Pitched(const Pitched&) = delete;
    Pitched& operator=(const Pitched&) = delete;
    ~Pitched() {
        // Frees only the mixer's record. The bytes are destroyed after this body has run, so they
        // outlive the chunk that points at them.
        if (chunk) Mix_FreeChunk(chunk);
    }
};

AudioClip::AudioClip(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

AudioClip::~AudioClip() {
    // Chunks are freed when the device closes; one left here means the device is still open.
    pitched_.clear();
    if (chunk_) Mix_FreeChunk(chunk_);
}

// ---------------------------------------------------------------------------------------------
// Sources

AudioSource::~AudioSource() {
    Stop();
    // Stop ends the voices but leaves the source registered. Without Forget the service would keep
    // a raw pointer to a destroyed source and advance it.
    if (audio_ && playing_) audio_->Forget(*this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Existing voices are timed against the old clip's length, so they end before the swap.
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetClip(const std::string& folder, const std::string& name) {
    if (audio_) {
        SetClip(audio_->LoadClip(folder, name));
    } else {
        // With no service to look up a file, the clip only carries its folder and name.
        SetClip(std::shared_ptr<AudioClip>(new AudioClip(folder, name)));
    }
}

void AudioSource::SetVolume(float v) {
    // std::clamp would let a NaN through unchanged.
    if (std::isnan(v)) return;
    volume_ = std::clamp(v, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetPitch(float p) {
    if (std::isnan(p)) return;
    // The voice clocks follow a new pitch at once; the mixer gets it when a voice is next started,
    // since ChunkFor chooses the chunk then.
    pitch_ = std::clamp(p, 0.5f, 3.0f);
}

void AudioSource::SetMute(bool on) {
    mute_ = on;
    ApplyVolume();
}

// Converts 0..1 to the mixer's 0..128, so 0.5 becomes 64. Muting leaves volume_ alone, and
// unmuting brings it back.
int AudioSource::Volume128() const { return mute_ ? 0 : static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)); }

void AudioSource::ApplyVolume() {
    if (!audio_) return;
    int v = Volume128();
    if (main_) audio_->VolumeChannel(main_->channel, main_->token, v);
    for (auto& c : copies_) audio_->VolumeChannel(c.channel, c.token, v);
}

void AudioSource::StartVoice(Voice& v, bool looping) {
    // Each early return below leaves the channel at -1. The voice still exists and runs on its
    // clock, only silently.
    v.channel = -1;
    v.channelLoops = false;
    if (!audio_ || !clip_) return;
    if (!audio_->EnsureDevice() || !clip_->Found()) return;
    Mix_Chunk* chunk = audio_->ChunkFor(*clip_, pitch_);
    if (!chunk) return;
    v.channel = audio_->StartChannel(chunk, looping, Volume128(), v.token);
    v.channelLoops = looping && v.channel >= 0;
    // A copy started while the source is paused has to wait along with the others.
    if (paused_ && v.channel >= 0) audio_->PauseChannel(v.channel, v.token, true);
}

// Leaves the voice's time untouched; AudioSource::Advance depends on that when it erases finished
// copies after releasing them.
void AudioSource::ReleaseVoice(Voice& v) {
    if (audio_ && v.channel >= 0) audio_->HaltChannel(v.channel, v.token);
    v.channel = -1;
    v.channelLoops = false;
}

void AudioSource::Play() {
    if (!clip_) return;
    if (main_) ReleaseVoice(*main_);
    // Play also resumes a paused source, copies included. The flag has to be cleared before
    // StartVoice, which would otherwise pause the new channel.
    if (paused_) {
        paused_ = false;
        if (audio_)
            for (auto& c : copies_) audio_->PauseChannel(c.channel, c.token, false);
    }
    main_ = Voice{};
    StartVoice(*main_, loop_);
    if (audio_) audio_->NowPlaying(*this);
}

void AudioSource::PlayOnce() {
    if (!clip_) return;
    // Each call adds another overlapping voice, and it plays once even if the source is set to
    // loop.
    copies_.push_back(Voice{});
    StartVoice(copies_.back(), false);
    if (audio_) audio_->NowPlaying(*this);
}

// The source stays in the service's playing list until the next Audio::Advance finds it without
// voices.
void AudioSource::Stop() {
    if (main_) ReleaseVoice(*main_);
    for (auto& c : copies_) ReleaseVoice(c);
    main_.reset();
    copies_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    // A source with no voices ignores the call, so it cannot become paused while idle.
    if (paused_ || (!main_ && copies_.empty())) return;
    paused_ = true;
    if (!audio_) return;
    if (main_) audio_->PauseChannel(main_->channel, main_->token, true);
    for (auto& c : copies_) audio_->PauseChannel(c.channel, c.token, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (!audio_) return;
    if (main_) audio_->PauseChannel(main_->channel, main_->token, false);
    for (auto& c : copies_) audio_->PauseChannel(c.channel, c.token, false);
}

bool AudioSource::IsPlaying() const { return !paused_ && (main_.has_value() || !copies_.empty()); }

float AudioSource::Time() const { return main_ ? static_cast<float>(main_->time) : 0.0f; }

void AudioSource::Advance(double dt) {
    if (paused_) return;
    // Voice time is counted in seconds of the unpitched clip: at pitch 1.5 a 3 second clip is over
    // after 2 real seconds.
    const double step = dt * pitch_;
    const double len = ClipLength();
    if (main_) {
        main_->time += step;
        if (main_->time >= len) {
            if (loop_) {
                // Keeps the overshoot, so with length 2 a time of 2.3 becomes 0.3. A clip of
                // length 0 is pinned to 0, as fmod by zero gives NaN.
                main_->time = len > 0 ? std::fmod(main_->time, len) : 0.0;
                // Looping was switched on after the mixer started the sound once: start the next pass.
                if (!main_->channelLoops && len > 0) {
                    ReleaseVoice(*main_);
                    StartVoice(*main_, true);
                }
            } else {
                // The clock decides the end, so the channel is halted even if the mixer has not
                // quite finished.
                ReleaseVoice(*main_);
                main_.reset();
            }
        }
    }
    for (auto& c : copies_) {
        c.time += step;
        // Channels are released first, and the erase below then removes the same voices by the
        // same test.
        if (c.time >= len) ReleaseVoice(c);
    }
    std::erase_if(copies_, [len](const Voice& c) { return c.time >= len; });
}

// ---------------------------------------------------------------------------------------------
// The service

Audio& Audio::Get() {
    auto& instance = Instance();
    if (!instance) instance.reset(new Audio());
    return *instance;
}

void Audio::Shutdown() { Instance().reset(); }

// Switching on opens nothing by itself; the next EnsureDevice does. Switching off closes the
// device at once, and running voices go on silently.
void Audio::EnableDevice(bool on) {
    EnabledFlag() = on;
    auto& instance = Instance();
    if (!instance) return;
    if (!on) {
        instance->CloseDevice();
    } else if (!instance->deviceOpen_) {
        instance->deviceTried_ = false;  // asked again: one more attempt
    }
}

bool Audio::DeviceEnabled() { return EnabledFlag(); }

Audio::~Audio() {
    for (auto& w : sources_) {
        if (auto s = w.lock()) {
            // Stop needs the service to halt channels, so it comes before the pointer is cleared.
            // Sources still held elsewhere then live on detached.
            s->Stop();
            s->audio_ = nullptr;
            s->playing_ = false;
        }
    }
    sources_.clear();
    playing_.clear();
    // Goes through clips_ to free the chunks, so the clips are cleared only afterwards.
    CloseDevice();
    clips_.clear();
}

std::shared_ptr<AudioClip> Audio::LoadClip(const std::string& folder, const std::string& name) {
    const std::string key = folder + "/" + name;
    EnsureDevice();
    if (auto it = clips_.find(key); it != clips_.end()) {
        // A cached clip may have been loaded while no device was open, or have lost its chunk when
        // the device closed.
        EnsureChunk(*it->second);
        return it->second;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(folder, name));
    std::string ext;
    if (!name.empty()) {
        // The first extension found wins: with both an .ogg and a .wav present, the .ogg is used.
        for (const char* e : {".ogg", ".wav", ".mp3"}) {
            if (auto p = Resources::LocateWith(key, e)) {
                clip->path_ = *p;
                ext = e;
                break;
            }
        }
    }
    std::optional<double> len;
    if (ext == ".wav") len = WavFileLength(clip->path_);
    // Reached for other formats, for a WAV whose header was no use, and for a clip without any
    // sound file, which can still get a duration this way.
    if (!len && !name.empty()) len = SidecarLength(key);
    clip->length_ = static_cast<float>(len.value_or(0.0));
    // Clips that were not found are cached too, so their files are not searched for again.
    clips_.emplace(key, clip);
    EnsureChunk(*clip);
    return clip;
}

std::vector<std::string> Audio::ListClips(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& path : Resources::List(folder)) {
        for (const char* e : {".ogg", ".wav", ".mp3"}) {
            if (Resources::LocateWith(path, e)) {
                // Strips the folder and its slash, so "music/theme" in "music" becomes "theme".
                // The break keeps a clip with several formats from being listed twice.
                names.push_back(path.substr(folder.size() + 1));
                break;
            }
        }
    }
    return names;
}

std::shared_ptr<AudioSource> Audio::CreateSource() {
    auto s = std::shared_ptr<AudioSource>(new AudioSource(this));
    // The list only serves the shut-down: sources gone are dropped from time to time.
    if (sources_.size() >= 2 * sourcesKept_ + 64) {
        // Sweeping only after the list has roughly doubled keeps the average cost per source
        // small: with 100 kept, the next sweep comes at 264.
        std::erase_if(sources_, [](const std::weak_ptr<AudioSource>& w) { return w.expired(); });
        sourcesKept_ = sources_.size();
    }
    sources_.push_back(s);
    return s;
}

void Audio::NowPlaying(AudioSource& source) {
    // The flag keeps a source in the list at most once; a second entry would advance its clock
    // twice per frame.
    if (source.playing_) return;
    source.playing_ = true;
    playing_.push_back(&source);
}

void Audio::Forget(const AudioSource& source) { std::erase(playing_, &source); }

std::shared_ptr<AudioSource> Audio::CreateSource(const std::string& folder, const std::string& name) {
    auto s = CreateSource();
    s->SetClip(LoadClip(folder, name));
    return s;
}

void Audio::Advance(float realDt) {
    if (!(realDt > 0) || !std::isfinite(realDt)) return;
    // Only the sources with a voice: the others have nothing to move on.
    std::size_t kept = 0;
    // Compacts the list in place and in order; kept never exceeds i, so no unread entry is
    // overwritten.
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        AudioSource* s = playing_[i];
        s->Advance(realDt);
        if (!s->main_ && s->copies_.empty()) {
            // Lets the next Play or PlayOnce register the source again.
            s->playing_ = false;
            continue;
        }
        playing_[kept++] = s;
    }
    playing_.resize(kept);
}

// Can be called as often as needed: after a failure it does not try again until EnableDevice or
// CloseDevice clears deviceTried_.
bool Audio::EnsureDevice() {
    if (deviceOpen_) return true;
    if (!EnabledFlag() || deviceTried_) return false;
    deviceTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogNoDevice(SDL_GetError());
        return false;
    }
    // A decoder that cannot be loaded only makes its clips silent; LoadClip says which.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        LogNoDevice(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    // The device may open with another rate or channel count than requested, so lengths and
    // resampling use what it reports.
    Mix_QuerySpec(&deviceRate_, &format, &deviceChannelsPerFrame_);
    deviceBytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    deviceSigned16_ = format == AUDIO_S16SYS;
    int n = Mix_AllocateChannels(kFirstChannels);
    owners_.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    deviceOpen_ = true;
    return true;
}

void Audio::CloseDevice() {
    if (deviceOpen_) {
        // Playback stops first, then the chunks are freed while the mixer is still open, and only
        // then is it closed.
        Mix_HaltChannel(-1);
        for (auto& [key, clip] : clips_) ReleaseChunks(*clip);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        owners_.clear();  // every claim is void; tokens are never reused
        deviceOpen_ = false;
    }
    deviceTried_ = false;
}

void Audio::ReleaseChunks(AudioClip& clip) {
    clip.pitched_.clear();
    if (clip.chunk_) Mix_FreeChunk(clip.chunk_);
    clip.chunk_ = nullptr;
    // Allows the clip to be decoded again for the next device. Its length is kept, so timing goes
    // on without one.
    clip.chunkTried_ = false;
}

void Audio::EnsureChunk(AudioClip& clip) {
    if (!deviceOpen_ || clip.chunkTried_ || !clip.Found()) return;
    // Set before loading, so a file that cannot be decoded is reported once and not tried again at
    // each start.
    clip.chunkTried_ = true;
    Mix_Chunk* chunk = Mix_LoadWAV(clip.path_.c_str());
    if (!chunk) {
        std::cerr << "audio: " << clip.path_ << ": cannot be decoded (" << Mix_GetError() << "); it plays silently\n";
        return;
    }
    clip.chunk_ = chunk;
    const double bytesPerSecond = static_cast<double>(deviceRate_) * deviceChannelsPerFrame_ * deviceBytesPerSample_;
    // The chunk is already in the device's format: 352800 bytes at 44100 * 2 * 2 = 176400 per
    // second are 2 seconds. This replaces a length from the header or sidecar.
    if (bytesPerSecond > 0) clip.length_ = static_cast<float>(chunk->alen / bytesPerSecond);
}

Mix_Chunk* Audio::ChunkFor(AudioClip& clip, float pitch) {
    EnsureChunk(clip);
    Mix_Chunk* base = clip.chunk_;
    if (!base || !deviceSigned16_ || deviceChannelsPerFrame_ <= 0) return base;
    // Rounds the pitch to steps of 0.05, which limits the versions kept per clip: 1.23 gives 24.6,
    // so key 25 and pitch 1.25. Key 20 is the original speed.
    const int key = static_cast<int>(std::lround(pitch * 20.0f));
    if (key == 20) return base;
    if (auto it = clip.pitched_.find(key); it != clip.pitched_.end()) return it->second->chunk;

    // Linear resampling of 16-bit frames: rough, but it keeps the sound as long as the clock says.
    const std::size_t ch = static_cast<std::size_t>(deviceChannelsPerFrame_);
    const std::size_t frames = base->alen / (ch * 2);
    const double step = key / 20.0;
    // A higher pitch walks through the input faster and needs fewer frames: at 1.5, 44100 frames
    // become 29400.
    const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
    // Chunk sizes are 32-bit. A result that is empty or too large falls back to the unpitched
    // sound.
    if (frames == 0 || outFrames == 0 || outFrames * ch * 2 > 0xFFFFFFFFu) return base;
    std::vector<std::int16_t> in(frames * ch);
    std::memcpy(in.data(), base->abuf, in.size() * 2);
    auto p = std::make_unique<AudioClip::Pitched>();
    p->bytes.resize(outFrames * ch * 2);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        // With step 1.5, output frame 3 reads position 4.5, an even mix of input frames 4 and 5.
        // The limits make the last frame blend with itself instead of reading past the end.
        const auto i0 = std::min(static_cast<std::size_t>(at), frames - 1);
        const auto i1 = std::min(i0 + 1, frames - 1);
        const double f = at - static_cast<double>(i0);
        for (std::size_t c = 0; c < ch; ++c) {
            double s = in[i0 * ch + c] * (1.0 - f) + in[i1 * ch + c] * f;
            auto v = static_cast<std::int16_t>(std::clamp(std::lround(s), -32768L, 32767L));
            std::memcpy(&p->bytes[(i * ch + c) * 2], &v, 2);
        }
    }
    // The chunk refers to these bytes without copying them, so they must not be resized from here
    // on. Moving the unique_ptr into the map leaves them in place.
    p->chunk = Mix_QuickLoad_RAW(p->bytes.data(), static_cast<Uint32>(p->bytes.size()));
    if (!p->chunk) return base;
    Mix_Chunk* chunk = p->chunk;
    clip.pitched_.emplace(key, std::move(p));
    return chunk;
}

// Takes the first idle channel, otherwise doubles the pool from 64 up to 512. The first new
// channel has the old count as its index. With all 512 busy it gives -1, and the voice stays
// silent.
int Audio::FreeChannel() {
    const int n = static_cast<int>(owners_.size());
    for (int i = 0; i < n; ++i)
        if (!Mix_Playing(i)) return i;  // paused channels count as playing, so they stay theirs
    if (n >= kMaxChannels) return -1;
    const int grown = Mix_AllocateChannels(std::min(std::max(n * 2, kFirstChannels), kMaxChannels));
    if (grown <= n) return -1;
    owners_.resize(static_cast<std::size_t>(grown), 0);
    return n;
}

int Audio::StartChannel(Mix_Chunk* chunk, bool looping, int volume128, std::uint64_t& token) {
    const int ch = FreeChannel();
    if (ch < 0) return -1;
    // Set before playback, so the sound does not begin at the volume of the channel's previous
    // user.
    Mix_Volume(ch, volume128);
    if (Mix_PlayChannel(ch, chunk, looping ? -1 : 0) < 0) return -1;
    // Counting up before use means that no claim is ever 0, the value that marks a channel without
    // an owner.
    token = ++nextToken_;
    owners_[static_cast<std::size_t>(ch)] = token;
    return ch;
}

bool Audio::Owns(int channel, std::uint64_t token) const {
    // A channel the mixer finished may since have been handed to another source: only the claim
    // that started it may touch it.
    return deviceOpen_ && token != 0 && channel >= 0 && channel < static_cast<int>(owners_.size()) &&
           owners_[static_cast<std::size_t>(channel)] == token;
}

void Audio::HaltChannel(int channel, std::uint64_t token) {
    if (!Owns(channel, token)) return;
    Mix_Resume(channel);  // a halted channel must not hand its pause on to the next sound
    Mix_HaltChannel(channel);
    // Gives up the claim, so later calls with the same token do nothing.
    owners_[static_cast<std::size_t>(channel)] = 0;
}

void Audio::PauseChannel(int channel, std::uint64_t token, bool paused) {
    if (!Owns(channel, token)) return;
    if (paused) {
        Mix_Pause(channel);
    } else {
        Mix_Resume(channel);
    }
}

void Audio::VolumeChannel(int channel, std::uint64_t token, int volume128) {
    if (Owns(channel, token)) Mix_Volume(channel, volume128);
}

}  // namespace host
