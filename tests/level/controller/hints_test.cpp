// The level controller's hints, developer auto-play, the in-play reshuffle and the skill book.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "match3/BoardBuilders.h"
#include "CoreFixture.h"
#include "level/LevelSceneFixture.h"
#include "core/config/PlayGameData.h"
#include "core/config/TestConfig.h"
#include "core/events/MessageDispatcher.h"
#include "host/engine.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/MatchRules.h"
#include "match3/RemoveCheckInfo.h"
#include "match3/RemoveMatchTool.h"
#include "match3/SkillManager.h"

namespace {

using board_test::MapOf;
using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::Element;
using fh::ElementType;
using fh::GameLogic;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;
using fh::RemoveCheckInfo;
using fh::RenderMessageType;

constexpr float kFrame = 1.0f / 64.0f;

// A level controller outside a scene with one board of its own, the frame loop and a render queue.
// The controller's frame step is driven by Frame(), so each test says what runs.
class HintsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fh::InstallMatchRules();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        render->player = [this](const fh::RenderMessageEvent& e) { played.push_back(e); };
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { log.push_back(line); });
        MessageDispatcher::Instance().RegisterMessageHandler(
            MessageDispatcherType::PlayerCanPlay,
            fh::MessageHandler(this, "canPlay", [this](std::uint32_t, const std::any& a) {
                canPlay.push_back(std::any_cast<bool>(a));
            }));
    }
    void TearDown() override {
        logic.UnregisterHintHandlers();
        CoreTest::TearDown();
    }
    // Builds the board from a picture (top row first; '.' a cell without a piece), as it stands.
    Board& Make(const std::vector<std::string>& art, std::vector<int> weights = {1, 1, 1, 1, 1}) {
        boardPtr = std::make_unique<Board>();
        Board& board = *boardPtr;
        board.SetLogic(&logic);
        board.IsRefeshElementByInit = nullptr;
        board.RemoveMatchCheck = nullptr;
        board.onCellEmptied = [](Cell&) {};  // a cell without a piece stays so
        logic.probabilityList = std::move(weights);
        logic.WeightDic = fh::PlayGameData::Instance().WeightDic;
        logic.levelData.move = 20;
        const int h = static_cast<int>(art.size());
        const int w = static_cast<int>(art.front().size());
        std::vector<int> map = MapOf(art);
        for (std::size_t i = 0; i < art.size(); ++i)
            for (std::size_t j = 0; j < art[i].size(); ++j)
                if (art[i][j] == 'A') map[(h - 1 - i) * w + j] = 13;  // an area bomb
        EXPECT_TRUE(board.Create(Record(w, h, map)));
        board.RemoveMatchCheck = fh::RemoveMatchTool::HasMatch;
        logic.currentBoard = &board;
        Step(1);
        played.clear();
        return board;
    }
    Element* At(int row, int col) { return board().GetCell(row, col)->element(); }
    // One frame with the controller's hint step after it.
    void Frame(int n = 1) {
        for (int k = 0; k < n; ++k) {
            Step(1);
            logic.HintUpdate(kFrame);
        }
    }
    // The kinds played of those in `kinds`.
    std::vector<RenderMessageType> Played(const std::vector<RenderMessageType>& kinds) const {
        std::vector<RenderMessageType> out;
        for (const auto& e : played)
            if (std::find(kinds.begin(), kinds.end(), e.type) != kinds.end()) out.push_back(e.type);
        return out;
    }
    int Logged(const std::string& text) const {
        int n = 0;
        for (const auto& l : log) n += l.find(text) != std::string::npos;
        return n;
    }
    // How often input was opened.
    int Opened() const { return static_cast<int>(std::count(canPlay.begin(), canPlay.end(), true)); }
    std::vector<int> Colours() {
        std::vector<int> out;
        for (int row = 0; row <= board().levelRowEnd; ++row)
            for (int col = 0; col <= board().levelColEnd; ++col)
                if (Cell* c = board().GetCell(row, col); c && c->element()) out.push_back(c->element()->color);
        return out;
    }

    Board& board() { return *boardPtr; }

    GameLogic logic;
    std::unique_ptr<Board> boardPtr;
    fh::RenderManager* render = nullptr;
    std::vector<fh::RenderMessageEvent> played;
    std::vector<std::string> log;
    std::vector<bool> canPlay;
};

// Two plain moves: swapping the 5 right of "1 1" makes three 1s; swapping the 6 right of "2 2" three 2s.
const std::vector<std::string> kTwoPlainMoves = {
    "2262..",
    "......",
    "1151..",
};

