// From a finished level back to the castle, as the game runs it: start-up enters the level, it plays
// itself to its end, and closing the win or lose dialog leads to the castle behind the curtain.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "CoreFixture.h"
#include "core/app/InitGame.h"
#include "core/config/GameConfig.h"
#include "core/content/DataFolderScope.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "level/LevelScope.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

namespace {

using fh::DialogType;

class LevelEndRoadTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The first scene brings its own frame loop.
        engine().Destroy(*loopObject);
        Step();
        data = std::make_unique<DataFolderScope>();
        fh::UserDataManager::ResetForTests();
        fh::InitGame::startupFailed = false;
        fh::SdkProxy::Reset();
    }
    void TearDown() override {
        CoreTest::TearDown();
        fh::GameConfig::isActiveGuide = true;
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::UserDataManager::ResetForTests();
        data.reset();
    }
    // Starts the game on level 1 written as `fixture`, playing itself; answers when the dialog of
    // its end has opened.
    bool PlayToTheEnd(const std::string& fixture, DialogType end) {
        data->Write("Level/level_1.txt", ReadFixture(fixture));
        fh::TestConfig::active = true;
        fh::TestConfig::devStartLevel = 1;
        fh::TestConfig::isAutoMatch = true;
        fh::GameConfig::isActiveGuide = false;  // as in an --autoplay run
        if (!engine().LoadScene("_Scenes/LogoScene")) return false;
        return engine().StepUntil(
            [end] {
                const fh::DialogManagerTemp* d = fh::DialogManagerTemp::Instance();
                const fh::BaseDialog* dlg = d ? d->Get(end) : nullptr;
                return dlg && dlg->isOpenning && dlg->isCanClose;
            },
            64 * 120);
    }
    bool BackInTheCastle() {
        return engine().StepUntil([this] { return engine().activeScene().name() == "CastleScene"; }, 64 * 10);
    }
    static fh::UserData Saved() {
        fh::UserDataManager::ResetForTests();
        return fh::UserDataManager::Instance().GetService();
    }
    std::unique_ptr<DataFolderScope> data;
};

TEST_F(LevelEndRoadTest, AWonLevelPaysAndItsWinDialogLeadsBackToTheCastle) {
    ASSERT_TRUE(PlayToTheEnd("quick_win.json", DialogType::GameWinDlg));
    const int coins = fh::UserDataManager::Instance().GetService().coin;
    fh::DialogManagerTemp::Instance()->CloseDialog(DialogType::GameWinDlg);
    ASSERT_TRUE(BackInTheCastle());
    Step(64);
    EXPECT_FALSE(fh::DialogManagerTemp::Instance()->IsDialogShowing());
    const fh::UserData saved = Saved();
    EXPECT_EQ(saved.level, 2);
    EXPECT_EQ(saved.coin, coins);
    EXPECT_GT(saved.coin, 0);
}

TEST_F(LevelEndRoadTest, ALostLevelsDialogLeadsBackToTheCastleWithTheLevelAsItWas) {
    ASSERT_TRUE(PlayToTheEnd("one_move.json", DialogType::GameLoseDlg));
    fh::DialogManagerTemp::Instance()->CloseDialog(DialogType::GameLoseDlg);
    ASSERT_TRUE(BackInTheCastle());
    EXPECT_EQ(Saved().level, 1);
}

}  // namespace
