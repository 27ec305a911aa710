// The level interface in the level scene: targets, the tap-to-skip, the tools, the skill meter,
// the video, the pause panel and the quit dialog.
#include <fstream>
#include <string>
#include <vector>

#include "core/config/GeneralConfig.h"
#include "core/config/PlayGameData.h"
#include "core/config/TestConfig.h"
#include "host/clip_player.h"
#include "host/components.h"
#include "core/data/UserDataManager.h"
#include "core/save/SaveWriter.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"
#include "level/LevelSceneFixture.h"
#include "level/LevelScope.h"
#include "level/ui/CongratulationDlg.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/ui/QuitLevelDlg.h"
#include "level/ui/SettingPanel.h"
#include "meta/lives/LifeManager.h"

namespace {

using fh::DropType;
using fh::GameLogic;
using fh::GameSceneUIManager;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;

// Each test enters a level through PlayFixture() and then drives the interface either through
// dispatcher messages, as the level does, or through the widgets and simulated presses. `skills`
// counts the ActiveSkill messages the interface sends out.
class LevelInterfaceTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        dialogs->CreateDialog(fh::DialogType::QuitLevelDlg);
        dialogs->CreateDialog(fh::DialogType::EnterGameDlg);
        MessageDispatcher::Instance().RegisterMessageHandler(
            MessageDispatcherType::ActiveSkill,
            fh::MessageHandler(this, "skills", [this](std::uint32_t, const std::any&) { ++skills; }));
    }
    void TearDown() override {
        // The handler is found by its owner and name, so no function is needed here. It captures
        // `this` and has to go before the fixture does, since the dispatcher lives on.
        MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::ActiveSkill,
                                                               fh::MessageHandler(this, "skills", nullptr));
        // The test switches are global and would otherwise stay set for later tests.
        fh::TestConfig::ResetForTests();
        LevelSceneTest::TearDown();
    }
    fh::UserData& User() { return fh::UserDataManager::Instance().GetService(); }
    // Level `n` is the fixture, reached at progress n.
    GameLogic* PlayFixture(int n, const char* fixture = "small.json") {
        std::ofstream(dir / "Level" / ("level_" + std::to_string(n) + ".txt")) << ReadFixture(fixture);
        User().level = n;
        return Play(n);
    }
    GameSceneUIManager& Ui() { return *GameSceneUIManager::Instance(); }
    // Slot 0 is the spoon, 1 the hammer and 2 the glove, and the interface's other tool arrays use
    // the same index.
    host::Toggle& Slot(int i) { return *Ui().itemToggleArray[static_cast<std::size_t>(i)]; }
    int skills = 0;
};

// ---- Targets and the level end.

TEST_F(LevelInterfaceTest, ACountBelowZeroShowsZeroWithoutATickAndExactlyZeroTicks) {
    GameLogic* logic = PlayFixture(1);
    // Slot i of the interface shows the target tarIDArray[i]: slot 1 shows targetList[0] and slot
    // 2 shows targetList[2]. The checks below depend on this mapping.
    ASSERT_EQ(logic->tarIDArray, (std::vector<int>{0, 0, 2}));
    GameSceneUIManager& ui = Ui();
    auto& shown = logic->levelData.targetList;
    shown[0] = -2;
    shown[2] = 0;
    EXPECT_TRUE(ui.UpdateTargetNum());
    EXPECT_EQ(ui.targetTextArray[1]->text, "0");
    EXPECT_FALSE(ui.targetGouArray[1]->activeSelf()) << "jumped below 0: no tick";
    EXPECT_TRUE(ui.targetTextArray[1]->object().activeSelf());
    EXPECT_TRUE(ui.targetGouArray[2]->activeSelf()) << "exactly 0 ticks";
    EXPECT_FALSE(ui.targetTextArray[2]->object().activeSelf());
    // The first still counts as unfinished for the lose dialog, the ticked one does not.
    EXPECT_EQ(ui.GetTargetObject().size(), 1u);
    // Now exactly 0 instead of -2, so slot 1 gets its tick as well and nothing is left for the
    // lose dialog to show.
    shown[0] = 0;
    // The text already reads "0" from the count of -2; another value makes sure that the update
    // has something to change.
    ui.targetTextArray[1]->text = "3";
    ui.UpdateTargetNum();
    EXPECT_TRUE(ui.GetTargetObject().empty()) << "every target ticked";
}

