// The level scene draws the board of the save's current level.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CoreFixture.h"
#include "level/LevelSceneFixture.h"
#include "match3/BoardBuilders.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "host/components.h"
#include "host/platform.h"
#include "host/resources.h"
#include "level/render/BoardView.h"
#include "level/controller/GameLogic.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/ElementGenerator.h"
#include "match3/LogicMessages.h"

namespace {

namespace fs = std::filesystem;
using fh::Board;
using fh::BoardView;
using fh::Element;
using fh::GameLogic;

// Shared helpers for looking at a level in its scene: the heading's text, the pieces held by the
// model's cells, and whether a sprite lies wholly on the canvas.
class BoardViewTest : public LevelSceneTest {
protected:
    // An absent object gives "<missing>" and not an empty string, so a label that is there but
    // blank can be told from one that is not there.
    std::string Text(const char* path) {
        host::Object* o = engine().Find(path);
        auto* t = o ? o->Get<host::UiText>() : nullptr;
        return t ? t->text : "<missing>";
    }
    // Walks the four layers of each cell and skips the empty ones. Nothing removes duplicates, so
    // a piece held by several cells is listed once for each.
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
        // Without a camera or a sprite the answer is no, so a check fails instead of passing on
        // nothing.
        if (!cam || !s) return false;
        const host::Vec2 c = cam->WorldToCanvas(o.position());
        const host::Vec3 sc = o.lossyScale();
        // Half the sprite's size in canvas pixels: its size in units, times the scale it inherits,
        // times pixels per unit. Rotation is not taken into account.
        const float w = s->size.x * sc.x * cam->PixelsPerUnit() / 2, h = s->size.y * sc.y * cam->PixelsPerUnit() / 2;
        return c.x - w >= 0 && c.x + w <= host::kCanvasWidth && c.y - h >= 0 && c.y + h <= host::kCanvasHeight;
    }
};

// The parameter is the number of the level to enter.
class AuthoredBoardViewTest : public BoardViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(AuthoredBoardViewTest, EveryPieceOfTheModelIsDrawnAtItsPlaceAndInView) {
    GameLogic* logic = Play(GetParam());
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->levelLoaded);
    ASSERT_EQ(logic->boardArray.size(), logic->levelData.boardData.size());
    ASSERT_EQ(logic->boardViews.size(), logic->boardArray.size());
    EXPECT_EQ(logic->currentBoard, logic->boardArray.front().get());
    ASSERT_NE(logic->BoardParent, nullptr);

    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    ASSERT_FALSE(board.pieces().empty());
    // Equal counts, together with the object found for each piece below, mean that the view keeps
    // no object for a piece that is gone.
    EXPECT_EQ(view.pieceObjects().size(), board.pieces().size());
    const host::Object& holder = view.object();
    for (const auto& owned : board.pieces()) {
        const Element* e = owned.get();
        host::Object* o = view.ObjectOf(e);
        ASSERT_NE(o, nullptr) << e->row() << "," << e->col() << " code " << e->color;
        // The model keeps positions in the board's own frame, so they go through the holder's
        // transform before they are compared with world positions.
        const host::Vec3 at = holder.TransformPoint(e->localPosition);
        EXPECT_NEAR(o->position().x, at.x, 1e-4f);
        EXPECT_NEAR(o->position().y, at.y, 1e-4f);
        // Only the current area shows, and all of it fits the screen.
        const bool inArea = e->row() >= board.levelRowStart && e->row() <= board.levelRowEnd &&
                            e->col() >= board.levelColStart && e->col() <= board.levelColEnd;
        // Both conditions count: a piece outside the current area is off even if it is active, and
        // an inactive one is off inside the area too.
        EXPECT_EQ(o->activeInHierarchy(), inArea && e->active) << o->name;
        if (inArea) {
            EXPECT_TRUE(OnScreen(*view.PictureOf(e))) << o->name;
        }
    }
    // The pieces of the cells' layers stand on their cells (vases over the cells they cover).
    for (const Element* e : ModelPieces(board)) {
        // Pieces of this layer are left out because one may cover several cells and so need not
        // stand on the centre of its own row and column.
        if (e->layer == fh::ElementLayerType::lastLayer) continue;
        EXPECT_NEAR(e->localPosition.x, board.CellX(e->col()), 1e-4f);
        EXPECT_NEAR(e->localPosition.y, board.CellY(e->row()), 1e-4f);
    }
    for (host::Object* o : view.cellObjects()) {
        // Cells that are switched off may lie beyond the screen, so only the visible ones are held
        // to it.
        if (!o->activeInHierarchy()) continue;
        EXPECT_TRUE(OnScreen(*o)) << o->name;
    }
}

