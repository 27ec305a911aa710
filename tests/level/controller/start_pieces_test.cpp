// When the target notice closes, the start pieces are placed (the win-streak reward and the boosters
// chosen before the level), and input opens once they are down.
#include <any>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "core/config/GameConfig.h"
#include "core/config/PlayGameData.h"
#include "core/events/MessageDispatcher.h"
#include "match3/Board.h"

namespace {

using fh::GameConfig;
using fh::GameLogic;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;

// Finds out what the start placed by comparing two counts of the specials: one taken as GameStart
// is sent, the other when input opens. Specials that belong to the level itself are in both and
// cancel out.
class StartPiecesTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        GameConfig::ResetForTests();
        // Heard before the controller's own handler: the board as the notice leaves it.
        MessageDispatcher::Instance().RegisterMessageHandler(
            MessageDispatcherType::GameStart, fh::MessageHandler(this, "started", [this](std::uint32_t, const std::any&) {
                // The handler runs inside Step, so it notes the frame number the test loop is
                // currently on.
                startedAt = frame;
                before = Specials();
            }));
    }
    void TearDown() override {
        LevelSceneTest::TearDown();
        GameConfig::ResetForTests();
    }
    // Counts living specials by their type code. Destroyed ones are left out, and without a
    // running GameLogic the map is empty.
    std::map<int, int> Specials() const {
        std::map<int, int> out;
        if (const GameLogic* logic = GameLogic::Instance())
            for (const auto& p : logic->currentBoard->pieces())
                if (p->IsBomb() && !p->destroyed) ++out[p->typeCode()];
        return out;
    }

    int frame = 0;
    int startedAt = -1;
    std::map<int, int> before;
};

TEST_F(StartPiecesTest, TheStreakRewardAndTheBoostersArePlacedAndInputOpensWhenTheyAreDown) {
    struct Case {
        const char* name;
        std::function<void()> choose;  // before the level starts
        std::map<int, int> placed;      // piece code -> how many
        std::array<int, 3> usage;       // boosterUsageData[0..2]
        double inputAfter;              // seconds after GameStart
    };
    // Both the flag and the number are needed to give a running streak of this level.
    auto streak = [](int level) {
        fh::UserDataManager::Instance().GetService().isComboing = true;
        fh::GlobalVariables::SetComboNum(level);
    };
    // The reward of streak level 2 is one piece 13 and one piece 11; an area booster adds another
    // 13, hence two of them. The usage counts cover the boosters alone, so that case has {1, 0,
    // 0}. The double bee places no piece, but its delay decides when input opens, even with colour
    // bombs chosen too.
    const std::vector<Case> cases = {
        {"nothing", [] {}, {}, {0, 0, 0}, 0.0},
        {"the double bee alone", [] { GameConfig::BeeLevel = 2; }, {}, {0, 0, 1}, GameLogic::DoubleBeeDelay},
        {"streak level 2 and an area bomb",
         [&] {
             streak(2);
             GameConfig::CreateOneAreaBoom = true;
         },
         {{13, 2}, {11, 1}}, {1, 0, 0}, GameLogic::StartPieceDelay},
        {"streak level 2 alone", [&] { streak(2); }, {{13, 1}, {11, 1}}, {0, 0, 0}, GameLogic::StartPieceDelay},
        {"both area bombs",
         [] {
             GameConfig::CreateOneAreaBoom = true;
             GameConfig::CreateTwoAreaBoom = true;
         },
         {{13, 2}}, {2, 0, 0}, GameLogic::StartPieceDelay},
        {"both colour bombs and the double bee",
         [] {
             GameConfig::CreateOneColorBoom = true;
             GameConfig::CreateTwoColorBoom = true;
             GameConfig::BeeLevel = 2;
         },
         {{14, 2}}, {0, 2, 1}, GameLogic::DoubleBeeDelay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the dialogs and the streak of the last level are cleared
        // before the next choice is made.
        dialogs->CloseAllDialogs();
        fh::UserDataManager::Instance().GetService().isComboing = false;
        fh::GlobalVariables::SetComboNum(0);
        c.choose();
        frame = 0;
        startedAt = -1;
        GameLogic* logic = Enter(1);
        ASSERT_NE(logic, nullptr);
        // Taken over, and handed back empty for the next level.
        EXPECT_EQ(GameConfig::BeeLevel, 1);
        EXPECT_FALSE(GameConfig::CreateOneAreaBoom || GameConfig::CreateTwoAreaBoom || GameConfig::CreateOneColorBoom ||
                     GameConfig::CreateTwoColorBoom);
        int openedAt = -1;
        // At most 768 frames, or 12 s, so if input never opens the assertion below fails instead
        // of the loop hanging. The frame number goes up after the step, so an opening in the same
        // step as GameStart gives a difference of 0.
        for (; frame < 64 * 12 && openedAt < 0; ++frame) {
            Step(1);
            if (logic->isUserCanPlay) openedAt = frame;
        }
        ASSERT_GE(startedAt, 0);
        ASSERT_GE(openedAt, 0);
        // Two frames of tolerance, about 0.03 s, for steps that fall on frame borders.
        EXPECT_NEAR((openedAt - startedAt) / 64.0, c.inputAfter, 2.0 / 64);
        std::map<int, int> placed = Specials();
        // Subtracting leaves zeros for unchanged codes, and those must be erased before the maps
        // can be equal. A special that disappeared would stay as a negative count and fail.
        for (const auto& [code, n] : before) placed[code] -= n;
        std::erase_if(placed, [](const auto& e) { return e.second == 0; });
        EXPECT_EQ(placed, c.placed);
        for (std::size_t k = 0; k < c.usage.size(); ++k) EXPECT_EQ(logic->boosterUsageData[k], c.usage[k]) << k;
        // The level's own copies of the choices are used up as well, so the boosters cannot be
        // placed twice.
        EXPECT_FALSE(logic->CreateAreabomb || logic->CreateAreabomb2 || logic->CreateColorBomb || logic->CreateColorBomb2);
        ASSERT_NE(logic->yifener, nullptr);
        EXPECT_EQ(logic->yifener->activeSelf(), logic->BeeLevel == 2);
        // The reward table is read, never changed.
        EXPECT_EQ(fh::PlayGameData::Instance().ComboReward.at(2).size(), 2u);
    }
}

}  // namespace
