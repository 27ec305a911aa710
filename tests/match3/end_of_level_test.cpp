// The end of a won level: leftover moves fly onto the board and become specials, every special goes
// off in turn, the level ends once the board has come to rest, and coins fly to the counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/pool/PoolManager.h"
#include "host/components.h"
#include "host/ui_build.h"
#include "host/ui_input.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/LevelScope.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/LogicStep.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::ElementType;
using fh::LogicMessageType;
using fh::ProcessTool;
using host::Vec3;

// One step of the test clock. 1/64 is a power of two, so adding frames up stays exact in binary,
// and the tolerances below are given in frames because a change is noticed only once a frame has
// run.
constexpr double Frame = 1.0 / 64.0;

// A bare level state without a real controller behind it: the board gets its move count, bonus
// flags and colour weights from here, and a test sets them directly.
struct Controller final : fh::GameLogicState {};

// A special going off: its kind (by the effect it asked for), where and when.
struct Blast {
    // Taken from the removal hook that was called, not read back from the cell, so a test can
    // compare the two.
    ElementType kind;
    int row;
    int col;
    double time;
};

// A departure as Run saw it. The record is a copy, because Run erases the message from the render
// list in the same frame, and movesUsed is the controller's count at the end of that frame.
struct StepSeen {
    double time;
    fh::render::StepToBomb record;
    int movesUsed;
};