TEST_P(AuthoredBoardViewTest, TheHeadingNamesTheLevelAndItsMoves) {
    GameLogic* logic = Enter(GetParam());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(Text("LevelUI/Left/Level"), "Lv." + std::to_string(GetParam()));
    EXPECT_EQ(Text("LevelUI/Left/Moves"), std::to_string(logic->levelData.move));
}

TEST_P(AuthoredBoardViewTest, TheBoardFillsTheWidthWithAMargin) {
    GameLogic* logic = Enter(GetParam());
    ASSERT_NE(logic, nullptr);
    const BoardView& view = *logic->boardViews.front();
    const host::Camera* cam = host::Camera::Main();
    ASSERT_NE(cam, nullptr);
    // From board units to canvas pixels: the view's width, times the scale of the board's parent,
    // times the camera's pixels per unit.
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

// Neither the top of the screen (moves, targets, the skill meter) nor the tools at the bottom cover
// any of the board: a square board keeps its place, tall ones shrink to fit between them.
class BoardClearOfTheInterfaceTest : public BoardViewTest, public ::testing::WithParamInterface<int> {};

// Compares the board's upper and lower edges, in canvas pixels, with the strips taken by the
// interface. Half a pixel is allowed for rounding.
TEST_P(BoardClearOfTheInterfaceTest, TheBoardLiesBetweenTheTopAndTheTools) {
    // 0: the plain nine by nine board; else a shipped level's board, seven wide and ten tall.
    if (GetParam() != 0) {
        std::ifstream in(std::string(FH_RESOURCES_DIR) + "/Levels/Level_" + std::to_string(GetParam()) + ".json",
                         std::ios::binary);
        ASSERT_TRUE(in.good());
        // The shipped level is written over level 1 in the test's own directory. This has to come
        // before Enter(1), which loads the level from there.
        std::ofstream(dir / "Level" / "level_1.txt", std::ios::binary) << in.rdbuf();
    }
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    const BoardView& view = *logic->boardViews.front();
    const host::Camera* cam = host::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const float ppu = cam->PixelsPerUnit();
    const float halfPx = view.Height() * logic->BoardParent->lossyScale().y * ppu / 2;
    const host::Vec2 centre = cam->WorldToCanvas(view.object().position());
    // Canvas y grows upwards, so the upper edge is the centre plus half the height, and the top
    // strip is taken off the canvas height.
    EXPECT_LE(centre.y + halfPx, host::kCanvasHeight - GameLogic::InterfaceTop * ppu + 0.5f);
    EXPECT_GE(centre.y - halfPx, GameLogic::InterfaceBottom * ppu - 0.5f);
    if (GetParam() == 0) {
        // Room to spare: the square board stays where it always stood, a little below the middle.
        EXPECT_NEAR(centre.y, host::kCanvasHeight / 2.0f - (GameLogic::TopReserve - GameLogic::BottomReserve) / 2 * ppu, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BoardClearOfTheInterfaceTest, ::testing::Values(0, 51, 181));

// The shipped two-area level, once play has started on its first area, moves on to its second.
// Whatever piece shows stands in the board's frame: the first area in place, then the board sliding
// under the frame, then the second area in place.
TEST_F(BoardViewTest, AShownPieceAlwaysStandsInTheFrameThroughAnAreaChange) {
    // Level 3 has two areas, and the move between them is followed frame by frame. The frame
    // object stands still as the reference while the pieces pass under it.
    GameLogic* logic = Play(3);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->levelLoaded);
    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    host::Object* frame = engine().Find("Board");
    ASSERT_NE(frame, nullptr);
    const auto* frameSprite = frame->Get<host::Sprite>();
    ASSERT_NE(frameSprite, nullptr);
    // Half a cell at the board's scale. A piece's centre may lie this far past the frame's edge
    // while the board slides.
    const float slack = Board::CellSize * 0.5f * logic->BoardParent->lossyScale().y;

    // Does two jobs: it returns the rows that have a visible piece, and on the way it checks each
    // of those pieces against the frame. Calls that ignore the result are made for the checks.
    auto shownRows = [&] {
        std::set<int> rows;
        for (const auto& owned : board.pieces()) {
            const host::Object* o = view.ObjectOf(owned.get());
            if (!o || !o->activeInHierarchy()) continue;
            rows.insert(owned->row());
            const host::Vec3 at = o->position();
            EXPECT_LE(std::abs(at.y - frame->position().y), frameSprite->size.y * 0.5f + slack)
                << "row " << owned->row() << " outside the frame";
            EXPECT_LE(std::abs(at.x - frame->position().x), frameSprite->size.x * 0.5f + slack);
        }
        return rows;
    };
    EXPECT_EQ(*shownRows().begin(), 9);  // the first area, rows 9..16
    EXPECT_EQ(*shownRows().rbegin(), 16);
    // The message asks for area 1, counted from zero, so it means the second area.
    fh::MessageDispatcher::Instance().SendMessage(fh::MessageDispatcherType::MoveArea,
                                                  fh::MoveAreaInfo(logic->currentBoard, 1));
    bool changed = false;
    // Runs for 256 frames, four seconds, and does not stop when the area changes, so the end of
    // the slide is checked as well.
    for (int f = 0; f < 64 * 4; ++f) {
        Step();
        changed = changed || board.currArea == 1;
        shownRows();
        // One bad frame is enough. Without the break, each later frame would repeat the same
        // failures.
        if (HasFailure()) break;
    }
    ASSERT_TRUE(changed);
    const std::set<int> last = shownRows();
    EXPECT_EQ(*last.begin(), 0);  // the second area, rows 0..7
    EXPECT_EQ(*last.rbegin(), 7);
}

// Goes through each cell from the lowest layer to the highest and asks for a strictly rising
// drawing order, since equal orders would leave it open which picture covers which.
TEST_F(BoardViewTest, PicturesDrawAtTheirOwnOrderVasesUnderBottomUnderMiddleUnderTop) {
    GameLogic* logic = Enter(2);  // obstacles in every layer
    ASSERT_NE(logic, nullptr);
    const Board& board = *logic->currentBoard;
    const BoardView& view = *logic->boardViews.front();
    int stacked = 0;
    for (int row = 0; row < board.MaxRow; ++row)
        for (int col = 0; col < board.MaxCol; ++col) {
            const fh::Cell* c = board.GetCell(row, col);
            // The start value lies below the orders in use, so the first piece found in a cell
            // passes and sets the mark for the next.
            int below = -1000, layers = 0;
            for (const Element* e : {c->lastElement, c->bottomElement, c->element(), c->topElement}) {
                if (!e) continue;
                const int order = view.SpriteOf(e)->sortingOrder;
                EXPECT_EQ(order, e->img.sortingOrder);
                EXPECT_GT(order, below) << row << "," << col;
                below = order;
                ++layers;
            }
            stacked += layers >= 2;
        }
    // Without a cell that holds two layers the comparisons above would prove nothing, so at least
    // one is required.
    EXPECT_GT(stacked, 0);
}

TEST_F(BoardViewTest, ObstaclesAndSpecialsCarryShortNames) {
    GameLogic* logic = Enter(2);
    ASSERT_NE(logic, nullptr);
    const BoardView& view = *logic->boardViews.front();
    // Names are gathered from two places, the picture itself and the tag if it is switched on,
    // because a piece may show its name on either.
    std::set<std::string> labels;
    for (const auto& e : logic->currentBoard->pieces()) {
        labels.insert(view.SpriteOf(e.get())->label);
        if (host::Object* tag = view.ObjectOf(e.get())->Find("Tag"); tag && tag->activeSelf())
            labels.insert(tag->Get<host::Sprite>()->label);
    }
    for (const char* want : {"Ice", "Ice2", "Ice3", "Box1", "Box2", "Box3", "Bram", "Honey", "Cloud", "Grass", "Vase"})
        EXPECT_TRUE(labels.count(want)) << want;
}

TEST(PieceLookTest, TheSevenColoursAreDistinctAndNamed) {
    std::set<std::string> labels;
    std::set<std::tuple<float, float, float>> colours;
    for (int code = 1; code <= 7; ++code) {
        const fh::PieceLook l = fh::LookOf(code);
        EXPECT_FALSE(l.label.empty());
        // At most five characters, so that the name stays short enough for a piece.
        EXPECT_LE(l.label.size(), 5u);
        labels.insert(l.label);
        colours.insert({l.color.r, l.color.g, l.color.b});
    }
    EXPECT_EQ(labels.size(), 7u);
    EXPECT_EQ(colours.size(), 7u);
}

TEST(PieceLookTest, ObstacleStagesAreTold) {
    // The stage sits in a different digit for each family: the hundreds for ice (100, 300), the
    // units for boxes (31, 35) and the thousands for 10000 and 13000. A first stage may go without
    // a number, as "Ice" and "Bram" do.
    const std::pair<int, const char*> cases[] = {
        {100, "Ice"}, {300, "Ice3"}, {31, "Box1"}, {35, "Box5"}, {10000, "Bram"}, {13000, "Bram4"},
        {20000, "Honey"}, {11, "H"}, {12, "V"}, {14, "Color"}, {1300000, "Vase"}, {71, "Btn1"},
    };
    for (const auto& [code, label] : cases) EXPECT_EQ(fh::LookOf(code).label, label) << code;
}

TEST(PieceLookTest, TheVasePictureIsTheTallestVaseSoScalingItGivesTheOthers) {
    const fh::PieceLook l = fh::LookOf(1200000);
    // The look is three cells wide and six tall. Smaller vases are made by scaling this one
    // picture down, so its base size must be the largest.
    EXPECT_NEAR(l.size, 3 * Board::CellSize, 0.1f);
    EXPECT_NEAR(l.height, 6 * Board::CellSize, 0.1f);
}

TEST_F(BoardViewTest, ConveyorAndCatPathTilesAreDrawnTurnedAsTheModelSays) {
    std::ifstream in(std::string(FH_FIXTURES_DIR) + "/levels/conveyor_loop.json", std::ios::binary);
    // Replaces level 1 with the conveyor fixture before the scene opens. The move count of 20
    // checked below shows that it was really the one loaded.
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
        // Brings the difference of the two angles into 0 to 360. Angles of -90 and 270 differ by
        // -360, which becomes 360 and then 0.
        const float turn = std::fmod(o->localEulerAngles().z - t.rotation + 720.0f, 360.0f);
        // A tiny negative difference ends up just under 360, so both ends of the range count as
        // equal.
        EXPECT_TRUE(turn < 0.01f || turn > 359.99f) << t.cell->row << "," << t.cell->col << ": " << turn;
        EXPECT_NEAR(o->localScale().x, t.scaleX, 1e-4f);
        ++drawn;
    }
    EXPECT_GT(drawn, 0);
    // A tile replaced by a later path must not leave an object behind, so the view holds just as
    // many track objects as were counted here.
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
        // Each border object is only a parent for its bars, and the bars are what is seen, so at
        // least one is needed.
        ASSERT_GT(o->ChildCount(), 0u);
        for (const auto& bar : o->children()) EXPECT_TRUE(OnScreen(*bar)) << o->name;
    }
}

