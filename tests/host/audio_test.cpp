/*
 * Checks the sound service host::Audio against small files written to a temporary resource folder.
 * Time moves by Advance() calls on a game clock, not by waiting, so the ends of clips fall on
 * exact frames. The fixture shuts the service down before and after a test, which drops its
 * sources and its remembered clip lookups, and the next Get() starts a new one. AudioTest runs
 * with the sound device off and covers clip lookup, clip length and source state. AudioDeviceTest
 * repeats the key cases through SDL_mixer on the dummy driver and compares the mixer's busy
 * channels with the sources' state.
 */
#include "host/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/resources.h"

namespace {

namespace fs = std::filesystem;

// A power of two, so sums of frames are exact in a float and a 0.5 s clip ends on frame 32
// precisely.
constexpr float kFrame = 1.0f / 64.0f;

// Appends the low bytes of v, lowest first, whatever the byte order of the machine. For example
// 8000 is 0x1F40, so four bytes give 40 1F 00 00. The count must not exceed 4, as a wider shift of
// a 32-bit value is undefined.
void PutLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The tests fill this by position, so the order of the fields matters; an empty initialiser gives
// the half-second mono clip.
struct WavSpec {
    std::uint32_t rate = 8000;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t frames = 4000;            // 0.5 s at 8 kHz
    std::string chunkBeforeData;            // a whole extra chunk, written between fmt and data
    std::optional<std::uint32_t> declared;  // data size written in the header, when not the real one
};

// A PCM WAV file: RIFF header, fmt chunk, optional extra chunk, data chunk (a quiet square wave).
std::string WavBytes(const WavSpec& w) {
    // Bytes for one sample on all channels: 2 for 16-bit mono, 4 for 16-bit stereo. Data size and
    // byte rate both follow from it.
    const std::uint32_t frameBytes = w.channels * (w.bits / 8u);
    const std::uint32_t dataBytes = w.frames * frameBytes;
    std::string data;
    // Runs of 64 bytes alternate between 0x00 and 0x10, whatever the sample format.
    for (std::uint32_t i = 0; i < dataBytes; ++i) data.push_back(static_cast<char>(((i / 64) % 2) ? 0x10 : 0x00));
    std::string body = "WAVE";
    body += "fmt ";
    PutLe(body, 16, 4);
    PutLe(body, 1, 2);  // PCM
    PutLe(body, w.channels, 2);
    PutLe(body, w.rate, 4);
    PutLe(body, w.rate * frameBytes, 4);
    PutLe(body, frameBytes, 2);
    PutLe(body, w.bits, 2);
    body += w.chunkBeforeData;
    body += "data";
    // The declared size can differ from the bytes that follow, which lets a test write a header
    // that promises too much.
    PutLe(body, w.declared.value_or(dataBytes), 4);
    body += data;
    std::string out = "RIFF";
    // The RIFF size counts what follows the size field, the WAVE tag included, so the body has to
    // be complete before the header is written.
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side out of each other's files; a
        // leftover folder of the same name is removed below.
        dir = fs::temp_directory_path() / ("fh_audio_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Sound");
        // The resource root is shared by the whole process, so it is saved here and put back in
        // TearDown.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(dir.string());
        host::Audio::EnableDevice(false);
        // Drops a service left by an earlier test, so that no clip found or missed under the old
        // root is remembered.
        host::Audio::Shutdown();
    }
    void TearDown() override {
        host::Audio::Shutdown();
        host::Audio::EnableDevice(false);
        host::Resources::SetRoot(oldRoot);
        fs::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((dir / rel).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete on disk when the caller loads it.
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    static void Step(int frames) {
        // Advances in single frames rather than one long step, so a source passes through its
        // states as it would in the game.
        for (int i = 0; i < frames; ++i) host::Audio::Get().Advance(kFrame);
    }
    // A source on a 0.5 s clip (8 kHz mono 16-bit).
    std::shared_ptr<host::AudioSource> HalfSecond() {
        Write("Sound/beep.wav", WavBytes({}));
        return host::Audio::Get().CreateSource("Sound", "beep");
    }

    fs::path dir;
    std::string oldRoot;
};

TEST_F(AudioTest, ClipLengthComesFromTheWavHeader) {
    std::string list = "LIST";  // odd-sized chunk: the walk must skip its pad byte
    // The chunk declares 3 bytes but takes 4, as RIFF chunks are padded to an even length and the
    // pad is not counted. A reader that ignores this looks for the data chunk one byte too early.
    PutLe(list, 3, 4);
    list += std::string("abc") + '\0';
    struct Case {
        const char* name;
        WavSpec spec;
        // Frames divided by rate, so 2000 frames at 8000 Hz give 0.25. The oversized header has to
        // yield the same 0.25, from the 4000 bytes really present.
        float seconds;
    } cases[] = {
        {"mono16", {8000, 1, 16, 4000, "", std::nullopt}, 0.5f},
        {"stereo8", {22050, 2, 8, 5512, "", std::nullopt}, 5512.0f / 22050.0f},
        {"stereo16_44k", {44100, 2, 16, 44100 * 2, "", std::nullopt}, 2.0f},
        {"chunkBeforeData", {8000, 1, 16, 2000, list, std::nullopt}, 0.25f},
        // A header whose data size was never filled in: only what the file holds counts.
        {"oversizedData", {8000, 1, 16, 2000, "", 0xFFFFFFFFu}, 0.25f},
    };
    for (const auto& c : cases) {
        Write(std::string("Sound/") + c.name + ".wav", WavBytes(c.spec));
        auto clip = host::Audio::Get().LoadClip("Sound", c.name);
        EXPECT_TRUE(clip->Found()) << c.name;
        EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.name;
    }
}

TEST_F(AudioTest, LengthFallsBackToTheSidecarThenZero) {
    // A null ext writes no sound file and a null len no sidecar. The truncated WAV keeps 24 bytes:
    // 12 of RIFF header, 8 of chunk header, then format and channel count, so the sample rate is
    // missing. Sidecar text that is not a number, or is negative, counts as zero.
    struct Case {
        const char* name;
        const char* ext;
        std::string bytes;
        const char* len;  // null: no .len file
        float seconds;
    } cases[] = {
        {"oggWithLen", ".ogg", "OggS-not-decoded-headless", " 1.25\n", 1.25f},
        {"oggAlone", ".ogg", "OggS-not-decoded-headless", nullptr, 0.0f},
        {"mp3WithLen", ".mp3", "ID3", "3", 3.0f},
        {"badWavWithLen", ".wav", "RIFX....WAVE", "0.75", 0.75f},
        {"badWavAlone", ".wav", "junk", nullptr, 0.0f},
        {"truncatedFmt", ".wav", WavBytes({}).substr(0, 24), nullptr, 0.0f},
        {"badLenText", ".ogg", "OggS", "soon", 0.0f},
        {"negativeLen", ".ogg", "OggS", "-2", 0.0f},
        {"missingWithLen", nullptr, "", "0.75", 0.75f},
    };
    for (const auto& c : cases) {
        if (c.ext) Write(std::string("Sound/") + c.name + c.ext, c.bytes);
        if (c.len) Write(std::string("Sound/") + c.name + ".len", c.len);
        auto clip = host::Audio::Get().LoadClip("Sound", c.name);
        // Found() depends on the sound file alone: a clip that has just a sidecar is reported
        // missing, yet still has a length.
        EXPECT_EQ(clip->Found(), c.ext != nullptr) << c.name;
        EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.name;
    }
}

TEST_F(AudioTest, FileExtensionsAreTriedOggWavMp3) {
    // Written in the reverse of the order they are tried, so the result cannot come from the order
    // of creation.
    Write("Music/theme.mp3", "ID3");
    Write("Music/theme.wav", WavBytes({}));
    Write("Music/theme.ogg", "OggS");
    Write("Music/menu.mp3", "ID3");
    Write("Music/menu.wav", WavBytes({}));
    auto& audio = host::Audio::Get();
    EXPECT_EQ(fs::path(audio.LoadClip("Music", "theme")->path()).extension(), ".ogg");
    EXPECT_EQ(fs::path(audio.LoadClip("Music", "menu")->path()).extension(), ".wav");
    EXPECT_FLOAT_EQ(audio.LoadClip("Music", "menu")->length(), 0.5f);
}

TEST_F(AudioTest, ListClipsNamesTheSoundFilesOfAFolder) {
    Write("Sound/click.ogg", "OggS");
    Write("Sound/beep.wav", WavBytes({}));
    Write("Sound/beep.len", "0.5");
    Write("Sound/coin.mp3", "ID3");
    Write("Sound/readme.txt", "not a sound");
    Write("Sound/only.len", "2");
    // Names come sorted and without extension. The sidecar next to beep adds no second entry, and
    // a sidecar or text file alone is not listed.
    EXPECT_EQ(host::Audio::Get().ListClips("Sound"), (std::vector<std::string>{"beep", "click", "coin"}));
    EXPECT_TRUE(host::Audio::Get().ListClips("NoSuchFolder").empty());
    // Like the missing folder, a path leading out of the root gives an empty list instead of an
    // error.
    EXPECT_TRUE(host::Audio::Get().ListClips("../outside").empty());
}

TEST_F(AudioTest, MissingClipPlaysSilentlyAndIsLookedUpOnce) {
    auto& audio = host::Audio::Get();
    auto clip = audio.LoadClip("Sound", "ghost");
    EXPECT_FALSE(clip->Found());
    EXPECT_FLOAT_EQ(clip->length(), 0.0f);

    auto src = audio.CreateSource();
    src->SetClip(clip);
    EXPECT_FLOAT_EQ(src->ClipLength(), 0.0f);
    // A missing clip has length zero: the source counts as playing until the next frame ends it,
    // so callers that wait for the end still see one.
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    Step(1);
    EXPECT_FALSE(src->IsPlaying());

    // The file appearing later changes nothing: the name was already found missing.
    Write("Sound/ghost.wav", WavBytes({}));
    auto again = audio.LoadClip("Sound", "ghost");
    // The very same clip object comes back, so a failed lookup is remembered for the life of the
    // service.
    EXPECT_EQ(again, clip);
    EXPECT_FALSE(again->Found());
    EXPECT_FLOAT_EQ(again->length(), 0.0f);
}

TEST_F(AudioTest, FoundClipsAreSharedByName) {
    Write("Sound/beep.wav", WavBytes({}));
    auto& audio = host::Audio::Get();
    auto a = audio.CreateSource("Sound", "beep");
    auto b = audio.CreateSource("Sound", "beep");
    EXPECT_EQ(a->clip(), b->clip());
    // The clip is missing in that folder, but it is still a distinct object, since folder and name
    // together identify a clip.
    EXPECT_NE(audio.LoadClip("PlotSound", "beep"), a->clip());  // another folder, another clip
}

TEST_F(AudioTest, SourceWithoutClipDoesNotPlay) {
    auto src = host::Audio::Get().CreateSource();
    // Unlike a source with a missing clip, a source with no clip at all does not start, not even
    // for one frame.
    src->Play();
    src->PlayOnce();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->ClipLength(), 0.0f);
}

TEST_F(AudioTest, NonLoopingSourcePlaysUntilItsLengthThenStopsByItself) {
    auto src = HalfSecond();
    ASSERT_FLOAT_EQ(src->ClipLength(), 0.5f);
    src->Play();
    // Frames 1 to 31 stay below 0.5 s. Frame 32 reaches the length, which stops the source and
    // sets its time back to zero.
    for (int i = 1; i < 32; ++i) {
        Step(1);
        ASSERT_TRUE(src->IsPlaying()) << "frame " << i;
        ASSERT_FLOAT_EQ(src->Time(), i * kFrame);
    }
    Step(1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    Step(10);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, LoopingSourceKeepsPlayingAndItsTimeWraps) {
    auto src = HalfSecond();
    src->SetLoop(true);
    src->Play();
    Step(40);
    EXPECT_TRUE(src->IsPlaying());
    // 40 frames are one pass of 32 and 8 more. The ten full passes that follow bring the time back
    // to the same place.
    EXPECT_FLOAT_EQ(src->Time(), 8 * kFrame);
    Step(32 * 10);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 8 * kFrame);
    // One long frame wraps as many passes as it spans.
    host::Audio::Get().Advance(1.75f);
    // 0.125 + 1.75 = 1.875 s, which is three passes of 0.5 s and 0.375 s left over.
    EXPECT_FLOAT_EQ(src->Time(), 8 * kFrame + 0.25f);
}

TEST_F(AudioTest, LoopSwitchedOffEndsAtTheEndOfThePass) {
    auto src = HalfSecond();
    src->SetLoop(true);
    src->Play();
    Step(40);
    src->SetLoop(false);
    // The source is 8 frames into its second pass, so 24 remain: 23 keep it playing and the next
    // one ends it.
    Step(23);
    EXPECT_TRUE(src->IsPlaying());
    Step(1);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, PauseKeepsTheTime) {
    auto src = HalfSecond();
    src->Play();
    Step(10);
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(src->IsPaused());
    Step(50);
    // The 50 paused frames do not count. With 10 of 32 frames used, 22 remain, checked below as 21
    // and 1.
    EXPECT_FLOAT_EQ(src->Time(), 10 * kFrame);
    src->UnPause();
    EXPECT_TRUE(src->IsPlaying());
    Step(21);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 31 * kFrame);
    Step(1);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, PauseOfAStoppedSourceIsNothing) {
    auto src = HalfSecond();
    // Pausing needs a running source: a stopped one does not become paused, so UnPause has nothing
    // to resume and must not start it.
    src->Pause();
    EXPECT_FALSE(src->IsPaused());
    src->UnPause();
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, StopResetsTheTimeAndPlayRestarts) {
    auto src = HalfSecond();
    src->Play();
    Step(10);
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    Step(5);
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);

    src->Play();
    Step(20);
    src->Play();  // from the beginning again
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    // The second Play set the clock back to zero, so all 32 frames are due again, not the 12 that
    // were left.
    Step(31);
    EXPECT_TRUE(src->IsPlaying());
    Step(1);
    EXPECT_FALSE(src->IsPlaying());

    src->Play();
    Step(5);
    src->Pause();
    src->Play();  // a paused source restarts too
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
}