TEST_F(LevelInterfaceTest, TheTapToSkipRaisesTheCoinsToWhatWasCountedAndNeverLowersThem) {
    GameLogic* logic = PlayFixture(1);
    int ends = 0;
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::GameEnd, fh::MessageHandler(this, "ends", [&](std::uint32_t, const std::any&) { ++ends; }));
    struct Case {
        int coin, init, counted, expected;
    };
    // The skip sets the coins to start plus counted, 100 + 40 = 140, but only when that is more
    // than the record holds: 500 stays 500.
    for (const Case& c : {Case{100, 100, 40, 140}, Case{500, 100, 40, 500}}) {
        // Each skip leaves the level paused, so the loop has to be set running again for the
        // second case.
        fh::UpdateManager::Instance()->PlayGame();
        User().coin = c.coin;
        logic->initCoinsNum = c.init;
        Ui().collectGoldNum = c.counted;
        Ui().setIsCanSkipFinish(true);
        EXPECT_TRUE(Ui().TapToSkip->object().activeSelf());
        // The press and the release each get a frame of their own, so that the input is seen as a
        // tap.
        host::PressAt({360, 640});
        Step(1);
        host::ReleaseAt({360, 640});
        Step(1);
        EXPECT_EQ(User().coin, c.expected);
        EXPECT_TRUE(fh::UpdateManager::Instance()->isPause);
    }
    // One end of the level for each of the two taps.
    EXPECT_EQ(ends, 2);
    // The handler refers to the local `ends` and must be gone before this function returns.
    MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::GameEnd, fh::MessageHandler(this, "ends", nullptr));
}

TEST(LevelLayout, WideScreensAndTheCameraSize) {
    // A ratio of exactly 2 counts as wide, and one pixel less does not.
    EXPECT_TRUE(GameSceneUIManager::IsWideScreen(2560, 1280));
    EXPECT_FALSE(GameSceneUIManager::IsWideScreen(2559, 1280));
    EXPECT_FALSE(GameSceneUIManager::IsWideScreen(720, 1280));
    // The size is 3.8 up to a height of 720 and grows by one unit for each 195 above it, so 915
    // gives 4.8. A lower height such as 600 does not make it smaller.
    EXPECT_FLOAT_EQ(GameSceneUIManager::CameraSizeFor(720, 195), 3.8f);
    EXPECT_FLOAT_EQ(GameSceneUIManager::CameraSizeFor(600, 195), 3.8f);
    EXPECT_FLOAT_EQ(GameSceneUIManager::CameraSizeFor(915, 195), 4.8f);
}

TEST_F(LevelInterfaceTest, ADeviceOfSizeZeroLaysOutAsTallAndATwoToOneScreenMovesThePanels) {
    struct Case {
        const char* device;
        float shift;
    };
    const float leftX = -205;  // where the scene puts the left panel
    // A device of size 0 must lay out as tall without failing on the ratio. 2000 by 1000 is
    // exactly 2 to 1 and moves the left panel by 30, from -205 to -175; 1900 by 1000 falls short
    // and moves nothing.
    for (const Case& c : {Case{R"({"screenWidth": 0, "screenHeight": 0})", 0}, Case{R"({"screenWidth": 2000, "screenHeight": 1000})", 30},
                          Case{R"({"screenWidth": 1900, "screenHeight": 1000})", 0}}) {
        std::ofstream(dir / "device.json") << c.device;
        // The new file only counts once the device is read again, and the level is entered after
        // that so the layout uses it.
        host::Device::Reload();
        PlayFixture(1);
        EXPECT_FLOAT_EQ(Ui().Left->localPosition().x, leftX + c.shift) << c.device;
        // The interface is 1280 high: the camera sees (1280 - 720) / 195 + 3.8 units each way.
        EXPECT_NEAR(host::Camera::Main()->orthographicSize, 560.0f / 195.0f + 3.8f, 1e-4f);
        // The rate is the camera size relative to the base of 3.8, here about 6.67 / 3.8 = 1.76.
        EXPECT_NEAR(Ui().matchRate, (560.0f / 195.0f + 3.8f) / 3.8f, 1e-4f);
    }
    std::filesystem::remove(dir / "device.json");
    // Reads the device again without the file, so that later tests do not inherit the last screen
    // size.
    host::Device::Reload();
}