TEST_F(BoardViewTest, AHeldColourWeightListStillGivesTheBoardItsColours) {
    // Start-up has loaded a level before the scene, so the process already holds the weights.
    fh::GlobalVariables::probabilityList = std::vector<int>{1, 1, 1, 1, 1, 0, 0};
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->probabilityList, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
    std::set<int> colours;
    for (const Element* e : ModelPieces(*logic->currentBoard)) colours.insert(e->color);
    // At least three colours must appear, so a board filled with a single one fails even though
    // that colour is allowed.
    EXPECT_GE(colours.size(), 3u);
    for (int c : colours) EXPECT_TRUE(c >= 1 && c <= 5) << c;
}

TEST_F(BoardViewTest, ALevelThatCannotBeLoadedLeavesAnEmptyBoardAndTheHeading) {
    GameLogic* logic = Enter(999);
    ASSERT_NE(logic, nullptr);
    EXPECT_FALSE(logic->levelLoaded);
    EXPECT_TRUE(logic->boardArray.empty());
    EXPECT_EQ(logic->currentBoard, nullptr);
    EXPECT_EQ(Text("LevelUI/Left/Level"), "Lv.999");
    // Empty, and not "<missing>": the label for the moves is still there but has nothing to show.
    EXPECT_EQ(Text("LevelUI/Left/Moves"), "");
    Step(3);  // keeps running
}