// Drives the game loop with a board of its own and watches from outside: the pinned hooks write
// down blasts and requests to end, while Run collects departures and conversions frame by frame.
// Case tables call Make once per case, which replaces the board and empties the records.
class EndOfLevelTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        fh::PoolManager::Ins().Init();
        // A copy, because the coin tests overwrite the shared tuning; TearDown puts it back so the
        // next test starts from the same numbers.
        savedTuning = fh::PlayGameData::Instance().gameConfig;
        // Has to run before PinRules, which empties the ProcessTool rules and puts its own
        // functions into the five removal hooks. In the other order the recorders could be
        // overwritten.
        fh::InstallMatchRules();
        PinRules();
        gameEnd = fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::GameEnd,
            fh::MessageHandler(this, "gameEnd", [this](std::uint32_t, const std::any& arg) {
                // Counted rather than flagged, so that a second GameEnd from the same level would
                // show.
                gameEnds += 1;
                gameEndHadArgument = arg.has_value();
            }));
        Step(1);
    }
    // The hooks are static and hold lambdas that captured this fixture. They are cleared here
    // because a call after the fixture is gone would write into freed memory.
    void TearDown() override {
        fh::LogicStep::CreateBombWhenFinish = nullptr;
        fh::LogicStep::CreateGold = nullptr;
        ProcessTool::rules() = {};
        fh::DealElementTool::FlyRemoveOneTarger = nullptr;
        fh::DealElementTool::RemoveRow = nullptr;
        fh::DealElementTool::RemoveCol = nullptr;
        fh::DealElementTool::RemoveArea = nullptr;
        fh::DealElementTool::RemoveColor = nullptr;
        fh::PlayGameData::Instance().gameConfig = savedTuning;
        fh::PoolManager::Ins().Init();
        CoreTest::TearDown();
    }
    // Only these rules act: the specials record their blast and stay put, and the level's end is
    // asked for through a stand-in that the test answers.
    void PinRules() {
        ProcessTool::rules() = {};
        ProcessTool::calls.clear();
        // The action is stored instead of run, so the test decides when the level really ends and
        // can even call it twice.
        ProcessTool::rules().GameEndUIDeal = [this](Board&, std::function<void()> action, float wait) {
            endAsks.push_back({Now(), wait});
            endActions.push_back(std::move(action));
        };
        // Captures the fixture and is itself copied into the five hooks below, so each of them
        // stays valid after PinRules returns. The piece is left alone, which is why a special can
        // still be read from its cell after its blast.
        auto blast = [this](ElementType kind, int row, int col) { blasts.push_back({kind, row, col, Now()}); };
        fh::DealElementTool::FlyRemoveOneTarger = [blast](Board&, int r, int c, int, int, bool) {
            blast(ElementType::FlyBomb, r, c);
        };
        fh::DealElementTool::RemoveRow = [blast](Board&, int r, int c, bool, int) {
            blast(ElementType::HorizontalBomb, r, c);
        };
        fh::DealElementTool::RemoveCol = [blast](Board&, int r, int c, bool, int) {
            blast(ElementType::VerticalBomb, r, c);
        };
        fh::DealElementTool::RemoveArea = [blast](Board&, int r, int c, int, bool) {
            blast(ElementType::AreaBomb, r, c);
        };
        fh::DealElementTool::RemoveColor = [blast](Board&, int, Cell* at, bool, int) {
            // This hook is handed a cell pointer instead of a row and column; a null one is
            // recorded as (-1, -1), which matches no cell of the board.
            blast(ElementType::ColorBomb, at ? at->row : -1, at ? at->col : -1);
        };
    }

    // A 5 x 4 board of plain colours without a ready match, plus the codes placed at (row, col).
    // Whatever the previous board left running ends with it.
    Board& Make(std::map<std::pair<int, int>, int> placed = {}) {
        // The order matters: Fly hands the loop raw pointers to the board and its container, so
        // the level is ended first, then the container is destroyed, and a frame runs before
        // anything new is built.
        if (board) {
            loop->EndLevel();
            if (host::Object* c = board->container.get()) engine().Destroy(*c);
            Step(1);
        }
        // Several tests loop over cases and compare sizes of these lists, so what an earlier case
        // left would be counted again.
        endAsks.clear();
        endActions.clear();
        blasts.clear();
        steps.clear();
        watched.clear();
        converted.clear();
        gameEnds = 0;
        std::vector<int> map;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                auto it = placed.find({r, c});
                // Going right the colour changes by one and going up by two, modulo five, so no
                // two neighbours are equal. Row 0 is 1 2 3 4 5, row 1 is 3 4 5 1 2, row 2 is 5 1 2
                // 3 4 and row 3 is 2 3 4 5 1.
                map.push_back(it != placed.end() ? it->second : (c + 2 * r) % 5 + 1);
            }
        // The assignment destroys the old board first, while the controller it points to is still
        // alive; the next line then replaces that controller.
        board = std::make_unique<Board>();
        controller = std::make_unique<Controller>();
        controller->probabilityList = {1, 1, 1, 1, 1};
        controller->levelData.move = 20;
        // The level counts as won from the start, so a test goes straight to its end without
        // playing a move.
        controller->isFinish = true;
        board->SetLogic(controller.get());
        board->RemoveMatchCheck = nullptr;
        board->IsRefeshElementByInit = nullptr;
        board->container = engine().CreateObject("container").ref();
        EXPECT_TRUE(board->Create(Record(5, 4, std::move(map))));
        Step(1);
        // Drops what building the board sent to the renderer, so the list starts empty for the
        // test.
        render->renderMessageList.clear();
        return *board;
    }
    Cell* At(int row, int col) { return board->GetCell(row, col); }
    // A cell without a piece gives 0, which lies below the codes 1 to 5 that Make lays out as
    // plain colours.
    int TypeAt(int row, int col) { return At(row, col)->element() ? At(row, col)->element()->typeCode() : 0; }

    void Finish(std::vector<Cell*> cells, std::vector<ElementType> types) {
        // Copied before the vector is moved into the message below; after the move there would be
        // nothing left to watch.
        watched = cells;
        loop->AddMessageToLogicUpdate({LogicMessageType::CreateBombWhenFinish,
                                       std::make_shared<fh::CreateBombWhenFinish>(std::move(cells), std::move(types))});
    }
    void Fly(Vec3 from, Vec3 to, float time, int gold) {
        loop->AddMessageToLogicUpdate(
            {LogicMessageType::GoldFlyToTarget,
             fh::GoldFlyToTargetMessage(from, to, time, gold, board.get(), board->container.get())});
    }

    double Now() const { return host::Engine::Get().clock().time; }
    // Steps frame by frame, noting the steps that left and the watched cells that became specials.
    void Run(double seconds, const std::function<void()>& eachFrame = {}) {
        // Rounded to the nearest whole frame: 0.4 s is 25.6 frames and runs 26, 0.1 s is 6.4
        // frames and runs 6.
        const int frames = static_cast<int>(seconds * 64 + 0.5);
        for (int i = 0; i < frames; ++i) {
            Step(1);
            for (const auto& e : render->renderMessageList)
                if (e.type == fh::RenderMessageType::StepToBomb)
                    steps.push_back(
                        {Now(), *e.As<fh::render::StepToBomb>(), controller ? controller->TotleMoveCount() : -1});
            // The list is not emptied by this loop otherwise, so a step left in it would be noted
            // again on the next frame. Other kinds of message stay.
            std::erase_if(render->renderMessageList,
                          [](const fh::RenderMessageEvent& e) { return e.type == fh::RenderMessageType::StepToBomb; });
            // Null entries are skipped because a test may hand Finish a missing cell. The count
            // check keeps the first frame in which the cell held a special, since the piece stays
            // a special afterwards.
            for (Cell* c : watched)
                if (c && !converted.count(c) && c->element() && c->element()->IsBomb()) converted[c] = Now();
            // Runs last, so the callback already sees the steps, blasts and conversions of this
            // frame.
            if (eachFrame) eachFrame();
        }
    }
    // The level interface, made once per test.
    fh::GameSceneUIManager& Interface() {
        // Survives the Make calls of a test with several cases. Its coin counter therefore carries
        // over, and such a test measures how far it rises rather than its value.
        if (!uiManager) {
            uiManager = &engine().CreateObject("GameUI").Add<fh::GameSceneUIManager>();
            Step(1);
        }
        return *uiManager;
    }

    // When the game asked for the end, and the delay in seconds it passed along with the action.
    struct EndAsk {
        double time;
        float wait;
    };

    // Declared before the board because members are destroyed in reverse order: the board holds a
    // plain pointer to this controller and has to go first.
    std::unique_ptr<Controller> controller;
    std::unique_ptr<Board> board;
    // Both managers are components of engine objects, so these are plain pointers that the fixture
    // does not own.
    fh::RenderManager* render = nullptr;
    fh::GameSceneUIManager* uiManager = nullptr;
    fh::DemoConfig savedTuning;
    fh::MessageHandler gameEnd;
    int gameEnds = 0;
    bool gameEndHadArgument = false;
    std::vector<EndAsk> endAsks;
    std::vector<std::function<void()>> endActions;
    std::vector<Blast> blasts;
    std::vector<StepSeen> steps;
    std::vector<Cell*> watched;
    // Maps a watched cell to the time Run first saw a special in it. A missing key means that has
    // not happened.
    std::map<Cell*, double> converted;
};

