// The outcome of an attempt in the level scene: out of moves, the lose action, and the end of a won
// level with its fade and the win dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnalyticsLog.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "level/LevelSceneFixture.h"
#include "level/controller/GameLogic.h"
#include "level/render/BoardView.h"
#include "match3/Board.h"

namespace {

using fh::DialogType;
using fh::GameLogic;

// There are 64 frames to a second and the cast cuts off the fraction: 1.4 s gives 89.6, so 89
// frames, and 0.3 s gives 19.2, so 19. A wait can thus be up to one frame shorter than asked.
int Frames(float seconds) { return static_cast<int>(seconds * 64.0f); }

class LevelOutcomeTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        for (DialogType t : {DialogType::GameWinDlg, DialogType::GameLoseDlg, DialogType::QuitLevelDlg})
            dialogs->CreateDialog(t);
    }
    // A dialog that was never created counts as closed, so a check that one is shut would pass for
    // want of the dialog. SetUp therefore creates the three that the cases ask about.
    bool Open(DialogType t) const {
        const fh::BaseDialog* d = dialogs->Get(t);
        return d && d->isOpenning;
    }
    // The analytics events written so far, by name.
    std::vector<std::string> Events() const { return AnalyticsEventNames(dir); }
};

TEST_F(LevelOutcomeTest, TheLastMoveWithTargetsOpenOpensTheLoseDialogOnceTheBoardHasBeenStillASecondAndAHalf) {
    GameLogic* logic = Play(1);
    ASSERT_NE(logic, nullptr);
    // Uses up the level's whole allowance in one call. The 89 frames that follow stay short of 1.5
    // s (96 frames) and the 12 after them reach 101, so the dialog has to open between the two
    // checks.
    logic->setTotleMoveCount(logic->levelData.move);
    EXPECT_FALSE(logic->isUserCanPlay);
    Step(Frames(1.4f));
    EXPECT_FALSE(Open(DialogType::GameLoseDlg));
    Step(Frames(0.2f));
    EXPECT_TRUE(Open(DialogType::GameLoseDlg));
    EXPECT_EQ(logic->continueNum, 1);
}

TEST_F(LevelOutcomeTest, TheLoseActionNotesTheMissingTargetsAtTheFirstLossOnlyAndNothingOnceWon) {
    GameLogic* logic = Play(1);
    ASSERT_NE(logic, nullptr);
    ASSERT_GE(logic->tarIDArray.size(), 2u);
    // Entry 0 of the id list is a leading 0, so the first real target stands at index 1; its
    // missing count is what LoseAction writes to target[0].
    const std::size_t slot = static_cast<std::size_t>(logic->tarIDArray[1]);
    logic->levelData.targetListByCollect[slot] = 7;
    logic->LoseAction();
    EXPECT_EQ(logic->target[0], 7);
    EXPECT_EQ(logic->continueNum, 1);
    EXPECT_TRUE(Open(DialogType::GameLoseDlg));

    Step(Frames(0.3f));  // past its opening
    dialogs->CloseAllDialogs();
    // Another count than the first time: were the targets noted again, target[0] would turn from 7
    // to 3. Only continueNum goes on, from 1 to 2.
    logic->levelData.targetListByCollect[slot] = 3;
    logic->LoseAction();
    EXPECT_EQ(logic->target[0], 7);
    EXPECT_EQ(logic->continueNum, 2);

    // A cascade of the last move met the last target meanwhile.
    Step(Frames(0.3f));
    dialogs->CloseAllDialogs();
    logic->isFinish = true;
    logic->LoseAction();
    EXPECT_EQ(logic->continueNum, 2);
    EXPECT_FALSE(Open(DialogType::GameLoseDlg));
}

TEST_F(LevelOutcomeTest, LosingWithNoLifeLeftIsToldOncePerRecordWithinTheEventBounds) {
    struct Case {
        const char* name;
        int life;
        bool sentBefore;
        int coins;
        int scrolls;
        bool told;
    };
    // The first row stands right at both upper bounds, 4999999 coins and 999 scrolls, and is still
    // told; one coin or one scroll more silences the event. Each other row makes just one
    // condition fail.
    const Case cases[] = {
        {"no life left", 0, false, 4999999, 999, true},
        {"a life left", 1, false, 100, 5, false},
        {"told before", 0, true, 100, 5, false},
        {"too many coins", 0, false, 5000000, 5, false},
        {"too many scrolls", 0, false, 100, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "analytics.log");
        fh::UserData& user = fh::UserDataManager::Instance().GetService();
        // Differs from the level played, 1, so the 6 in the logged events shows that the number
        // comes from the user's record.
        user.level = 6;
        user.life = c.life;
        user.NoLifeLevelSend = c.sentBefore;
        user.coin = c.coins;
        user.scrollNum = c.scrolls;
        GameLogic* logic = Play(1);
        ASSERT_NE(logic, nullptr);
        logic->LoseAction();
        const std::vector<std::string> events = Events();
        const bool told = std::find(events.begin(), events.end(), "NoLifeLevel") != events.end();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(std::count(events.begin(), events.end(), "NoLifeLevelCalculate"), c.told ? 1 : 0);
        if (c.told) {
            std::ifstream in(dir / "analytics.log");
            std::stringstream all;
            all << in.rdbuf();
            EXPECT_NE(all.str().find(R"({"attributes":{"NoLifeLevel":"6"},"event":"NoLifeLevel"})"), std::string::npos)
                << all.str();
            EXPECT_NE(all.str().find(R"({"attributes":{"NoLifeLevel":"6"},"event":"NoLifeLevelCalculate","number":6})"),
                      std::string::npos)
                << all.str();
            // Drops the instance in memory, so the flag is read back from what was stored. The
            // user reference above is not used after this and is fetched anew at the top of each
            // case.
            fh::UserDataManager::ResetForTests();
            EXPECT_TRUE(fh::UserDataManager::Instance().GetService().NoLifeLevelSend);
        }
        Step(Frames(0.3f));
        dialogs->CloseAllDialogs();
    }
}

