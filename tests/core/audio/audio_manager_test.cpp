/*
 * Runs AudioManager in the test engine with silent clips of known length and checks which sources
 * play, how loud and for how long. AudioManagerTest writes the clips and gathers the log, and
 * Player() creates the manager once they exist. SoundStepTest adds the two cutscene managers,
 * which start sound steps and hold the flags that tell when a step has ended. Waits are numbers of
 * frames worked out by Frames() and passed to Step(). Tests that loop over cases destroy their
 * player and step once before making the next.
 */
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SoundFolderFixture.h"
#include "core/app/InitGame.h"
#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "cutscene/IdleMusicManager.h"
#include "cutscene/PlotMusicManager.h"
#include "host/platform.h"
#include "host/resources.h"

namespace {

namespace fs = std::filesystem;
using fh::AudioManager;

// The length of one frame in seconds. 1/64 has an exact binary value, so adding frames up brings
// in no rounding error.
constexpr float kFrame = 1.0f / 64.0f;
// Rounds to the nearest frame: 0.02 s is 1.28 frames and gives 1, 0.4 s is 25.6 frames and gives
// 26. This holds for times of zero or more, as the cast cuts toward zero.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

// The player is made by each test and not in SetUp, so that a test can add clips or change the
// saved record before the player starts.
class AudioManagerTest : public SoundFolderTest {
protected:
    void SetUp() override {
        SoundFolderTest::SetUp();
        Write("Sound/click", 0.25);
        Write("Sound/chime", 1.0);
        // The two "twice" clips differ in length, 0.25 s here and 1 s under PlotSound, so that the
        // length alone tells which one the player kept.
        Write("Sound/twice", 0.25);
        Write("PlotSound/knock", 0.5);
        Write("PlotSound/twice", 1.0);
        Write("Music/theme_a", 2.0);
        Write("Music/theme_b", 2.0);
        // Lines of every log type go into the same list, so Logged() finds a text but does not
        // tell an error from a notice.
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { log.push_back(line); });
    }
    // The audio player on its own object, woken and started.
    AudioManager& Player() {
        auto& a = engine().CreateObject("AudioManager").Add<AudioManager>();
        Step();
        return a;
    }
    // Matches any part of a line, so a test can name the words that matter and leave the rest of
    // the message free.
    bool Logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Starts a music by the cross-fade and lets it reach full volume.
    void SettledMusic(AudioManager& a, const std::string& name) {
        a.PlayAudioMusic(name);
        // 102 frames, about 1.59 s, cover the 0.5 s fade-out and the 1 s fade-in of a switch.
        Step(Frames(1.6));
    }

    std::vector<std::string> log;
};

// The player makes one source for each clip name it finds: effects do not loop, music does, and
// nothing plays until asked.
TEST_F(AudioManagerTest, EveryClipGetsASourceInItsGroup) {
    auto& a = Player();
    EXPECT_EQ(AudioManager::Instance(), &a);
    std::vector<std::string> sounds, music;
    for (auto& [n, s] : a.soundDictionary) {
        sounds.push_back(n);
        EXPECT_FALSE(s->loop()) << n;
        EXPECT_FALSE(s->IsPlaying()) << n;
    }
    for (auto& [n, s] : a.musicDictionary) {
        music.push_back(n);
        EXPECT_TRUE(s->loop()) << n;
        EXPECT_FALSE(s->IsPlaying()) << n;
    }
    // Five effect files give four names because "twice" is merged. The vectors are compared in
    // order, so the dictionary has to be walked by name.
    EXPECT_EQ(sounds, (std::vector<std::string>{"chime", "click", "knock", "twice"}));
    EXPECT_EQ(music, (std::vector<std::string>{"theme_a", "theme_b"}));
    // A name in both effect folders keeps the "Sound" clip.
    EXPECT_FLOAT_EQ(a.Sound("twice")->ClipLength(), 0.25f);
    EXPECT_TRUE(Logged("load audio listener"));
    EXPECT_TRUE(Logged("load music theme_a"));
}