// ---- Leftover moves become specials.

struct PlacementCase {
    // The two lists run in parallel: types[k] is the special meant for cells[k].
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::vector<ElementType> types;
};

TEST_F(EndOfLevelTest, EachChosenCellBecomesExactlyTheSpecialItWasGiven) {
    using T = ElementType;
    const PlacementCase cases[] = {
        {"one bee", {{1, 1}}, {T::FlyBomb}},
        {"a row and a column rocket", {{0, 4}, {3, 0}}, {T::HorizontalBomb, T::VerticalBomb}},
        {"all four kinds",
         {{2, 2}, {0, 0}, {3, 4}, {1, 3}},
         {T::AreaBomb, T::FlyBomb, T::VerticalBomb, T::HorizontalBomb}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        std::vector<Cell*> cells;
        for (auto [r, col] : c.cells) cells.push_back(At(r, col));
        Finish(cells, c.types);
        // Departures are 0.3 s apart, so 0.4 s per cell covers them and the 3 s on top leave room
        // for the flights and the blasts. Four cells get 4.6 s.
        Run(0.4 * static_cast<double>(cells.size()) + 3.0);
        // The specials stay where their blast left them, so the board shows what was made.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 5; ++col) {
                const auto it = std::find(c.cells.begin(), c.cells.end(), std::make_pair(r, col));
                if (it == c.cells.end()) {
                    EXPECT_LE(TypeAt(r, col), 7) << r << "," << col;
                } else {
                    // The offset of the found cell picks its special. In the last case (2,2) is
                    // entry 0 and must hold the area bomb, although it is not the first cell in
                    // board order.
                    EXPECT_EQ(TypeAt(r, col), fh::ToInt(c.types[static_cast<std::size_t>(it - c.cells.begin())]))
                        << r << "," << col;
                }
            }
        // Each went off once, as its own kind.
        ASSERT_EQ(blasts.size(), c.cells.size());
        // Blasts come in board order, not in the order the cells were chosen, so each is looked up
        // by its position. The size check above rules out a second blast elsewhere.
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            const auto hit = std::find_if(blasts.begin(), blasts.end(), [&](const Blast& b) {
                return b.row == c.cells[k].first && b.col == c.cells[k].second;
            });
            ASSERT_NE(hit, blasts.end()) << k;
            EXPECT_EQ(hit->kind, c.types[k]) << k;
        }
        EXPECT_EQ(controller->TotleMoveCount(), static_cast<int>(c.cells.size()));
    }
}