// ---- The tools.

TEST_F(LevelInterfaceTest, TheSpoonIsFreeOnceOnItsLevel) {
    struct Case {
        int stock, afterFirst, afterSecond;
    };
    // With a stock of 3 the first use is free and leaves 3, and the second takes one and leaves 2.
    // With no stock the free use still works, and afterwards the slot offers buying.
    for (const Case& c : {Case{3, 3, 2}, Case{0, 0, 0}}) {
        User().malletNumber = c.stock;
        User().curLevel = 9;
        GameLogic* logic = PlayFixture(9);
        GameSceneUIManager& ui = Ui();
        EXPECT_TRUE(ui.FreeArray[0]->activeSelf()) << c.stock;
        EXPECT_TRUE(Slot(0).IsInteractable());
        // Switching the slot on is what arms the tool; a use that goes through disarms it again.
        Slot(0).SetIsOn(true);
        EXPECT_EQ(logic->dropType(), DropType::Spoon);
        logic->DropUsed(DropType::Spoon, true);
        EXPECT_EQ(User().malletNumber, c.afterFirst);
        EXPECT_EQ(logic->dropType(), DropType::None);
        EXPECT_FALSE(ui.FreeArray[0]->activeSelf());
        if (c.stock == 0) {
            EXPECT_TRUE(ui.itemBuyImageArray[0]->activeSelf()) << "used up: buy";
            EXPECT_FALSE(Slot(0).IsInteractable());
            EXPECT_FALSE(ui.IsUsable(0));
        } else {
            logic->DropUsed(DropType::Spoon, true);
            EXPECT_EQ(User().malletNumber, c.afterSecond);
        }
    }
}

TEST_F(LevelInterfaceTest, TheLastOfAToolEmptiesItsSlot) {
    // A single hammer, so one use takes the slot from its last piece to the empty state: no
    // number, the buy picture shown and the slot no longer to be pressed.
    User().magicMalletNumber = 1;
    User().curLevel = 20;
    GameLogic* logic = PlayFixture(20);
    GameSceneUIManager& ui = Ui();
    EXPECT_EQ(ui.itemNumTextArray[1]->text, "1");
    EXPECT_FALSE(ui.itemBuyImageArray[1]->activeSelf());
    EXPECT_TRUE(ui.itemUnlockImageArray[2]->parent()->activeSelf()) << "the glove stays locked at 20";
    Slot(1).SetIsOn(true);
    logic->DropUsed(DropType::Hammer, true);
    EXPECT_EQ(User().magicMalletNumber, 0);
    EXPECT_EQ(ui.itemNumTextArray[1]->text, "");
    EXPECT_TRUE(ui.itemBuyImageArray[1]->activeSelf());
    EXPECT_FALSE(Slot(1).IsInteractable());
    EXPECT_EQ(logic->DropUseNum, 1);
    // Entry 4 of the usage data is the one that counts the hammer.
    EXPECT_EQ(logic->boosterUsageData[4], 1);
}