// Both the object and its running music have to survive: the instance is compared by address, so a
// new player made in the next scene would fail here.
TEST_F(AudioManagerTest, TheAudioPlayerOutlivesASceneSwitch) {
    auto& a = Player();
    SettledMusic(a, "theme_a");
    engine().NewScene("Next");
    Step(2);
    ASSERT_EQ(AudioManager::Instance(), &a);
    EXPECT_TRUE(a.Music("theme_a")->IsPlaying());
}

// The float overload plays an effect and then ignores requests for the same name until the block
// time has passed.
TEST_F(AudioManagerTest, RepeatedRequestsWithinTheBlockPlayOnce) {
    auto& a = Player();
    auto* chime = a.Sound("chime");  // 1 s long, so every copy played is still sounding
    // Frames(0.02) is 1, so the ten requests fall on frames 0 to 9, well inside the block of 0.3 s
    // or 19.2 frames.
    for (int i = 0; i < 10; ++i) {
        a.PlayAudioEffect("chime", 0.3f);
        Step(Frames(0.02));
    }
    EXPECT_EQ(chime->OnceCount(), 1);
    // 26 - 10 = 16 more frames lead to frame 26. The block from frame 0 is over by then, but one
    // renewed by the request on frame 9 would last past frame 28, so this also shows that ignored
    // requests do not extend it.
    Step(Frames(0.4) - 10 * Frames(0.02));  // 0.4 s after the first request
    a.PlayAudioEffect("chime", 0.3f);
    EXPECT_EQ(chime->OnceCount(), 2);
}