TEST_F(HintsTest, OpenTargetsOutweighOtherPiecesAndASpecialOutranksAnyPlainMove) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        int targetColour;  // 0: none
        int left;
        ElementType keptType;
        int keptColour;
    };
    const std::vector<Case> cases = {
        {"the open target colour wins", kTwoPlainMoves, 2, 5, ElementType::Standard_0, 2},
        {"either way round", kTwoPlainMoves, 1, 5, ElementType::Standard_0, 1},
        // Three 3s and a 3 above the 7: lifting it in makes four, a column rocket.
        {"a special beats the weight", {"3373.", "..3..", "1151."}, 1, 5, ElementType::VerticalBomb, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.levelData = {};
        if (c.targetColour) board_test::Target(logic, c.targetColour, c.left);
        Make(c.art);
        EXPECT_FALSE(logic.isDie(board()));
        ASSERT_TRUE(logic.tipTarget().has_value());
        EXPECT_EQ(logic.tipTarget()->type, c.keptType);
        for (const Element* e : logic.tipTarget()->list) EXPECT_EQ(e->color, c.keptColour);
        if (c.keptType == ElementType::Standard_0) {
            EXPECT_EQ(logic.tipTarget()->totalWeight, 3 * (1 + fh::PlayGameData::TargetWeight));
        }
    }
}

TEST_F(HintsTest, TheShownMoveIsTheSpecialOverAPlainMatchButNotOverAMoveThatMakesOne) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        std::optional<ElementType> shown;  // the class of what is shown, nothing when empty
        bool special;                      // the board's special alone is shown
    };
    const std::vector<Case> cases = {
        {"plain match and a special: the special", {"A.....", "......", "1151.."}, ElementType::ColorBomb, true},
        {"a special-making move stays", {"3373.A", "..3...", "......"}, ElementType::VerticalBomb, false},
        {"a plain match alone", {"......", "......", "1151.."}, ElementType::Standard_0, false},
        {"a special alone", {"A.1...", "......", "2.3..."}, ElementType::ColorBomb, true},
        {"nothing to show", {"1.2...", "......", "3.1..."}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.art);
        logic.isDie(board());
        std::optional<RemoveCheckInfo> tip = logic.ChooseTip();
        ASSERT_EQ(tip.has_value(), c.shown.has_value());
        if (!tip) continue;
        EXPECT_EQ(tip->type, *c.shown);
        if (c.special) {
            ASSERT_EQ(tip->list.size(), 1u);
            EXPECT_EQ(tip->list[0]->typeCode(), 13);
            EXPECT_EQ(tip->owner, tip->list[0]);
        }
    }
}

TEST_F(HintsTest, AfterTheWaitsWithoutInputTheMoveIsHintedUntilASwapStopsIt) {
    Make({"......", "......", "1151.."});
    logic.RegisterHintHandlers();
    logic.isTipEnable = true;
    ASSERT_FALSE(logic.isDie(board()));
    Element* owner = At(0, 3);  // the 1 that would move left
    const host::Vec3 start = owner->localPosition;

    // The hint is chosen once the board has been still for maxRefreshTime...
    Frame(127);
    EXPECT_FALSE(logic.isTiping);
    Frame(1);
    EXPECT_TRUE(logic.isTiping);
    // ...and shown maxWaitTime later.
    Frame(120);
    EXPECT_EQ(owner->localPosition, start);
    EXPECT_EQ(owner->localScale, host::Vec3::One());
    Frame(40);
    EXPECT_LT(owner->localPosition.x, start.x);  // leaning left, toward the 5
    EXPECT_GT(owner->localScale.x, 1.0f);

    // A swap stops it: the cells of the hinted pieces are sent to the render queue, which ends their hints.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::SwitchElement, &board());
    ASSERT_FALSE(render->renderMessageList.empty());
    const auto* cells = render->renderMessageList.back().As<std::vector<Cell*>>();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->size(), 4u);  // the three 1s and the partner
    Frame(1);
    EXPECT_EQ(owner->localPosition, start);
    EXPECT_EQ(owner->localScale, host::Vec3::One());
    Frame(100);
    EXPECT_EQ(owner->localPosition, start);
}

