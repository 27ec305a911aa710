// The castle scene's manager: the curtain lifted 0.4 s after it wakes, the music, the bar and the
// tutorial when it starts, the daily bonus on arrival, the developer tools' switches, the pause,
// and the older panel kept with the scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "castle/CastleSceneFixture.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/scene/CastleSceneMainUI.h"
#include "castle/scene/CastleSceneManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "host/ui_controls.h"
#include "core/audio/AudioManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/scene/SceneTransManager.h"
#include "core/scene/SceneTransition.h"
#include "host/components.h"
#include "host/platform.h"
#include "host/templates.h"
#include "level/tutorial/TutorialManager.h"

namespace {

// Tests the castle scene's manager in two settings. The first fixture builds it alone in an empty
// scene with a data folder of its own, where its timing, the tutorial condition, the daily bonus
// and saving on pause can be watched; the second opens the whole castle and follows the manager's
// work on the bar, the camera and the older panel. Both collect log lines through a sink and
// search them afterwards. Waits are counted in frames of 1/64 s, rounded to the nearest: 0.4 s is
// 25.6, so 26 frames.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

// The manager on its own, in a scene named as the castle's, with a curtain and the tutorial.
class CastleSceneManagerTest : public CoreTest {
protected:
    // The order matters. The data folder is set before the user data is reset, so the next record
    // is read from this test's empty folder, whose name holds the process id and the test's name
    // to keep parallel runs apart. The loop object is marked as kept before NewScene, which would
    // otherwise take it away with the old scene.
    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_castlemgr_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        host::DataFolder::Set(dir.string());
        fh::UserDataManager::ResetForTests();
        fh::DebugUtils::DebugMode = true;
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
        engine().KeepAcrossScenes(*loopObject);
        engine().NewScene("CastleScene");
        tutorial = &engine().CreateObject("TutorialManager").Add<fh::TutorialManager>();
    }
    // The sink goes first, because its lambda holds this fixture's pointer and must not be called
    // once the fixture is gone. The record is dropped so that the next test does not inherit it,
    // and the error_code form of remove_all keeps a failed delete from throwing.
    void TearDown() override {
        fh::DebugUtils::SetSink(nullptr);
        CoreTest::TearDown();
        fh::UserDataManager::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Add wakes the manager at once, while its start work waits for the next frame; tests that
    // need the start call Step() after this.
    fh::CastleSceneManager& MakeManager() {
        return engine().CreateObject("CastleSceneManager").Add<fh::CastleSceneManager>();
    }
    // Counts lines that contain the text, not occurrences: two hits in one line count as one.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
    std::filesystem::path dir;
    fh::TutorialManager* tutorial = nullptr;
    std::vector<std::string> lines;
};

TEST_F(CastleSceneManagerTest, TheCurtainLiftsFourTenthsOfASecondAfterTheManagerWakes) {
    host::Object* curtain = host::Instantiate("Prefabs/Common/SceneTransition");
    ASSERT_NE(curtain, nullptr);
    auto* fader = fh::SceneTransition::Instance();
    ASSERT_NE(fader, nullptr);
    fader->PlayFadeOutAnim();
    // The curtain must be fully closed before the manager exists, or a lower alpha later would
    // prove nothing about the lift.
    ASSERT_TRUE(engine().StepUntil([&] { return fader->BgAlpha() >= 1.0f; }, 200));
    MakeManager();
    EXPECT_EQ(engine().clock().targetFrameRate, 60);
    // 25 frames are 0.39 s, just short of the delay, so the curtain is still closed; three more
    // make 28 frames, 0.44 s, and the lift has begun.
    Step(Frames(0.4) - 1);
    EXPECT_GE(fader->BgAlpha(), 1.0f);
    Step(3);
    EXPECT_LT(fader->BgAlpha(), 1.0f);
}

TEST_F(CastleSceneManagerTest, OnlyTheCastleStepOfTheTutorialStartsTheTutorial) {
    // The values on either side of 3 are tried too, so a condition such as "3 or more" would fail
    // here.
    for (int stage : {2, 3, 4}) {
        SCOPED_TRACE(stage);
        lines.clear();
        fh::UserDataManager::Instance().GetService().tutorialProgress = stage;
        fh::CastleSceneManager& manager = MakeManager();
        Step();
        EXPECT_EQ(Count("Current tutorial progress is: "), stage == 3 ? 1 : 0);
        // The old manager is destroyed and a frame stepped before the next round makes another, so
        // two never stand side by side.
        engine().Destroy(manager.object());
        Step();
    }
}

TEST_F(CastleSceneManagerTest, TheDailyBonusOpensNeitherOutsideTheCastleNorDuringASwitchNorWhenTakenToday) {
    fh::CastleSceneManager& manager = MakeManager();
    Step();
    // Today's bonus counts as taken until the bonus itself comes: nothing to open here.
    EXPECT_TRUE(manager.CheckDailyBonus());
    EXPECT_FALSE(manager.ShowDailyBonus());
    // A scene switch under way.
    host::Object& switcher = engine().CreateObject("SceneTransManager");
    engine().CreateObject("BuLian", &switcher);
    auto& trans = switcher.Add<fh::SceneTransManager>();
    // The flag is set by hand to stand for a switch in progress; no scene is really loaded.
    trans.isReadySwitch = true;
    EXPECT_FALSE(manager.ShowDailyBonus());
    // Another scene.
    engine().NewScene("GameScene");
    Step();
    // The first manager went with its scene, so the one made next is the only instance.
    ASSERT_EQ(fh::CastleSceneManager::Instance(), nullptr);
    fh::CastleSceneManager& other = MakeManager();
    Step();
    EXPECT_FALSE(other.ShowDailyBonus());
}

TEST_F(CastleSceneManagerTest, APauseIsLoggedAndSaved) {
    MakeManager();
    Step();
    fh::UserDataManager::Instance().GetService().coin = 9876;  // in memory only
    engine().SendAppPause(true);
    EXPECT_EQ(Count("CastleSceneManager OnApplicationPause True"), 1);
    // Dropping the record in memory forces the next GetService to read the file, so 9876 can come
    // back only if the pause wrote it.
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetService().coin, 9876);
}