TEST_F(LevelInterfaceTest, BlockedInputDropsTheArmedToolAndTheGuideRestrictsTheSlots) {
    User().malletNumber = 2;
    User().magicMalletNumber = 2;
    User().curLevel = 20;
    GameLogic* logic = PlayFixture(20);
    GameSceneUIManager& ui = Ui();
    Slot(0).SetIsOn(true);
    ASSERT_EQ(logic->dropType(), DropType::Spoon);
    // Blocking the input has to do more than lock the slots: an armed tool left behind would still
    // be waiting when input comes back.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    EXPECT_EQ(logic->dropType(), DropType::None);
    EXPECT_FALSE(Slot(0).isOn());
    EXPECT_FALSE(Slot(0).IsInteractable());

    // The guide names the one slot that may be used, here 1, and locks the others and the settings
    // button.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::DropGuide, 1);
    EXPECT_FALSE(Slot(0).IsInteractable());
    EXPECT_TRUE(Slot(1).IsInteractable());
    EXPECT_FALSE(ui.BtnSet->IsInteractable());
    // -1 ends the guide. The slots return to their own state, so the two stocked tools open while
    // the locked glove stays shut.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::DropGuide, -1);
    EXPECT_TRUE(Slot(0).IsInteractable());
    EXPECT_TRUE(Slot(1).IsInteractable());
    EXPECT_FALSE(Slot(2).IsInteractable()) << "locked";
    EXPECT_TRUE(ui.BtnSet->IsInteractable());
}

// ---- The skill meter and the video.

TEST_F(LevelInterfaceTest, AFullMeterOwesItsOvershootBeforeTheNextFill) {
    PlayFixture(1);
    GameSceneUIManager& ui = Ui();
    EXPECT_TRUE(ui.SkillRoot->activeSelf());
    EXPECT_EQ(ui.ElementNum->text, "8");
    auto add = [](float a) { MessageDispatcher::Instance().SendMessage(MessageDispatcherType::AddSkillPower, a); };
    // 0.9 + 0.3 = 1.2 passes 1 and sets off the skill once. The 0.2 too much is not carried over
    // as a gain but owed, so the meter starts again at -0.2.
    add(0.9f);
    add(0.3f);
    EXPECT_EQ(skills, 1);
    EXPECT_NEAR(ui.powerValue, -0.2f, 1e-5f);
    // -0.2 + 1.1 = 0.9 is not yet full, although the amount added is more than a whole meter. The
    // last 0.1 fills it.
    add(1.1f);
    EXPECT_EQ(skills, 1);
    add(0.1f);
    EXPECT_EQ(skills, 2);
    Step(64);
    EXPECT_NEAR(ui.PowerCircle->value(), 0.0f, 0.05f) << "a value below 0 draws as empty";
}

TEST_F(LevelInterfaceTest, ALevelWithoutASkillHasNoMeter) {
    PlayFixture(1, "quick_win.json");
    EXPECT_FALSE(Ui().SkillRoot->activeSelf());
}

TEST_F(LevelInterfaceTest, TheVideoGivesFiveMovesOncePerLevel) {
    GameLogic* logic = PlayFixture(1);
    const int moves = logic->levelData.move;
    Ui().VideoAddMoves();
    // The second call must change nothing: the allowance ends at 5 more, not 10, and the counter
    // at 1.
    Ui().VideoAddMoves();
    EXPECT_EQ(logic->levelData.move, moves + 5);
    EXPECT_EQ(logic->watchVideoAddMoves, 1);
    EXPECT_TRUE(fh::GlobalVariables::UseAddStep);
    EXPECT_FALSE(Ui().watchVideo->IsInteractable());
}

// ---- The pause panel and the quit dialog.

TEST_F(LevelInterfaceTest, APressOnThePanelKeepsItAndAPressElsewhereClosesIt) {
    PlayFixture(1);
    GameSceneUIManager& ui = Ui();
    ui.BtnSettingClicked();
    ASSERT_TRUE(ui.settingPanel->activeSelf());
    host::Vec2 centre;
    ASSERT_TRUE(host::ElementCentre(*ui.settingPanel, centre));
    // A point away from the centre but still on the panel. The later press at (20, 20), in the
    // corner of the screen, lies outside it.
    host::PressAt({centre.x, centre.y - 120});
    Step(1);
    host::ReleaseAt({centre.x, centre.y - 120});
    Step(1);
    EXPECT_TRUE(ui.settingPanel->activeSelf());
    host::PressAt({20, 20});
    Step(1);
    host::ReleaseAt({20, 20});
    Step(1);
    EXPECT_FALSE(ui.settingPanel->activeSelf());
}

