// A toggle's click sound.
#include <gtest/gtest.h>

#include "SoundFolderFixture.h"
#include "core/audio/AudioManager.h"
#include "core/audio/TogglePlay.h"
#include "host/ui_build.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"

namespace {

// Sets up a player and an empty canvas. Both start to run with the first Step() of the test, after
// it has added its toggle.
class TogglePlayTest : public SoundFolderTest {
protected:
    void SetUp() override {
        SoundFolderTest::SetUp();
        Write("Sound/general_button", 1.0);
        audio = &engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        ui = &host::MakeUiCanvas("UI");
    }
    // Counts the copies still sounding. The 1 s clip and the lack of steps between clicks keep
    // earlier ones in the count.
    int Clicks() const { return audio->Sound("general_button")->OnceCount(); }

    fh::AudioManager* audio = nullptr;
    host::Object* ui = nullptr;
};

TEST_F(TogglePlayTest, AClickSoundsOnlyWhileTheToggleTakesInput) {
    host::Toggle& music = host::MakeToggle(*ui, "Music", "Music", {0, 0}, 300, false);
    auto& sound = music.object().Add<fh::TogglePlay>();
    Step();
    EXPECT_EQ(sound.toggle.get(), &music);
    ASSERT_EQ(Clicks(), 0);

    ASSERT_TRUE(host::ClickPath("UI/Music"));
    EXPECT_TRUE(music.isOn());
    EXPECT_EQ(Clicks(), 1);
    ASSERT_TRUE(host::ClickPath("UI/Music"));
    EXPECT_FALSE(music.isOn());
    EXPECT_EQ(Clicks(), 2);

    music.SetInteractable(false);
    // The result of the click is left unchecked: what matters is that neither the state nor the
    // count changes.
    host::ClickPath("UI/Music");
    EXPECT_FALSE(music.isOn());
    EXPECT_EQ(Clicks(), 2);
}

}  // namespace