TEST_F(EndOfLevelTest, StepsLeaveApartUseAMoveEachAndConvertTheirCellOnLanding) {
    Make();
    // Chosen out of board order and at different distances, so a mix-up of cells or one shared
    // flight time would show in the checks below.
    std::vector<Cell*> cells = {At(0, 0), At(3, 4), At(1, 2), At(2, 0), At(0, 3)};
    Finish(cells, std::vector<ElementType>(5, ElementType::AreaBomb));
    Run(4.0);
    ASSERT_EQ(steps.size(), 5u);
    const float speed = fh::PlayGameData::Instance().gameConfig.StepToBoomSpeed;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        const StepSeen& s = steps[k];
        // The moves shown count down by one at each departure.
        EXPECT_EQ(s.movesUsed, static_cast<int>(k) + 1);
        if (k > 0) {
            // A wait can end only on a frame: 0.3 s is 19.2 frames, so the gap is 20 frames or
            // 0.3125 s, within the two frames allowed. The 1e-9 absorbs rounding in the
            // subtraction.
            EXPECT_GE(s.time - steps[k - 1].time, 0.3 - 1e-9);
            EXPECT_LE(s.time - steps[k - 1].time, 0.3 + 2 * Frame);
        }
        // All from one place to the cell, on the board's plane, at the step speed.
        EXPECT_EQ(s.record.one, steps[0].record.one);
        // GetPosition answers in the board's own space, while the record holds world points, so
        // the position is converted before comparing.
        const Vec3 cell = board->ToWorld(ProcessTool::GetPosition(*board, cells[k]->row, cells[k]->col));
        EXPECT_NEAR(s.record.two.x, cell.x, 1e-5f);
        EXPECT_NEAR(s.record.two.y, cell.y, 1e-5f);
        EXPECT_EQ(s.record.one.z, 0.0f);
        EXPECT_EQ(s.record.two.z, 0.0f);
        EXPECT_NEAR(s.record.time, Vec3::Distance(s.record.one, s.record.two) / speed, 1e-5f);
        EXPECT_EQ(s.record.parent, board->container.get());
        // The cell changes when its step lands, not before.
        ASSERT_TRUE(converted.count(cells[k]));
        // Run notes a conversion at the end of the frame it happens in, so the measured flight is
        // a little longer than the planned time but by no more than two frames.
        const double flown = converted[cells[k]] - s.time;
        EXPECT_GT(flown, s.record.time);
        EXPECT_LE(flown, s.record.time + 2 * Frame);
    }
    // The steps fly side by side: the second leaves before the first has landed.
    EXPECT_LT(steps[1].time, converted[cells[0]] + 0.3);
}

// Elsewhere in these tests the steps merely have to share one start. Here an interface with a
// moves text exists, and that start must be the text's centre.
TEST_F(EndOfLevelTest, StepsLeaveFromTheMovesTextOfTheInterface) {
    Make();
    fh::GameSceneUIManager& ui = Interface();
    host::Object& camera = engine().CreateObject("Main Camera");
    // The tag is set so that Camera::Main() finds this camera, which the expected point below
    // depends on.
    camera.tag = "MainCamera";
    camera.Add<host::Camera>();
    host::Object& canvas = engine().CreateObject("LevelUI");
    ui.moveText = &host::MakeText(canvas, "Moves", "Moves 3", {200, 560}, {160, 50}, 30, host::Color::White()).object();
    Step(1);
    Finish({At(1, 1)}, {ElementType::FlyBomb});
    Run(1.0);
    ASSERT_EQ(steps.size(), 1u);
    host::Vec2 centre;
    ASSERT_TRUE(host::ElementCentre(*ui.moveText, centre));
    // The centre is a canvas point and goes through the camera to become a world point. Its x and
    // y are compared; the z must be 0, the board's plane, whatever depth the camera gives.
    Vec3 expected = host::Camera::Main()->CanvasToWorld(centre);
    EXPECT_NEAR(steps[0].record.one.x, expected.x, 1e-4f);
    EXPECT_NEAR(steps[0].record.one.y, expected.y, 1e-4f);
    EXPECT_EQ(steps[0].record.one.z, 0.0f);
}