TEST_F(LevelInterfaceTest, ExitBeforeAMoveGivesTheLifeBackAndAfterOneAsks) {
    PlayFixture(1);
    // One below full, so that a life given back is visible as 5.
    User().life = 4;
    User().unlimitedLife = false;
    const int attempt = fh::GlobalVariables::ChallenageNum;
    Ui().BtnSettingClicked();
    Step(1);
    fh::SettingPanel* panel = fh::SettingPanel::Instance();
    ASSERT_NE(panel, nullptr);
    // With one move made, Exit opens the quit dialog and leaves the lives alone until the player
    // decides there.
    GameLogic::Instance()->setTotleMoveCount(1);
    panel->ExitBtnClick();
    EXPECT_TRUE(dialogs->Get(fh::DialogType::QuitLevelDlg)->isOpenning);
    EXPECT_EQ(User().life, 4);
    Step(30);  // the dialog has opened
    fh::QuitLevelDlg::Instance()->CloseBtnClick();
    Step(30);
    EXPECT_FALSE(dialogs->IsDialogShowing());

    // With no move made the attempt does not count: Exit gives the life back, takes the attempt
    // number down by one and asks nothing.
    GameLogic::Instance()->setTotleMoveCount(0);
    Ui().BtnSettingClicked();
    panel->ExitBtnClick();
    EXPECT_FALSE(Ui().settingPanel->activeSelf());
    EXPECT_EQ(User().life, 5);
    EXPECT_EQ(fh::GlobalVariables::ChallenageNum, attempt - 1);
    EXPECT_FALSE(dialogs->Get(fh::DialogType::QuitLevelDlg)->isOpenning);
}

TEST_F(LevelInterfaceTest, QuittingRestartsTheClockFromFourLivesAndReportsNoLivesOnce) {
    struct Case {
        int life, coin;
        bool clockRestarted, noLifeEvent;
    };
    // Only 4 lives restart the clock. The no-lives report needs 0 lives and too few coins, so 0
    // lives with 5000000 coins sends nothing.
    for (const Case& c : {Case{4, 100, true, false}, Case{3, 100, false, false}, Case{0, 100, false, true},
                          Case{0, 5000000, false, false}}) {
        PlayFixture(1);
        User().life = c.life;
        User().coin = c.coin;
        // The flag stops a second report, so it is cleared for each case.
        User().NoLifeLevelSend = false;
        // A value no restarted clock would hold, so any change shows a restart.
        User().lifeConsumeTime = 7;
        // Starts each case with an empty log, so the counts below belong to that case alone.
        std::filesystem::remove(dir / "analytics.log");
        fh::QuitLevelDlg::Instance()->QuitBtnClick();
        EXPECT_EQ(User().lifeConsumeTime != 7, c.clockRestarted) << c.life;
        EXPECT_EQ(User().NoLifeLevelSend, c.noLifeEvent) << c.life << " " << c.coin;
        EXPECT_TRUE(dialogs->Get(fh::DialogType::EnterGameDlg)->isOpenning);
        // A second quit on the same record must add no further report, which the count of 1 below
        // confirms.
        if (c.noLifeEvent) fh::QuitLevelDlg::Instance()->QuitBtnClick();  // told once per record
        std::ifstream log(dir / "analytics.log");
        const std::string all((std::istreambuf_iterator<char>(log)), {});
        std::size_t told = 0;
        // Searches on from one place past the last find, which counts each occurrence in the whole
        // log once.
        for (std::size_t at = all.find("NoLifeLevelCalculate"); at != std::string::npos; at = all.find("NoLifeLevelCalculate", at + 1)) ++told;
        EXPECT_EQ(told, c.noLifeEvent ? 1u : 0u) << c.life << " " << c.coin;
        EXPECT_EQ(all.find("failLevel") != std::string::npos, c.coin < 5000000) << c.coin;
        dialogs->CloseAllDialogs();
        // The retry dialog paused the level; its Play would start the frame loop's level half again.
        if (fh::UpdateManager* loop = fh::UpdateManager::Instance()) loop->PlayGame();
        Step(30);
    }
}

}  // namespace