TEST_F(AudioTest, SettingAClipStopsTheSource) {
    auto src = HalfSecond();
    src->Play();
    Step(4);
    src->SetClip("Sound", "other");
    EXPECT_FALSE(src->IsPlaying());
    // No such file was written; the clip keeps the requested name even when it is missing.
    EXPECT_EQ(src->clip()->name(), "other");
}

TEST_F(AudioTest, VolumeMuteAndPitchAreKept) {
    auto src = HalfSecond();
    src->SetVolume(0.3f);
    src->SetMute(true);
    src->SetPitch(1.5f);
    src->Play();
    Step(3);
    EXPECT_FLOAT_EQ(src->volume(), 0.3f);
    EXPECT_TRUE(src->mute());
    EXPECT_FLOAT_EQ(src->pitch(), 1.5f);
    EXPECT_TRUE(src->IsPlaying());  // muted sound goes on silently
    src->SetMute(false);
    EXPECT_FALSE(src->mute());

    // The one input goes to both setters. Volume is held to 0 to 1 and pitch to 0.5 to 3, so 7
    // gives 1 and 3, and -1 gives 0 and 0.5. The NaN row expects the values of the row before it,
    // so the order of the rows matters.
    struct Case {
        float in;
        float volume;
        float pitch;
    } cases[] = {
        {2.0f, 1.0f, 2.0f},
        {-1.0f, 0.0f, 0.5f},
        {0.25f, 0.25f, 0.5f},
        {7.0f, 1.0f, 3.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 3.0f},  // ignored: the last values stay
    };
    for (const auto& c : cases) {
        src->SetVolume(c.in);
        src->SetPitch(c.in);
        EXPECT_FLOAT_EQ(src->volume(), c.volume) << c.in;
        EXPECT_FLOAT_EQ(src->pitch(), c.pitch) << c.in;
    }
}