TEST_F(BoardViewTest, InALevelPictureMessagesReachOnlyPiecesItsBoardsKeep) {
    GameLogic* logic = Enter(1);
    ASSERT_NE(logic, nullptr);
    fh::RenderManager* rm = fh::RenderManager::Instance();
    ASSERT_NE(rm, nullptr);
    Board& board = *logic->currentBoard;
    Element& kept = *board.pieces().front();
    // A piece the board never took (or has let go) is not touched, whatever its message says.
    Element stray(&board, 0, 0);
    stray.img.sprite = 2;
    rm->AddMessageToRenderList({fh::RenderMessageType::ChangeSprite, fh::render::ChangeSprite(&stray, 13)});
    // The same message for a kept piece proves that the queue was played in this frame. Otherwise
    // the stray piece would stay unchanged for the wrong reason.
    rm->AddMessageToRenderList({fh::RenderMessageType::ChangeSprite, fh::render::ChangeSprite(&kept, 13)});
    Step();
    EXPECT_EQ(stray.img.sprite, 2);
    EXPECT_EQ(kept.img.sprite, 13);
    // The view shows it in the same frame: the queue plays before the board is drawn.
    EXPECT_EQ(logic->boardViews.front()->SpriteOf(&kept)->label, "Area");
}

// A 3 x 3 board of fixed colours drawn by a view of its own, outside the level scene.
class FollowTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        holder = &engine().CreateObject("Board");
    }
    void Make(std::vector<int> map) {
        board.RemoveMatchCheck = nullptr;  // the colours stay as the map gives them
        // Weights for five colours are given by hand, because no level is loaded here that would
        // supply them.
        board.Logic().probabilityList = {1, 1, 1, 1, 1};
        ASSERT_TRUE(board.Create(board_test::Record(3, 3, std::move(map))));
        // The board gets its container before the view is built on the same object, so model
        // positions and the view's objects share one frame.
        board.container = holder->ref();
        view = &holder->Add<BoardView>();
        view->Build(board);
    }
    // The default map has three different colours in each row and each column, so it contains no
    // match. The numbers run row by row.
    void Make() { Make({1, 2, 3, 2, 3, 1, 3, 1, 2}); }
    // Follows the cell and its middle piece without a check, so the place must exist and be
    // filled.
    Element& At(int row, int col) { return *board.GetCell(row, col)->element(); }
    // Counts the pieces not marked destroyed. The board's list may still hold marked ones, for
    // which the view keeps no object.
    std::size_t LivePieces() const {
        std::size_t n = 0;
        for (const auto& p : board.pieces()) n += !p->destroyed;
        return n;
    }

    Board board;
    host::Object* holder = nullptr;
    // Belongs to the holder object it was added to. It is null until a board has been made.
    BoardView* view = nullptr;
};