TEST_F(EndOfLevelTest, AChosenPieceThatIsBusyWhenItsStepLandsStaysAsItIs) {
    struct BusyCase {
        const char* name;
        // Marks the piece before Finish is called, so it is busy from the choice until the step
        // lands.
        std::function<void(fh::Element&)> busy;
    };
    const BusyCase cases[] = {
        {"moving", [](fh::Element& e) { e.setMoving(true); }},
        {"claimed by another removal", [](fh::Element& e) { e.removed = true; }},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        fh::Element& piece = *At(2, 2)->element();
        const int colour = piece.typeCode();
        c.busy(piece);
        // The first cell is free and serves as the control: its step must still convert it beside
        // the refused one.
        Finish({At(0, 1), At(2, 2)}, {ElementType::VerticalBomb, ElementType::HorizontalBomb});
        Run(1.5);
        EXPECT_EQ(TypeAt(0, 1), fh::ToInt(ElementType::VerticalBomb));
        EXPECT_EQ(TypeAt(2, 2), colour);
        // Its move is used all the same, and the level goes on to its end.
        EXPECT_EQ(controller->TotleMoveCount(), 2);
        // The end waits until nothing moves, so the piece is released before the end is expected.
        // The removed flag of the other case stays set and does not hold the end back.
        if (piece.moving()) piece.setMoving(false);
        Run(3.0);
        // One blast, from row 0: the refused cell has kept its colour piece, and that does not go
        // off.
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0].row, 0);
        EXPECT_EQ(endAsks.size(), 1u);
    }
}

TEST_F(EndOfLevelTest, EntriesWithoutACellOrASpecialAreLeftOut) {
    Make();
    // A code that is not a special, a missing cell, and a cell without a code.
    Finish({At(0, 0), nullptr, At(1, 1), At(2, 2)},
           {ElementType::Standard_1, ElementType::FlyBomb, ElementType::AreaBomb});
    Run(3.0);
    // Of the four entries just (1,1) with its area bomb is complete. The others send no step and
    // use no move, and they do not stop the level from ending.
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(controller->TotleMoveCount(), 1);
    EXPECT_EQ(TypeAt(1, 1), fh::ToInt(ElementType::AreaBomb));
    EXPECT_LE(TypeAt(0, 0), 7);
    EXPECT_LE(TypeAt(2, 2), 7);
    EXPECT_EQ(endAsks.size(), 1u);
}

TEST_F(EndOfLevelTest, APausedLevelHoldsTheSteps) {
    Make();
    Finish({At(0, 0), At(1, 1)}, {ElementType::FlyBomb, ElementType::FlyBomb});
    // Long enough for the first departure but not for the second, which follows 0.3 s later. The
    // pause therefore catches one step in the air and one still waiting.
    Run(0.4);
    ASSERT_EQ(steps.size(), 1u);
    loop->PauseGame();
    // Far longer than the rest of the flight and the next wait, so a timer that ignored the pause
    // would convert a cell or use a second move.
    Run(2.0);
    EXPECT_EQ(controller->TotleMoveCount(), 1);
    EXPECT_TRUE(converted.empty());
    loop->PlayGame();
    Run(1.0);
    EXPECT_EQ(controller->TotleMoveCount(), 2);
    EXPECT_EQ(converted.size(), 2u);
}

// ---- Everything goes off, then the level ends.