TEST_F(AudioTest, PitchSpeedsUpTheClipClock) {
    auto src = HalfSecond();
    src->SetPitch(2.0f);
    src->Play();
    Step(15);
    EXPECT_TRUE(src->IsPlaying());
    // At pitch 2 a frame uses up two frames of clip: 15 frames reach 30/64 s and the 16th reaches
    // the end at 32/64.
    EXPECT_FLOAT_EQ(src->Time(), 30 * kFrame);
    Step(1);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, PlayOnceLayersACopyWithoutInterrupting) {
    auto src = HalfSecond();
    src->Play();
    Step(16);
    // The copy starts from its own beginning while the source is halfway, so it outlasts the
    // source by 16 frames.
    src->PlayOnce();
    EXPECT_FLOAT_EQ(src->Time(), 16 * kFrame);
    EXPECT_EQ(src->OnceCount(), 1);
    Step(16);  // the clip ends, the copy goes on
    // IsPlaying() stays true while a copy sounds, although the source's own clip has ended and
    // Time() is back at zero.
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    EXPECT_EQ(src->OnceCount(), 1);
    Step(16);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->OnceCount(), 0);

    src->PlayOnce();
    src->PlayOnce();
    // Starting the main clip leaves the two layered copies alone; Stop is what ends them together
    // with it.
    src->Play();
    EXPECT_EQ(src->OnceCount(), 2);
    src->Stop();  // silences all of it
    EXPECT_EQ(src->OnceCount(), 0);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, AdvanceIgnoresFrameTimesThatAreNotTimes) {
    auto src = HalfSecond();
    src->Play();
    Step(4);
    // A zero, negative, NaN or infinite step must leave the clock untouched; a NaN let in once
    // would stay in the time for good.
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        host::Audio::Get().Advance(dt);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 4 * kFrame);
}

