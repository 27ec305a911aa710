// Areas of a board: where the container stands for each, the live window, and the scrolls there.
#include <unistd.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineLevels.h"
#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/events/MessageDispatcher.h"
#include "host/audio.h"
#include "host/platform.h"
#include "host/resources.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelFile.h"
#include "match3/AreaMoveTool.h"
#include "match3/Board.h"
#include "match3/LogicMessages.h"

namespace {

namespace fs = std::filesystem;
using board_test::Record;
using fh::AreaMoveTool;
using fh::Board;
using fh::BoardData;
using fh::ElementType;
using fh::GameLogic;

// Frames() turns seconds into step counts with this rate, so the timed expectations hold only
// while one step lasts 1/64 of a second.
constexpr int FramesPerSecond = 64;

// Rows count upwards from the bottom, so top is the larger row number and goes into start, while
// bottom goes into end. AreaOf(0, 0, 8, 8, 5) covers columns 0..8 and rows 5..8, both ends
// included.
fh::Area AreaOf(int index, int left, int top, int right, int bottom) {
    fh::Area a;
    a.index = index;
    a.start = {left, top};
    a.end = {right, bottom};
    return a;
}

// A w x h board of plain colours (a checker of 1 and 2, so nothing is matched at build) with these areas.
BoardData Areas(int w, int h, std::vector<fh::Area> areas) {
    // Row-major from row 0, so the cell at row r, column c has index r * w + c. Neighbours differ
    // by one in r + c and so get different colours.
    std::vector<int> map;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) map.push_back((r + c) % 2 + 1);
    BoardData d = Record(w, h, std::move(map));
    // Assigned, not appended, so the areas passed in are the only ones the board has and their
    // positions in the list match their indices.
    d.areaList = std::move(areas);
    return d;
}

// Nine rows over all nine columns: area 0 is rows 5..8, area 1 rows 0..4.
BoardData TwoAreas() { return Areas(9, 9, {AreaOf(0, 0, 8, 8, 5), AreaOf(1, 0, 4, 8, 0)}); }

// Gives each test an empty data folder, the level content as resource root, no audio device and a
// record of the PlayerCanPlay messages. The root, the data folder, the user data and the
// RemoveMatch hook are reached through static calls and outlive a test, so SetUp and TearDown both
// put them in order.
class AreaMoveTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Read before the root is changed, because TearDown needs the former value to put it back.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(engine_levels::Dir());
        // The process id and the test name keep tests that run in parallel processes out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("fh_area_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        host::DataFolder::Set(dir.string());
        fh::UserDataManager::ResetForTests();
        host::Audio::EnableDevice(false);
        // The hook is one shared slot for the whole process. Cleared here, a test that installs no
        // hook of its own starts without one.
        AreaMoveTool::RemoveMatch() = nullptr;
        canPlay = fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::PlayerCanPlay,
            fh::MessageHandler(this, "canPlay", [this](std::uint32_t, const std::any& arg) {
                // any_cast throws std::bad_any_cast unless the argument holds exactly a bool. The
                // values are kept in order of arrival, so tests can check the first and the last
                // one as well as the count.
                canPlaySent.push_back(std::any_cast<bool>(arg));
            }));
    }
    void TearDown() override {
        // Tests install lambdas that capture their own locals by reference. Those locals are gone
        // by now, so the hook must not survive into the rest of the teardown or the next test.
        AreaMoveTool::RemoveMatch() = nullptr;
        CoreTest::TearDown();
        host::Audio::Shutdown();
        fh::UserDataManager::ResetForTests();
        host::Resources::SetRoot(oldRoot);
        // With an error code the removal reports failure through ec instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Builds `b` from `d` with a container of its own at the origin.
    void Build(Board& b, const BoardData& d) {
        b.Logic().probabilityList = {1, 1, 1, 1, 1};
        b.RemoveMatchCheck = nullptr;
        ASSERT_TRUE(b.Create(d));
        // Attached after Create, so the placing done during the build does not reach it and it
        // still stands at (0, 0). Tests that need a known start position rely on this.
        b.container = engine().CreateObject("container").ref();
    }
    // The level controller of level 1, built from the shipped content.
    GameLogic& Logic() {
        fh::UserDataManager::Instance().GetService().curLevel = 1;
        auto& logic = engine().CreateObject("GameLogic").Add<GameLogic>();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
        // returns a reference cannot do.
        EXPECT_TRUE(logic.StartLevel());
        // Past the start of play: with one area and no target notice to show, the level starts
        // when its start tour would begin.
        Step(Frames(1.2));
        EXPECT_TRUE(logic.isUserCanPlay);
        // Drops the messages sent while the level opened, so a test sees only those its own
        // actions cause.
        canPlaySent.clear();
        return logic;
    }
    fh::AudioManager& Audio() {
        auto& a = engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        Step();
        return a;
    }
    // Adding 0.5 before the cast rounds to the nearest step: 1.2 s is 76.8 and becomes 77, while
    // 0.5 s is exactly 32.
    static int Frames(double seconds) { return static_cast<int>(seconds * FramesPerSecond + 0.5); }

    fs::path dir;
    std::string oldRoot;
    fh::MessageHandler canPlay;
    std::vector<bool> canPlaySent;
};