TEST_F(EndOfLevelTest, EverySpecialOnTheBoardGoesOffInTurnInBonusMode) {
    // One special was there before; the moves make two more.
    Make({{{3, 1}, 12}});
    bool autoAtFirstBlast = false;
    std::size_t seen = 0;
    Finish({At(0, 3), At(2, 1)}, {ElementType::HorizontalBomb, ElementType::FlyBomb});
    Run(3.0, [&] {
        // At this point seen still holds the count from the frame before, so the flag is read in
        // the very frame the first blast appears and in no later one.
        if (seen == 0 && !blasts.empty()) autoAtFirstBlast = controller->BombAutoBomb();
        seen = blasts.size();
    });
    ASSERT_EQ(blasts.size(), 3u);
    EXPECT_TRUE(autoAtFirstBlast);
    // Rows upward, columns left to right, 0.07 s apart, after the last step has landed.
    const std::vector<std::pair<int, int>> order = {{0, 3}, {2, 1}, {3, 1}};
    // The later of the two landings, because no special may go off while a step is still on its
    // way.
    const double landed = std::max(converted[At(0, 3)], converted[At(2, 1)]);
    EXPECT_GT(blasts[0].time, landed);
    for (std::size_t k = 0; k < blasts.size(); ++k) {
        EXPECT_EQ(std::make_pair(blasts[k].row, blasts[k].col), order[k]) << k;
        if (k > 0) {
            // 0.07 s is 4.48 frames, so the gap comes to 5 frames or about 0.078 s, inside the two
            // frames of tolerance.
            EXPECT_GE(blasts[k].time - blasts[k - 1].time, 0.07 - 1e-9) << k;
            EXPECT_LE(blasts[k].time - blasts[k - 1].time, 0.07 + 2 * Frame) << k;
        }
    }
    // The special that lay on the board as code 12 goes off as its own kind, after the two made
    // from moves, because its row is the highest.
    EXPECT_EQ(blasts[2].kind, ElementType::VerticalBomb);
}

// What is kept going after the last blast to test whether the end waits for it.
struct StillCase {
    const char* name;
    int hold;  // 0 nothing, 1 a moving piece, 2 a coin in flight
};

TEST_F(EndOfLevelTest, TheEndIsAskedForAfterHalfASecondOfStillnessAndWaitsHalfASecondMore) {
    const StillCase cases[] = {{"still board", 0}, {"a piece still moving", 1}, {"a coin still flying", 2}};
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        controller->BombToGold = true;
        Finish({At(1, 2)}, {ElementType::AreaBomb});
        // Enough for the single step to land and its special to go off, yet too short for the end
        // to be asked for, so the hold below is in place in time.
        Run(1.0);
        ASSERT_EQ(blasts.size(), 1u);
        // Something still goes on past the point the end would otherwise be asked for.
        if (c.hold == 1) board->setMovingCount(1);
        if (c.hold == 2) fh::GlobalVariables::FlyingGoldCoinCount += 1;
        Run(2.5);
        // With nothing held, the half second of stillness starts 1 s after the blast, so the
        // request is due 1.5 s after it. With a hold the count starts from the moment of release
        // instead.
        double released = blasts[0].time + 1.0;
        if (c.hold != 0) {
            EXPECT_TRUE(endAsks.empty());
            released = Now();
            if (c.hold == 1) board->setMovingCount(0);
            if (c.hold == 2) fh::GlobalVariables::FlyingGoldCoinCount -= 1;
        }
        Run(1.0);
        ASSERT_EQ(endAsks.size(), 1u);
        EXPECT_EQ(endAsks[0].wait, 0.5f);
        EXPECT_GE(endAsks[0].time - released, 0.5 - 1e-9);
        EXPECT_LE(endAsks[0].time - released, 0.5 + 3 * Frame);
        // The end itself: the bonus flags drop and GameEnd goes out once, without an argument.
        EXPECT_EQ(gameEnds, 0);
        // Switched on by hand, so the check below proves that the action drops the flag whatever
        // state the run left it in.
        controller->setBombAutoBomb(true);
        endActions[0]();
        // The second call is deliberate: running the action again must not send GameEnd twice.
        endActions[0]();
        EXPECT_EQ(gameEnds, 1);
        EXPECT_FALSE(gameEndHadArgument);
        EXPECT_FALSE(controller->BombToGold);
        EXPECT_FALSE(controller->BombAutoBomb());
    }
}

