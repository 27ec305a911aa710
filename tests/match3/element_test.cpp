/*
 * Drives pieces through their life on a real board: making by the factory, counting, drags and
 * taps, going off, and weights. Make builds the board from a map of codes, and a frame step lets
 * queued work play. Pieces act largely by queueing render and logic messages, so many tests read a
 * queue before the next step, while tests of delayed changes step on and then look at the piece.
 * Removals across the board are static functions of DealElementTool, which tests replace with
 * recorders that leave the pieces in place.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/LogicMessages.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::Direction;
using fh::Element;
using fh::ElementGenerator;
using fh::ElementLayerType;
using fh::ElementType;
using fh::RenderMessageType;

// A board with the frame loop and a render queue, as in the level scene.
class ElementTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        Step(1);
    }
    // Tests put lambdas that capture their own locals by reference into static members of
    // DealElementTool, so these must not be called after the test body has returned. The special
    // rules are uninstalled before the base class takes the engine down.
    void TearDown() override {
        board_test::UninstallSpecialRules();
        CoreTest::TearDown();
    }
    // A w x h board of the given map (no ready match is looked for).
    Board& Make(int w, int h, std::vector<int> map) {
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        board.Logic().probabilityList = {1, 1, 1, 1, 1};
        // Codes run row by row from row 0, so entry 3 of a 3 x 2 map is row 1, column 0.
        fh::BoardData d = Record(w, h, std::move(map));
        ColumnsDown(d);
        EXPECT_TRUE(board.Create(d));
        Step(1);  // the build's render messages play
        return board;
    }
    // The cell must exist and hold a middle piece, since neither pointer is checked.
    Element& At(int row, int col) { return *board.GetCell(row, col)->element(); }
    // The render kinds queued since the last call, in order.
    std::vector<RenderMessageType> Queued() {
        std::vector<RenderMessageType> out;
        for (const auto& e : render->renderMessageList) out.push_back(e.type);
        return out;
    }
    // The messages waiting in the frame loop, not the board's own Logic(). This is the live list,
    // so a test can clear it between two checks.
    std::vector<fh::LogicMessageEvent>& Logic() { return loop->logicMessageList; }
    // Counts 64 frames to the second, cuts the fraction and adds one so that the time has really
    // passed: 0.45 s is 28.8, which makes 28 + 1 = 29 frames.
    void StepSeconds(float s) { Step(static_cast<int>(s * 64.0f) + 1); }

    Board board;
    fh::RenderManager* render = nullptr;
};

TEST_F(ElementTest, TheFactoryMakesEachCodeInItsLayer) {
    struct Case {
        int code;
        ElementLayerType layer;
        int color;
        int type;
    };
    const std::vector<Case> cases = {
        {3, ElementLayerType::middleLayer, 3, 3},
        {11, ElementLayerType::middleLayer, 11, 11},  // a special from a map keeps its code as its look
        {10, ElementLayerType::middleLayer, -1, 10},  // the bee has no colour
        {42, ElementLayerType::middleLayer, 42, 42},
        {200, ElementLayerType::bottomLayer, 200, 200},
        {600, ElementLayerType::bottomLayer, 600, 600},
        {12000, ElementLayerType::topLayer, 12000, 12000},
        {-2, ElementLayerType::topLayer, -2, -2},
        {1100000, ElementLayerType::lastLayer, 1100000, 1100000},
    };
    for (const Case& k : cases) {
        Board b;
        b.RemoveMatchCheck = nullptr;
        b.IsRefeshElementByInit = nullptr;
        ASSERT_TRUE(b.Create(Record(4, 4, std::vector<int>(16, 99))));
        Element* e = ElementGenerator::Create(b, k.code, 3, 0, false, false);
        ASSERT_NE(e, nullptr) << k.code;
        Step(1);
        EXPECT_EQ(e->layer, k.layer) << k.code;
        EXPECT_EQ(e->color, k.color) << k.code;
        EXPECT_EQ(e->typeCode(), k.type) << k.code;
        // The picture follows the code and not the colour: the bee has colour -1 but sprite 10.
        EXPECT_EQ(e->img.sprite, k.code) << k.code;
        EXPECT_EQ(e->img.sortingOrder, static_cast<int>(k.layer)) << k.code;
        EXPECT_TRUE(b.Owns(e));
        EXPECT_FLOAT_EQ(e->localPosition.x, b.CellX(0));
        EXPECT_FLOAT_EQ(e->localPosition.y, b.CellY(3));
    }
}

TEST_F(ElementTest, CodesOfNoLayerMakeNothing) {
    Make(2, 2, {99, 99, 99, 99});
    const std::size_t before = board.pieces().size();
    // Several values sit right beside a known range: 9999 is one below bramble 10000, and 999999
    // one below the first vase, 1000000.
    for (int code : {99, 0, -1, 700, 9999, 25000, 999999, 1600000})
        EXPECT_EQ(ElementGenerator::Create(board, code, 0, 0, false, false), nullptr) << code;
    EXPECT_EQ(board.pieces().size(), before);
}

TEST_F(ElementTest, VasesShareOnePictureScaledAndTurned) {
    struct Case {
        int code;
        float scale;
        float turn;
        int cells;
    };
    // Sizes go in thirds: n = 1, 2, 3 gives a scale of about n / 3 and 2 x n x n cells, so 2, 8
    // and 18. The turned codes cover as many cells as the upright ones.
    const std::vector<Case> cases = {
        {1000000, 0.33f, 0, 2},  {1100000, 0.667f, 0, 8},  {1200000, 1, 0, 18},
        {1300000, 0.33f, 90, 2}, {1400000, 0.667f, 90, 8}, {1500000, 1, 90, 18},
    };
    for (const Case& k : cases) {
        Board b;
        b.RemoveMatchCheck = nullptr;
        b.IsRefeshElementByInit = nullptr;
        ASSERT_TRUE(b.Create(Record(6, 6, std::vector<int>(36, 99))));
        // Row 5, column 0 is a corner of the 6 x 6 board, so the vase can spread only to lower
        // rows and higher columns.
        Element* v = ElementGenerator::Create(b, k.code, 5, 0, false, false);
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->img.localScale.x, k.scale) << k.code;
        EXPECT_FLOAT_EQ(v->img.localRotation.z, k.turn) << k.code;
        EXPECT_FALSE(v->img.colliderEnabled);
        int covered = 0;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) covered += b.GetCell(r, c)->isInVase;
        EXPECT_EQ(covered, k.cells) << k.code;
        EXPECT_TRUE(b.GetCell(5, 0)->isInVase);
    }
}

TEST_F(ElementTest, GridPositionChangesClearTheMatchWait) {
    Make(3, 1, {1, 2, 3});
    Element& e = At(0, 0);
    e.isWaitForMatch = true;
    e.setRow(0);
    EXPECT_TRUE(e.isWaitForMatch);  // unchanged value
    e.setCol(1);
    EXPECT_FALSE(e.isWaitForMatch);
    e.isWaitForMatch = true;
    e.setRow(2);
    EXPECT_FALSE(e.isWaitForMatch);
}

TEST_F(ElementTest, MovingPiecesAreCountedOnceEach) {
    Make(3, 1, {1, 2, 3});
    At(0, 0).setMoving(true);
    // A repeated call must not count twice, or the board would still see movement after the piece
    // has stopped: three calls on two pieces give 2.
    At(0, 0).setMoving(true);
    At(0, 1).setMoving(true);
    EXPECT_EQ(board.movingCount(), 2);
    At(0, 0).setMoving(false);
    At(0, 0).setMoving(false);
    EXPECT_EQ(board.movingCount(), 1);
    // A moving piece that is destroyed lets go of the board.
    board.DestroyPiece(&At(0, 1));
    EXPECT_EQ(board.movingCount(), 0);
}

TEST_F(ElementTest, KindTests) {
    Make(1, 1, {99});
    struct Case {
        int code;
        bool bomb, standard, jewel, shell, treasure, canClose;
    };
    const std::vector<Case> cases = {
        {1, false, true, false, false, false, false},  {7, false, true, false, false, false, false},
        {10, true, false, false, false, false, false}, {14, true, false, false, false, false, false},
        {21, false, false, false, true, false, false}, {22, false, false, true, false, false, false},
        {51, false, false, false, false, true, true},  {52, false, false, false, false, true, false},
        {61, false, false, false, false, true, true},  {62, false, false, false, false, true, false},
        {15, false, false, false, false, false, false},
    };
    for (const Case& k : cases) {
        // A piece on the stack that the board does not own; setType is enough to fill isCanClose
        // and TypeShow. Codes 51 and 61 can still close, 52 and 62 cannot.
        Element e(&board, 0, 0);
        e.setType(static_cast<ElementType>(k.code));
        EXPECT_EQ(e.IsBomb(), k.bomb) << k.code;
        EXPECT_EQ(e.IsStandard(), k.standard) << k.code;
        EXPECT_EQ(e.IsJewel(), k.jewel) << k.code;
        EXPECT_EQ(e.IsShell(), k.shell) << k.code;
        EXPECT_EQ(e.IsTreasure(), k.treasure) << k.code;
        EXPECT_EQ(e.isCanClose, k.canClose) << k.code;
        EXPECT_EQ(e.TypeShow, e.type());
    }
}

TEST_F(ElementTest, SettingTheKindAsksForTheIdleEffect) {
    Make(1, 1, {1});
    At(0, 0).setType(ElementType::AreaBomb);
    ASSERT_FALSE(render->renderMessageList.empty());
    const auto& m = render->renderMessageList.back();
    EXPECT_EQ(m.type, RenderMessageType::ShowStandbyEffect);
    const auto* p = m.As<fh::render::ShowStandbyEffect>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->elem, &At(0, 0));
    EXPECT_EQ(p->type, ElementType::AreaBomb);
}

TEST_F(ElementTest, JewelsAreCountedAndShellsUnderBrambleShowClosed) {
    Make(2, 1, {99, 99});
    ElementGenerator::Create(board, 22, 0, 0, false, false);
    EXPECT_EQ(board.JewelNum, 1);
    // The bramble goes on before the shell is made, as the covered cell is what brings the
    // ActiveShell message. Clearing the queue next makes sure that the message found comes from
    // the shell.
    board.GetCell(0, 1)->topElement = ElementGenerator::Create(board, 10000, 0, 1, false, false);
    render->renderMessageList.clear();
    ElementGenerator::Create(board, 21, 0, 1, false, false);
    const auto q = Queued();
    EXPECT_NE(std::find(q.begin(), q.end(), RenderMessageType::ActiveShell), q.end());
}

TEST_F(ElementTest, AWhiteCloudCountsForItsTargetAndShowsAfterItsEffect) {
    Make(1, 1, {99});
    board_test::Target(board.Logic(), 41, 2);
    int refreshed = 0;
    board.Logic().UpdateTargetNum = [&] { ++refreshed; return false; };
    // The target for code 41 starts at 2, and making one more such cloud raises both lists at
    // index 11 to 3.
    Element* cloud = ElementGenerator::Create(board, 41, 0, 0, true, true);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(board.Logic().currentWhiteCloudNum, 1);
    EXPECT_EQ(board.Logic().levelData.targetList[11], 3);
    EXPECT_EQ(board.Logic().levelData.targetListByCollect[11], 3);
    EXPECT_EQ(refreshed, 1);
    const auto q = Queued();
    EXPECT_NE(std::find(q.begin(), q.end(), RenderMessageType::WhiteCloudCreate), q.end());
    // Two frames let the effect start and hide the picture; 29 more, about 0.45 s, outlast it.
    Step(2);
    EXPECT_FALSE(cloud->img.enabled);  // hidden while its effect plays
    StepSeconds(0.45f);
    EXPECT_TRUE(cloud->img.enabled);
}

TEST_F(ElementTest, ACloudWithoutTargetIsOnlyCounted) {
    Make(1, 1, {99});
    // No target is set here: the cloud count rises to 1, but the target list stays empty, so no
    // entry is made up for it.
    Element* cloud = ElementGenerator::Create(board, 42, 0, 0, false, true);
    Step(1);
    EXPECT_EQ(board.Logic().currentBlackCloudNum, 1);
    EXPECT_TRUE(board.Logic().levelData.targetList.empty());
    EXPECT_TRUE(cloud->img.enabled);  // without animation it shows at once
}

TEST_F(ElementTest, ABlackCloudGrowingShowsItsOldLookUntilTheEffectHasPlayed) {
    Make(1, 1, {42});
    Element& cloud = At(0, 0);
    EXPECT_EQ(board.Logic().currentBlackCloudNum, 1);
    // Growing from 42 to 43 changes a cloud that is counted already, so the number stays 1. The
    // sprite remains 42 while the effect plays and changes after it. The later 43 starts from a
    // colour 1 piece and raises the number to 2.
    cloud.CreateStandard(43, true);
    EXPECT_EQ(board.Logic().currentBlackCloudNum, 1);  // the same cloud
    Step(2);
    EXPECT_EQ(cloud.img.sprite, 42);
    StepSeconds(0.45f);
    EXPECT_EQ(cloud.img.sprite, 43);
    // A 43 made from anything else is a new cloud.
    Element& other = *ElementGenerator::Create(board, 1, 0, 0, false, false);
    other.CreateStandard(43, false);
    EXPECT_EQ(board.Logic().currentBlackCloudNum, 2);
}

TEST_F(ElementTest, NeighbouringButtonsShareOneRope) {
    Make(3, 2, {71, 72, 1, 73, 2, 3});
    Element& left = At(0, 0);
    Element& right = At(0, 1);
    Element& up = At(1, 0);
    // The later of two neighbouring buttons creates the rope and both keep a pointer to it. The
    // pointers compare equal because there is one rope object, not one per button.
    ASSERT_TRUE(left.RightXian);
    EXPECT_EQ(left.RightXian, right.LeftXian);
    EXPECT_EQ(left.UpXian, up.DownXian);
    EXPECT_FALSE(left.LeftXian);
    EXPECT_FALSE(right.RightXian);  // a colour piece on that side
    EXPECT_FLOAT_EQ(right.LeftXian->rotation, 180.0f);  // made by the later button, towards its left
    EXPECT_EQ(left.RightXian->resource, "Textures/GameElements/Shengzi");
}

TEST_F(ElementTest, GrassIsCountedAndJoinsItsNeighbours) {
    Make(3, 1, {1, 1, 1});
    const int before = board.Logic().totalNumBeGrass;
    Element* a = ElementGenerator::Create(board, 600, 0, 0, false, false);
    Element* b = ElementGenerator::Create(board, 600, 0, 1, true, false);
    EXPECT_EQ(board.Logic().totalNumBeGrass, before - 2);
    EXPECT_TRUE(board.GetCell(0, 0)->isHavaGrass);
    EXPECT_EQ(board.GetCell(0, 1)->bottomElement, b);
    EXPECT_EQ(b->name, "bottom_elem_0_1");
    // The joint is kept on the side whose grass came second: b is made to the right of a, so b's
    // cell has the left flag and b the one attachment, while a gets nothing.
    EXPECT_TRUE(board.GetCell(0, 1)->haveLeftGrass);
    EXPECT_FALSE(board.GetCell(0, 0)->haveRightGrass);  // one joint between two cells
    EXPECT_TRUE(a->attachments.empty());
    ASSERT_EQ(b->attachments.size(), 1u);
    EXPECT_EQ(b->attachments[0]->resource, "Textures/GameElements/caodizuoyou");
    const auto q = Queued();
    EXPECT_NE(std::find(q.begin(), q.end(), RenderMessageType::GrassCreate), q.end());
}

TEST_F(ElementTest, TracksAreScaledToTheirTile) {
    Make(2, 1, {99, 99});
    Element* belt = ElementGenerator::Create(board, 302, 0, 0, false, false);
    Element* corner = ElementGenerator::Create(board, 301, 0, 1, false, false);
    EXPECT_FLOAT_EQ(belt->img.localScale.x, 0.9525813f);
    EXPECT_FLOAT_EQ(belt->img.localScale.y, 0.961f);
    EXPECT_FLOAT_EQ(corner->img.localScale.x, 0.95f);
    // When animated, the belt hides its own sprite and carries one attachment.
    Element* animated = ElementGenerator::Create(board, 302, 0, 0, true, false);
    EXPECT_TRUE(animated->img.spriteHidden);
    EXPECT_EQ(animated->attachments.size(), 1u);
}

TEST_F(ElementTest, DragDirections) {
    struct Case {
        float dx, dy;
        Direction want;
    };
    // The vector runs from the finger back to where the drag began, so its signs are opposite to
    // the movement. The longer side decides, provided it is over 0.1: (0.1, -0.3) is Up because
    // 0.3 beats 0.1.
    const std::vector<Case> cases = {
        {0.1f, 0, Direction::Mix},    // not longer than 0.1
        {0.11f, 0, Direction::Left},  // the finger moved left
        {-0.11f, 0, Direction::Right},
        {0, 0.3f, Direction::Down},
        {0.1f, -0.3f, Direction::Up},
        {0.3f, 0.3f, Direction::Mix},  // equal sides ask for nothing
    };
    for (const Case& k : cases) EXPECT_EQ(Element::DragDirection({k.dx, k.dy, 0}), k.want) << k.dx << "," << k.dy;
}

TEST_F(ElementTest, ADragTowardsAPieceAsksForASwap) {
    Make(3, 1, {1, 2, 3});
    Element& e = At(0, 1);
    // 0.11 is just over the limit. The swap is asked for through a queued message, with the
    // dragged piece as element1 and its neighbour as element2.
    e.ProcessDrag({0.11f, 0, 0});
    ASSERT_EQ(Logic().size(), 1u);
    EXPECT_EQ(Logic()[0].type, fh::LogicMessageType::SwitchElement);
    const auto* m = std::any_cast<fh::SwitchMessage>(&Logic()[0].message);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->element1, &e);
    EXPECT_EQ(m->element2, &At(0, 0));
    EXPECT_EQ(m->dir, Direction::Left);
    EXPECT_TRUE(m->checkMatch);
    EXPECT_EQ(m->board, &board);
}

TEST_F(ElementTest, ADragOutOfTheWindowOrOntoAWigglingPieceIsRefused) {
    Make(3, 1, {1, 2, 3});
    Element& edge = At(0, 0);
    const host::Vec3 start = edge.localPosition;
    // There is no cell to the left to swap with, so instead of sending a message the piece leans
    // that way and back. Its collider is off meanwhile and comes on again when the motion has
    // ended.
    edge.ProcessDrag({0.5f, 0, 0});  // left, past the window
    EXPECT_TRUE(Logic().empty());
    EXPECT_FALSE(edge.img.colliderEnabled);
    Step(6);
    EXPECT_LT(edge.localPosition.x, start.x);  // leans left
    StepSeconds(0.3f);
    EXPECT_TRUE(edge.img.colliderEnabled);
    EXPECT_NEAR(edge.localPosition.x, start.x, 1e-4f);

    // The middle piece cannot swap onto a neighbour that cannot be hit.
    At(0, 2).img.colliderEnabled = false;
    At(0, 1).ProcessDrag({-0.5f, 0, 0});
    EXPECT_TRUE(Logic().empty());
    EXPECT_FALSE(At(0, 1).img.colliderEnabled);
}

TEST_F(ElementTest, ThePointerLeavingADraggedPieceTakesTheDrag) {
    Make(3, 1, {1, 2, 3});
    Element& e = At(0, 1);
    board.Logic().isUserCanPlay = true;
    // Sets by hand the state of a drag in progress, so that the exit has something to finish.
    // Leaving 0.5 to the right gives start minus exit = -0.5, which reads as Right.
    e.dragged = true;
    e.dragStartPos = e.WorldPosition();
    board.currentTouchElem = &e;
    board.tapMarkerShown = true;
    e.OnPointerExit(e.WorldPosition() + host::Vec3{0.5f, 0, 0});
    EXPECT_FALSE(e.dragged);
    EXPECT_EQ(board.currentTouchElem, nullptr);
    EXPECT_FALSE(board.tapMarkerShown);
    ASSERT_EQ(Logic().size(), 1u);
    EXPECT_EQ(std::any_cast<fh::SwitchMessage>(Logic()[0].message).dir, Direction::Right);

    // Without play allowed, or while it moves, nothing happens.
    Logic().clear();
    // Each round has one obstacle: first play is forbidden and the piece rests, then play is
    // allowed and the piece moves. A refused exit leaves dragged set, so the drag is not lost.
    for (bool canPlay : {false, true}) {
        board.Logic().isUserCanPlay = canPlay;
        e.dragged = true;
        e.setMoving(canPlay);
        e.OnPointerExit(e.WorldPosition() + host::Vec3{0.5f, 0, 0});
        EXPECT_TRUE(e.dragged);
        e.setMoving(false);
    }
    EXPECT_TRUE(Logic().empty());
}

TEST_F(ElementTest, EachSpecialGoesOffThroughItsEffect) {
    Make(5, 1, {10, 11, 12, 13, 14});
    std::vector<std::string> calls;
    // These recorders replace the removals, so the board keeps its five pieces and each can be set
    // off in turn.
    fh::DealElementTool::FlyRemoveOneTarger = [&](Board&, int r, int c, int bees, int type, bool grass) {
        calls.push_back("bees " + std::to_string(r) + "," + std::to_string(c) + " x" + std::to_string(bees) + " " +
                        std::to_string(type) + (grass ? " grass" : ""));
    };
    fh::DealElementTool::RemoveRow = [&](Board&, int, int c, bool, int) { calls.push_back("row " + std::to_string(c)); };
    fh::DealElementTool::RemoveCol = [&](Board&, int, int c, bool, int) { calls.push_back("col " + std::to_string(c)); };
    fh::DealElementTool::RemoveArea = [&](Board&, int, int c, int side, bool) {
        calls.push_back("area " + std::to_string(c) + " side " + std::to_string(side));
    };
    fh::DealElementTool::RemoveColor = [&](Board&, int colour, Cell* at, bool, int) {
        calls.push_back("colour " + std::to_string(colour) + " at " + std::to_string(at ? at->col : -1));
    };
    board.Logic().BeeLevel = 2;
    // The first argument is true for the bee alone and comes back as grass; the second is a
    // colour, 3 for the colour bomb and -1, meaning none, for the rest. RemoveNum rises by one per
    // piece.
    for (int c = 0; c < 5; ++c) At(0, c).Explode(c == 0, c == 4 ? 3 : -1);
    const std::vector<std::string> want = {"bees 0,0 x2 -1 grass", "row 1", "col 2", "area 3 side 5", "colour 3 at 4"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(board.Logic().RemoveNum, 5);
    // Once only.
    At(0, 1).Explode(false, -1);
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(board.Logic().RemoveNum, 5);
}

TEST_F(ElementTest, AColourBombWithoutColourTakesTheCommonestColour) {
    // Colour 5 stands here three times and 2 twice, so a bomb given -1 as its colour chooses 5.
    Make(6, 1, {14, 2, 5, 5, 2, 5});
    int taken = 0;
    fh::DealElementTool::RemoveColor = [&](Board&, int colour, Cell*, bool, int) { taken = colour; };
    At(0, 0).Explode(false, -1);
    EXPECT_EQ(taken, 5);
}

TEST_F(ElementTest, AtTheLevelEndASpecialAlsoSendsCoins) {
    Make(2, 1, {13, 1});
    board.Logic().BombToGold = true;
    At(0, 0).Explode(false, -1);
    ASSERT_EQ(Logic().size(), 1u);
    EXPECT_EQ(Logic()[0].type, fh::LogicMessageType::GoldFlyToTarget);
    const auto* m = std::any_cast<fh::GoldFlyToTargetMessage>(&Logic()[0].message);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->goldNum, fh::PlayGameData::Instance().gameConfig.ABombCoin);
    EXPECT_EQ(m->endPos.z, 0.0f);
    EXPECT_GT(m->time, 0.0f);
}

TEST_F(ElementTest, ADoubleTapSetsASpecialOffAndCountsAMove) {
    Make(3, 1, {11, 1, 12});
    std::vector<int> rows;
    fh::DealElementTool::RemoveRow = [&](Board&, int r, int, bool, int) { rows.push_back(r); };
    int taps = 0;
    fh::MessageDispatcher::Instance().RegisterMessageHandler(
        fh::MessageDispatcherType::DoubleClickSuccess,
        fh::MessageHandler(this, "tap", [&](std::uint32_t, const std::any& a) {
            taps += std::any_cast<Board*>(a) == &board;
        }));
    At(0, 1).ProcessDoubleClick();  // a colour piece: nothing
    At(0, 0).ProcessDoubleClick();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(board.Logic().TotleMoveCount(), 1);
    EXPECT_TRUE(board.Logic().isMoveCountReduce);
    At(0, 0).ProcessDoubleClick();  // gone off already
    EXPECT_EQ(board.Logic().TotleMoveCount(), 1);
    // Not while it moves, nor under honey.
    At(0, 2).setMoving(true);
    At(0, 2).ProcessDoubleClick();
    // Stopped again before the honey goes on, so that the second try meets honey as its single
    // obstacle. Neither try counts as a tap.
    At(0, 2).setMoving(false);
    board.GetCell(0, 2)->topElement = ElementGenerator::Create(board, 20000, 0, 2, false, false);
    At(0, 2).ProcessDoubleClick();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(At(0, 2).exploded);
}

TEST_F(ElementTest, TreasuresCloseOnce) {
    Make(3, 1, {51, 61, 52});
    // Closing goes one step, 51 to 52 and 61 to 62, and it is color that changes, so code that
    // needs the closed state must read the colour and not the kind. The 52 is closed already and
    // adds neither message.
    At(0, 0).Upgrade();
    At(0, 1).Upgrade();
    At(0, 2).Upgrade();
    EXPECT_EQ(At(0, 0).color, 52);
    EXPECT_EQ(At(0, 1).color, 62);
    EXPECT_EQ(At(0, 2).color, 52);
    EXPECT_EQ(At(0, 0).typeCode(), 51);  // the kind stays
    const auto q = Queued();
    EXPECT_EQ(std::count(q.begin(), q.end(), RenderMessageType::UpgradeTreasure), 1);
    EXPECT_EQ(std::count(q.begin(), q.end(), RenderMessageType::UpgradeNullTreasure), 1);
}

TEST_F(ElementTest, DuringTheBonusASpecialGoesOffBySelfShortlyAfterItIsMade) {
    Make(3, 1, {1, 2, 3});
    int rows = 0;
    fh::DealElementTool::RemoveRow = [&](Board&, int, int, bool, int) { ++rows; };
    board.Logic().setBombAutoBomb(true);
    At(0, 0).CreateBomb(ElementType::HorizontalBomb, false, false, false, true);
    At(0, 1).CreateBomb(ElementType::HorizontalBomb, false, false, false, true);
    // Set after CreateBomb, so the test shows that movement counts when the delay ends, not just
    // when the special is made.
    At(0, 1).setMoving(true);  // one that is falling waits for its landing
    // Seventeen frames, about 0.27 s, are too early; seven more bring it to 0.375 s, and by then
    // the resting piece has gone off.
    StepSeconds(0.25f);
    EXPECT_EQ(rows, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(At(0, 0).exploded);
    EXPECT_FALSE(At(0, 1).exploded);
}

TEST_F(ElementTest, ARuleMadeSpecialHasNoColour) {
    Make(2, 1, {1, 2});
    // A factory-made 11 has its code as colour, but this special ends with -1 in place of colour
    // 2. The sprite still shows the kind, 14.
    At(0, 1).CreateBomb(ElementType::ColorBomb, false, false, true, false);
    Step(1);
    EXPECT_EQ(At(0, 1).color, -1);
    EXPECT_EQ(At(0, 1).typeCode(), 14);
    EXPECT_EQ(At(0, 1).img.sprite, 14);
}

TEST_F(ElementTest, WeightsCarryTheTargetBonusWhileTheTargetIsOpen) {
    Make(2, 1, {1, 2});
    // Colour 2 has no entry and so weighs -1. An open target lifts colour 1 to 4 + 150 = 154, and
    // with nothing left to collect it drops back to 4.
    board.Logic().WeightDic = {{1, 4}};
    EXPECT_EQ(At(0, 0).getWeight(), 4);
    EXPECT_EQ(At(0, 1).getWeight(), -1);
    board_test::Target(board.Logic(), 1, 3);
    EXPECT_EQ(At(0, 0).getWeight(), 154);
    board_test::Target(board.Logic(), 1, 0);
    EXPECT_EQ(At(0, 0).getWeight(), 4);
}

TEST_F(ElementTest, FallSpeedGrowsToItsLimit) {
    Make(1, 1, {1});
    Element& e = At(0, 0);
    const float base = fh::PlayGameData::Instance().gameConfig.DropSpeed;
    EXPECT_FLOAT_EQ(e.moveSpeed, base);
    // Half a second adds 10, so speed grows by 20 per second. The second call would reach base +
    // 20 but stops at the limit of base + 12.
    e.SpeedUp(0.5f);
    EXPECT_FLOAT_EQ(e.moveSpeed, base + 10.0f);
    e.moveMaxSpeed = base + 12.0f;
    e.SpeedUp(0.5f);
    EXPECT_FLOAT_EQ(e.moveSpeed, base + 12.0f);
    e.ResetSpeed();
    EXPECT_FLOAT_EQ(e.moveSpeed, base);
}

}  // namespace
