#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "EngineLevels.h"
#include "BoardBuilders.h"
#include "EngineFixture.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "host/resources.h"
#include "level/controller/LevelFile.h"
#include "match3/Board.h"

namespace {

using board_test::ColumnsDown;
using board_test::PathOf;
using board_test::Record;
using fh::Board;
using fh::BoardData;
using fh::Cell;
using fh::Direction;
using fh::EffectType;
using fh::ElementType;

class BoardTest : public EngineTest {
protected:
    bool Build(Board& b, const BoardData& d, std::vector<int> weights = {1, 1, 1, 1, 1}) {
        b.Logic().probabilityList = std::move(weights);
        return b.Create(d);
    }
};

std::vector<EffectType> TilesAt(const Board& b, int row, int col) {
    std::vector<EffectType> out;
    for (const auto& t : b.borderTiles)
        if (t.row == row && t.col == col) out.push_back(t.tile);
    return out;
}

// A ready match for the tests: three of one colour in a row through the piece.
bool RowOfThree(Board& b, fh::Element& piece) {
    int run = 1;
    for (int dc : {-1, 1})
        for (int c = piece.col() + dc; b.GetCell(piece.row(), c) && b.GetCell(piece.row(), c)->GetColor() == piece.color; c += dc) ++run;
    return run >= 3;
}

TEST_F(BoardTest, CellPositionsCentreTheGrid) {
    struct Case {
        int w, h, row, col;
        float x, y;
    };
    const std::vector<Case> cases = {
        {9, 9, 0, 0, -3.12f, -3.12f},
        {9, 9, 8, 8, 3.12f, 3.12f},
        {9, 9, 4, 4, 0.0f, 0.0f},
        {3, 2, 0, 0, -0.78f, -0.39f},
        {3, 2, 1, 2, 0.78f, 0.39f},
        {1, 1, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        Board b;
        BoardData d = Record(k.w, k.h, std::vector<int>(static_cast<std::size_t>(k.w * k.h), 1));
        ColumnsDown(d);
        ASSERT_TRUE(Build(b, d));
        EXPECT_EQ(b.MaxCol, k.w);
        EXPECT_EQ(b.MaxRow, k.h);
        EXPECT_NEAR(b.CellX(k.col), k.x, 1e-5) << k.w << "x" << k.h;
        EXPECT_NEAR(b.CellY(k.row), k.y, 1e-5) << k.w << "x" << k.h;
    }
}

TEST_F(BoardTest, TwoCellPathsTakeTheirDirections) {
    struct Case {
        int toCol, toRow;
        Direction dir, prev;
    };
    const std::vector<Case> cases = {
        {1, 2, Direction::Up, Direction::Down},
        {2, 1, Direction::Right, Direction::Left},
        {0, 1, Direction::Left, Direction::Right},
        {1, 0, Direction::Down, Direction::Up},
    };
    for (const Case& k : cases) {
        Board b;
        BoardData d = Record(3, 3, std::vector<int>(9, 1));
        d.pathList.push_back(PathOf({{1, 1}, {k.toCol, k.toRow}}));
        ASSERT_TRUE(Build(b, d));
        Cell* head = b.GetCell(1, 1);
        Cell* tail = b.GetCell(k.toRow, k.toCol);
        EXPECT_TRUE(head->isHead);
        EXPECT_TRUE(tail->isTail);
        EXPECT_EQ(head->NextCell, tail);
        EXPECT_EQ(tail->PreCell, head);
        EXPECT_EQ(head->PreCell, nullptr);
        EXPECT_EQ(head->pathDirection(), k.dir);
        EXPECT_EQ(tail->pathDirection(), k.dir);  // the tail keeps its predecessor's flow
        EXPECT_EQ(tail->previousDirection, k.prev);
        EXPECT_EQ(head->previousDirection, k.prev);
        EXPECT_EQ(b.HeadCellCollect, std::vector<Cell*>{head});
    }
}

TEST_F(BoardTest, OneCellPathIsAHeadFlowingDown) {
    Board b;
    BoardData d = Record(1, 1, {1});
    d.pathList.push_back(PathOf({{0, 0}}));
    ASSERT_TRUE(Build(b, d));
    Cell* c = b.GetCell(0, 0);
    EXPECT_TRUE(c->isHead);
    EXPECT_FALSE(c->isTail);
    EXPECT_EQ(c->pathDirection(), Direction::Down);
    EXPECT_EQ(c->previousDirection, Direction::Down);
}

TEST_F(BoardTest, ALaterPathsLinksWin) {
    Board b;
    BoardData d = Record(2, 3, std::vector<int>(6, 1));
    d.pathList.push_back(PathOf({{0, 2}, {0, 1}, {0, 0}}));  // column 0 downwards
    d.pathList.push_back(PathOf({{1, 1}, {0, 1}, {0, 0}}));  // joins it from the right
    ASSERT_TRUE(Build(b, d));
    Cell* shared = b.GetCell(1, 0);
    EXPECT_EQ(shared->PreCell, b.GetCell(1, 1));
    EXPECT_EQ(shared->previousDirection, Direction::Right);
    EXPECT_EQ(shared->NextCell, b.GetCell(0, 0));
    EXPECT_EQ(shared->pathDirection(), Direction::Down);
    EXPECT_FALSE(shared->isHead);
    EXPECT_TRUE(b.GetCell(0, 0)->isTail);
    EXPECT_EQ(b.GetCell(0, 0)->PreCell, shared);
    EXPECT_EQ(b.HeadCellCollect, (std::vector<Cell*>{b.GetCell(2, 0), b.GetCell(1, 1)}));
}

TEST_F(BoardTest, AJumpBetweenNonNeighboursIsAPortal) {
    Board b;
    BoardData d = Record(3, 3, std::vector<int>(9, 1));
    d.pathList.push_back(PathOf({{0, 2}, {0, 1}, {2, 0}}));
    ASSERT_TRUE(Build(b, d));
    Cell* entrance = b.GetCell(1, 0);
    Cell* exit = b.GetCell(0, 2);
    EXPECT_TRUE(entrance->isPortalEnter);
    EXPECT_FALSE(entrance->isPortalExit);
    EXPECT_TRUE(exit->isPortalExit);
    EXPECT_EQ(entrance->pathDirection(), Direction::Down);  // the head's flow, not the jump's
    EXPECT_EQ(exit->pathDirection(), Direction::Right);
    ASSERT_EQ(b.portalEffects.size(), 2u);
    EXPECT_EQ(b.portalEffects[0].cell, exit);  // rows are scanned from the bottom
    EXPECT_FLOAT_EQ(b.portalEffects[0].rotation, 90.0f);
    EXPECT_EQ(b.portalEffects[1].cell, entrance);
    EXPECT_FLOAT_EQ(b.portalEffects[1].rotation, 180.0f);
}

TEST_F(BoardTest, AHeadThatJumpsIsMarkedButGetsNoEffect) {
    Board b;
    BoardData d = Record(3, 3, std::vector<int>(9, 1));
    d.pathList.push_back(PathOf({{0, 2}, {2, 0}}));
    ASSERT_TRUE(Build(b, d));
    EXPECT_TRUE(b.GetCell(2, 0)->isPortalEnter);
    EXPECT_TRUE(b.GetCell(0, 2)->isPortalExit);
    ASSERT_EQ(b.portalEffects.size(), 1u);
    EXPECT_EQ(b.portalEffects[0].cell, b.GetCell(0, 2));
}

TEST_F(BoardTest, BorderTilesFollowTheEdge) {
    struct Case {
        std::string name;
        int w, h;
        std::vector<int> map;
        int row, col;
        std::vector<EffectType> want;
    };
    const std::vector<EffectType> corners = {EffectType::Border_Left_Up_Line, EffectType::Border_Right_Up_Line,
                                             EffectType::Border_Left_Down_Line, EffectType::Border_Right_Down_Line};
    const std::vector<Case> cases = {
        {"1x1 red", 1, 1, {5}, 0, 0, corners},
        {"1x1 port", 1, 1, {-5}, 0, 0, corners},
        {"1x1 no cell", 1, 1, {-1}, 0, 0, {}},
        {"hole in a ring", 3, 3, {1, 1, 1, 1, -1, 1, 1, 1, 1}, 1, 1,
         {EffectType::Border_Left_Up_Line_N, EffectType::Border_Right_Up_Line_N, EffectType::Border_Left_Down_Line_N,
          EffectType::Border_Right_Down_Line_N}},
        {"top of a ring", 3, 3, {1, 1, 1, 1, -1, 1, 1, 1, 1}, 2, 1, {EffectType::Border_Up_Line}},
        {"port hole is board", 3, 3, {1, 1, 1, 1, -4, 1, 1, 1, 1}, 1, 1, {}},
        {"left of a 3x3", 3, 3, std::vector<int>(9, 1), 1, 0, {EffectType::Border_Left_Line}},
        {"middle of a 3x3", 3, 3, std::vector<int>(9, 1), 1, 1, {}},
        {"left end of a row", 3, 1, {1, 1, 1}, 0, 0,
         {EffectType::Border_Left_Up_Line, EffectType::Border_Up_SLine2, EffectType::Border_Left_Down_Line,
          EffectType::Border_Down_SLine1}},
        {"middle of a row", 3, 1, {1, 1, 1}, 0, 1, {EffectType::Border_Up_Line, EffectType::Border_Down_Line}},
    };
    for (const Case& k : cases) {
        Board b;
        ASSERT_TRUE(Build(b, Record(k.w, k.h, k.map))) << k.name;
        EXPECT_EQ(TilesAt(b, k.row, k.col), k.want) << k.name;
    }
}

TEST_F(BoardTest, OneRedCellBuildsOneRedPiece) {
    Board b;
    ASSERT_TRUE(Build(b, Record(1, 1, {5})));
    ASSERT_NE(b.GetCell(0, 0)->element(), nullptr);
    EXPECT_EQ(b.GetCell(0, 0)->element()->color, 5);
    EXPECT_EQ(b.pieces().size(), 1u);
    EXPECT_EQ(b.borderTiles.size(), 4u);
}

TEST_F(BoardTest, MapCodesFillTheLayers) {
    Board b;
    // bottom row: no piece, a bee; top row: a 1x2 vase under bramble 3, grass and red, a port with its Row mark
    BoardData d = Record(2, 2, {99, 10, 1013605, -2});
    ASSERT_TRUE(Build(b, d));
    Cell* layered = b.GetCell(1, 0);
    ASSERT_NE(layered->lastElement, nullptr);
    EXPECT_EQ(layered->lastElement->color, 1000000);
    EXPECT_EQ(layered->topElement->color, 13000);
    EXPECT_EQ(layered->bottomElement->color, 600);
    EXPECT_EQ(layered->element()->color, 5);
    EXPECT_TRUE(layered->isHavaGrass);
    EXPECT_TRUE(layered->isInVase);
    EXPECT_TRUE(b.GetCell(0, 0)->isInVase);  // the vase reaches one row down
    EXPECT_EQ(b.GetCell(0, 0)->element(), nullptr);
    EXPECT_EQ(b.GetCell(0, 1)->element()->color, -1);
    EXPECT_EQ(b.GetCell(0, 1)->element()->type(), ElementType::FlyBomb);
    Cell* port = b.GetCell(1, 1);
    EXPECT_TRUE(port->empty);
    EXPECT_TRUE(port->isPort);
    EXPECT_EQ(port->element(), nullptr);
    EXPECT_EQ(port->topElement, nullptr);
    ASSERT_EQ(b.portMarkers.size(), 1u);
    EXPECT_EQ(b.portMarkers[0]->type(), ElementType::Row);
    EXPECT_EQ(b.Logic().totalNumBeGrass, 3 - 1);  // three cells of code 0 or more, one already grass
}

TEST_F(BoardTest, EmptyUnblockedCellsAskForTheirRefill) {
    Board b;
    std::vector<Cell*> asked;
    b.onCellEmptied = [&](Cell& c) { asked.push_back(&c); };
    ASSERT_TRUE(Build(b, Record(3, 1, {99, 10099, 1})));
    EXPECT_EQ(asked, std::vector<Cell*>{b.GetCell(0, 0)});  // the bramble cell is blocked
}

TEST_F(BoardTest, SpawnerMarkersShowTheKindAlongTheFlow) {
    Board b;
    BoardData d = Record(3, 3, std::vector<int>(9, 1));
    d.pathList.push_back(PathOf({{1, 2}, {1, 1}, {1, 0}}));
    d.pathList.push_back(PathOf({{0, 0}, {0, 1}, {0, 2}}));
    d.createrList.push_back({2, 10, {1, 2}});
    d.createrList.push_back({5, 10, {0, 0}});
    d.createrList.push_back({9, 10, {1, 2}});
    ASSERT_TRUE(Build(b, d));
    ASSERT_EQ(b.spawnerMarkers.size(), 3u);
    EXPECT_EQ(b.spawnerMarkers[0].picture, ElementType::CreaterTipFly);
    EXPECT_FLOAT_EQ(b.spawnerMarkers[0].rotation, 0.0f);
    EXPECT_EQ(b.spawnerMarkers[1].picture, ElementType::CreaterTipColor);
    EXPECT_FLOAT_EQ(b.spawnerMarkers[1].rotation, 180.0f);
    EXPECT_EQ(b.spawnerMarkers[2].picture, ElementType::None);
}

TEST_F(BoardTest, JewelExitsOnlyWhenJewelsAreATarget) {
    for (bool jewelTarget : {false, true}) {
        Board b;
        if (jewelTarget) board_test::Target(b.Logic(), 22, 1);
        BoardData d = Record(2, 2, std::vector<int>(4, 1));
        ColumnsDown(d);
        ASSERT_TRUE(Build(b, d));
        EXPECT_EQ(b.jewelTips.size(), jewelTarget ? 2u : 0u);
    }
}

TEST_F(BoardTest, AnOpenConveyorBeltsOnlyItsMiddle) {
    Board b;
    BoardData d = Record(3, 1, {1, 2, 3});
    d.transporterPathList = std::vector<fh::Path>{PathOf({{0, 0}, {1, 0}, {2, 0}})};
    ASSERT_TRUE(Build(b, d));
    ASSERT_EQ(b.trackTiles.size(), 1u);
    const auto& t = b.trackTiles[0];
    EXPECT_EQ(t.cell, b.GetCell(0, 1));
    EXPECT_EQ(t.code, ElementType::TransporterBian);
    EXPECT_TRUE(t.animate);
    EXPECT_FLOAT_EQ(t.rotation, 180.0f);
    EXPECT_EQ(b.GetCell(0, 1)->bottomElement->color, 302);
    EXPECT_EQ(b.GetCell(0, 0)->bottomElement, nullptr);
    EXPECT_EQ(b.GetCell(0, 2)->TransNextCell, b.GetCell(0, 0));  // the links close the loop
    EXPECT_EQ(b.GetCell(0, 0)->TransPreCell, b.GetCell(0, 2));
    EXPECT_TRUE(b.GetCell(0, 0)->isTransHead);
    EXPECT_TRUE(b.GetCell(0, 2)->isTransTail);
    EXPECT_EQ(b.transporterCellDic.at(0), (std::vector<Cell*>{b.GetCell(0, 0), b.GetCell(0, 1), b.GetCell(0, 2)}));
}

TEST_F(BoardTest, AClosedConveyorWithTurnsHasStaticCorners) {
    Board b;
    BoardData d = Record(2, 2, {1, 2, 3, 4});
    d.transporterPathList = std::vector<fh::Path>{PathOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    ASSERT_TRUE(Build(b, d));
    struct Want {
        int row, col;
        float rotation, sx, sy;
    };
    const std::vector<Want> wants = {
        {0, 0, 0.0f, -1.0f, -1.0f}, {0, 1, -90.0f, 1.0f, 1.0f}, {1, 1, 0.0f, 1.0f, 1.0f}, {1, 0, 90.0f, 1.0f, 1.0f}};
    ASSERT_EQ(b.trackTiles.size(), 4u);
    for (std::size_t i = 0; i < wants.size(); ++i) {
        const auto& t = b.trackTiles[i];
        EXPECT_EQ(t.cell, b.GetCell(wants[i].row, wants[i].col)) << i;
        EXPECT_EQ(t.code, ElementType::TransporterJiao) << i;
        EXPECT_FALSE(t.animate) << i;
        EXPECT_FLOAT_EQ(t.rotation, wants[i].rotation) << i;
        EXPECT_FLOAT_EQ(t.scaleX, wants[i].sx) << i;
        EXPECT_FLOAT_EQ(t.scaleY, wants[i].sy) << i;
    }
    EXPECT_EQ(b.GetCell(1, 0)->transPathDirection, Direction::Down);
    EXPECT_EQ(b.GetCell(0, 0)->transPrePathDirection, Direction::Down);
}

TEST_F(BoardTest, ACatPathRunsFromTheFishToTheCat) {
    Board b;
    BoardData d = Record(3, 2, {1, 2, 3, 4, 5, 1});
    d.catPathList = std::vector<fh::Path>{PathOf({{0, 1}, {1, 1}, {2, 1}, {2, 0}})};
    ASSERT_TRUE(Build(b, d));
    Cell* head = b.GetCell(1, 0);
    Cell* tail = b.GetCell(0, 2);
    EXPECT_TRUE(head->isCatHead);
    EXPECT_TRUE(tail->isCatTail);
    EXPECT_EQ(head->element()->color, 25);
    EXPECT_EQ(head->element()->type(), ElementType::Fish);
    EXPECT_EQ(b.FishCellDic.at(0), head->element());
    EXPECT_EQ(tail->element()->color, 24);
    EXPECT_EQ(tail->element()->type(), ElementType::Cat);
    EXPECT_EQ(tail->bottomElement, nullptr);  // no track under the cat
    EXPECT_EQ(tail->CatNextCell, head);
    // the head is entered from the tail's closing link (Up) and leaves Right: a corner
    ASSERT_NE(head->bottomElement, nullptr);
    EXPECT_EQ(head->bottomElement->color, 303);
    ASSERT_NE(b.GetCell(1, 1)->bottomElement, nullptr);
    EXPECT_EQ(b.GetCell(1, 1)->bottomElement->color, 304);
    ASSERT_NE(b.GetCell(1, 2)->bottomElement, nullptr);
    EXPECT_EQ(b.GetCell(1, 2)->bottomElement->color, 303);
    ASSERT_EQ(b.trackTiles.size(), 3u);
    for (const auto& t : b.trackTiles) EXPECT_TRUE(t.animate);
    EXPECT_EQ(b.catCellDic.at(0).size(), 4u);
}

TEST_F(BoardTest, MovingCountNeverGoesBelowZeroAndHoldsPlay) {
    Board b;
    std::vector<int> written;
    b.onMovingCountWritten = [&](int v) { written.push_back(v); };
    std::vector<bool> playerCanPlay;
    auto& bus = fh::MessageDispatcher::Instance();
    fh::MessageHandler h(this, "moving", [&](std::uint32_t, const std::any& a) { playerCanPlay.push_back(std::any_cast<bool>(a)); });
    bus.RegisterMessageHandler(fh::MessageDispatcherType::PlayerCanPlay, h);
    b.setMovingCount(2);
    b.setMovingCount(b.movingCount() - 1);
    b.setMovingCount(-3);
    bus.UnRegisterMessageHandler(fh::MessageDispatcherType::PlayerCanPlay, h);
    EXPECT_EQ(b.movingCount(), 0);
    EXPECT_EQ(written, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(playerCanPlay, (std::vector<bool>{false, false, false}));
}

TEST_F(BoardTest, ThreeRedsInARowLoseTheirReadyMatch) {
    Board b;
    b.RemoveMatchCheck = RowOfThree;
    ASSERT_TRUE(Build(b, Record(3, 1, {5, 5, 5})));
    EXPECT_EQ(b.GetCell(0, 0)->GetColor(), 5);
    EXPECT_EQ(b.GetCell(0, 1)->GetColor(), 5);
    EXPECT_NE(b.GetCell(0, 2)->GetColor(), 5);
}

TEST_F(BoardTest, RefreshBoardLeavesNoReadyMatchAndKeepsSpecialObstacles) {
    Board b;
    ASSERT_TRUE(Build(b, Record(5, 1, {1, 1, 1, 22, 1})));  // no match test while building
    b.RemoveMatchCheck = RowOfThree;
    b.RefreshBoard();
    for (int col = 0; col < 5; ++col) {
        fh::Element* e = b.GetCell(0, col)->element();
        EXPECT_FALSE(RowOfThree(b, *e)) << col;
    }
    EXPECT_EQ(b.GetCell(0, 3)->GetColor(), 22);
}

TEST_F(BoardTest, RandomColoursFollowTheWeights) {
    Board b;
    ASSERT_TRUE(Build(b, Record(8, 8, std::vector<int>(64, 0)), {0, 0, 5, 0, 5, 0, 0}));
    EXPECT_EQ(b.colorList, (std::vector<int>{3, 5}));
    int threes = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int colour = b.GetCell(r, c)->GetColor();
            EXPECT_TRUE(colour == 3 || colour == 5);
            threes += colour == 3;
        }
    EXPECT_GT(threes, 0);
    EXPECT_LT(threes, 64);
}

TEST_F(BoardTest, ARecordWithoutAreasOrWithABadMapIsRefused) {
    BoardData noArea = Record(2, 2, {1, 1, 1, 1});
    noArea.areaList.clear();
    BoardData shortMap = Record(2, 2, {1, 1, 1});
    for (const BoardData& d : {noArea, shortMap}) {
        Board b;
        EXPECT_FALSE(Build(b, d));
        EXPECT_EQ(b.pieces().size(), 0u);
    }
}

class AuthoredBoardTest : public BoardTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        host::Resources::SetRoot(engine_levels::Dir());
        fh::GlobalVariables::probabilityList.reset();
    }
    void TearDown() override {
        fh::GlobalVariables::probabilityList.reset();
        BoardTest::TearDown();
    }
    std::vector<int> Colours(int seed, fh::LevelData& level) {
        engine().rng().Seed(static_cast<std::uint64_t>(seed));
        Board b;
        EXPECT_TRUE(b.Create(level, 0));
        std::vector<int> out;
        for (int r = 0; r < b.MaxRow; ++r)
            for (int c = 0; c < b.MaxCol; ++c) out.push_back(b.GetCell(r, c)->GetColor());
        return out;
    }
};

TEST_P(AuthoredBoardTest, EveryBoardBuildsWithItsPieces) {
    fh::LevelData level;
    ASSERT_TRUE(fh::LevelFile::Load(GetParam(), level));
    for (std::size_t i = 0; i < level.boardData.size(); ++i) {
        Board b;
        ASSERT_TRUE(b.Create(level, static_cast<int>(i)));
        const auto& d = level.boardData[i];
        for (int r = 0; r < d.height; ++r)
            for (int c = 0; c < d.width; ++c) {
                const int code = d.map[static_cast<std::size_t>(r * d.width + c)];
                Cell* cell = b.GetCell(r, c);
                EXPECT_EQ(cell->empty, code < 0);
                if (code < 0 || code % 100 == 99) continue;
                ASSERT_NE(cell->element(), nullptr) << r << "," << c;
                if (code % 100 == 0) {
                    EXPECT_NE(std::find(b.colorList.begin(), b.colorList.end(), cell->GetColor()), b.colorList.end());
                }
            }
        EXPECT_FALSE(b.HeadCellCollect.empty());
        EXPECT_FALSE(b.borderTiles.empty());
    }
}

TEST_P(AuthoredBoardTest, OneSeedGivesOneBoard) {
    fh::LevelData level;
    ASSERT_TRUE(fh::LevelFile::Load(GetParam(), level));
    const auto first = Colours(77, level);
    EXPECT_EQ(Colours(77, level), first);
    EXPECT_NE(Colours(78, level), first);
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredBoardTest, ::testing::Values(1, 2, 3));

}  // namespace