TEST_F(AudioTest, ShutdownLeavesOldSourcesInertAndGetStartsAfresh) {
    auto src = HalfSecond();
    src->SetVolume(0.4f);
    src->SetLoop(true);
    src->Play();
    auto missing = host::Audio::Get().LoadClip("Sound", "late");
    EXPECT_FALSE(missing->Found());

    // The test still holds the source, so the object outlives its service. It keeps volume and
    // loop setting, but nothing advances it any more.
    host::Audio::Shutdown();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->volume(), 0.4f);
    EXPECT_TRUE(src->loop());
    src->Play();
    Step(4);  // the new service does not drive sources of the old one
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);

    // The new service looks names up again.
    Write("Sound/late.wav", WavBytes({}));
    // The earlier miss for this name went with the old service, so the file written since is
    // found.
    auto& audio = host::Audio::Get();
    EXPECT_TRUE(audio.LoadClip("Sound", "late")->Found());
    auto fresh = audio.CreateSource("Sound", "late");
    fresh->Play();
    Step(32);
    EXPECT_FALSE(fresh->IsPlaying());
}

TEST_F(AudioTest, WithoutTheDeviceEnabledNoDeviceIsOpened) {
    auto src = HalfSecond();
    src->Play();
    EXPECT_FALSE(host::Audio::DeviceEnabled());
    // Checked after a Play, as starting a sound is what would open a device if that were enabled.
    EXPECT_FALSE(host::Audio::Get().DeviceOpen());
    EXPECT_EQ(host::Audio::Get().DeviceChannels(), 0);
}

