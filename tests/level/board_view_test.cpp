// The level scene draws the board of the save's current level.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CoreFixture.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "host/components.h"
#include "host/platform.h"
#include "host/resources.h"
#include "level/BoardView.h"
#include "level/GameLogic.h"
#include "match3/Board.h"

namespace {

namespace fs = std::filesystem;
using fh::Board;
using fh::BoardView;
using fh::Element;
using fh::GameLogic;

// Each test runs against its own data folder, with the user data reset and no colour weights held,
// because these live in process-wide state that an earlier test may have changed. SetUp and
// TearDown both do the resets, so tests outside this fixture don't inherit anything either.
class BoardViewTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Saved before it is replaced, since the root is shared by the whole process and TearDown
        // has to put it back.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        // The process id and the test name keep parallel runs apart. A parameterised test's name
        // contains a slash, as in Name/0, so its folder lies one level deeper; create_directories
        // makes the missing parents.
        dir = fs::temp_directory_path() / ("fh_boardview_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Level");
        host::DataFolder::Set(dir.string());
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::probabilityList.reset();
    }
    void TearDown() override {
        CoreTest::TearDown();
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::probabilityList.reset();
        host::Resources::SetRoot(oldRoot);
        // The overload taking an error code doesn't throw, so a folder that can't be deleted
        // doesn't fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Puts the level number in the save before loading the scene, which picks its level from
    // there. The load is checked with EXPECT because ASSERT can't be used in a function that
    // returns a value; callers therefore check the returned pointer themselves.
    GameLogic* Enter(int level) {
        fh::UserDataManager::Instance().GetService().curLevel = level;
        EXPECT_TRUE(engine().LoadScene("_Scenes/GameScene"));
        Step(4);
        return GameLogic::Instance();
    }
    // A missing object or component gives "<missing>", not an empty string, so a test that expects
    // an empty text can't pass on a label that isn't there.
    std::string Text(const char* path) {
        host::Object* o = engine().Find(path);
        auto* t = o ? o->Get<host::UiText>() : nullptr;
        return t ? t->text : "<missing>";
    }
    // Collects the pieces cell by cell, from the bottom layer to the last one, skipping empty
    // layers. A cell adds up to four entries.
    static std::vector<const Element*> ModelPieces(const Board& b) {
        std::vector<const Element*> out;
        for (int row = 0; row < b.MaxRow; ++row)
            for (int col = 0; col < b.MaxCol; ++col) {
                const fh::Cell* c = b.GetCell(row, col);
                for (const Element* e : {c->bottomElement, c->element(), c->topElement, c->lastElement})
                    if (e) out.push_back(e);
            }
        return out;
    }
    // The whole sprite, scale applied, lies on the canvas.
    static bool OnScreen(const host::Object& o) {
        const host::Camera* cam = host::Camera::Main();
        const auto* s = o.Get<host::Sprite>();
        // Without a main camera or a sprite the answer is false, so an object that draws nothing
        // counts as out of view.
        if (!cam || !s) return false;
        const host::Vec2 c = cam->WorldToCanvas(o.position());
        const host::Vec3 sc = o.lossyScale();
        // Half extents in canvas pixels: a sprite 1 unit wide at scale 0.5 and 100 pixels per unit
        // gives w = 25, so a centre at x = 20 fails because its left edge is at -5.
        const float w = s->size.x * sc.x * cam->PixelsPerUnit() / 2, h = s->size.y * sc.y * cam->PixelsPerUnit() / 2;
        return c.x - w >= 0 && c.x + w <= host::kCanvasWidth && c.y - h >= 0 && c.y + h <= host::kCanvasHeight;
    }

    fs::path dir;
    std::string oldRoot;
};

// Runs its tests once for each level number given at the instantiation below; GetParam() is that
// number.
class AuthoredBoardViewTest : public BoardViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(AuthoredBoardViewTest, EveryPieceOfTheModelIsDrawnAtItsCellAndInView) {
    GameLogic* logic = Enter(GetParam());
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->levelLoaded);
    ASSERT_EQ(logic->boardArray.size(), logic->levelData.boardData.size());
    // Boards and views are parallel lists: the view at an index draws the board at the same index,
    // which is why the tests pair the two fronts.
    ASSERT_EQ(logic->boardViews.size(), logic->boardArray.size());
    EXPECT_EQ(logic->currentBoard, logic->boardArray.front().get());
    ASSERT_NE(logic->BoardParent, nullptr);

    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    const auto model = ModelPieces(board);
    // With no pieces the loop below would pass without checking anything.
    ASSERT_FALSE(model.empty());
    // Equal counts complement the lookup in the loop: the lookup finds pieces that were not drawn,
    // the count finds drawn objects that no piece accounts for.
    EXPECT_EQ(view.pieceObjects().size(), model.size());
    const host::Object& holder = view.object();
    for (const Element* e : model) {
        host::Object* o = view.ObjectOf(e);
        ASSERT_NE(o, nullptr) << e->row << "," << e->col << " code " << e->color;
        // CellX and CellY are in the holder's local space, while position() is in world space, so
        // the holder's offset and scale must be applied before comparing.
        const host::Vec3 at = holder.TransformPoint({board.CellX(e->col), board.CellY(e->row), 0});
        EXPECT_NEAR(o->position().x, at.x, 1e-4f);
        EXPECT_NEAR(o->position().y, at.y, 1e-4f);
        EXPECT_TRUE(OnScreen(*o)) << o->name;
    }
    for (host::Object* o : view.cellObjects()) EXPECT_TRUE(OnScreen(*o)) << o->name;
}