// The 0.3 s block is tried at 13 frames (0.20 s) and 26 frames (0.41 s). A zero block still drops
// a second request in the same frame and lets it through one frame later.
TEST_F(AudioManagerTest, ABlockLastsItsTimeAndAZeroBlockOneFrame) {
    struct Case {
        float block;
        int framesLater;
        bool playsAgain;
    };
    for (const Case c :
         {Case{0.3f, Frames(0.2), false}, Case{0.3f, Frames(0.4), true}, Case{0.0f, 0, false}, Case{0.0f, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << c.block << " s block, " << c.framesLater << " frames later");
        auto& a = Player();
        a.PlayAudioEffect("chime", c.block);
        Step(c.framesLater);
        a.PlayAudioEffect("chime", c.block);
        EXPECT_EQ(a.Sound("chime")->OnceCount(), c.playsAgain ? 2 : 1);
        // Each round needs a fresh player with no block running and no copies counted, so the old
        // one is destroyed and a frame passes before the next is made.
        engine().Destroy(a.object());
        Step();
    }
}

// The overload with a bool has no block time: two one-shots in the same frame both sound. Only the
// looping form applies the speed, as pitch.
TEST_F(AudioManagerTest, OneShotsLayerAndALoopKeepsItsPitch) {
    auto& a = Player();
    auto* click = a.Sound("click");
    a.PlayAudioEffect("click", false, 2.0f);
    a.PlayAudioEffect("click", false, 2.0f);
    EXPECT_EQ(click->OnceCount(), 2);
    EXPECT_FLOAT_EQ(click->pitch(), 1.0f);  // a one-shot ignores the speed

    a.PlayAudioEffect("click", true, 1.5f);
    // At pitch 1.5 one pass lasts about 0.17 s, so a clip that did not loop would be silent long
    // before the 64 frames are over.
    Step(Frames(1.0));
    EXPECT_TRUE(click->IsPlaying());  // looping past its 0.25 s
    a.StopAudioEffect("click", false);
    EXPECT_FALSE(click->IsPlaying());
    a.PlayAudioEffect("click", false, 1.0f);
    // Neither the stop nor the new one-shot resets the pitch, so the 1.5 set by the loop is still
    // there.
    EXPECT_FLOAT_EQ(click->pitch(), 1.5f);
}

TEST_F(AudioManagerTest, UnknownNamesAreLoggedAndIgnored) {
    auto& a = Player();
    SettledMusic(a, "theme_a");
    // Drops the lines written while the player started, so that the messages found below come from
    // the calls under test.
    log.clear();
    a.PlayAudioEffect("nope", false, 1.0f);
    a.PlayAudioEffect("nope", true, 1.0f);
    a.PlayAudioEffect("nope", 0.3f);
    a.StopAudioEffect("nope", false);
    a.PlotPlayEffect({"", "nope", 1, 0.1f, 0, 0, 0, 0});
    a.PlotPlayMusic({"", "nope", 1, 0.1f, 0, 1, 0.5f, 0});
    a.PlotPlayMusic({"", "nope", 0, 0, 1, 1, 0, 0.5f});
    Step(Frames(1.0));
    EXPECT_TRUE(Logged("no sound named \"nope\""));
    EXPECT_TRUE(Logged("no music named \"nope\""));
    // An unknown name must not leave an entry behind among the effects the player keeps track of.
    EXPECT_TRUE(a.AudioEffectDic.empty());
    EXPECT_TRUE(a.Music("theme_a")->IsPlaying());
    for (auto& [n, s] : a.soundDictionary) EXPECT_FALSE(s->IsPlaying()) << n;
}

// The two fades run one after the other: 0.5 s down for the old music, then 1 s up for the new.
// The name changes at once, before either fade.
TEST_F(AudioManagerTest, MusicSwitchFadesTheOldOutThenTheNewIn) {
    auto& a = Player();
    SettledMusic(a, "theme_a");
    auto* oldMusic = a.Music("theme_a");
    auto* newMusic = a.Music("theme_b");
    ASSERT_TRUE(oldMusic->IsPlaying());
    EXPECT_FLOAT_EQ(oldMusic->volume(), 1.0f);

    a.PlayAudioMusic("theme_b");
    EXPECT_EQ(a.PlayingMusicName, "theme_b");
    Step(Frames(0.25) - 1);  // halfway through the 0.5 s fade-out
    // One frame of a 0.5 s fade moves the volume by 1/32, which is also kFrame * 2, so the result
    // may be one frame off.
    EXPECT_NEAR(oldMusic->volume(), 0.5f, kFrame * 2);
    EXPECT_TRUE(oldMusic->IsPlaying());
    EXPECT_FALSE(newMusic->IsPlaying());

    // 15 + 32 = 47 frames, about 0.73 s, which is roughly a quarter of the way up the fade-in.
    Step(Frames(0.5));  // 0.75 s: the old one is gone, the new one is fading in
    EXPECT_FALSE(oldMusic->IsPlaying());
    EXPECT_TRUE(newMusic->IsPlaying());
    EXPECT_GT(newMusic->volume(), 0.0f);
    EXPECT_LT(newMusic->volume(), 1.0f);
    EXPECT_TRUE(newMusic->loop());

    // 98 frames in all, just past the 96 that the two fades take together.
    Step(Frames(0.8));  // 1.55 s: the 1 s fade-in is over
    EXPECT_FLOAT_EQ(newMusic->volume(), 1.0f);
    EXPECT_FALSE(oldMusic->IsPlaying());
}

// The playing music is treated like any other target: it fades out, starts again from zero and
// fades in.
TEST_F(AudioManagerTest, SwitchingToThePlayingMusicRestartsIt) {
    auto& a = Player();
    SettledMusic(a, "theme_a");
    auto* music = a.Music("theme_a");
    a.PlayAudioMusic("theme_a");
    // The fade-out takes 32 frames and 2 more lead into the restart, so the clip time is near 2/64
    // = 0.03 s and the volume near 0.03.
    Step(Frames(0.5) + 2);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_LT(music->Time(), 0.05f);   // from the beginning
    EXPECT_LT(music->volume(), 0.1f);  // fading in
}

TEST_F(AudioManagerTest, SwitchingToNoMusicOnlyFadesOut) {
    for (const char* name : {"", "nope"}) {
        SCOPED_TRACE(name);
        auto& a = Player();
        SettledMusic(a, "theme_a");
        a.PlayAudioMusic(name);
        Step(Frames(2.0));
        for (auto& [n, s] : a.musicDictionary) EXPECT_FALSE(s->IsPlaying()) << n;
        // The requested name is recorded even when no clip has it, so PlayingMusicName does not
        // prove that something is playing.
        EXPECT_EQ(a.PlayingMusicName, name);
        engine().Destroy(a.object());
        Step();
    }
}

// A new switch has to end the routine of the one before it. If both ran on, theme_a would be up as
// well after the 128 frames.
TEST_F(AudioManagerTest, ANewerSwitchTakesOverFromARunningOne) {
    auto& a = Player();
    // Two callers in one frame: only the later music may come up.
    a.PlayAudioMusic("theme_a");
    a.PlayAudioMusic("theme_b");
    Step(Frames(2.0));
    EXPECT_FALSE(a.Music("theme_a")->IsPlaying());
    EXPECT_TRUE(a.Music("theme_b")->IsPlaying());
}

// Volume changes act on the music named by PlayingMusicName. With no such music, both the direct
// and the timed form leave all sources as they are.
TEST_F(AudioManagerTest, MusicVolumeRampsOnlyTheCurrentMusic) {
    auto& a = Player();
    // Before any background music nothing changes.
    a.ChangeMusicVolume(0.3f);
    a.ChangeMusicVolume(0.3f, 0.5f);
    Step(Frames(1.0));
    for (auto& [n, s] : a.musicDictionary) EXPECT_FLOAT_EQ(s->volume(), 1.0f) << n;

    SettledMusic(a, "theme_a");
    auto* music = a.Music("theme_a");
    a.ChangeMusicVolume(0.3f, 0.5f);
    Step(Frames(0.25));
    EXPECT_GT(music->volume(), 0.3f);
    EXPECT_LT(music->volume(), 1.0f);
    // 16 + 22 = 38 frames, past the 32 of the ramp, so the volume has to sit exactly on its
    // target.
    Step(Frames(0.35));
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
    a.ChangeMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);

    a.StopAllBackgroundMusic();
    EXPECT_EQ(a.PlayingMusicName, "");
    EXPECT_FALSE(music->IsPlaying());
    a.ChangeMusicVolume(0.1f);
    a.ChangeMusicVolume(0.1f, 0.2f);
    Step(Frames(0.5));
    // Stopping cleared the current name, so the two calls above no longer reach this source and it
    // keeps the 0.8 set before.
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

// Mute is kept apart from volume and playback: a muted music still fades up to 1, so switching it
// on again is heard at once at the right level.
TEST_F(AudioManagerTest, MuteSwitchesSilenceWithoutStopping) {
    auto& a = Player();
    a.SetAudioMusicMute(true);
    a.PlayAudioMusic("theme_a");  // still runs, silently
    a.PlayAudioEffect("chime", false, 1.0f);
    Step(Frames(1.6));
    auto* music = a.Music("theme_a");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->mute());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
    EXPECT_FALSE(a.Sound("chime")->mute());

    a.SetAudioEffectMute(true);
    // The switch is applied to every effect source, also to those that are not playing, so that a
    // later request stays silent too.
    for (auto& [n, s] : a.soundDictionary) EXPECT_TRUE(s->mute()) << n;
    a.PlayAudioEffect("click", false, 1.0f);
    EXPECT_TRUE(a.Sound("click")->IsPlaying());

    a.SetAudioMusicMute(false);
    a.SetAudioEffectMute(false);
    EXPECT_FALSE(music->mute());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
    for (auto& [n, s] : a.soundDictionary) EXPECT_FALSE(s->mute()) << n;
}