TEST_F(AudioTest, NoSoundDeviceIsOneLineAndSilence) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // With a driver name SDL does not know, opening fails. The sources must still run on the game
    // clock.
    host::Audio::EnableDevice(true);
    ::testing::internal::CaptureStderr();
    auto src = HalfSecond();
    src->Play();
    host::Audio::Shutdown();
    auto again = HalfSecond();  // a new service tries again, quietly
    again->Play();
    std::string err = ::testing::internal::GetCapturedStderr();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::size_t lines = 0;
    // Counts the occurrences by searching again from one character past the last hit.
    for (auto at = err.find("audio: no sound device ("); at != std::string::npos;
         at = err.find("audio: no sound device (", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u);  // once per process: an earlier test may have said it already
    if (lines == 1) {
        EXPECT_NE(err.find("); the game runs silent\n"), std::string::npos) << err;
    }
    EXPECT_FALSE(host::Audio::Get().DeviceOpen());
    // Length and end of the clip come from the WAV header and the game clock, so they are the same
    // without a device.
    EXPECT_FLOAT_EQ(again->ClipLength(), 0.5f);
    Step(31);
    EXPECT_TRUE(again->IsPlaying());
    Step(1);
    EXPECT_FALSE(again->IsPlaying());
}

// The dummy driver lets SDL_mixer open a device on a machine without sound hardware. The inherited
// TearDown shuts the service down and disables the device again.
class AudioDeviceTest : public AudioTest {
protected:
    void SetUp() override {
        // Must come first: it creates the folder the tone is written to and turns the device off,
        // which would undo the enabling below.
        AudioTest::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        host::Audio::EnableDevice(true);
        // 44.1 kHz stereo 16-bit, the device's own format: the decoded length is exact.
        Write("Sound/tone.wav", WavBytes({44100, 2, 16, 22050, "", std::nullopt}));
    }
};