TEST_F(HintsTest, AHintChosenBeforeTheBoardMovedIsNotShown) {
    Make({"......", "......", "1151.."});
    logic.isTipEnable = true;
    logic.isDie(board());
    Element* owner = At(0, 3);
    const host::Vec3 start = owner->localPosition;
    Frame(130);
    ASSERT_TRUE(logic.isTiping);
    board().setMovingCount(1);
    board().setMovingCount(0);
    EXPECT_FALSE(logic.isTiping);
    // The search is made again only at the next step end: until then there is nothing more to show.
    Frame(600);
    EXPECT_EQ(owner->localPosition, start);
    EXPECT_EQ(owner->localScale, host::Vec3::One());
}

TEST_F(HintsTest, AutoPlayMovesOnlyInADeveloperRunWithTheSwitchOn) {
    Make({"......", "......", "1151.."});
    struct Case {
        const char* name;
        bool active, autoMatch, finished, guiding, canPlay;
        bool plays;
    };
    const std::vector<Case> cases = {
        {"developer run with auto-play", true, true, false, false, true, true},
        {"switch on in a release run", false, true, false, false, true, false},
        {"developer run, switch off", true, false, false, false, true, false},
        {"level finished", true, true, true, false, true, false},
        {"a guide runs", true, true, false, true, true, false},
        {"input closed", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fh::TestConfig::active = c.active;
        fh::TestConfig::isAutoMatch = c.autoMatch;
        logic.isFinish = c.finished;
        logic.isGuiding = c.guiding;
        logic.isUserCanPlay = c.canPlay;
        logic.isDie(board());
        loop->logicMessageList.clear();
        logic.HintUpdate(kFrame);
        logic.HintUpdate(kFrame);  // one move per search
        ASSERT_EQ(loop->logicMessageList.size(), c.plays ? 1u : 0u);
        if (!c.plays) continue;
        const auto* swap = loop->logicMessageList[0].As<fh::SwitchMessage>();
        ASSERT_NE(swap, nullptr);
        EXPECT_EQ(swap->element1, At(0, 3));
        EXPECT_EQ(swap->element2, At(0, 2));
    }
}

TEST_F(HintsTest, ADeadBoardDuringPlayIsReshuffledInTimedSteps) {
    // Alternating colours cannot be matched; with one colour left in the level a reshuffle saves it.
    Make({"1212"}, {1});
    const std::vector<int> before = Colours();
    EXPECT_TRUE(logic.IsRefeshElement(board()));
    EXPECT_EQ(canPlay, std::vector<bool>{false});  // input closes at once
    EXPECT_EQ(Logged("死局！"), 1);
    const std::vector<RenderMessageType> kinds = {RenderMessageType::RefreshElement,
                                                  RenderMessageType::FinishRefreshElement};
    Step(1);
    ASSERT_EQ(Played(kinds), std::vector<RenderMessageType>{RenderMessageType::RefreshElement});
    EXPECT_EQ(*played[0].As<Board*>(), &board());

    // The pieces gather for 0.6 s before the reshuffle.
    Step(37);  // 0.59 s
    EXPECT_EQ(Colours(), before);
    Step(3);
    EXPECT_NE(Colours(), before);
    EXPECT_FALSE(logic.isDie(board()));
    EXPECT_EQ(Logged("刷新成功！"), 1);
    EXPECT_EQ(Opened(), 0);

    // Input opens 0.3 s after the reshuffle, as the pieces go back.
    Step(16);  // 0.89 s in all
    EXPECT_EQ(Opened(), 0);
    Step(6);
    EXPECT_EQ(Opened(), 1);
    EXPECT_TRUE(canPlay.back());
    EXPECT_EQ(Played(kinds), kinds);
    EXPECT_EQ(*played.back().As<Board*>(), &board());
}

TEST_F(HintsTest, AHopelessBoardIsLeftAsTheLastReshuffleLeftItAndInputOpensAnyway) {
    Make({"3"});
    EXPECT_TRUE(logic.IsRefeshElement(board()));
    Step(70);
    EXPECT_EQ(Logged("刷新次数过多，场景中无法形成可消除组合！"), 1);
    EXPECT_EQ(Logged("刷新成功！"), 0);
    EXPECT_EQ(Opened(), 1);
    EXPECT_TRUE(canPlay.back());
}

TEST_F(HintsTest, APlayableBoardIsNotReshuffled) {
    Make({"......", "......", "1151.."});
    const std::vector<int> before = Colours();
    EXPECT_FALSE(logic.IsRefeshElement(board()));
    Step(70);
    EXPECT_TRUE(canPlay.empty());
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(Colours(), before);
}

TEST_F(HintsTest, AnAreaBombMoveOutranksAHeavierRocketMoveAndEqualMovesGoToTheFirstFound) {
    // Lifting the 1 above the 5 makes a T of five 1s (an area bomb); lowering the 4 under the 6 makes
    // four 4s in a row (a rocket), heavier while 4s are an open target.
    const std::vector<std::string> both = {
        "2123635",
        "1514464",
        "3135342",
        "2126536",
    };
    std::vector<std::string> rocketOnly = both;
    rocketOnly[0][1] = '2';
    board_test::Target(logic, 4, 5);
    Make(rocketOnly);
    ASSERT_FALSE(logic.isDie(board()));
    ASSERT_TRUE(logic.tipTarget().has_value());
    const ElementType rocket = logic.tipTarget()->type;
    EXPECT_TRUE(rocket == ElementType::HorizontalBomb || rocket == ElementType::VerticalBomb);
    const int rocketWeight = logic.tipTarget()->totalWeight;

    Make(both);
    ASSERT_FALSE(logic.isDie(board()));
    ASSERT_TRUE(logic.tipTarget().has_value());
    EXPECT_EQ(logic.tipTarget()->type, ElementType::AreaBomb);
    EXPECT_LT(logic.tipTarget()->totalWeight, rocketWeight);

    // The same move in the top and the bottom row: rows are searched upward, so the bottom one stays.
    logic.levelData = {};
    Make({"1151..", "......", "1151.."});
    ASSERT_FALSE(logic.isDie(board()));
    ASSERT_TRUE(logic.tipTarget().has_value());
    for (const Element* e : logic.tipTarget()->list) EXPECT_EQ(e->row(), 0);
}

TEST_F(HintsTest, ASecondTapOnASpecialStopsTheHintAndAStopReachesTheHintedSpecial) {
    Make({"......", "......", "1151.."});
    logic.RegisterHintHandlers();
    logic.isTipEnable = true;
    ASSERT_FALSE(logic.isDie(board()));
    Element* owner = At(0, 3);
    const host::Vec3 start = owner->localPosition;
    Frame(128 + 160);
    ASSERT_LT(owner->localPosition.x, start.x);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::DoubleClickSuccess, &board());
    Frame(1);
    EXPECT_EQ(owner->localPosition, start);
    EXPECT_EQ(owner->localScale, host::Vec3::One());

    // A special hinted alone: its cell is among those the stop sends.
    Make({"A.1...", "......", "2.3..."});
    logic.isDie(board());
    ASSERT_NE(logic.Bomb(), nullptr);
    fh::Cell* special = logic.Bomb()->cell();
    logic.StopTip(0, &board());
    ASSERT_FALSE(render->renderMessageList.empty());
    const auto* cells = render->renderMessageList.back().As<std::vector<Cell*>>();
    ASSERT_NE(cells, nullptr);
    EXPECT_NE(std::find(cells->begin(), cells->end(), special), cells->end());
}