// The player reads the saved record when it starts, so the record is stored before Player() is
// called. All four pairs are tried to show that the two switches do not affect each other.
TEST_F(AudioManagerTest, StartFollowsTheSavedSwitches) {
    for (const bool sound : {false, true})
        for (const bool musicOn : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "sound " << sound << ", music " << musicOn);
            fh::UserData record;
            record.soundEnabled = sound;
            record.musicEnabled = musicOn;
            fh::UserDataManager::Instance().UpdateUserData(record);
            auto& a = Player();
            for (auto& [n, s] : a.soundDictionary) EXPECT_EQ(s->mute(), !sound) << n;
            for (auto& [n, s] : a.musicDictionary) EXPECT_EQ(s->mute(), !musicOn) << n;
            engine().Destroy(a.object());
            Step();
        }
}

// Puts both cutscene managers on one object and creates them before the player. The step inside
// Player() then runs all three before a test begins.
class SoundStepTest : public AudioManagerTest {
protected:
    void SetUp() override {
        AudioManagerTest::SetUp();
        auto& o = engine().CreateObject("Plot");
        plot = &o.Add<fh::PlotMusicManager>();
        idle = &o.Add<fh::IdleMusicManager>();
        audio = &Player();
    }
    // Builds a row from the fields these tests vary and leaves the others at their defaults. The
    // delay is the pause in seconds between two passes of a loop.
    static fh::EffectConfigData Effect(const std::string& name, int loop, int stop = 0, float delay = 0.1f) {
        fh::EffectConfigData r;
        r.EffectName = name;
        r.Loop = loop;
        r.LoopDelayTime = delay;
        r.Stop = stop;
        return r;
    }
    // All rows share a 0.5 s pause and 0.5 s fades, so one 2 s clip and its pause make a cycle of
    // 2.5 s.
    static fh::MusicConfigData MusicRow(const std::string& name, int loop, int stop = 0, int fade = 0) {
        fh::MusicConfigData r;
        r.MusicName = name;
        r.Loop = loop;
        r.LoopDelayTime = 0.5f;
        r.Stop = stop;
        r.Fade = fade;
        r.FadeInTime = 0.5f;
        r.FadeOutTime = 0.5f;
        return r;
    }
    fh::PlotMusicManager* plot = nullptr;
    fh::IdleMusicManager* idle = nullptr;
    AudioManager* audio = nullptr;
};

