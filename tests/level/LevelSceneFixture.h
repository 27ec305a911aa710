#pragma once
// The level scene of an authored level, entered as the game does, with a throw-away data folder.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../match3/Soak.h"
#include "EngineLevels.h"
#include "CoreFixture.h"
#include "core/config/GameConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/components.h"
#include "core/events/GlobalVariables.h"
#include "host/platform.h"
#include "host/resources.h"
#include "core/loop/UpdateManager.h"
#include "level/controller/GameLogic.h"

class LevelSceneTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // As at start-up: the frame loop outlives the scene switch and drains the level's render queue.
        engine().KeepAcrossScenes(*loopObject);
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(engine_levels::Dir());
        // And the dialogs with the target notice, whose closing starts the level.
        host::Object& canvas = engine().CreateObject("DialogCanvas");
        canvas.Add<host::Canvas>();
        engine().KeepAcrossScenes(canvas);
        dialogs = &canvas.Add<fh::DialogManagerTemp>();
        dialogs->CreateDialog(fh::DialogType::TargetNoticeDlg);
        dir = std::filesystem::temp_directory_path() /
              ("fh_levelscene_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Level");
        host::DataFolder::Set(dir.string());
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::probabilityList.reset();
        // The guide's mask keeps taps from the board on the first levels; the guide's own tests
        // turn it on.
        fh::GameConfig::isActiveGuide = false;
    }
    void TearDown() override {
        fh::GameConfig::isActiveGuide = true;
        CoreTest::TearDown();
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::probabilityList.reset();
        host::Resources::SetRoot(oldRoot);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    fh::GameLogic* Enter(int level) {
        fh::UserDataManager::Instance().GetService().curLevel = level;
        EXPECT_TRUE(engine().LoadScene("_Scenes/GameScene"));
        Step(4);
        return fh::GameLogic::Instance();
    }
    // Steps through the start (the tour and the target notice, untouched) until input opens; false
    // when it has not opened after `seconds`.
    bool WaitForPlay(float seconds = 20.0f) {
        for (int k = 0; k < static_cast<int>(seconds * 64.0f); ++k) {
            const fh::GameLogic* logic = fh::GameLogic::Instance();
            if (logic && logic->isUserCanPlay) return true;
            Step(1);
        }
        const fh::GameLogic* logic = fh::GameLogic::Instance();
        return logic && logic->isUserCanPlay;
    }
    // Steps until the board is at rest with input open again, or the level is won; false after 30
    // seconds.
    bool WaitForRest(fh::GameLogic& logic) {
        Step(2);
        for (int k = 0; k < 64 * 30; ++k) {
            if (logic.isFinish) return true;
            if (logic.isUserCanPlay && !logic.isAreaMoving && soak::Still(*logic.currentBoard, *fh::UpdateManager::Instance()))
                return true;
            Step(1);
        }
        return false;
    }
    // Enters the level and waits for the start of play.
    fh::GameLogic* Play(int level) {
        fh::GameLogic* logic = Enter(level);
        EXPECT_NE(logic, nullptr);
        EXPECT_TRUE(WaitForPlay());
        return logic;
    }

    std::filesystem::path dir;
    std::string oldRoot;
    fh::DialogManagerTemp* dialogs = nullptr;
};