// The castle as the game opens it, at the castle step of the tutorial, with 1234 coins.
class CastleArrivalTest : public CastleSceneTest {
protected:
    // Progress 3 is the value at which the manager starts the tutorial and logs it; the odd sum of
    // 1234 is easy to recognise in the bar's text.
    void PrepareRecord(fh::UserData& d) override {
        d.tutorialProgress = 3;
        d.coin = 1234;
    }
    // The sink is set in this hook because the lines wanted are logged during arrival, before a
    // test's body runs.
    void PrepareRun() override {
        fh::TestConfig::isEnableDebug = true;  // the log lines looked for here print
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        fh::DebugUtils::SetSink(nullptr);
        CastleSceneTest::TearDown();
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

TEST_F(CastleArrivalTest, ArrivingPlaysTheCastleMusicShowsTheBarAndOpensNoDailyBonus) {
    auto* manager = fh::CastleSceneManager::Instance();
    auto* bar = fh::CastleSceneUIManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(manager->sceneUI.get(), bar);
    EXPECT_EQ(fh::AudioManager::Instance()->PlayingMusicName, "music_castle");
    EXPECT_EQ(bar->object().Find("GoldBtn/Num")->Get<host::UiText>()->text, "1234");
    EXPECT_TRUE(Logged("Current tutorial progress is: 3"));
    EXPECT_EQ(manager->chars.get(), engine().Find("Roles"));
    EXPECT_FALSE(manager->ShowDailyBonus());
    // Two more seconds, 128 frames, give a dialog that opens late the time to appear.
    Step(Frames(2));
    EXPECT_FALSE(fh::DialogManagerTemp::Instance()->IsDialogShowing());
}

TEST_F(CastleArrivalTest, TheEditorSwitchesHideTheInterfaceAndHandTheCameraOver) {
    auto* manager = fh::CastleSceneManager::Instance();
    auto* bar = fh::CastleSceneUIManager::Instance();
    // The same call switches the mode on and off, so each half of the test also checks that the
    // one before is fully undone.
    manager->ToggleCinemaShow();
    EXPECT_TRUE(manager->cinemaMode);
    EXPECT_FALSE(bar->object().activeSelf());
    EXPECT_TRUE(camera->isUnderCinemaControl);
    manager->ToggleCinemaShow();
    EXPECT_FALSE(manager->cinemaMode);
    EXPECT_TRUE(bar->object().activeSelf());
    EXPECT_FALSE(camera->isUnderCinemaControl);
    // The idle editor slides the bar's buttons out instead.
    manager->ToggleIdleActionEditor();
    EXPECT_TRUE(manager->IdleEditorMode);
    // HeadingOut is asked right after the switch, with no frame stepped: it tells where the button
    // is bound, not where it is yet.
    EXPECT_TRUE(bar->HeadingOut(&bar->lifeBtn->object()));
    EXPECT_TRUE(bar->object().activeSelf());
    EXPECT_TRUE(camera->isUnderCinemaControl);
    manager->ToggleIdleActionEditor();
    EXPECT_FALSE(manager->IdleEditorMode);
    EXPECT_FALSE(bar->HeadingOut(&bar->lifeBtn->object()));
    EXPECT_FALSE(camera->isUnderCinemaControl);
}

TEST_F(CastleArrivalTest, TheOlderPanelHidesUnderTheInterfaceRootAndGoesWithTheScene) {
    fh::CastleSceneMainUI* panel = fh::CastleSceneMainUI::Instance();
    ASSERT_NE(panel, nullptr);
    host::Object* ui = engine().Find("UI");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(panel->object().parent(), ui);
    EXPECT_FALSE(panel->object().activeSelf());
    ASSERT_NE(panel->TaskPanel, nullptr);
    EXPECT_FALSE(panel->TaskPanel->activeSelf());
    // The panel is moved away first, so the position found after ShowUI must have been set by
    // ShowUI.
    panel->object().SetLocalPosition({5, 5, 5});
    panel->ShowUI();
    // activeInHierarchy also needs the interface root above the panel to be active, which
    // activeSelf would not show.
    EXPECT_TRUE(panel->object().activeInHierarchy());
    EXPECT_EQ(panel->object().localPosition(), (host::Vec3{0, 0, 1}));
    EXPECT_EQ(panel->object().localScale(), (host::Vec3{1, 1, 1}));
    EXPECT_TRUE(Logged("CastleScene ShowUI"));
    Step();
    panel->StarBtnClick();
    EXPECT_TRUE(panel->TaskPanel->activeSelf());
    panel->DoTaskBtnClick();
    EXPECT_FALSE(panel->TaskPanel->activeSelf());
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);  // the step-string cutscene is only logged for now
    // The interface root outlives scenes; the panel does not outlive its castle.
    engine().Destroy(fh::CastleSceneManager::Instance()->object());
    Step(2);
    EXPECT_EQ(fh::CastleSceneMainUI::Instance(), nullptr);
}

}  // namespace
