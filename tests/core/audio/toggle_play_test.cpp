// A toggle's click sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CoreFixture.h"
#include "SilentWav.h"
#include "core/audio/AudioManager.h"
#include "core/audio/TogglePlay.h"
#include "core/data/UserDataManager.h"
#include "host/audio.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/ui_build.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"

namespace {

namespace fs = std::filesystem;

class TogglePlayTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = fs::temp_directory_path() / ("fh_toggleplay_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Sound");
        std::ofstream(dir / "Sound/general_button.wav", std::ios::binary) << SilentWav(1.0);
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(dir.string());
        host::DataFolder::Set((dir / "data").string());
        fh::UserDataManager::ResetForTests();
        host::Audio::EnableDevice(false);
        host::Audio::Shutdown();
        audio = &engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        ui = &host::MakeUiCanvas("UI");
    }
    void TearDown() override {
        CoreTest::TearDown();
        host::Audio::Shutdown();
        host::Resources::SetRoot(oldRoot);
        fh::UserDataManager::ResetForTests();
        fs::remove_all(dir);
    }
    int Clicks() const { return audio->Sound("general_button")->OnceCount(); }

    fs::path dir;
    std::string oldRoot;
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
    host::ClickPath("UI/Music");
    EXPECT_FALSE(music.isOn());
    EXPECT_EQ(Clicks(), 2);
}

}  // namespace