// ---- The skill book, in the level scene of a level written for each test.

class SkillBookTest : public LevelSceneTest {
protected:
    // Plays a level of one board drawn as a picture (top row first; digits colours, 'A' an area bomb,
    // 'V' a column rocket, '.' no cell) with the given skill list. Nothing falls and emptied cells
    // are not refilled.
    GameLogic& Play(const std::vector<std::string>& art, std::vector<int> skills) {
        const int h = static_cast<int>(art.size());
        const int w = static_cast<int>(art.front().size());
        nlohmann::json map = nlohmann::json::array();
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const char c = art[static_cast<std::size_t>(h - 1 - row)][static_cast<std::size_t>(col)];
                map.push_back(c >= '1' && c <= '7' ? c - '0' : c == 'A' ? 13 : c == 'V' ? 12 : -1);
            }
        nlohmann::json level = {
            {"move", 20},
            {"hard", 0},
            {"probabilityList", {1, 1, 1, 1, 1, 0, 0}},
            {"skillProbabilityList", skills},
            {"targetList", {0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0}},
            {"boardData",
             {{{"width", w},
               {"height", h},
               {"areaList", {{{"index", 0}, {"start", {{"x", 0}, {"y", h - 1}}}, {"end", {{"x", w - 1}, {"y", 0}}}}}},
               {"pathList", nlohmann::json::array()},
               {"transList", nlohmann::json::array()},
               {"createrList", nlohmann::json::array()},
               {"map", map}}}},
        };
        std::ofstream(dir / "Level" / "level_1.txt") << level.dump();
        GameLogic* logic = Enter(1);
        EXPECT_NE(logic, nullptr);
        skills_ = fh::SkillManager::Instance();
        if (!skills_) skills_ = &engine().CreateObject("SkillManager").Add<fh::SkillManager>();
        logic->currentBoard->onCellEmptied = [](Cell&) {};
        Step(40);
        return *logic;
    }
    Board& B() { return *GameLogic::Instance()->currentBoard; }
    void Remove(int row, int col) {
        fh::DealElementTool::RemoveElement(B(), B().GetCell(row, col), false, true, false, 0.1f, nullptr,
                                           ElementType::None, ElementType::None, true);
    }
    std::vector<Cell*> CellsWith(ElementType t) {
        std::vector<Cell*> out;
        for (int row = 0; row < B().MaxRow; ++row)
            for (int col = 0; col < B().MaxCol; ++col)
                if (Cell* c = B().GetCell(row, col); c && c->element() && c->element()->type() == t) out.push_back(c);
        return out;
    }
    fh::SkillManager& S() { return *skills_; }

    fh::SkillManager* skills_ = nullptr;
};