struct OffsetCase {
    const char* name;
    BoardData data;
    // Entry k belongs to entry k of data.areaList, so both lists must have the same length and
    // order.
    std::vector<host::Vec2> offsets;
};

TEST_F(AreaMoveTest, EachAreaGetsTheContainerOffsetThatCentresIt) {
    // The offset is the distance from the area's middle to the board's middle, at 0.78 per cell.
    // Of nine rows the middle is row 4; rows 5..8 have their middle at 6.5, so the container goes
    // down by 2.5 * 0.78 = 1.95, and rows 0..4 with middle 2 go up by 2 * 0.78 = 1.56.
    const OffsetCase cases[] = {
        {"one area over the grid", Areas(7, 6, {AreaOf(0, 0, 5, 6, 0)}), {{0, 0}}},
        {"nine rows in two", TwoAreas(), {{0, -1.95f}, {0, 1.56f}}},
        {"eight columns in two", Areas(8, 5, {AreaOf(0, 0, 4, 3, 0), AreaOf(1, 4, 4, 7, 0)}), {{1.56f, 0}, {-1.56f, 0}}},
        {"one corner", Areas(6, 6, {AreaOf(0, 3, 5, 5, 3)}), {{-1.17f, -1.17f}}},
    };
    for (const OffsetCase& c : cases) {
        Board b;
        Build(b, c.data);
        const auto pos = AreaMoveTool::InitAreaPos(b);
        // A fatal check, because the loop below looks up one entry per expected offset and at()
        // throws for a key that is absent.
        ASSERT_EQ(pos.size(), c.offsets.size()) << c.name;
        for (std::size_t k = 0; k < c.offsets.size(); ++k) {
            const host::Vec2 p = pos.at(static_cast<int>(k));
            EXPECT_NEAR(p.x, c.offsets[k].x, 1e-5f) << c.name << " area " << k;
            EXPECT_NEAR(p.y, c.offsets[k].y, 1e-5f) << c.name << " area " << k;
            // Shifted by its offset, the middle of the area lands on the container's origin.
            const fh::Area& a = c.data.areaList[k];
            EXPECT_NEAR((b.CellX(a.start.x) + b.CellX(a.end.x)) / 2 + p.x, 0.0f, 1e-5f) << c.name;
            EXPECT_NEAR((b.CellY(a.start.y) + b.CellY(a.end.y)) / 2 + p.y, 0.0f, 1e-5f) << c.name;
        }
    }
}

TEST_F(AreaMoveTest, ANewBoardKnowsWhereEachAreaStandsAndIsPlacedAtItsLastAreaWithTheFirstLive) {
    Board b;
    b.Logic().probabilityList = {1, 1, 1, 1, 1};
    b.RemoveMatchCheck = nullptr;
    // Set before Create, unlike in Build(), so that the build itself has a container to place.
    b.container = engine().CreateObject("container").ref();
    ASSERT_TRUE(b.Create(TwoAreas()));
    ASSERT_EQ(b.AreaPosDic.size(), 2u);
    EXPECT_NEAR(b.AreaPosDic.at(0).x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.AreaPosDic.at(0).y, -1.95f, 1e-5f);
    EXPECT_NEAR(b.AreaPosDic.at(1).x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.AreaPosDic.at(1).y, 1.56f, 1e-5f);
    // Placed at once, at the last area, while the window is area 0.
    EXPECT_NEAR(b.container->localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.container->localPosition().y, 1.56f, 1e-5f);
    // The window is already that of area 0 although the container shows area 1. The two are set
    // independently, and a scroll to area 0 brings them together.
    EXPECT_EQ(b.levelRowStart, 5);
    EXPECT_EQ(b.levelRowEnd, 8);
    EXPECT_TRUE(canPlaySent.empty());
}

