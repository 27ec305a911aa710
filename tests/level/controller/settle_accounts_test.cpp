// The win bookkeeping of a level: coins, scrolls and the bank share, the next level, the life
// back, all written to the save once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreFixture.h"
#include "level/LevelScope.h"
#include "core/config/GeneralConfig.h"
#include "core/config/PlayGameData.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelMap.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"

namespace {

using fh::ElementType;
using fh::GameLogic;
using fh::UserData;
using fh::UserDataManager;

// Runs a GameLogic on the small level with known prices and a known save, then lets the tests call
// SettleAccounts directly. Results are read back with Reloaded, so a value changed in memory but
// not written to disk shows up as a failure. The number of writes is counted from the log.
class SettleAccountsTest : public CoreTest {
protected:
    // The level, the prices and the save are in place before GameLogic is created; the two frames
    // stepped afterwards give it time to have a board. If the board is still null, the fatal
    // assertion here keeps gtest from running the test body.
    void SetUp() override {
        CoreTest::SetUp();
        scope = std::make_unique<LevelScope>();
        scope->BuiltIn(1, ReadFixture("small.json"));
        UserDataManager::ResetForTests();
        // A copy, because the prices live in a shared instance that outlasts this test. TearDown
        // writes it back.
        savedTuning = fh::PlayGameData::Instance().gameConfig;
        fh::DemoConfig& t = fh::PlayGameData::Instance().gameConfig;
        t.normalCoinNum = 30;
        t.hardCoinNum = 60;
        t.normalBookNum = 1;
        t.hardBookNum = 2;
        t.flyBombCoin = 3;
        t.HBombCoin = 4;
        t.VBombCoin = 6;
        t.ABombCoin = 10;
        t.colorBombCoin = 15;
        t.BankSaleMultiple = 10;

        UserData& user = User();
        user.curLevel = 1;
        user.level = 1;
        user.coin = 500;
        user.scrollNum = 7;
        user.BankNum = 100;
        user.life = 2;
        user.unlimitedLife = false;
        user.lifeConsumeTime = 1000;
        user.tutorialProgress = 5;
        user.isComboing = false;
        logic = &engine().CreateObject("GameLogic").Add<GameLogic>();
        Step(2);
        ASSERT_NE(logic->currentBoard, nullptr);
        // Set by hand, since the tests settle the level without playing it to its end.
        logic->isFinish = true;
        // Each log line with this text counts as one write of the save. The listener is installed
        // at the end, so writes made during the set-up are not counted. Changing the wording of
        // the message would leave the count at 0.
        fh::DebugUtils::SetListener([this](const std::string& message, const std::string&, fh::LogType) {
            if (message.find("Saving Data...") != std::string::npos) saves += 1;
        });
    }
    // The scope is released last, so it is still there while CoreTest tears down.
    void TearDown() override {
        fh::PlayGameData::Instance().gameConfig = savedTuning;
        CoreTest::TearDown();
        UserDataManager::ResetForTests();
        scope.reset();
    }
    // Asks the manager on each call, so after ResetForTests it gives the data loaded anew. A
    // reference kept from before the reset should not be used.
    static UserData& User() { return UserDataManager::Instance().GetService(); }
    // The cell at (row, col) of the level's board, holding the special `type`.
    fh::Cell* Special(int row, int col, ElementType type) {
        fh::Cell* cell = logic->currentBoard->GetCell(row, col);
        cell->element()->CreateBomb(type, false, false, false, false, false);
        return cell;
    }
    // The board stays the same from case to case, so a special left here by an earlier one is
    // turned back into an ordinary piece; otherwise it would be paid again.
    fh::Cell* Plain(int row, int col) {
        fh::Cell* cell = logic->currentBoard->GetCell(row, col);
        if (cell->element()->IsBomb()) cell->element()->CreateStandard(1, false, false);
        return cell;
    }
    // The save as it is on disk.
    static UserData Reloaded() {
        // Dropping the manager's state makes the next access load the save. Changes that were not
        // written are lost with it, so the loops set up their fields again before each settling.
        // The result is a copy and survives a later reset.
        UserDataManager::ResetForTests();
        return User();
    }