// Five 4s, no ready match, and a move (the 2 in the second row from the bottom with the 1 below it).
const std::vector<std::string> kFiveFours = {
    "12312", "34123", "23431", "12142", "41214",
};

TEST_F(SkillBookTest, EveryFifthRemovedPieceOfTheFourthColourPlacesOneColourBomb) {
    Play(kFiveFours, {0, 0, 0, 5, 0, 0, 0});
    fh::GameSceneUIManager* ui = fh::GameSceneUIManager::Instance();
    ASSERT_NE(ui, nullptr);
    Remove(3, 1);
    Remove(2, 2);
    Remove(1, 3);
    Remove(0, 0);
    Step(120);
    EXPECT_NEAR(ui->powerValue, 0.8f, 1e-5f);
    EXPECT_FALSE(S().isSkilling);

    // Other colours feed nothing.
    Remove(4, 0);
    Remove(2, 0);
    Step(120);
    EXPECT_NEAR(ui->powerValue, 0.8f, 1e-5f);
    EXPECT_FALSE(S().isSkilling);
    EXPECT_TRUE(CellsWith(ElementType::ColorBomb).empty());

    Remove(0, 4);
    Step(120);
    EXPECT_TRUE(S().isSkilling);
    Step(200);
    EXPECT_EQ(CellsWith(ElementType::ColorBomb).size(), 1u);
    Step(100);
    EXPECT_FALSE(S().isSkilling);
    EXPECT_EQ(S().requestNum, 0);
    EXPECT_EQ(CellsWith(ElementType::ColorBomb).size(), 1u);
}

TEST_F(SkillBookTest, TwoFillsDuringOneOpeningPlaceTwoSkillsApartAndThenTheBookCloses) {
    Play(kFiveFours, {0, 0, 0, 5, 0, 0, 0});
    fh::RenderManager* rm = fh::RenderManager::Instance();
    ASSERT_NE(rm, nullptr);
    const std::size_t playedBefore = rm->played.size();
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
    EXPECT_EQ(S().requestNum, 1);
    Step(1);
    EXPECT_TRUE(S().isSkilling);
    EXPECT_TRUE(S().isOpeningBook);
    Step(1);
    EXPECT_TRUE(S().bookShownOpen);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);  // while it opens
    EXPECT_EQ(S().requestNum, 2);

    // Frames at which each request was used up.
    std::vector<int> placedAt;
    int frame = 0;
    int openedAt = -1, closingAt = -1;
    while (frame < 300 && S().isSkilling) {
        const int before = S().requestNum;
        const bool wasOpening = S().isOpeningBook;
        Step(1);
        ++frame;
        if (wasOpening && !S().isOpeningBook) openedAt = frame;
        if (S().requestNum < before) placedAt.push_back(frame);
        if (S().isClosingBook && closingAt < 0) closingAt = frame;
    }
    ASSERT_EQ(placedAt.size(), 2u);
    // The book is open 1 s after it began to open; skills follow each other every 0.2 s.
    EXPECT_GE(openedAt + 2, static_cast<int>(fh::SkillManager::BookTime * 64));
    EXPECT_GT((placedAt[1] - placedAt[0]) * kFrame, fh::SkillManager::PlaceInterval);
    EXPECT_LT((placedAt[1] - placedAt[0]) * kFrame, fh::SkillManager::PlaceInterval + 2 * kFrame);
    EXPECT_GT(closingAt, placedAt[1]);
    EXPECT_FALSE(S().isSkilling);
    EXPECT_FALSE(S().bookShownOpen);
    // Closing takes a second too.
    EXPECT_GE((frame - closingAt) * kFrame, fh::SkillManager::BookTime);

    int books = 0;
    for (std::size_t k = playedBefore; k < rm->played.size(); ++k)
        books += rm->played[k] == RenderMessageType::ControllBook;
    EXPECT_EQ(books, 2);  // open, close
    Step(120);
    EXPECT_EQ(CellsWith(ElementType::ColorBomb).size(), 2u);
}