TEST_F(LevelOutcomeTest, AWonLevelPausesFadesItsBoardAndOpensTheWinDialogAfterAMomentThoughPaused) {
    GameLogic* logic = Play(1);
    ASSERT_NE(logic, nullptr);
    fh::GlobalVariables::ChallenageNum = 3;
    ASSERT_TRUE(fh::GlobalVariables::probabilityList.has_value());
    // Opened before the win, so that its being shut at the end is the work of the win and not its
    // starting state.
    dialogs->ShowDialog(DialogType::QuitLevelDlg);
    Step(Frames(0.3f));
    ASSERT_TRUE(Open(DialogType::QuitLevelDlg));
    fh::BoardView* view = logic->boardViews.at(0);
    host::Sprite* piece = view->SpriteOf(logic->currentBoard->GetCell(0, 0)->element());
    ASSERT_NE(piece, nullptr);
    ASSERT_FLOAT_EQ(piece->color.a, 1.0f);

    // An effect on the board, drawn with a tinted material.
    host::Object& effect = engine().CreateObject("Effect", &view->object());
    auto& mesh = effect.Add<host::MeshRenderer>();
    mesh.material.SetColor(host::Material::kColor, host::Color::White());
    mesh.material.SetColor(host::Material::kTintColor, host::Color::White());

    // Handled within the call: the pause, the input lock and the two cleared globals are checked
    // with no frame stepped in between.
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::GameEnd);
    fh::UpdateManager* loop = fh::UpdateManager::Instance();
    EXPECT_TRUE(loop->isPause);
    EXPECT_FALSE(logic->isUserCanPlay);
    EXPECT_EQ(fh::GlobalVariables::ChallenageNum, -1);
    EXPECT_FALSE(fh::GlobalVariables::probabilityList.has_value());

    // 16 frames, 0.25 s into the fade: pictures and tint are partly gone. Four more make 20
    // frames, 0.3125 s, past the 0.3 s of the tint.
    Step(Frames(0.25f));
    EXPECT_GT(piece->color.a, 0.0f);
    EXPECT_LT(piece->color.a, 1.0f);
    EXPECT_GT(mesh.material.GetColor(host::Material::kTintColor).a, 0.0f);
    Step(4);
    // The tint fades, in 0.3 s; its main colour is left.
    EXPECT_FLOAT_EQ(mesh.material.GetColor(host::Material::kTintColor).a, 0.0f);
    EXPECT_FLOAT_EQ(mesh.material.GetColor(host::Material::kColor).a, 1.0f);
    // 21 - 16 - 4 leaves one frame, so 21 have passed (0.328 s) and the board still shows. Three
    // more make 24 (0.375 s), by which the win dialog has opened, the quit dialog has shut and the
    // board object is off.
    Step(Frames(0.34f) - Frames(0.25f) - 4);
    EXPECT_FALSE(Open(DialogType::GameWinDlg));
    EXPECT_TRUE(view->object().activeSelf());
    Step(3);
    EXPECT_TRUE(Open(DialogType::GameWinDlg));
    EXPECT_FALSE(Open(DialogType::QuitLevelDlg));
    EXPECT_FALSE(view->object().activeSelf());
    // The win dialog takes over: the level's jobs are dropped and the frame loop runs again.
    EXPECT_FALSE(loop->isPause);

    // Asked again (the bonus skipped as it ended), the level does not end twice.
    Step(Frames(0.3f));
    dialogs->CloseAllDialogs();
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::GameEnd);
    Step(Frames(0.5f));
    EXPECT_FALSE(Open(DialogType::GameWinDlg));
}

TEST_F(LevelOutcomeTest, TheBoardFadeTakesEachPictureFromItsOwnAlphaAndOutlivesAPictureGoneOnTheWay) {
    GameLogic* logic = Play(1);
    ASSERT_NE(logic, nullptr);
    fh::BoardView* view = logic->boardViews.at(0);
    host::Sprite* whole = view->SpriteOf(logic->currentBoard->GetCell(0, 0)->element());
    ASSERT_NE(whole, nullptr);
    host::Object& halfObject = engine().CreateObject("Half", &view->object());
    auto& half = halfObject.Add<host::Sprite>();
    half.color.a = 0.5f;
    host::Object& goneObject = engine().CreateObject("Gone", &view->object());
    goneObject.Add<host::Sprite>();

    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::GameEnd);
    Step(2);
    // Destroyed two frames into the fade, while it still takes part in it; the fade has to pass
    // over it and carry on with the others.
    engine().Destroy(goneObject);
    // Along the same curve: the half-transparent one keeps half of the other's alpha all the way.
    float before = 1.0f;
    // Each step is 6 frames, so the last check falls at 2 + 18 = 20 frames, when the pictures are
    // still visible. Had the fade set one alpha for everything, half would equal whole; with whole
    // at 0.6 it must be 0.3.
    for (int k = 0; k < 3; ++k) {
        Step(Frames(0.1f));
        ASSERT_GT(whole->color.a, 0.0f);
        ASSERT_LT(whole->color.a, before);
        EXPECT_NEAR(half.color.a, whole->color.a * 0.5f, 1e-4f);
        before = whole->color.a;
    }
}

}  // namespace