TEST_F(FollowTest, EveryPieceGetsOneObjectThatLastsFromFrameToFrame) {
    Make();
    ASSERT_EQ(board.pieces().size(), 9u);
    EXPECT_EQ(view->pieceObjects().size(), 9u);
    std::set<host::Object*> objects;
    for (const auto& p : board.pieces()) {
        host::Object* o = view->ObjectOf(p.get());
        ASSERT_NE(o, nullptr);
        // Looking a piece up by pointer or by id must lead to the same object. The id still works
        // after the piece itself has been freed.
        EXPECT_EQ(view->ObjectOf(p->id()), o);
        objects.insert(o);
        EXPECT_EQ(view->SpriteOf(p.get())->label, fh::LookOf(p->img.sprite).label);
        EXPECT_EQ(view->SpriteOf(p.get())->sortingOrder, 15);
    }
    // Nine different objects for nine pieces, so no two pieces share one.
    EXPECT_EQ(objects.size(), 9u);
    const std::size_t children = holder->ChildCount();
    Step(3);
    // An unchanged number of children shows that the frames neither add objects nor drop any, and
    // the next check that they are still the same ones.
    EXPECT_EQ(holder->ChildCount(), children);
    for (const auto& p : board.pieces()) EXPECT_TRUE(objects.count(view->ObjectOf(p.get())));
}

// One change to a piece and what the view must show for it. The name also serves as the name of
// the test.
struct FollowCase {
    const char* name;
    std::function<void(Element&)> change;
    std::function<void(const BoardView&, const Element&)> check;
};

// Runs each case on the middle piece of the default board and uses the corner piece as the control
// that must not change.
class FollowCaseTest : public FollowTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowCaseTest, TheObjectTakesTheChangeInTheNextFrame) {
    Make();
    // One frame passes before the change, so the view is already following the board and the
    // result cannot come from its first build.
    Step();
    Element& piece = At(1, 1);
    GetParam().change(piece);
    Step();
    ASSERT_NE(view->ObjectOf(&piece), nullptr);
    GetParam().check(*view, piece);
    // The other pieces are left as they were.
    const host::Object& other = *view->ObjectOf(&At(0, 0));
    EXPECT_TRUE(other.activeSelf());
    EXPECT_TRUE(view->SpriteOf(&At(0, 0))->enabled());
    // Comparing with the model's own position also catches a change that was applied to the wrong
    // piece.
    EXPECT_EQ(other.localPosition(), At(0, 0).localPosition);
}