// Uses a real GameLogic that builds its own board, so the fixture's board stays empty and the
// request must name the controller's one.
TEST_F(EndOfLevelTest, WithNoMovesLeftTheLevelControllersBoardIsAskedToEndAtOnce) {
    LevelScope scope;
    scope.BuiltIn(1, ReadFixture("small.json"));
    fh::UserDataManager::ResetForTests();
    fh::UserDataManager::Instance().GetService().curLevel = 1;
    auto& logic = engine().CreateObject("GameLogic").Add<fh::GameLogic>();
    Step(2);
    ASSERT_NE(logic.currentBoard, nullptr);
    PinRules();  // the controller installed every rule family
    Board* asked = nullptr;
    // Replaces the recorder from PinRules with one that also notes the board. It captures a local
    // of this test, and TearDown clears the rule afterwards.
    ProcessTool::rules().GameEndUIDeal = [&](Board& b, std::function<void()> action, float wait) {
        asked = &b;
        endAsks.push_back({Now(), wait});
        endActions.push_back(std::move(action));
    };
    logic.isFinish = true;
    logic.BombToGold = true;
    logic.setBombAutoBomb(true);
    const int moves = logic.TotleMoveCount();
    Finish({}, {});
    // Six frames, far less than the half second of stillness that applies after specials, so a
    // request within them came without that wait.
    Run(0.1);
    ASSERT_EQ(endAsks.size(), 1u);
    EXPECT_EQ(asked, logic.currentBoard);
    EXPECT_EQ(endAsks[0].wait, 0.0f);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(logic.TotleMoveCount(), moves);
    endActions[0]();
    EXPECT_EQ(gameEnds, 1);
    EXPECT_FALSE(logic.BombToGold);
    EXPECT_FALSE(logic.BombAutoBomb());
    engine().Destroy(logic.object());
    Step(1);
    fh::UserDataManager::ResetForTests();
}

// ---- Coins.

struct CoinCase {
    // landed lists by how much the counter should rise with each coin, in order.
    const char* name;
    int gold;
    int perCoin;
    std::vector<int> landed;
};

TEST_F(EndOfLevelTest, CoinsLeaveATenthApartAndRaiseTheCounterByTheirShare) {
    const CoinCase cases[] = {
        {"25 in tens", 25, 10, {10, 10, 5}}, {"an exact amount", 10, 5, {5, 5}},
        {"less than one coin", 3, 5, {3}},   {"nothing", 0, 5, {}},
        {"a broken coin size", 12, 0, {12}},
    };
    for (const CoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        fh::GameSceneUIManager& ui = Interface();
        // Set after Make and before Fly. 25 gold at 10 a coin gives 10, 10 and 5; with a coin size
        // of 0 the whole 12 travels as one coin.
        fh::PlayGameData::Instance().gameConfig.OneCoinNum = c.perCoin;
        Fly({-2, -2, 0}, {2, 3, 0}, 1.0f, c.gold);
        std::vector<double> departures;
        std::vector<int> counter;
        int flying = 0;
        int shown = ui.collectGoldNum;
        Run(2.0, [&] {
            // A rise of the flying count means a departure. This works because a flight lasts 1 s
            // while the at most three coins leave within a few tenths, so no landing can hide a
            // departure.
            for (int k = flying; k < fh::GlobalVariables::FlyingGoldCoinCount; ++k) departures.push_back(Now());
            flying = fh::GlobalVariables::FlyingGoldCoinCount;
            if (ui.collectGoldNum != shown) counter.push_back(ui.collectGoldNum - shown);
            shown = ui.collectGoldNum;
        });
        EXPECT_EQ(counter, c.landed);
        ASSERT_EQ(departures.size(), c.landed.size());
        for (std::size_t k = 1; k < departures.size(); ++k) {
            // 0.1 s is 6.4 frames, so coins leave 7 frames or about 0.109 s apart.
            EXPECT_GE(departures[k] - departures[k - 1], 0.1 - 1e-9);
            EXPECT_LE(departures[k] - departures[k - 1], 0.1 + 2 * Frame);
        }
        EXPECT_EQ(fh::GlobalVariables::FlyingGoldCoinCount, 0);
        EXPECT_EQ(board->container->Find("GoldFly"), nullptr);
    }
}