TEST_F(SkillBookTest, ARequestThatArrivesWhileTheBookClosesWaitsForTheNextOpening) {
    Play(kFiveFours, {0, 0, 0, 5, 0, 0, 0});
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
    int guard = 0;
    while (!S().isClosingBook && guard++ < 300) Step(1);
    ASSERT_TRUE(S().isClosingBook);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
    Step(10);
    EXPECT_EQ(S().requestNum, 1);
    EXPECT_FALSE(S().isOpeningBook);
    while (S().isClosingBook && guard++ < 600) Step(1);
    Step(2);
    EXPECT_TRUE(S().isOpeningBook);  // opened again
    while (S().isSkilling && guard++ < 900) Step(1);
    EXPECT_EQ(S().requestNum, 0);
    Step(60);
    EXPECT_EQ(CellsWith(ElementType::ColorBomb).size(), 2u);
}

TEST_F(SkillBookTest, TwoPieceSkillsLandSideBySideWhenTheBoardHasTwoPlainPiecesSideBySide) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        bool pairOnBoard;
    };
    const std::vector<Case> cases = {
        {"a pair on the board", {"34.5", "....", "1.2."}, true},
        {"no pair", {"3.4.", "....", "1.2."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.art, {15, 0, 0, 0, 0, 0, 0});
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
        Step(300);
        const std::vector<Cell*> bees = CellsWith(ElementType::FlyBomb);
        ASSERT_EQ(bees.size(), 2u);
        EXPECT_NE(bees[0], bees[1]);
        if (c.pairOnBoard) {
            EXPECT_TRUE(fh::AreOrthogonalNeighbours(*bees[0], *bees[1]));
        }
    }
}

TEST_F(SkillBookTest, TheAreaBombAndRocketSkillPutsTheBombOnThePairsSecondCellAndTheRocketOnItsFirst) {
    // One pair of plain pieces side by side, (0,0) then (0,1), and a lone piece above.
    Play({"3..", "...", "12."}, {0, 0, 0, 0, 0, 15, 0});
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
    Step(300);
    const std::vector<Cell*> bombs = CellsWith(ElementType::AreaBomb);
    const std::vector<Cell*> rockets = CellsWith(ElementType::VerticalBomb);
    ASSERT_EQ(bombs.size(), 1u);
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_EQ(bombs[0], B().GetCell(0, 1));
    EXPECT_EQ(rockets[0], B().GetCell(0, 0));
}

TEST_F(SkillBookTest, ABoardWithTooFewPlainPiecesGetsWhatFits) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        int placed;
    };
    const std::vector<Case> cases = {
        {"no plain piece: the request is used up", {"A.V"}, 0},
        {"one plain piece for two specials", {"A.1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.art, {0, 8, 0, 0, 0, 0, 0});  // a column rocket and a row rocket
        auto rockets = [&] {
            return CellsWith(ElementType::VerticalBomb).size() + CellsWith(ElementType::HorizontalBomb).size();
        };
        const std::size_t before = rockets();
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
        Step(300);
        EXPECT_EQ(S().requestNum, 0);
        EXPECT_FALSE(S().isSkilling);
        EXPECT_EQ(static_cast<int>(rockets() - before), c.placed);
    }
}

// ---- Auto-play in the level scene.

TEST_F(LevelSceneTest, AnAuthoredLevelPlaysItselfOnlyInADeveloperRunWithAutoPlayOn) {
    struct Case {
        const char* name;
        bool active, autoMatch;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"developer run with auto-play", true, true, true},
        {"auto-play switch in a release run", false, true, false},
        {"developer run without auto-play", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fh::TestConfig::active = c.active;
        fh::TestConfig::isAutoMatch = c.autoMatch;
        GameLogic* logic = Enter(1);
        ASSERT_NE(logic, nullptr);
        Step(600);
        EXPECT_EQ(logic->TotleMoveCount() > 0, c.moves);
    }
    fh::TestConfig::ResetForTests();
}

}  // namespace