// The clip lasts 32 frames. The checks fall at 26 frames, before its end, and at 39, after it.
TEST_F(SoundStepTest, ACutsceneSoundReportsItsEndAfterTheClip) {
    plot->StartEffect(Effect("knock", 0), 3);  // 0.5 s
    EXPECT_EQ(plot->currEffectPlotStep, 3);
    EXPECT_FALSE(plot->isEffectFinished);
    Step(Frames(0.4));
    EXPECT_FALSE(plot->isEffectFinished);
    EXPECT_TRUE(audio->Sound("knock")->IsPlaying());
    Step(Frames(0.2));
    EXPECT_TRUE(plot->isEffectFinished);
    EXPECT_FALSE(audio->Sound("knock")->IsPlaying());
}

// One cycle is 0.5 s of sound and 0.25 s of pause, 48 frames. The checks fall at frame 38, in the
// pause, and at frame 54, in the second pass.
TEST_F(SoundStepTest, ALoopingCutsceneSoundNeverReportsAndPlaysAgainAfterItsPause) {
    plot->StartEffect(Effect("knock", 1, 0, 0.25f), 4);
    auto* knock = audio->Sound("knock");
    Step(Frames(0.6));  // in the pause between passes
    EXPECT_FALSE(knock->IsPlaying());
    Step(Frames(0.25));
    EXPECT_TRUE(knock->IsPlaying());
    Step(Frames(3.0));
    EXPECT_FALSE(plot->isEffectFinished);

    // The stop step ends the loop for good.
    audio->PlotPlayEffect(Effect("knock", 1, 1));
    EXPECT_FALSE(knock->IsPlaying());
    // Looks at every frame, because a single check at the end could fall into a pause and miss a
    // loop that is still running.
    bool playedAgain = false;
    for (int i = 0; i < Frames(2.0); ++i) {
        Step();
        playedAgain = playedAgain || knock->IsPlaying();
    }
    EXPECT_FALSE(playedAgain);
    EXPECT_FALSE(plot->isEffectFinished);
}