TEST_F(AreaMoveTest, TheLevelOpensWithEveryBoardAtItsLastAreaAndPlayOnItsFirst) {
    fh::UserDataManager::Instance().GetService().curLevel = 3;
    auto& logic = engine().CreateObject("GameLogic").Add<GameLogic>();
    ASSERT_TRUE(logic.StartLevel());
    ASSERT_FALSE(logic.boardArray.empty());
    // Before the first frame is drawn: the start tour scrolls from the last area to the first.
    for (const auto& b : logic.boardArray) {
        ASSERT_TRUE(b->container);
        // The keys of AreaPosDic are area indices, so the last area of n has key n - 1. No frame
        // is stepped between StartLevel and this check.
        const host::Vec2 at = b->AreaPosDic.at(static_cast<int>(b->data.areaList.size()) - 1);
        EXPECT_NEAR(b->container->localPosition().x, at.x, 1e-5f);
        EXPECT_NEAR(b->container->localPosition().y, at.y, 1e-5f);
    }
    Board& first = *logic.boardArray.front();
    EXPECT_EQ(first.currArea, 0);
    EXPECT_NEAR(first.container->localPosition().y, 3.51f, 1e-5f);  // the bottom eight rows in the middle
    EXPECT_EQ(first.levelRowStart, 9);
    EXPECT_EQ(first.levelRowEnd, 16);
}

TEST_F(AreaMoveTest, TheShippedTwoAreaLevelCentresEachHalf) {
    fh::LevelData level;
    ASSERT_TRUE(fh::LevelFile::Load(3, level));
    Board b;
    b.RemoveMatchCheck = nullptr;
    ASSERT_TRUE(b.Create(level, 0));
    const auto pos = AreaMoveTool::InitAreaPos(b);
    ASSERT_EQ(pos.size(), 2u);
    // 17 rows: the top eight (9..16) and the bottom eight (0..7), one row apart.
    EXPECT_NEAR(pos.at(0).x, 0.0f, 1e-5f);
    // The middle of 17 rows is row 8 and that of rows 9..16 is 12.5, which gives -4.5 * 0.78 =
    // -3.51. Rows 0..7 lie as far below the middle and give the same value upwards.
    EXPECT_NEAR(pos.at(0).y, -3.51f, 1e-5f);
    EXPECT_NEAR(pos.at(1).x, 0.0f, 1e-5f);
    EXPECT_NEAR(pos.at(1).y, 3.51f, 1e-5f);
}

TEST_F(AreaMoveTest, TheWindowFollowsTheAreaAndKeepsItsPlaceForAnUnknownOne) {
    Board b;
    Build(b, TwoAreas());
    ASSERT_TRUE(AreaMoveTool::SetAreaWindow(b, 1));
    EXPECT_EQ(b.levelColStart, 0);
    EXPECT_EQ(b.levelColEnd, 8);
    EXPECT_EQ(b.levelRowStart, 0);
    EXPECT_EQ(b.levelRowEnd, 4);
    // Area 1 spans the full width, so the row alone decides here whether a cell is in the window.
    for (int row = 0; row < b.MaxRow; ++row)
        for (int col = 0; col < b.MaxCol; ++col) EXPECT_EQ(AreaMoveTool::InWindow(b, row, col), row <= 4) << row;

    ASSERT_TRUE(AreaMoveTool::SetAreaWindow(b, 0));
    EXPECT_EQ(b.levelRowStart, 5);
    EXPECT_EQ(b.levelRowEnd, 8);
    EXPECT_TRUE(AreaMoveTool::InWindow(b, 5, 0));
    EXPECT_FALSE(AreaMoveTool::InWindow(b, 4, 0));
    EXPECT_FALSE(AreaMoveTool::InWindow(b, 8, 9));  // off the grid

    // One index below and one above the valid 0..1. Both are refused with false, and the window of
    // area 0 set just before stays in force.
    for (int bad : {-1, 2}) {
        EXPECT_FALSE(AreaMoveTool::SetAreaWindow(b, bad));
        EXPECT_EQ(b.levelRowStart, 5);
        EXPECT_EQ(b.levelRowEnd, 8);
    }
}