namespace {

TEST_F(LevelInterfaceTest, TheSwitchesTurnOverShowTheirStateAndSave) {
    PlayFixture(1);
    // One switch starts on and the other off, so both directions of turning over are covered.
    User().musicEnabled = true;
    User().soundEnabled = false;
    Ui().BtnSettingClicked();
    Step(1);
    fh::SettingPanel* panel = fh::SettingPanel::Instance();
    ASSERT_NE(panel, nullptr);
    auto label = [](host::Button* b) { return b->object().Get<host::UiImage>()->label; };
    panel->MusicBtnClick();
    panel->SoundBtnClick();
    EXPECT_FALSE(User().musicEnabled);
    EXPECT_TRUE(User().soundEnabled);
    EXPECT_EQ(label(panel->musicBtn), panel->musicClose.label);
    EXPECT_EQ(label(panel->soundBtn), panel->soundOpen.label);
    // Has the pending save written out before the record in memory is dropped; the two values read
    // after that come from disk.
    fh::SaveWriter::Instance().Flush();
    fh::UserDataManager::ResetForTests();
    EXPECT_FALSE(fh::UserDataManager::Instance().GetService().musicEnabled) << "saved";
    EXPECT_TRUE(fh::UserDataManager::Instance().GetService().soundEnabled);
}

}  // namespace

namespace {

TEST_F(LevelInterfaceTest, PraiseShowsItsWordForOneAndAHalfSecondsOfLevelTime) {
    PlayFixture(1);
    // Fills the table of praise pictures that at(53) looks up below; a missing entry would throw.
    fh::GeneralConfig::Load();
    GameSceneUIManager& ui = Ui();
    ASSERT_TRUE(ui.PingYu);
    EXPECT_FALSE(ui.PingYu->activeSelf());
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PingYu, 53);
    ASSERT_TRUE(ui.PingYu->activeSelf());
    const auto* mesh = ui.PingYu->Get<host::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->material.mainTexture().picture, fh::GeneralConfig::CreaterTexturePictures.at(53).picture);
    EXPECT_EQ(mesh->material.mainTexture().label, "Terrific!");
    // The level's pause holds the count.
    fh::UpdateManager::Instance()->PauseGame();
    // More than three seconds, about twice the time the word stays up, so it would be gone if the
    // pause did not hold the count.
    Step(200);
    EXPECT_TRUE(ui.PingYu->activeSelf());
    fh::UpdateManager::Instance()->PlayGame();
    // 96 frames are exactly 1.5 s, and the word still shows; it goes within the next two frames.
    // None of the paused frames count.
    Step(96);
    EXPECT_TRUE(ui.PingYu->activeSelf());
    Step(2);
    EXPECT_FALSE(ui.PingYu->activeSelf());
}

TEST_F(LevelInterfaceTest, TheEndSlidesThePanelsOutAndTheBookHasItsClips) {
    PlayFixture(1);
    GameSceneUIManager& ui = Ui();
    host::ClipPlayer* book = ui.AnimBook();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->HasClip("shu"));
    EXPECT_TRUE(book->HasClip("shu 2"));
    // Read before the end is announced, because the slide is checked as a distance of 300 from
    // where the panels stood.
    const float left = ui.Left->localPosition().x, right = ui.Right->localPosition().x;
    bool canPlay = true;
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::PlayerCanPlay,
        fh::MessageHandler(this, "gate", [&](std::uint32_t, const std::any& a) { canPlay = std::any_cast<bool>(a); }));
    // The interface answers the end of the level by blocking the input itself, which the handler
    // above records at once, before any frame has run.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameEnd);
    EXPECT_FALSE(canPlay);
    Step(40);
    EXPECT_FLOAT_EQ(ui.Left->localPosition().x, left - 300);
    EXPECT_FLOAT_EQ(ui.Right->localPosition().x, right + 300);
    EXPECT_FLOAT_EQ(ui.btnSetting->localPosition().x, right + 300);
    // The handler writes to the local `canPlay`, so it must not outlive this test.
    MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::PlayerCanPlay, fh::MessageHandler(this, "gate", nullptr));
}