void ExpectNear(host::Vec3 a, host::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FollowCaseTest,
    ::testing::Values(
        FollowCase{"moves", [](Element& e) { e.localPosition = {2.5f, -1.25f, 0}; },
                   [](const BoardView& v, const Element& e) {
                       EXPECT_EQ(v.ObjectOf(&e)->localPosition(), (host::Vec3{2.5f, -1.25f, 0}));
                   }},
        FollowCase{"scales", [](Element& e) { e.localScale = {0.5f, 0.25f, 1}; },
                   [](const BoardView& v, const Element& e) {
                       EXPECT_EQ(v.ObjectOf(&e)->localScale(), (host::Vec3{0.5f, 0.25f, 1}));
                   }},
        FollowCase{"hides", [](Element& e) { e.active = false; },
                   [](const BoardView& v, const Element& e) {
                       EXPECT_FALSE(v.ObjectOf(&e)->activeSelf());
                       // The picture hangs under the piece's object, so switching off the parent
                       // must hide it too.
                       EXPECT_FALSE(v.PictureOf(&e)->activeInHierarchy());
                   }},
        FollowCase{"turns its sprite off", [](Element& e) { e.img.enabled = false; },
                   [](const BoardView& v, const Element& e) {
                       // Only the sprite goes off here. The object stays active, unlike in the
                       // case that hides the whole piece.
                       EXPECT_TRUE(v.ObjectOf(&e)->activeSelf());
                       EXPECT_FALSE(v.SpriteOf(&e)->enabled());
                   }},
        FollowCase{"hides its sprite for an animation", [](Element& e) { e.img.spriteHidden = true; },
                   [](const BoardView& v, const Element& e) { EXPECT_FALSE(v.SpriteOf(&e)->enabled()); }},
        FollowCase{"shows nothing for code 0", [](Element& e) { e.img.sprite = 0; },
                   [](const BoardView& v, const Element& e) { EXPECT_FALSE(v.SpriteOf(&e)->enabled()); }},
        FollowCase{"changes its picture", [](Element& e) { e.img.sprite = 13; },
                   [](const BoardView& v, const Element& e) {
                       const fh::PieceLook want = fh::LookOf(13);
                       const host::Sprite& s = *v.SpriteOf(&e);
                       EXPECT_EQ(s.label, "Area");
                       EXPECT_EQ(s.picture, want.picture);
                       EXPECT_EQ(s.color, want.color);
                       EXPECT_EQ(s.shape, want.shape);
                   }},
        FollowCase{"moves to another order", [](Element& e) { e.img.sortingOrder = 3; },
                   [](const BoardView& v, const Element& e) { EXPECT_EQ(v.SpriteOf(&e)->sortingOrder, 3); }},
        FollowCase{"places its picture", [](Element& e) {
                       e.img.localPosition = {0.1f, 0.2f, 0};
                       e.img.localScale = {0.33f, 0.33f, 0.33f};
                       e.img.localRotation = {0, 0, 90};
                   },
                   [](const BoardView& v, const Element& e) {
                       const host::Object& pic = *v.PictureOf(&e);
                       EXPECT_EQ(pic.localPosition(), (host::Vec3{0.1f, 0.2f, 0}));
                       EXPECT_EQ(pic.localScale(), (host::Vec3{0.33f, 0.33f, 0.33f}));
                       EXPECT_NEAR(pic.localEulerAngles().z, 90.0f, 1e-3f);
                       // The piece itself stays where it was.
                       EXPECT_EQ(v.ObjectOf(&e)->localPosition(), e.localPosition);
                   }}),
    [](const ::testing::TestParamInfo<FollowCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces are
        // replaced: "turns its sprite off" becomes "turns_its_sprite_off".
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(FollowTest, AHiddenPieceComesBackWithItsObject) {
    Make();
    Element& piece = At(2, 0);
    // Hiding must switch the object off, not remove it, so the same pointer is expected after the
    // piece returns.
    host::Object* o = view->ObjectOf(&piece);
    piece.active = false;
    Step();
    piece.active = true;
    // The picture changes while the piece is still hidden in the view, and the new one must show
    // as soon as the piece is back.
    piece.img.sprite = 5;
    Step();
    EXPECT_EQ(view->ObjectOf(&piece), o);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(view->SpriteOf(&piece)->label, "Red");
}

// The parameter picks the way a piece goes: true has the board drop it, false only sets its
// destroyed flag.
class GoneTest : public FollowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GoneTest, ADestroyedPieceLosesItsObjectAndOnlyIt) {
    Make();
    Element& piece = At(1, 2);
    // The id is copied first, because dropping the piece may free it and the reference must not be
    // used after that.
    const std::uint64_t id = piece.id();
    // A Ref turns false once its object is gone, so it can be asked afterwards where a raw pointer
    // would dangle.
    host::Ref<host::Object> gone = view->ObjectOf(&piece)->ref();
    host::Object* kept = view->ObjectOf(&At(1, 1));
    if (GetParam()) board.DestroyPiece(&piece);  // dropped by the board
    else piece.destroyed = true;                  // still kept, but marked gone
    Step();
    EXPECT_EQ(view->ObjectOf(id), nullptr);
    EXPECT_FALSE(gone);
    EXPECT_EQ(view->pieceObjects().size(), 8u);
    EXPECT_EQ(view->ObjectOf(&At(1, 1)), kept);
}

INSTANTIATE_TEST_SUITE_P(ByBoardOrFlag, GoneTest, ::testing::Bool());

TEST_F(FollowTest, ANewPieceGetsItsOwnObjectEvenWhereAnOldOneWent) {
    Make();
    Element& old = At(0, 2);
    const std::uint64_t oldId = old.id();
    host::Ref<host::Object> oldObject = view->ObjectOf(&old)->ref();
    // The cell lets go of the piece before the board destroys it, so the cell is not left pointing
    // at freed memory.
    board.GetCell(0, 2)->setElement(nullptr);
    board.DestroyPiece(&old);
    // Made in the same frame, perhaps at the old piece's address: told apart by id.
    Element* fresh = fh::ElementGenerator::Create(board, 5, 0, 2, false, false);
    ASSERT_NE(fresh, nullptr);
    // Create leaves the cell alone, so the new piece is put into it by hand.
    board.GetCell(0, 2)->setElement(fresh);
    Step();
    EXPECT_FALSE(oldObject);
    EXPECT_EQ(view->ObjectOf(oldId), nullptr);
    host::Object* o = view->ObjectOf(fresh);
    ASSERT_NE(o, nullptr);
    ExpectNear(o->localPosition(), {board.CellX(2), board.CellY(0), 0});
    EXPECT_EQ(view->SpriteOf(fresh)->label, "Red");
    // Compared with the unmarked pieces and not with the whole list, which may still hold one that
    // is marked destroyed.
    EXPECT_EQ(view->pieceObjects().size(), LivePieces());
}

TEST_F(FollowTest, ARopeBetweenTwoButtonsIsDrawnOnceAndGoesWithIt) {
    Make({71, 72, 3, 2, 3, 1, 3, 1, 2});
    Element& left = At(0, 0);
    Element& right = At(0, 1);
    ASSERT_TRUE(right.LeftXian);
    // The left button's right rope and the right button's left rope are the same object. The view
    // hangs it on the right button only, or it would be drawn twice.
    ASSERT_EQ(left.RightXian, right.LeftXian);  // one rope, held by both
    EXPECT_TRUE(view->AttachmentObjectsOf(&left).empty());
    const auto ropes = view->AttachmentObjectsOf(&right);
    ASSERT_EQ(ropes.size(), 1u);
    // From the right button half a cell towards the left one, lying along the row.
    ExpectNear(ropes[0]->localPosition(), {-Board::CellSize / 2, 0, 0});
    // The same point seen from the world: halfway between the centres of the two cells.
    ExpectNear(ropes[0]->position(), holder->TransformPoint({(board.CellX(0) + board.CellX(1)) / 2, board.CellY(0), 0}));
    const host::Sprite& bar = *ropes[0]->Get<host::Sprite>();
    // More than four times as long as it is thick along its own x axis, so it reads as a bar lying
    // in the row.
    EXPECT_GT(bar.size.x, 4 * bar.size.y);
    EXPECT_GT(bar.sortingOrder, view->SpriteOf(&right)->sortingOrder);

    host::Ref<host::Object> rope = ropes[0]->ref();
    // Both buttons still hold the rope, so it is not freed. The flag alone has to make the view
    // take its object away.
    right.LeftXian->alive = false;
    Step();
    EXPECT_FALSE(rope);
    EXPECT_TRUE(view->AttachmentObjectsOf(&right).empty());
}

TEST_F(FollowTest, GrassJointsBridgeNeighbouringGrass) {
    // Codes 601 and 602 put grass in the bottom layer of the first two cells, with a piece above
    // each.
    Make({601, 602, 3, 2, 3, 1, 3, 1, 2});
    Element& second = *board.GetCell(0, 1)->bottomElement;
    const auto joints = view->AttachmentObjectsOf(&second);
    // The joint belongs to the second of the two neighbours and the first has none, so each pair
    // is bridged once.
    ASSERT_EQ(joints.size(), 1u);
    ExpectNear(joints[0]->position(), holder->TransformPoint({(board.CellX(0) + board.CellX(1)) / 2, board.CellY(0), 0}));
    EXPECT_TRUE(view->AttachmentObjectsOf(board.GetCell(0, 0)->bottomElement).empty());
    // Grass under a colour piece shows its name on the tag.
    host::Object* tag = view->ObjectOf(&second)->Find("Tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->activeSelf());
    EXPECT_EQ(tag->Get<host::Sprite>()->label, "Grass");
}

TEST_F(FollowTest, AnAnimatedBeltShowsInsteadOfTheTilePicture) {
    Make();
    // The belt is created for a place but not set into its cell. The view still draws it, because
    // it follows the board's list of pieces.
    Element* belt = fh::ElementGenerator::Create(board, 302, 2, 2, true, false);
    ASSERT_NE(belt, nullptr);
    Step();
    // The tile's own sprite must be off while the animated belt is shown, or the two pictures
    // would lie on top of each other.
    EXPECT_FALSE(view->SpriteOf(belt)->enabled());
    const auto shown = view->AttachmentObjectsOf(belt);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->activeInHierarchy());
    EXPECT_EQ(shown[0]->Get<host::Sprite>()->label, "Belt");
}

TEST_F(FollowTest, StripesRunAlongAStraightBeltAsItsMaterialScrolls) {
    fh::BoardData d = board_test::Record(3, 3, {1, 2, 3, 2, 3, 1, 3, 1, 2});
    // The path goes along one line of three cells and back along the next, so it has straight
    // tiles between its bends.
    d.transporterPathList = std::vector<fh::Path>{board_test::PathOf({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}})};
    board.RemoveMatchCheck = nullptr;
    board.Logic().probabilityList = {1, 1, 1, 1, 1};
    ASSERT_TRUE(board.Create(d));
    // One path makes one belt with one material, the one whose offset is moved below.
    ASSERT_EQ(board.transMatList.size(), 1u);
    board.container = holder->ref();
    view = &holder->Add<BoardView>();
    view->Build(board);
    std::size_t straight = 0;
    // Only the straight tiles of belt 0 carry stripes, so the expected number of stripes is this
    // count times StripesPerTile.
    for (const Board::TrackTile& t : board.trackTiles) straight += t.belt == 0 && t.code == fh::ElementType::TransporterBian;
    ASSERT_GT(straight, 0u);
    const std::vector<host::Object*> stripes = view->BeltStripesOf(0);
    ASSERT_EQ(stripes.size(), straight * BoardView::StripesPerTile);
    std::vector<float> before;
    for (host::Object* s : stripes) {
        EXPECT_TRUE(s->activeInHierarchy());
        // The x is measured in the stripe's parent frame, so one axis serves tiles that are turned
        // different ways.
        before.push_back(s->localPosition().x);
    }
    // A quarter of a texture is a quarter of a cell towards where the belt runs, each stripe
    // coming back in at the far end once it leaves its tile.
    board.transMatList[0].SetTextureOffset(host::Material::kMainTex, {0.25f, 0});
    Step();
    for (std::size_t k = 0; k < stripes.size(); ++k) {
        SCOPED_TRACE(k);
        // A stripe runs towards negative x and comes back in at the positive end. Measured in
        // cells, one going from -0.4 to 0.35 gives -0.75, and adding one cell makes it the
        // expected 0.25.
        float moved = before[k] - stripes[k]->localPosition().x;
        if (moved < 0) moved += Board::CellSize;
        EXPECT_NEAR(moved, 0.25f * Board::CellSize, 1e-4f);
        // After wrapping, the stripe must still lie within half a cell of its tile's centre.
        EXPECT_LE(std::fabs(stripes[k]->localPosition().x), Board::CellSize * 0.5f + 1e-4f);
    }
}

TEST_F(FollowTest, TheTapMarkerShowsWhereTheBoardSaysWhileItSaysSo) {
    Make();
    // The marker is made together with the view and starts switched off, so showing it later only
    // toggles an existing object.
    ASSERT_NE(view->tapMarker(), nullptr);
    EXPECT_FALSE(view->tapMarker()->activeSelf());
    board.tapMarkerShown = true;
    // The board keeps the marker's place in its own frame, as it does for pieces. The check below
    // compares world positions, so it covers the marker's parent as well.
    board.tapMarkerPosition = At(2, 1).localPosition;
    Step();
    EXPECT_TRUE(view->tapMarker()->activeSelf());
    ExpectNear(view->tapMarker()->position(), view->ObjectOf(&At(2, 1))->position());
    // Drawn over the pieces.
    const host::Sprite* dot = view->tapMarker()->GetInChildren<host::Sprite>();
    ASSERT_NE(dot, nullptr);
    EXPECT_GT(dot->sortingOrder, view->SpriteOf(&At(2, 1))->sortingOrder);
    board.tapMarkerShown = false;
    Step();
    EXPECT_FALSE(view->tapMarker()->activeSelf());
}

}  // namespace