TEST_F(EndOfLevelTest, ACoinFliesOnTheArcAroundTheOriginAndLandsOnTime) {
    Make();
    Interface();
    fh::PlayGameData::Instance().gameConfig.OneCoinNum = 5;
    // Both ends lie 3 from the origin and 90 degrees apart, so the radius stays constant and the
    // angle alone shows the pace. Five gold at five a coin makes a single coin to follow.
    Fly({3, 0, 0}, {0, 3, 0}, 1.0f, 5);
    std::vector<Vec3> path;
    double start = -1, landed = -1;
    Run(1.5, [&] {
        host::Object* coin = board->container->Find("GoldFly");
        if (coin && start < 0) start = Now();
        if (coin) path.push_back(coin->position());
        // The coin object disappears on landing, so the first frame without it after the start
        // counts as the landing.
        if (!coin && start >= 0 && landed < 0) landed = Now();
    });
    ASSERT_GT(path.size(), 20u);
    // A quarter circle of radius 3 swept at an even pace, never the straight line (whose middle is
    // 2.12 from the origin).
    EXPECT_NEAR(path[0].x, 3.0f, 1e-4f);
    EXPECT_NEAR(path[0].y, 0.0f, 1e-4f);
    auto angle = [](Vec3 p) { return std::atan2(p.y, p.x) * host::kRadToDeg; };
    for (std::size_t k = 0; k < path.size(); ++k) {
        EXPECT_NEAR(path[k].Length(), 3.0f, 1e-3f) << k;
        // A second's flight turns 90 degrees: 90 / 64 a frame once it is under way.
        if (k >= 2) {
            // 90 / 64 is about 1.41 degrees a frame. The first two samples are left out because
            // the flight may not have run a full frame yet.
            EXPECT_NEAR(angle(path[k]) - angle(path[k - 1]), 90.0 / 64.0, 1e-2) << k;
        }
    }
    // It lands once within 0.2 of the counter: a little before its full second.
    ASSERT_GT(landed, 0);
    // On a circle of radius 3 a distance of 0.2 is about 3.8 degrees, which takes 0.042 s, so the
    // landing comes near 0.96 s.
    EXPECT_GT(landed - start, 0.9);
    EXPECT_LE(landed - start, 1.0 + 2 * Frame);
    EXPECT_EQ(fh::GlobalVariables::FlyingGoldCoinCount, 0);
}

TEST_F(EndOfLevelTest, ACounterOffTheBoardPlaneIsStillReached) {
    Make();
    fh::GameSceneUIManager& ui = Interface();
    fh::PlayGameData::Instance().gameConfig.OneCoinNum = 5;
    // The counter lies at z = -3 while the coin starts at z = 0, and in the plane they are 1 and
    // about 4.12 from the origin. A landing judged with the depth included might never come close
    // enough.
    Fly({0, -1, 0}, {1, 4, -3}, 0.5f, 5);
    Run(1.5);
    EXPECT_EQ(ui.collectGoldNum, 5);
    EXPECT_EQ(fh::GlobalVariables::FlyingGoldCoinCount, 0);
}

TEST_F(EndOfLevelTest, CoinsDroppedWithTheLevelNoLongerCountAsFlying) {
    Make();
    fh::PlayGameData::Instance().gameConfig.OneCoinNum = 5;
    Fly({-2, -2, 0}, {2, 3, 0}, 3.0f, 15);
    Run(0.5);
    // 15 gold at 5 a coin is three coins. Half a second lets them leave a tenth apart, and with a
    // 3 s flight none has landed.
    EXPECT_EQ(fh::GlobalVariables::FlyingGoldCoinCount, 3);
    loop->EndLevel();
    // The count is global and holds back the end of a level while it is above zero, so a leftover
    // would reach into the next one.
    EXPECT_EQ(fh::GlobalVariables::FlyingGoldCoinCount, 0);
}

TEST_F(EndOfLevelTest, CoinsOfTheBonusHoldBackTheEndUntilTheyHaveLanded) {
    Make();
    fh::GameSceneUIManager& ui = Interface();
    fh::DemoConfig& tuning = fh::PlayGameData::Instance().gameConfig;
    tuning.OneCoinNum = 5;
    // Slow coins, still in the air well after the last special has gone off.
    tuning.CoinFlySpeed = 1.0f;
    // With this flag the blast itself sends out coins, so the test needs no Fly call.
    controller->BombToGold = true;
    Finish({At(0, 0)}, {ElementType::AreaBomb});
    double lastLanding = -1;
    int shown = ui.collectGoldNum;
    Run(8.0, [&] {
        if (ui.collectGoldNum != shown) lastLanding = Now();
        shown = ui.collectGoldNum;
    });
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(ui.collectGoldNum, tuning.ABombCoin);
    // Without coins the end would be asked for 1.5 s after the blast. A last landing later than
    // that proves that the coins caused the wait.
    ASSERT_GT(lastLanding, blasts[0].time + 1.5);
    ASSERT_EQ(endAsks.size(), 1u);
    // The frame the last coin lands in is already a still one.
    EXPECT_GE(endAsks[0].time - lastLanding, 0.5 - Frame - 1e-9);
    EXPECT_LE(endAsks[0].time - lastLanding, 0.5 + 3 * Frame);
}

}  // namespace