// Effects are started with a step number and a slot. The slot picks the array entries that hold
// the running step and its finished flag, so two effects at once do not end each other's step.
TEST_F(SoundStepTest, AnIdleSoundReportsToItsOwnSlotOnly) {
    idle->StartEffect(Effect("click", 0), 7, 2);
    idle->StartEffect(Effect("chime", 1), 8, 4);
    EXPECT_EQ(idle->idleEffectCurrStepArray[2], 7);
    Step(Frames(0.3));
    EXPECT_TRUE(idle->isIdleEffectStepFinishArray[2]);
    // The looping chime has gone through several passes by now, and its slot must still not be
    // marked as finished.
    Step(Frames(3.0));
    EXPECT_FALSE(idle->isIdleEffectStepFinishArray[4]);
    EXPECT_TRUE(Logged("IdleMusicFinish"));
}

// With no clip to wait for, the step has to be marked as finished by itself, or a cutscene waiting
// for the flag would never go on.
TEST_F(SoundStepTest, ASoundStepWithoutItsClipEndsAtOnce) {
    plot->StartEffect(Effect("nope", 0), 5);
    Step(2);
    EXPECT_TRUE(plot->isEffectFinished);
}

TEST_F(SoundStepTest, ALoopingMusicStepStopsAllMusicBetweenPasses) {
    audio->PlotPlayMusic(MusicRow("theme_a", 1));  // 2 s, then 0.5 s of silence
    auto* music = audio->Music("theme_a");
    EXPECT_TRUE(music->IsPlaying());
    // The source itself does not loop: the repeat comes from the player, which is what makes room
    // for the silence between passes.
    EXPECT_FALSE(music->loop());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
    Step(Frames(2.1));
    EXPECT_FALSE(music->IsPlaying());
    // 134 + 32 = 166 frames, just after the second pass begins at 2.5 s or frame 160.
    Step(Frames(0.5));
    EXPECT_TRUE(music->IsPlaying());

    audio->PlotPlayMusic(MusicRow("theme_a", 1, 1));
    EXPECT_FALSE(music->IsPlaying());
    Step(Frames(3.0));
    EXPECT_FALSE(music->IsPlaying());
}

// Also shows that a stop row given through IdlePlayMusic ends a music that PlotPlayMusic started.
TEST_F(SoundStepTest, FadedMusicStepsRampTheirVolume) {
    audio->PlotPlayMusic(MusicRow("theme_a", 0, 0, 1));
    auto* music = audio->Music("theme_a");
    EXPECT_LT(music->volume(), 0.1f);
    Step(Frames(0.6));
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);

    audio->IdlePlayMusic(MusicRow("theme_a", 0, 1, 1), 1);
    Step(Frames(0.25));
    EXPECT_NEAR(music->volume(), 0.5f, kFrame * 2);
    // 35 frames after the stop the 32-frame fade is over. The 2 s clip would still have more than
    // 50 frames to go, so it is the stop that ended it.
    Step(Frames(0.3));
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);  // ready for the next step
}

// With true as its second argument, stopping one effect also ends the music switch that began
// three frames earlier. Both sources are checked on every frame for 3 s, so a routine that woke up
// later would be caught.
TEST_F(SoundStepTest, StoppingUnderCutsceneControlEndsEveryRoutine) {
    plot->StartEffect(Effect("knock", 1), 1);
    audio->PlayAudioMusic("theme_b");
    Step(3);
    audio->StopAudioEffect("knock", true);
    for (int i = 0; i < Frames(3.0); ++i) {
        Step();
        ASSERT_FALSE(audio->Sound("knock")->IsPlaying()) << "frame " << i;
        ASSERT_FALSE(audio->Music("theme_b")->IsPlaying()) << "frame " << i;
    }
}

TEST_F(AudioManagerTest, StartUpPlaysTheTitleMusic) {
    // Written before the player is created, because the player makes its sources from the clips it
    // finds.
    Write("Music/music_main", 2.0);
    loopObject->Add<fh::InitGame>();
    auto& a = engine().CreateObject("AudioManager").Add<AudioManager>();
    Step(Frames(1.6));
    ASSERT_NE(a.Music("music_main"), nullptr);
    EXPECT_TRUE(a.Music("music_main")->IsPlaying());
    EXPECT_EQ(a.PlayingMusicName, "music_main");
    // The flag is static and outlives the test, so it is put back for the tests that follow in the
    // same process.
    fh::InitGame::EnterGameFirstGame = false;
}

}  // namespace