TEST_F(LevelInterfaceTest, TheLevelEndCountsTheBaseCoinsAndShowsTheCounter) {
    GameLogic* logic = PlayFixture(1);
    GameSceneUIManager& ui = Ui();
    ASSERT_NE(ui.GoldText, nullptr);
    ui.ActiveCoinAndBookGrid(true);
    const fh::DemoConfig& tuning = fh::PlayGameData::Instance().gameConfig;
    // The base amount depends on the level: the hard tuning applies when `hard` is anything but 0.
    EXPECT_EQ(ui.GetCollectGoldNum(), logic->levelData.hard != 0 ? tuning.hardCoinNum : tuning.normalCoinNum);
    ui.UpdateCoinNumInGameScene(7);
    // The text shows the whole count, read here after the call, and not just the number passed in.
    EXPECT_EQ(ui.GoldText->text, std::to_string(ui.GetCollectGoldNum()));
    EXPECT_TRUE(ui.GoldGrid->activeSelf());
    // The counter is switched on but still fully transparent; the fade only moves on with the
    // frames.
    EXPECT_FLOAT_EQ(ui.GoldText->color.a, 0.0f);
    // A little over a second, enough for the targets to fade out and the counter to fade in.
    Step(70);
    EXPECT_FLOAT_EQ(ui.GoldText->color.a, 1.0f) << "faded in after half a second";
    EXPECT_FLOAT_EQ(ui.targetTextArray[1]->color.a, 0.0f) << "the targets faded out";
}

}  // namespace

namespace {

TEST_F(LevelInterfaceTest, TheBonusMayBeSkippedFromLevelSevenTwoAndAHalfSecondsAfterTheBanner) {
    dialogs->CreateDialog(fh::DialogType::CongratulationDlg);
    // The banner is gone once it has rested and slid out.
    const int gone = static_cast<int>((fh::CongratulationDlg::HideTime + fh::CongratulationDlg::SlideTime) * 64.0f) + 2;
    // The wait from the banner's end to the offer, in frames.
    const int skip = static_cast<int>(fh::CongratulationDlg::SkipDelay * 64.0f);
    struct Case {
        int level;
        bool movesLeft;
        bool offered;
    };
    // The offer needs both level 7 or higher and moves left over. Each refused case fails just one
    // of the two.
    for (const Case c : {Case{6, true, false}, Case{7, true, true}, Case{7, false, false}}) {
        GameLogic* logic = PlayFixture(c.level);
        // Lowers the allowance to the moves already made, so that none are left for the bonus.
        if (!c.movesLeft) logic->levelData.move = logic->TotleMoveCount();
        dialogs->ShowDialog(fh::DialogType::CongratulationDlg);
        EXPECT_FALSE(Ui().BtnSet->IsInteractable()) << "no settings while the level is won";
        Step(gone);
        EXPECT_FALSE(dialogs->Get(fh::DialogType::CongratulationDlg)->isOpenning) << c.level;
        // Stops a few frames short of the delay, where no level may offer the skip yet. The 8
        // frames after the check pass the moment, with room for rounding.
        Step(skip - 4);
        EXPECT_FALSE(Ui().isCanSkipFinish()) << c.level;
        Step(8);
        EXPECT_EQ(Ui().isCanSkipFinish(), c.offered) << c.level << " " << c.movesLeft;
        EXPECT_EQ(Ui().TapToSkip->object().activeSelf(), c.offered);
    }
}

}  // namespace