TEST_P(AuthoredBoardViewTest, TheHeadingNamesTheLevelAndItsMoves) {
    GameLogic* logic = Enter(GetParam());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(Text("LevelUI/Heading"), "Level " + std::to_string(GetParam()));
    EXPECT_EQ(Text("LevelUI/Moves"), "Moves " + std::to_string(logic->levelData.move));
}

TEST_P(AuthoredBoardViewTest, TheBoardFillsTheWidthWithAMargin) {
    GameLogic* logic = Enter(GetParam());
    ASSERT_NE(logic, nullptr);
    const BoardView& view = *logic->boardViews.front();
    const host::Camera* cam = host::Camera::Main();
    ASSERT_NE(cam, nullptr);
    // Board units times world scale times pixels per unit gives canvas pixels. On a canvas 1000
    // pixels wide, a width-bound board would have to measure between 850 and 1000.
    const float widthPx = view.Width() * logic->BoardParent->lossyScale().x * cam->PixelsPerUnit();
    const float heightPx = view.Height() * logic->BoardParent->lossyScale().y * cam->PixelsPerUnit();
    // Either the width or the height is what limits the board.
    const bool widthBound = widthPx > host::kCanvasWidth * 0.85f && widthPx < host::kCanvasWidth;
    const bool heightBound = heightPx > host::kCanvasHeight * 0.7f && heightPx < host::kCanvasHeight;
    EXPECT_TRUE(widthBound || heightBound) << widthPx << " x " << heightPx;
    // Centred across.
    const host::Vec2 centre = cam->WorldToCanvas(view.object().position());
    EXPECT_NEAR(centre.x, host::kCanvasWidth / 2.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredBoardViewTest, ::testing::Values(1, 2, 3));

TEST_F(BoardViewTest, LayersDrawBottomUnderMiddleUnderTopUnderLast) {
    GameLogic* logic = Enter(2);  // obstacles in every layer
    ASSERT_NE(logic, nullptr);
    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    int stacked = 0;
    for (int row = 0; row < board.MaxRow; ++row)
        for (int col = 0; col < board.MaxCol; ++col) {
            const fh::Cell* c = board.GetCell(row, col);
            // Starts under any order expected here, so the first layer present passes. The
            // comparison is strict: two layers sharing an order fail too.
            int below = -1000, layers = 0;
            for (const Element* e : {c->bottomElement, c->element(), c->topElement, c->lastElement}) {
                if (!e) continue;
                const int order = view.ObjectOf(e)->Get<host::Sprite>()->sortingOrder;
                EXPECT_GT(order, below) << row << "," << col;
                below = order;
                ++layers;
            }
            stacked += layers >= 2;
        }
    // Proves that some cell really held two or more layers; otherwise the order check would have
    // compared nothing.
    EXPECT_GT(stacked, 0);
}

TEST_F(BoardViewTest, ObstaclesAndSpecialsCarryShortNames) {
    GameLogic* logic = Enter(2);
    ASSERT_NE(logic, nullptr);
    std::set<std::string> labels;
    for (host::Object* o : logic->boardViews.front()->pieceObjects()) {
        labels.insert(o->Get<host::Sprite>()->label);
        // A label may sit on the piece's own sprite or on a child named Tag, so both are gathered.
        if (host::Object* tag = o->Find("Tag")) labels.insert(tag->Get<host::Sprite>()->label);
    }
    for (const char* want : {"Ice", "Ice2", "Ice3", "Box1", "Box2", "Box3", "Bram", "Honey", "Cloud", "Grass", "Vase"})
        EXPECT_TRUE(labels.count(want)) << want;
}

// Sets drop duplicates, so a size of seven means that no two codes share a label or a colour.
TEST(PieceLookTest, TheSevenColoursAreDistinctAndNamed) {
    std::set<std::string> labels;
    std::set<std::tuple<float, float, float>> colours;
    for (int code = 1; code <= 7; ++code) {
        const fh::PieceLook l = fh::LookOf(code);
        EXPECT_FALSE(l.label.empty());
        EXPECT_LE(l.label.size(), 5u);
        labels.insert(l.label);
        colours.insert({l.color.r, l.color.g, l.color.b});
    }
    EXPECT_EQ(labels.size(), 7u);
    EXPECT_EQ(colours.size(), 7u);
}

TEST(PieceLookTest, ObstacleStagesAreTold) {
    // The number in a label follows from the code: brambles start at 10000 and gain a stage per
    // 1000, so 13000 is stage 4. Ice and brambles show no number at stage one, whereas boxes do.
    const std::pair<int, const char*> cases[] = {
        {100, "Ice"}, {300, "Ice3"}, {31, "Box1"}, {35, "Box5"}, {10000, "Bram"}, {13000, "Bram4"},
        {20000, "Honey"}, {11, "H"}, {12, "V"}, {14, "Color"}, {1300000, "Vase"}, {71, "Btn1"},
    };
    for (const auto& [code, label] : cases) EXPECT_EQ(fh::LookOf(code).label, label) << code;
}

TEST_F(BoardViewTest, ConveyorAndCatPathTilesAreDrawnTurnedAsTheModelSays) {
    std::ifstream in(std::string(FH_FIXTURES_DIR) + "/levels/conveyor_loop.json", std::ios::binary);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Enter loads the level.
    std::ofstream(dir / "Level" / "level_1.txt", std::ios::binary) << in.rdbuf();
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->levelLoaded);
    EXPECT_EQ(logic->levelData.move, 20);  // the override, not the built-in level
    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    ASSERT_FALSE(board.trackTiles.empty());
    int drawn = 0;
    for (const Board::TrackTile& t : board.trackTiles) {
        if (t.cell->bottomElement->color != fh::ToInt(t.code)) continue;  // replaced by a later path
        host::Object* o = view.ObjectOf(t.cell->bottomElement);
        ASSERT_NE(o, nullptr);
        // Adding 720 before the modulo keeps the difference positive: -90 against 270 gives -360,
        // then 360, then 0. A tiny negative difference ends just below 360, hence the two accepted
        // ends.
        const float turn = std::fmod(o->localEulerAngles().z - t.rotation + 720.0f, 360.0f);
        EXPECT_TRUE(turn < 0.01f || turn > 359.99f) << t.cell->row << "," << t.cell->col << ": " << turn;
        EXPECT_NEAR(o->localScale().x, t.scaleX, 1e-4f);
        ++drawn;
    }
    EXPECT_GT(drawn, 0);
    // Tiles skipped above must have no track object of their own.
    EXPECT_EQ(view.trackObjects().size(), static_cast<std::size_t>(drawn));
}