    std::unique_ptr<LevelScope> scope;
    fh::DemoConfig savedTuning;
    GameLogic* logic = nullptr;
    int saves = 0;
};

// One win and what it should pay. The specials come in two lists, those made from leftover moves
// and those still on the board, and both are paid at the same price per type.
struct PayCase {
    const char* name;
    int hard;
    std::vector<ElementType> fromMoves;
    std::vector<ElementType> onBoard;  // placed in row 0 from the left; None leaves a plain piece
    // Adds a null pointer to the cells, which has to be skipped.
    bool missingCell;
    // Coins in total: the base of the grade plus the price of each special.
    int won;
    int scrolls;
};

TEST_F(SettleAccountsTest, AWinPaysTheBaseOfItsGradeAndEverySpecialAndSavesIt) {
    using T = ElementType;
    // Grades 1 and 2 share the 60 coin base, but the 2 scrolls go to grade 2 alone. The second
    // case wins 60 + 3 + 10 + 6 = 79 coins, which takes the bank from 100 to 890. Grade 7 is
    // unknown and gets the 30 coins and 1 scroll of a normal level.
    const PayCase cases[] = {
        {"normal, nothing left", 0, {}, {}, false, 30, 1},
        {"hard pays hard coins but normal scrolls",
         1,
         {T::FlyBomb, T::AreaBomb},
         {T::VerticalBomb},
         false,
         60 + 3 + 10 + 6,
         1},
        {"super hard, plain and missing cells count nothing",
         2,
         {T::HorizontalBomb, T::HorizontalBomb, T::VerticalBomb},
         {T::ColorBomb, T::None},
         true,
         60 + 4 + 4 + 6 + 15,
         2},
        {"an unknown grade pays as normal", 7, {T::VerticalBomb}, {}, false, 30 + 6, 1},
    };
    for (const PayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The settled flag blocks a second payment, so it must be cleared before the same
        // GameLogic can settle again.
        logic->settled = false;
        User().coin = 500;
        User().scrollNum = 7;
        User().BankNum = 100;
        logic->levelData.hard = c.hard;
        std::vector<fh::Cell*> cells;
        for (std::size_t k = 0; k < c.onBoard.size(); ++k) {
            const int col = static_cast<int>(k);
            cells.push_back(c.onBoard[k] == T::None ? Plain(0, col) : Special(0, col, c.onBoard[k]));
        }
        if (c.missingCell) cells.push_back(nullptr);
        saves = 0;
        logic->SettleAccounts(cells, c.fromMoves);
        // Coins, scrolls, bank and level go out in a single write.
        EXPECT_EQ(saves, 1);
        const UserData saved = Reloaded();
        EXPECT_EQ(saved.coin, 500 + c.won);
        EXPECT_EQ(saved.scrollNum, 7 + c.scrolls);
        EXPECT_EQ(saved.BankNum, 100 + c.won * 10);
        // Back to the frontier level for the next case.
        User().level = 1;
    }
}

// The flag is left set between the two calls, so the second one neither pays nor saves. One
// payment gives 500 + 30 + 10 = 540 coins, level 2 and 3 lives; a second would show in each of
// them.
TEST_F(SettleAccountsTest, ALevelPaysOnceHoweverOftenItIsAsked) {
    logic->SettleAccounts({}, {ElementType::AreaBomb});
    ASSERT_EQ(saves, 1);
    logic->SettleAccounts({}, {ElementType::AreaBomb});
    EXPECT_EQ(saves, 1);
    const UserData saved = Reloaded();
    EXPECT_EQ(saved.coin, 500 + 30 + 10);
    EXPECT_EQ(saved.level, 2);
    EXPECT_EQ(saved.life, 3);
}

// The win is 30 + 15 = 45 coins, and ten times that would lift the bank from 11900 to 12350. It is
// cut to 12000.
TEST_F(SettleAccountsTest, TheBankShareStopsAtItsLimit) {
    User().BankNum = 11900;
    logic->SettleAccounts({}, {ElementType::ColorBomb});
    EXPECT_EQ(Reloaded().BankNum, 12000);
}

struct LevelCase {
    const char* name;
    int level;
    int curLevel;
    int after;
};

// The saved level moves up by one when the level played equals it. A replay of level 1 with level
// 6 reached leaves 6 in place, yet is still settled and saved once.
TEST_F(SettleAccountsTest, TheLevelAdvancesOnlyWhenTheFrontierWasWon) {
    const LevelCase cases[] = {{"the frontier", 1, 1, 2}, {"a replay below it", 6, 1, 6}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        logic->settled = false;
        User().level = c.level;
        User().curLevel = c.curLevel;
        saves = 0;
        logic->SettleAccounts({}, {});
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(Reloaded().level, c.after);
    }
}

// The recovery clock after the win is either the 1000 it started with, left running, or -1 when it
// is stopped.
struct LifeCase {
    const char* name;
    int life;
    bool unlimited;
    int after;
    long long clockAfter;
};

TEST_F(SettleAccountsTest, TheAttemptsLifeComesBackWithinTheCap) {
    // The cap is read from the configuration, so the cases follow it if it changes. They need it
    // to be above 2, or the first one would no longer lie below it.
    const int cap = fh::GeneralConfig::LifeTotal;
    const LifeCase cases[] = {
        {"below the cap", 1, false, 2, 1000},
        {"reaching the cap stops the recovery clock", cap - 1, false, cap, -1},
        {"already full", cap, false, cap, -1},
        {"unlimited lives took none", 3, true, 3, 1000},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        logic->settled = false;
        User().life = c.life;
        User().unlimitedLife = c.unlimited;
        User().lifeConsumeTime = 1000;
        logic->SettleAccounts({}, {});
        const UserData saved = Reloaded();
        EXPECT_EQ(saved.life, c.after);
        EXPECT_EQ(saved.lifeConsumeTime, c.clockAfter);
    }
}

// A running streak grows by one up to 4 and stays there; without a streak the number is left
// alone. The tutorial moves on from stage 2 to 3, while 1 and 3 stay as they are.
TEST_F(SettleAccountsTest, TheStreakTheTutorialAndTheFirstPassMoveOn) {
    struct Case {
        const char* name;
        bool comboing;
        int combo;
        int comboAfter;
        int tutorial;
        int tutorialAfter;
    };
    const Case cases[] = {
        {"a streak running, tutorial at its win stage", true, 1, 2, 2, 3},
        {"the streak at its top", true, 4, 4, 3, 3},
        {"no streak", false, 2, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic->settled = false;
        // Cleared for each case, so that finding it true shows that this settling set it.
        fh::GlobalVariables::LevelFirstPass = false;
        fh::GlobalVariables::SetComboNum(c.combo);
        User().isComboing = c.comboing;
        User().tutorialProgress = c.tutorial;
        logic->SettleAccounts({}, {});
        EXPECT_EQ(fh::GlobalVariables::ComboNum(), c.comboAfter);
        EXPECT_EQ(Reloaded().tutorialProgress, c.tutorialAfter);
        EXPECT_TRUE(fh::GlobalVariables::LevelFirstPass);
    }
}

// With 12 moves allowed and 9 counted, 3 are noted. After a continue the count of 11 would give 1,
// but the earlier 3 has to stay.
TEST_F(SettleAccountsTest, TheMovesLeftAreNotedOnlyWhenNoContinueWasBought) {
    logic->levelData.move = 12;
    logic->setTotleMoveCount(9);
    logic->SettleAccounts({}, {});
    EXPECT_EQ(logic->stepCount, 3);

    logic->settled = false;
    logic->continueNum = 1;
    logic->setTotleMoveCount(11);
    logic->SettleAccounts({}, {});
    EXPECT_EQ(logic->stepCount, 3);
}

TEST_F(SettleAccountsTest, TheLevelMapHearsOfTheWonLevelWithThreeStarsOrTwoAfterAddedMoves) {
    std::vector<std::pair<int, int>> heard;
    fh::LevelMap::SetListener([&heard](int level, int stars) { heard.emplace_back(level, stars); });
    // The level played and the level reached differ, which shows that the map is told the one
    // played, 4 and not 9.
    User().curLevel = 4;
    User().level = 9;
    logic->SettleAccounts({}, {});
    logic->settled = false;
    fh::GlobalVariables::UseAddStep = true;
    logic->SettleAccounts({}, {});
    // The listener refers to a local vector and must be removed before that goes out of scope.
    fh::LevelMap::SetListener(nullptr);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{4, 3}, {4, 2}}));
    EXPECT_EQ(logic->stars, 2);
}

}  // namespace