TEST_F(AudioDeviceTest, PlaysThroughTheMixerWithTheSameState) {
    auto& audio = host::Audio::Get();
    auto src = audio.CreateSource("Sound", "tone");
    ASSERT_TRUE(audio.DeviceOpen());
    EXPECT_GE(audio.DeviceChannels(), 64);
    EXPECT_FLOAT_EQ(src->ClipLength(), 0.5f);

    src->SetVolume(0.5f);
    src->Play();
    // With channel -1 the mixer returns the number of busy channels, which the device tests use as
    // a count of sounding copies.
    EXPECT_EQ(Mix_Playing(-1), 1);
    Step(31);
    EXPECT_TRUE(src->IsPlaying());
    Step(1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);  // the end of the clip on the game clock stops the mixer too

    src->SetLoop(true);
    src->Play();
    Step(10);
    src->Pause();
    Step(10);
    EXPECT_FLOAT_EQ(src->Time(), 10 * kFrame);
    src->UnPause();
    Step(40);
    EXPECT_TRUE(src->IsPlaying());
    // 10 frames before the pause and 40 after it make 50, less one pass of 32; the paused frames
    // do not count.
    EXPECT_FLOAT_EQ(src->Time(), 18 * kFrame);

    src->SetPitch(1.5f);
    src->SetMute(true);
    src->PlayOnce();  // a resampled copy
    // Muting does not free a channel: the loop and its layered copy both stay busy until Stop.
    EXPECT_EQ(Mix_Playing(-1), 2);
    src->Stop();
    EXPECT_EQ(Mix_Playing(-1), 0);

    // A missing clip plays silently with the device, too.
    auto ghost = audio.CreateSource("Sound", "ghost");
    ghost->Play();
    EXPECT_TRUE(ghost->IsPlaying());
    // The missing clip's source runs on the clock alone and takes no mixer channel.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioDeviceTest, ChannelsGrowWhenEveryOneIsBusy) {
    auto& audio = host::Audio::Get();
    std::vector<std::shared_ptr<host::AudioSource>> sources;
    for (int i = 0; i < 100; ++i) {
        sources.push_back(audio.CreateSource("Sound", "tone"));
        // Looping keeps the earlier sounds from ending, so a hundred channels are needed at once.
        sources.back()->SetLoop(true);
        sources.back()->Play();
    }
    EXPECT_GE(audio.DeviceChannels(), 100);
    EXPECT_EQ(Mix_Playing(-1), 100);
    // The vector holds the test's only references, so shrinking it destroys 60 sources; their
    // channels must be released with them.
    sources.resize(40);  // a source that goes away stops its sound
    EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(AudioDeviceTest, AChannelTheMixerFinishedIsNotTouchedByItsFormerSource) {
    auto& audio = host::Audio::Get();
    auto first = audio.CreateSource("Sound", "tone");
    first->Play();
    Mix_HaltChannel(-1);  // as when the mixer reaches the end of the sound before the game clock does
    // The mixer is done but the game clock is not, and the state of the source follows the game
    // clock.
    EXPECT_TRUE(first->IsPlaying());

    auto second = audio.CreateSource("Sound", "tone");
    second->SetLoop(true);
    second->Play();  // takes the freed channel
    ASSERT_EQ(Mix_Playing(-1), 1);
    // If the first source still used its old channel number, these calls would silence, pause or
    // end the second one's sound.
    first->SetVolume(0.0f);
    first->Pause();
    first->UnPause();
    Step(32);  // the first source ends on the game clock
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The first source now starts on a channel of its own, and its Stop must free that one and
    // leave the loop running.
    first->Play();
    first->Stop();
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_TRUE(second->IsPlaying());
}

TEST_F(AudioDeviceTest, TurningTheDeviceOffKeepsTheState) {
    auto& audio = host::Audio::Get();
    auto src = audio.CreateSource("Sound", "tone");
    src->SetLoop(true);
    src->Play();
    Step(8);
    host::Audio::EnableDevice(false);
    EXPECT_FALSE(audio.DeviceOpen());
    Step(40);
    EXPECT_TRUE(src->IsPlaying());
    // The clock went on with the device closed: 8 + 40 = 48 frames, less one pass of 32.
    EXPECT_FLOAT_EQ(src->Time(), 16 * kFrame);
    host::Audio::EnableDevice(true);
    src->Play();  // opens the device again
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(Mix_Playing(-1), 1);
}

}  // namespace