TEST_F(BoardViewTest, BordersRunAroundTheBoard) {
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    EXPECT_EQ(view.borderObjects().size(), board.borderTiles.size());
    ASSERT_FALSE(view.borderObjects().empty());
    for (host::Object* o : view.borderObjects()) {
        // The sprites checked are on the children, so a border without any would slip through the
        // inner loop.
        ASSERT_GT(o->ChildCount(), 0u);
        for (const auto& bar : o->children()) EXPECT_TRUE(OnScreen(*bar)) << o->name;
    }
}

TEST_F(BoardViewTest, AHeldColourWeightListStillGivesTheBoardItsColours) {
    // Start-up has loaded a level before the scene, so the process already holds the weights.
    fh::GlobalVariables::probabilityList = std::vector<int>{1, 1, 1, 1, 1, 0, 0};
    // The weights must be set before this call, as SetUp has cleared them and the scene reads them
    // while loading.
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->probabilityList, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
    std::set<int> colours;
    for (const Element* e : ModelPieces(*logic->currentBoard)) colours.insert(e->color);
    EXPECT_GE(colours.size(), 3u);
    // Entry i of the weights belongs to colour i + 1, so the two closing zeros rule out colours 6
    // and 7.
    for (int c : colours) EXPECT_TRUE(c >= 1 && c <= 5) << c;
}

TEST_F(BoardViewTest, ALevelThatCannotBeLoadedLeavesAnEmptyBoardAndTheHeading) {
    GameLogic* logic = Enter(999);
    ASSERT_NE(logic, nullptr);
    EXPECT_FALSE(logic->levelLoaded);
    EXPECT_TRUE(logic->boardArray.empty());
    EXPECT_EQ(logic->currentBoard, nullptr);
    EXPECT_EQ(Text("LevelUI/Heading"), "Level 999");
    EXPECT_EQ(Text("LevelUI/Moves"), "");
    // Further steps run with currentBoard null, so per-frame code has to cope without a board.
    Step(3);  // keeps running
}

}  // namespace
