/*
 * Sets up and takes down a small game world around each scene test. SetUp fills a temporary
 * content root, points the host's resources and data folder at it, resets shared managers and then
 * creates the kept objects. A test calls Curtain() to add the transition template and uses the
 * helpers to look at its animators, tips and sounds. TearDown has to undo the global changes,
 * because the resource root, audio and user data outlive a single test.
 */
#pragma once
// The kept objects of a running game (frame loop, audio player, dialog manager with its mask,
// "GameManager" with the curtain template under it) over a throw-away content root that holds the
// real curtain, sounds and scenes of the game plus tiny castle and level scenes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/pool/PoolManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/animator.h"
#include "host/audio.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/templates.h"

namespace scenetest {

namespace fs = std::filesystem;

// A power of two is exact in binary, so summing frames adds no rounding error: 64 of them make
// exactly 1.0.
constexpr double kFrame = 1.0 / 64.0;

class SceneSwitchTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Must be read before SetRoot replaces it: Copy takes its files from here and TearDown
        // puts it back.
        realRoot_ = host::Resources::Root();
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("fh_scene_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id and test name may have left.
        fs::remove_all(dir_);
        for (const char* file : {"Prefabs/Common/SceneTransition.json", "Sound/curtain_close.wav",
                                 "Sound/curtain_open.wav", "_Scenes/LoadingScene.json", "_Scenes/SwitchScene.json"})
            Copy(file);
        WriteScene("CastleScene");
        WriteScene("GameScene");
        // Switched once the copied and written files are in place, and before anything below loads
        // content.
        host::Resources::SetRoot(dir_.string());
        host::DataFolder::Set((dir_ / "data").string());
        fh::UserDataManager::ResetForTests();
        host::Audio::EnableDevice(false);
        host::Audio::Shutdown();
        fh::PoolManager::Ins().Init();

        // loopObject is not declared in this class; it comes from the base fixture, whose SetUp
        // has to run first.
        engine().KeepAcrossScenes(*loopObject);
        audio = &engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        host::Object* dialogRoot = host::InstantiateJson(R"({"name": "DialogCanvas",
            "components": [{"type": "DialogManagerTemp", "dlgMask": "DlgMask"}],
            "children": [{"name": "DlgMask"}]})"_json,
                                                         nullptr, "test");
        engine().KeepAcrossScenes(*dialogRoot);
        // The name must match both the child and the dlgMask entry in the JSON above.
        dialogMask = dialogRoot->Find("DlgMask");
        gameManager = &engine().CreateObject("GameManager");
        engine().KeepAcrossScenes(*gameManager);
    }
    void TearDown() override {
        // The base fixture is taken down while the temporary root and data folder still exist; the
        // folder itself goes last.
        CoreTest::TearDown();
        fh::PoolManager::Ins().Init();
        host::Audio::Shutdown();
        host::Resources::SetRoot(realRoot_);
        fh::UserDataManager::ResetForTests();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The game's curtain template under "GameManager", as start-up makes it.
    fh::SceneTransManager& Curtain() {
        host::Object* root = host::Instantiate("Prefabs/Common/SceneTransition", gameManager);
        EXPECT_NE(root, nullptr);
        // The manager is fetched through Instance(), so this also checks that instantiating the
        // template registered it.
        fh::SceneTransManager* m = fh::SceneTransManager::Instance();
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // Gives an empty list when BuLian is not set.
    std::vector<host::Animator*> CurtainAnimators(fh::SceneTransManager& m) const {
        std::vector<host::Animator*> out;
        if (m.BuLian) m.BuLian->GetAllInChildren(out, true);
        return out;
    }
    std::vector<host::Object*> ShownTips(fh::SceneTransManager& m) const {
        std::vector<host::Object*> out;
        // Skips empty slots and inactive cards, so the result holds the tips switched on at this
        // moment, in array order.
        for (auto& card : m.EffectArray)
            if (card && card->activeSelf()) out.push_back(card.get());
        return out;
    }
    // Copies of a sound started so far (copies end after the clip's 0.7 s).
    int Playing(const char* sound) const { return audio->Sound(sound) ? audio->Sound(sound)->OnceCount() : -1; }

    // Creates the parent folders first, as opening a stream does not, and replaces a file that
    // already exists.
    void WriteText(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel) << text;
    }
    void WriteScene(const std::string& name) const {
        // The marker object carries the scene's name, so a test can tell which scene is loaded:
        // "CastleScene" contains "CastleSceneMarker".
        WriteText("_Scenes/" + name + ".json",
                  R"({"name": ")" + name + R"(", "objects": [{"name": ")" + name + R"(Marker"}]})");
    }

    fh::AudioManager* audio = nullptr;
    host::Object* dialogMask = nullptr;
    host::Object* gameManager = nullptr;

private:
    // A missing source makes copy_file throw, so a wrong content root fails the test during SetUp.
    void Copy(const std::string& rel) const {
        fs::create_directories((dir_ / rel).parent_path());
        fs::copy_file(fs::path(realRoot_) / rel, dir_ / rel, fs::copy_options::overwrite_existing);
    }
    std::string realRoot_;
    fs::path dir_;
};

}  // namespace scenetest
