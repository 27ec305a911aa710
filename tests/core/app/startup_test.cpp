/*
 * Runs the real first scene frame by frame and checks loading, the title, the switch to the castle
 * or a level, and saving. The fixture points the game at an empty data folder and a counting SDK
 * bridge, then loads the scene and keeps its InitGame in init; both must be in place before the
 * load, which already writes a save. The tests then step the engine until a state is reached, with
 * a frame limit so that a stalled start fails instead of hanging. Much of the state is static and
 * outlives a scene, so the fixture resets it around each test.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CoreFixture.h"
#include "FrameAction.h"
#include "castle/scene/CastleSceneManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/app/InitGame.h"
#include "core/app/MainSceneUIManager.h"
#include "core/audio/AudioManager.h"
#include "core/config/ResourceRoot.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/save/SaveWriter.h"
#include "core/scene/SceneTransition.h"
#include "host/platform.h"
#include "level/controller/GameLogic.h"
#include "host/ui_input.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/sdk/SdkProxyController.h"

namespace {

namespace fs = std::filesystem;

// An SDK side that only counts the exit dialogs asked of it.
struct ExitCountingSdk final : fh::SdkBridge {
    std::atomic<int> exits{0};
    // Other method names get the same null reply but leave the count alone, so unrelated SDK
    // traffic during start-up cannot disturb the exit checks.
    fh::WireReply CallStatic(const std::string& method, const std::vector<fh::WireArg>&) override {
        if (method == "onExit") ++exits;
        return fh::WireNull{};
    }
    fh::WireReply CallObject(const fh::SdkObjectHandle&, const std::string&) override { return fh::WireNull{}; }
};

// The real first scene, as the game starts it.
class StartupTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The first scene brings its own frame loop.
        engine().Destroy(*loopObject);
        // A frame passes between destroying the fixture's loop object and loading the scene, so
        // two frame loops do not run side by side.
        Step();
        // The process id and test name keep tests running in parallel out of one another's saves.
        dir = fs::temp_directory_path() / ("fh_startup_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run could otherwise supply an old
        // save. Removing a folder that does not exist is no error.
        fs::remove_all(dir);
        host::DataFolder::Set(dir.string());
        // Comes after the data folder is set, so the next record is read from the new folder and
        // not carried over from the test before.
        fh::UserDataManager::ResetForTests();
        fh::InitGame::startupFailed = false;
        fh::MyAppClientFactory::SetBridge(sdk);
        fh::SdkProxy::Reset();
        ASSERT_TRUE(engine().LoadScene("_Scenes/LogoScene"));
        init = fh::InitGame::Instance();
        ASSERT_NE(init, nullptr);
    }
    void TearDown() override {
        // The base goes first, while the bridge, the user data and the folder are still there for
        // whatever it shuts down; the folder is deleted last.
        CoreTest::TearDown();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::UserDataManager::ResetForTests();
        fs::remove_all(dir);
    }
    int CreatedDialogs() {
        int n = 0;
        // Starts at 1, so the dialog type with value 0 is not counted. A type that was not created
        // gives null.
        for (int k = 1; k < fh::kDialogTypeCount; ++k)
            if (fh::DialogManagerTemp::Instance()->Get(static_cast<fh::DialogType>(k))) ++n;
        return n;
    }
    fs::path dir;
    std::shared_ptr<ExitCountingSdk> sdk = std::make_shared<ExitCountingSdk>();
    fh::InitGame* init = nullptr;
};

TEST_F(StartupTest, LoadingMakesFortySixBarStepsCreatesFortyThreeDialogsAndRevealsTheTitle) {
    EXPECT_FLOAT_EQ(init->BarValue(), 0.1f);
    EXPECT_TRUE(fs::exists(dir / "GameData.dat"));
    ASSERT_NE(init->mainSceneUI, nullptr);
    EXPECT_FALSE(init->mainSceneUI->activeSelf());
    ASSERT_NE(fh::AudioManager::Instance(), nullptr);
    EXPECT_EQ(fh::AudioManager::Instance()->PlayingMusicName, "");  // plays from start, the next frame
    Step();
    EXPECT_EQ(fh::AudioManager::Instance()->PlayingMusicName, "music_main");
    // The loading routine starts 0.1 s after start; step until it has made 32 bar steps.
    ASSERT_TRUE(engine().StepUntil([&] { return init->_resCount >= 32; }, 200));
    // The bar starts at 0.1 and gains 1/36 a step: 32 steps give about 0.989. The 33rd would give
    // 1.017 and is held at 1, so the remaining 13 of the 46 steps no longer move it.
    EXPECT_NEAR(init->BarValue(), 0.1f + 32.0f / 36.0f, 1e-5);
    ASSERT_TRUE(engine().StepUntil([&] { return init->_resCount >= 33; }, 10));
    EXPECT_FLOAT_EQ(init->BarValue(), 1.0f);
    ASSERT_TRUE(engine().StepUntil([&] { return init->_resCount >= 46; }, 40));
    Step(2);
    // Two more frames have passed, so the walk has stopped at 46 and not merely reached it.
    EXPECT_EQ(init->_resCount, 46);
    EXPECT_EQ(CreatedDialogs(), 43);
    EXPECT_EQ(fh::DialogManagerTemp::Instance()->Get(fh::DialogType::UpdateDlg), nullptr);
    EXPECT_EQ(fh::DialogManagerTemp::Instance()->Get(fh::DialogType::ForceUpdateDlg), nullptr);
    EXPECT_NE(fh::SceneTransition::Instance(), nullptr);
    // The title appears 2.3 s after the walk.
    EXPECT_FALSE(init->mainSceneUI->activeSelf());
    // At 64 frames a second 2.3 s is about 147 frames, so the title is still hidden after these
    // 146 and must show within five more.
    Step(146);
    EXPECT_FALSE(init->mainSceneUI->activeSelf());
    ASSERT_TRUE(engine().StepUntil([&] { return init->mainSceneUI->activeSelf(); }, 5));
    EXPECT_FALSE(init->isStarting);
    // The castle is loaded in the background, waiting for Play.
    ASSERT_NE(init->asyncMainScene, nullptr);
    // A background load waits at 0.9 until its activation is allowed, which is why the title scene
    // is still the active one.
    EXPECT_FLOAT_EQ(init->asyncMainScene->progress, 0.9f);
    EXPECT_EQ(engine().activeScene().name(), "LogoScene");
}

TEST_F(StartupTest, PlayFadesOutAndTheCastleBecomesActiveThenFadesIn) {
    ASSERT_TRUE(engine().StepUntil([&] { return init->titleShown; }, 400));
    ASSERT_TRUE(host::ClickPath("TitleCanvas/MainSceneUI/PlayButton"));
    auto* fader = fh::SceneTransition::Instance();
    ASSERT_NE(fader, nullptr);
    // The click alone does not switch scenes. The 0.5 s wait is 32 frames, inside the 40 allowed
    // below.
    EXPECT_EQ(engine().activeScene().name(), "LogoScene");
    // Activation is allowed 0.5 s after Play; the castle replaces the title at the end of that frame.
    ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == "CastleScene"; }, 40));
    EXPECT_NE(fh::CastleSceneUIManager::Instance(), nullptr);
    // The title's manager has to clear its instance when its scene goes.
    EXPECT_EQ(fh::MainSceneUIManager::Instance(), nullptr);
    EXPECT_NE(fh::InitGame::Instance(), nullptr);  // kept across the switch
    EXPECT_NE(fh::DialogManagerTemp::Instance(), nullptr);
    // The pointer was taken before the switch, so the fader itself must outlive the title scene.
    EXPECT_GT(fader->BgAlpha(), 0.9f);  // black until the castle fades in
    ASSERT_TRUE(engine().StepUntil([&] { return fader->BgAlpha() <= 0.0f; }, 200));
    // The castle's Play opens the pre-level dialog.
    Step(20);
    ASSERT_TRUE(host::ClickPath("UI/CastleSceneUI/RightGrid/EnterGameBtn"));
    EXPECT_TRUE(fh::DialogManagerTemp::Instance()->Get(fh::DialogType::EnterGameDlg)->isOpenning);
}

TEST_F(StartupTest, EscapeOnTheTitleAsksTheExitDialogUnlessADialogOrTutorialShows) {
    ASSERT_TRUE(engine().StepUntil([&] { return init->titleShown; }, 400));
    // Counts from here, so only exits asked for by the key presses below matter.
    int before = sdk->exits.load();
    engine().input().PressKey(host::Key::Escape);
    Step();
    EXPECT_EQ(sdk->exits.load(), before + 1);
    fh::GlobalVariables::ShowingTutorial = true;
    engine().input().PressKey(host::Key::Escape);
    Step();
    EXPECT_EQ(sdk->exits.load(), before + 1);
    // Cleared before the dialog case; with the tutorial still showing, the last check would pass
    // without the dialog blocking anything.
    fh::GlobalVariables::ShowingTutorial = false;
    fh::DialogManagerTemp::Instance()->ShowDialog(fh::DialogType::SettingDlg);
    engine().input().PressKey(host::Key::Escape);
    Step();
    EXPECT_EQ(sdk->exits.load(), before + 1);
}

TEST_F(StartupTest, TheDeveloperLevelAidEntersThatLevelOrStopsWhenItCannotBePlayed) {
    // The scene is already loaded by SetUp, so the aid has to be read later, while start-up runs
    // on.
    fh::TestConfig::active = true;
    fh::TestConfig::devStartLevel = 2;
    ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == "GameScene"; }, 800));
    EXPECT_FALSE(init->titleShown);
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().curLevel, 2);
    EXPECT_FALSE(fh::InitGame::startupFailed);
}

TEST_F(StartupTest, ABadLevelOverrideIsReadAndReportedOnceWhenTheDeveloperLevelStarts) {
    fh::TestConfig::active = true;
    fh::TestConfig::devStartLevel = 2;
    fs::create_directories(dir / "Level");
    // A level file in the data folder takes the place of the game's own. Its move count is text,
    // so it is reported, yet a level must still load.
    std::ofstream(dir / "Level" / "level_2.txt") << R"({"move": "many"})";
    testing::internal::CaptureStderr();
    // GameLogic has no instance until the level scene exists, so the pointer is tested first.
    const bool entered = engine().StepUntil([&] {
        return fh::GameLogic::Instance() && fh::GameLogic::Instance()->levelLoaded;
    }, 800);
    // Gives a second report time to appear before the capture ends.
    Step(5);
    const std::string err = testing::internal::GetCapturedStderr();
    // Asserted after the capture is closed, since a fatal failure before that would leave stderr
    // captured for later tests.
    ASSERT_TRUE(entered);
    std::size_t reports = 0;
    // Counts mentions of the file name, searching on from one past the last hit.
    for (std::size_t at = err.find("level_2.txt"); at != std::string::npos; at = err.find("level_2.txt", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << err;
}

TEST_F(StartupTest, ALevelThatCannotBePlayedEndsTheDeveloperRunWithAnError) {
    fh::TestConfig::active = true;
    fh::TestConfig::devStartLevel = 999;
    // With no level 999 to enter, the run asks to quit while still in the title scene.
    ASSERT_TRUE(engine().StepUntil([&] { return engine().quitRequested(); }, 600));
    EXPECT_TRUE(fh::InitGame::startupFailed);
    EXPECT_EQ(engine().activeScene().name(), "LogoScene");
    fh::InitGame::startupFailed = false;
}

TEST_F(StartupTest, APauseSavesTheRecord) {
    Step(5);
    fh::UserDataManager::Instance().GetService().coin = 4242;
    engine().SendAppPause(true);
    // Drops the record in memory, so the coins must come from the file; without this the check
    // would just read back the value assigned above.
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetCoin(), 4242);
}

TEST_F(StartupTest, LosingTheFocusWritesTheSaveAFrameHandedOver) {
    Step(5);
    auto& action = engine().CreateObject("Saver").Add<FrameAction>();
    // Runs inside a frame, so the save is handed to the writer in the course of play, as the game
    // would do it.
    action.once = [] {
        fh::UserDataManager::Instance().GetService().coin = 4343;
        fh::UserDataManager::Instance().Save();
    };
    fh::SaveWriter::Instance().HoldForTest();  // without the flush, the write would still wait
    Step();
    const std::string file = (dir / "GameData.dat").string();
    // Shows the save is queued and unwritten; otherwise the check after the focus loss would prove
    // nothing.
    EXPECT_TRUE(fh::SaveWriter::Instance().Pending(file));
    // The next Step picks the flag up and must write the file in that same frame, although the
    // writer is held.
    engine().input().focusLost = true;
    Step();
    EXPECT_FALSE(fh::SaveWriter::Instance().Pending(file));
    fh::ReadFileResult r = fh::FileIOHelper::Instance().ReadFile(file);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(std::get<fh::UserData>(*r.record).coin, 4343);
}

TEST_F(StartupTest, AtlasPicturesComeFromTheBedroomThenTheWallThenTheAntechamber) {
    // The game's three atlases are read as the controller wakes.
    EXPECT_EQ(init->bedRoomAtlas.path(), "Textures/Atlas/BedRoom");
    EXPECT_EQ(init->wallAtlas.path(), "Textures/Atlas/Wall");
    EXPECT_EQ(init->antechAtlas.path(), "Textures/Atlas/Antechamber");

    ScratchResources res;
    // Rug is in the first two atlases and Paper in the last two, and each picture's folder names
    // its atlas. Paper misses the bedroom and must give "Wall/Paper", not "Antech/Paper"; Door is
    // in none and gives null.
    res.Write("A/Bed.json", R"({"sprites": {"Rug": {"picture": "Bed/Rug"}, "Bed": {"picture": "Bed/Bed"}}})");
    res.Write("A/Wall.json", R"({"sprites": {"Rug": {"picture": "Wall/Rug"}, "Paper": {"picture": "Wall/Paper"}}})");
    res.Write("A/Antech.json", R"({"sprites": {"Paper": {"picture": "Antech/Paper"}, "Bench": {"picture": "Antech/Bench"}}})");
    init->bedRoomAtlas = fh::SpriteAtlas::Load("A/Bed");
    init->wallAtlas = fh::SpriteAtlas::Load("A/Wall");
    init->antechAtlas = fh::SpriteAtlas::Load("A/Antech");
    const std::pair<const char*, const char*> cases[] = {
        {"Bed", "Bed/Bed"}, {"Rug", "Bed/Rug"}, {"Paper", "Wall/Paper"}, {"Bench", "Antech/Bench"}, {"Door", nullptr}};
    for (const auto& [name, picture] : cases) {
        SCOPED_TRACE(name);
        const fh::SpriteAsset* sprite = fh::InitGame::Instance()->GetAtlasImage(name);
        if (!picture) {
            EXPECT_EQ(sprite, nullptr);
            continue;
        }
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->picture, picture);
    }
}

TEST_F(StartupTest, StartUpTakesOneFingerAtATime) {
    EXPECT_FALSE(engine().input().multiTouchEnabled);
    engine().input().TouchDown(0, {100, 100});
    // The first finger is still down, so the second is dropped and one touch remains.
    engine().input().TouchDown(1, {200, 200});
    EXPECT_EQ(engine().input().touches.size(), 1u);
}

}  // namespace