TEST_F(AreaMoveTest, ByInitPlacesTheContainerWithoutSweepOrMessages) {
    Board b;
    Build(b, TwoAreas());
    int tests = 0;
    // A sweep would call this hook for the pieces of the window, so a count of zero shows that
    // none took place.
    AreaMoveTool::RemoveMatch() = [&](Board&, fh::Element&) { ++tests; return ElementType::None; };
    AreaMoveTool::SetAnchorPointByInit(b, 1, false);
    EXPECT_EQ(b.levelRowStart, 0);
    EXPECT_NEAR(b.container->localPosition().y, 1.56f, 1e-5f);
    EXPECT_EQ(tests, 0);
    EXPECT_TRUE(canPlaySent.empty());
}

TEST_F(AreaMoveTest, AnAreaChangeWithoutAnimationIsDoneOnReturn) {
    GameLogic& logic = Logic();
    Board b;
    b.SetLogic(&logic);
    Build(b, TwoAreas());
    // Raised by hand so that the check after the call can tell that finishing the change lowers
    // it.
    b.canCheckAreaChange = true;
    std::vector<std::pair<int, int>> tested;
    // Records the order of the sweep and answers None except for the piece at (8, 8), so the test
    // can tell which answer the level keeps.
    AreaMoveTool::RemoveMatch() = [&](Board&, fh::Element& e) {
        EXPECT_TRUE(logic.isAreaMoving);  // still running while it sweeps
        tested.push_back({e.row(), e.col()});
        return e.row() == 8 && e.col() == 8 ? ElementType::HorizontalBomb : ElementType::None;
    };
    // One blocked and one empty cell of the new window are skipped.
    b.GetCell(6, 3)->isBlocked = true;
    b.GetCell(7, 2)->empty = true;

    AreaMoveTool::SetAnchorPoint(b, 0, false);
    EXPECT_NEAR(b.container->localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.container->localPosition().y, -1.95f, 1e-5f);
    // Rows 5..8 are 4 rows of 9 cells, less the two skipped ones: 34. The sweep goes row by row
    // from the lowest, and as row 5 has no gap, entry 9 is the first cell of row 6.
    ASSERT_EQ(tested.size(), 4u * 9u - 2u);
    EXPECT_EQ(tested.front(), (std::pair<int, int>{5, 0}));
    EXPECT_EQ(tested[1], (std::pair<int, int>{5, 1}));
    EXPECT_EQ(tested[9], (std::pair<int, int>{6, 0}));
    EXPECT_EQ(tested.back(), (std::pair<int, int>{8, 8}));
    for (auto cell : tested) EXPECT_TRUE(cell != (std::pair<int, int>{6, 3}) && cell != (std::pair<int, int>{7, 2}));
    EXPECT_EQ(logic.removeTrue, ElementType::HorizontalBomb);  // the last piece tested
    EXPECT_FALSE(logic.isAreaMoving);
    EXPECT_FALSE(b.canCheckAreaChange);
    // Exactly one message, and it is true. SetAnchorPoint itself does not announce the start of a
    // change; a false comes first when the request arrives over the bus.
    EXPECT_EQ(canPlaySent, std::vector<bool>{true});
}

TEST_F(AreaMoveTest, TheAnimatedChangeWaitsASecondMovesForOneAndThenLetsThePlayerPlay) {
    GameLogic& logic = Logic();
    fh::AudioManager& audio = Audio();
    ASSERT_NE(audio.Sound("board_moving"), nullptr);
    Board b;
    b.SetLogic(&logic);
    Build(b, TwoAreas());
    // Starts from area 1, with the container at 1.56 and the window at rows 0..4, so that both the
    // switch of the window and the way down to -1.95 can be seen.
    AreaMoveTool::SetAnchorPointByInit(b, 1, false);
    int sweeps = 0;
    AreaMoveTool::RemoveMatch() = [&](Board&, fh::Element& e) {
        // Only the visit to the first cell of the new window is counted, which makes one per sweep
        // and not one per piece.
        sweeps += e.row() == 5 && e.col() == 0;
        return ElementType::None;
    };

    AreaMoveTool::SetAnchorPoint(b, 0, true);
    EXPECT_EQ(audio.Sound("board_moving")->OnceCount(), 1);  // at once
    EXPECT_EQ(b.levelRowStart, 5);                           // the window switches at once too
    EXPECT_TRUE(logic.isAreaMoving);

    Step(Frames(1.0));
    EXPECT_NEAR(b.container->localPosition().y, 1.56f, 1e-5f);  // the delay
    Step(Frames(0.5));
    // Half a second into the move. Only a place strictly between the two ends is asked for, so the
    // test does not depend on the easing curve.
    const float mid = b.container->localPosition().y;
    EXPECT_LT(mid, 1.56f);
    EXPECT_GT(mid, -1.95f);
    EXPECT_EQ(sweeps, 0);
    EXPECT_TRUE(canPlaySent.empty());

    // One second of delay and one of movement end here, 128 steps after the call. The sweep and
    // the message come with the arrival, not earlier.
    Step(Frames(0.5));
    EXPECT_NEAR(b.container->localPosition().y, -1.95f, 1e-5f);
    EXPECT_EQ(sweeps, 1);
    EXPECT_FALSE(logic.isAreaMoving);
    EXPECT_EQ(canPlaySent, std::vector<bool>{true});
    // A further second shows that the completion runs once and is not repeated on later frames.
    Step(Frames(1.0));
    EXPECT_EQ(sweeps, 1);
}

TEST_F(AreaMoveTest, TheAnimatedChangePausesWithTheLevel) {
    GameLogic& logic = Logic();
    Board b;
    b.SetLogic(&logic);
    Build(b, TwoAreas());
    AreaMoveTool::SetAnchorPoint(b, 1, true);
    // One second of delay and half of the move from 0 to 1.56, so the container is under way when
    // the level is paused.
    Step(Frames(1.5));
    const float at = b.container->localPosition().y;
    ASSERT_GT(at, 0.0f);

    loop->PauseGame();
    // Three seconds are far more than the half second left, so a move that ignored the pause would
    // have ended by now.
    Step(Frames(3.0));
    EXPECT_FLOAT_EQ(b.container->localPosition().y, at);
    EXPECT_TRUE(logic.isAreaMoving);
    EXPECT_TRUE(canPlaySent.empty());

    loop->PlayGame();
    // Just the remaining half second is needed: the time spent paused does not count, and the move
    // neither restarts nor jumps.
    Step(Frames(0.5));
    EXPECT_NEAR(b.container->localPosition().y, 1.56f, 1e-5f);
    EXPECT_FALSE(logic.isAreaMoving);
    EXPECT_EQ(canPlaySent, std::vector<bool>{true});
}

TEST_F(AreaMoveTest, AnUnknownAreaStillGivesThePlayerControlBack) {
    GameLogic& logic = Logic();
    Board b;
    b.SetLogic(&logic);
    Build(b, TwoAreas());
    // The board has areas 0 and 1 only. Though animation is asked for, the change ends at once:
    // the checks below pass without a step, and the container stays where it was.
    AreaMoveTool::SetAnchorPoint(b, 5, true);
    EXPECT_EQ(b.levelRowStart, 5);  // the window of area 0, from the build
    EXPECT_FALSE(logic.isAreaMoving);
    EXPECT_EQ(canPlaySent, std::vector<bool>{true});
    EXPECT_NEAR(b.container->localPosition().y, 0.0f, 1e-5f);
}

TEST_F(AreaMoveTest, AMapChangeSlidesToItsTargetInItsTimeAndThenRunsItsAction) {
    fh::AudioManager& audio = Audio();
    host::Object& parent = engine().CreateObject("Row");
    parent.SetLocalPosition({1, 2, 0});
    int done = 0;
    AreaMoveTool::DoMapChange(parent, {-11, 2, 0}, 2.0f, [&] { ++done; });
    EXPECT_EQ(audio.Sound("board_moving")->OnceCount(), 1);
    Step(Frames(1.0));
    // Already moving after one second, because a map change has no delay in front, unlike the
    // animated area change. It covers 12 units in the 2 seconds given.
    EXPECT_GT(parent.localPosition().x, -11.0f);
    EXPECT_LT(parent.localPosition().x, 1.0f);
    EXPECT_EQ(done, 0);
    Step(Frames(1.0));
    EXPECT_NEAR(parent.localPosition().x, -11.0f, 1e-5f);
    EXPECT_NEAR(parent.localPosition().y, 2.0f, 1e-5f);
    EXPECT_EQ(done, 1);
}

TEST_F(AreaMoveTest, TheLevelSlidesTwelveBoardUnitsPerBoardIndex) {
    GameLogic& logic = Logic();
    // Level 1 brings one board, so with these two the valid indices are 0..2. MoveMap(2) then has
    // a target and MoveMap(3) has none.
    logic.boardArray.push_back(std::make_unique<Board>());
    logic.boardArray.push_back(std::make_unique<Board>());
    ASSERT_NE(logic.BoardParent, nullptr);
    const host::Vec3 start = logic.BoardParent->localPosition();
    const float unit = logic.BoardParent->localScale().x;

    Board* first = logic.currentBoard;
    logic.MoveMap(2);
    EXPECT_EQ(logic.currMap, 2);
    EXPECT_TRUE(logic.isMapMoving);
    EXPECT_EQ(logic.currentBoard, first);  // play moves over once the board stands in view
    // The board in play asked; its own checks are open again.
    EXPECT_FALSE(first->canCheckMapChange);
    EXPECT_EQ(canPlaySent, std::vector<bool>{false});
    Step(Frames(2.0) + 1);
    // Board k stands 12 * k units to the left of the start, scaled by the parent: 24 units for
    // board 2.
    EXPECT_NEAR(logic.BoardParent->localPosition().x, start.x - 24.0f * unit, 1e-4f);
    EXPECT_NEAR(logic.BoardParent->localPosition().y, start.y, 1e-5f);
    EXPECT_EQ(logic.currentBoard, logic.boardArray[2].get());
    EXPECT_FALSE(logic.isMapMoving);
    EXPECT_EQ(canPlaySent.back(), true);

    int arrived = 0;
    // The target is counted from the level's start and not from the present place, so going from
    // board 2 to board 1 slides back to -12 units.
    logic.MoveMap(1, [&] { ++arrived; });
    Step(Frames(2.0));
    EXPECT_NEAR(logic.BoardParent->localPosition().x, start.x - 12.0f * unit, 1e-4f);
    EXPECT_EQ(arrived, 1);

    logic.MoveMap(3);  // no such board
    EXPECT_EQ(logic.currMap, 1);
}

}  // namespace

namespace {

TEST_F(AreaMoveTest, TheLevelTakesAreaAndBoardChangesFromTheBus) {
    GameLogic& logic = Logic();
    Board& b = *logic.currentBoard;
    // Level 1 has a single area, so a second one is made up in both places a change needs: its
    // container offset and its record in the area list.
    b.AreaPosDic[1] = {0, 0};
    b.data.areaList.push_back(b.data.areaList.front());  // a second area the same as the first
    canPlaySent.clear();
    // The record carries the board, then the board index 0, then the area index 1.
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::MoveArea, fh::MoveAreaInfo(&b, 0, 1));
    EXPECT_EQ(b.currArea, 1);
    EXPECT_TRUE(b.canCheckAreaChange);
    EXPECT_TRUE(logic.isAreaMoving);
    ASSERT_FALSE(canPlaySent.empty());
    EXPECT_FALSE(canPlaySent.front());
    // 2.2 s is 141 steps, a little more than the 128 of delay and movement together.
    Step(Frames(2.2));
    EXPECT_FALSE(logic.isAreaMoving);
    EXPECT_FALSE(b.canCheckAreaChange);
    EXPECT_TRUE(canPlaySent.back());

    // A board change names the board by its index; the shared form is taken as well.
    logic.boardArray.push_back(std::make_unique<Board>());
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::MoveMap,
                                                  std::make_shared<fh::MoveAreaInfo>(&b, 1));
    EXPECT_EQ(logic.currMap, 1);
    Step(Frames(2.2));
    EXPECT_EQ(logic.currentBoard, logic.boardArray[1].get());
    // A request without its record is logged and changes nothing.
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::MoveMap, 3);
    EXPECT_EQ(logic.currMap, 1);
}

}  // namespace
