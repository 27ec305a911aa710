// Conveyor belts carry their pieces one cell on, fish swim towards their cat; both at the end of a
// step with a spent move.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/audio/AudioManager.h"
#include "host/audio.h"
#include "host/material.h"
#include "level/controller/ControllerBoardFixture.h"
#include "level/controller/GameLogic.h"
#include "match3/Board.h"
#include "match3/BoardBuilders.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::PathOf;
using board_test::Record;
using fh::Board;
using fh::BoardData;
using fh::Cell;
using fh::Element;
using fh::GameLogic;

constexpr int kTop = 10001;  // a bramble over colour 1

int Frames(float seconds) { return static_cast<int>(seconds * 64.0f); }

class BeltsAndFishTest : public ControllerBoardTest {
protected:
    // A one-row board; `belt` and `cats` run through (column, row) cells.
    Board& Row(std::vector<int> map, std::vector<fh::Path> belts, std::vector<fh::Path> cats = {}) {
        const int w = static_cast<int>(map.size());
        BoardData d = Record(w, 1, std::move(map));
        if (!belts.empty()) d.transporterPathList = belts;
        if (!cats.empty()) d.catPathList = cats;
        return Make(d);
    }
    Element* Top(int col) { return boardPtr->GetCell(0, col)->topElement; }
    // The piece standing in (0, col) as the model has it: the cell's piece with its own place.
    void ExpectAt(int col, const Element* piece) {
        SCOPED_TRACE(col);
        ASSERT_EQ(At(0, col), piece);
        if (!piece) return;
        EXPECT_EQ(piece->row(), 0);
        EXPECT_EQ(piece->col(), col);
        EXPECT_EQ(piece->localPosition, fh::ProcessTool::GetPosition(*boardPtr, 0, col));
    }
};

TEST_F(BeltsAndFishTest, AClosedBeltOfThreeMovesEachPieceOnAndHoldsTheBoardUntilItsCheck) {
    Board& board = Row({1, 2, kTop + 3}, {PathOf({{0, 0}, {1, 0}, {2, 0}})});
    Element* a = At(0, 0);
    Element* b = At(0, 1);
    Element* c = At(0, 2);
    Element* bramble = Top(2);
    ASSERT_NE(bramble, nullptr);
    logic.StartTransporter(board);
    EXPECT_EQ(board.movingCount(), 1);
    Step(Frames(GameLogic::BeltStepTime) + 2);
    ExpectAt(1, a);
    ExpectAt(2, b);
    ExpectAt(0, c);
    // The top layer rides along; a cell whose predecessor had none is left without.
    EXPECT_EQ(Top(0), bramble);
    EXPECT_EQ(bramble->col(), 0);
    EXPECT_EQ(Top(2), nullptr);
    EXPECT_EQ(board.movingCount(), 1);
    Step(Frames(GameLogic::BeltCheckTime - GameLogic::BeltStepTime) + 1);
    EXPECT_EQ(board.movingCount(), 0);
}

TEST_F(BeltsAndFishTest, TheTracksScrollWhileTheBeltsRunAndStandAfter) {
    Board& board = Row({1, 2, 3, 4}, {PathOf({{0, 0}, {1, 0}}), PathOf({{2, 0}, {3, 0}})});
    ASSERT_EQ(board.transMatList.size(), 2u);
    auto offset = [&](std::size_t belt) { return board.transMatList[belt].GetTextureOffset(host::Material::kMainTex).x; };
    logic.StartTransporter(board);
    Step(Frames(0.15f));
    const float early = offset(0);
    EXPECT_GT(early, 0.0f);
    EXPECT_EQ(offset(1), early);
    Step(Frames(GameLogic::BeltCheckTime));
    const float last = offset(0);
    EXPECT_GT(last, early);
    EXPECT_LT(last, GameLogic::BeltScrollTime + 1e-4f);
    Step(10);
    EXPECT_EQ(offset(0), last);
}

TEST_F(BeltsAndFishTest, UnderTwoCellsOffTheFieldACopySlidesIntoTheGapWhileThePieceComesOutBeyond) {
    // Cells 1 and 2 are not part of the field; the belt runs under them from 0 to 3.
    Board& board = Row({1, -1, -1, 2, 3}, {PathOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})});
    Element* a = At(0, 0);
    Element* b = At(0, 3);
    Element* c = At(0, 4);
    const std::size_t pieces = board.pieces().size();
    logic.StartTransporter(board);
    // Halfway: a copy of A is on its way into the gap, A itself out of it.
    Step(Frames(GameLogic::BeltStepTime / 2));
    ASSERT_EQ(board.pieces().size(), pieces + 1);
    const Element* copy = board.pieces().back().get();
    EXPECT_EQ(copy->img.sprite, a->img.sprite);
    const host::Vec3 p0 = fh::ProcessTool::GetPosition(board, 0, 0), p1 = fh::ProcessTool::GetPosition(board, 0, 1);
    const host::Vec3 p2 = fh::ProcessTool::GetPosition(board, 0, 2), p3 = fh::ProcessTool::GetPosition(board, 0, 3);
    EXPECT_GT(copy->localPosition.x, p0.x);
    EXPECT_LT(copy->localPosition.x, p1.x);
    EXPECT_GT(a->localPosition.x, p2.x);
    EXPECT_LT(a->localPosition.x, p3.x);
    Step(Frames(GameLogic::BeltStepTime / 2) + 3);
    EXPECT_EQ(board.pieces().size(), pieces);
    ExpectAt(3, a);
    ExpectAt(4, b);
    ExpectAt(0, c);
}

TEST_F(BeltsAndFishTest, TheBeltSoundPlaysAtMostOnceInATenthOfASecond) {
    host::Audio::EnableDevice(false);
    auto& audio = engine().CreateObject("AudioManager").Add<fh::AudioManager>();
    Step(1);
    Board& board = Row({1, 2, 3}, {PathOf({{0, 0}, {1, 0}}), PathOf({{2, 0}})});
    logic.StartTransporter(board);
    logic.StartTransporter(board);
    ASSERT_NE(audio.Sound("CarpetMove"), nullptr);
    EXPECT_EQ(audio.Sound("CarpetMove")->OnceCount(), 1);
    Step(8);
    logic.StartTransporter(board);
    EXPECT_EQ(audio.Sound("CarpetMove")->OnceCount(), 2);
    host::Audio::Shutdown();
}

// A cat path along the row: the fish at its head, the cat at its tail.
fh::Path CatPath(int cells) {
    fh::Path p;
    for (int c = 0; c < cells; ++c) p.v.push_back({c, 0});
    return p;
}

TEST_F(BeltsAndFishTest, AFishHitOnceSwimsThreeCellsSwappingWithThePieceAheadAndEatingItsTrack) {
    Board& board = Row({1, 2, 3, 4, 5, 6}, {}, {CatPath(6)});
    ASSERT_EQ(board.FishCellDic.size(), 1u);
    Element* fish = board.FishCellDic.at(0);
    ASSERT_EQ(At(0, 0), fish);
    Element* p1 = At(0, 1);
    Element* p2 = At(0, 2);
    Element* p3 = At(0, 3);
    Element* track3 = board.GetCell(0, 3)->bottomElement;
    ASSERT_NE(track3, nullptr);
    const std::vector<int> left = logic.levelData.targetListByCollect;
    fh::ProcessTool::ProcessFish(board, board.GetCell(0, 0));
    ASSERT_EQ(fish->FindFishCount, 3);

    logic.StartFindFish(board);
    EXPECT_GT(board.movingCount(), 0);  // the swim holds the board like any piece in motion
    Step(Frames(GameLogic::FishStepTime) + 1);
    ExpectAt(1, fish);
    ExpectAt(0, p1);
    Step(Frames(2 * GameLogic::FishStepTime) + 2);
    ExpectAt(3, fish);
    ExpectAt(0, p1);
    ExpectAt(1, p2);
    ExpectAt(2, p3);
    EXPECT_EQ(fish->FindFishCount, 0);
    // The tracks it swam onto are gone, uncounted; the one ahead is still there.
    EXPECT_EQ(board.GetCell(0, 3)->bottomElement, nullptr);
    EXPECT_FALSE(board.Owns(track3));
    EXPECT_NE(board.GetCell(0, 4)->bottomElement, nullptr);
    EXPECT_EQ(logic.levelData.targetListByCollect, left);
    Step(Frames(GameLogic::FishEndTime));
    EXPECT_EQ(board.movingCount(), 0);
    EXPECT_TRUE(logic.MovedFishCell.empty());
}

TEST_F(BeltsAndFishTest, AFishFacingATopLayerKnocksOnItWithAStepAndSwimsOnOnceItIsGone) {
    Board& board = Row({1, kTop + 2, 3, 4}, {}, {CatPath(4)});
    Element* fish = board.FishCellDic.at(0);
    fish->FindFishCount = 2;
    logic.StartFindFish(board);
    EXPECT_EQ(fish->FindFishCount, 1);
    ExpectAt(0, fish);
    Step(Frames(0.5f));
    // The bramble took the hit; the retry swam into its cell.
    EXPECT_EQ(Top(1), nullptr);
    ExpectAt(1, fish);
    EXPECT_EQ(fish->FindFishCount, 0);
}

TEST_F(BeltsAndFishTest, AFishReachingTheCatVanishesLeavesItsCellEmptyAndTheCatCounts) {
    logic.levelData.targetList.assign(14, 0);
    logic.levelData.targetListByCollect.assign(14, 0);
    logic.levelData.targetList[13] = 1;
    logic.levelData.targetListByCollect[13] = 1;
    logic.tarIDArray = fh::ProcessTool::TargetIds(logic.levelData.targetList);
    Board& board = Row({1, 2, 3}, {}, {CatPath(3)});
    Element* fish = board.FishCellDic.at(0);
    Element* plain = At(0, 1);
    ASSERT_TRUE(board.GetCell(0, 2)->isCat());
    fish->FindFishCount = 3;
    logic.StartFindFish(board);
    Step(Frames(2 * GameLogic::FishStepTime) + 4);
    EXPECT_EQ(logic.levelData.targetListByCollect[13], 0);
    EXPECT_FALSE(board.Owns(fish));
    EXPECT_TRUE(board.FishCellDic.empty());
    ExpectAt(0, plain);
    EXPECT_EQ(At(0, 1), nullptr);
    Step(Frames(0.5f));
    EXPECT_EQ(board.movingCount(), 0);
}

TEST_F(BeltsAndFishTest, AFishReachingACatAlreadyTakenVanishesThereInsteadOfSwimmingRound) {
    Board& board = Row({1, 2, 3}, {}, {CatPath(3)});
    Element* fish = board.FishCellDic.at(0);
    Cell* catCell = board.GetCell(0, 2);
    // A blast took the cat: its cell is empty.
    board.DestroyPiece(catCell->element());
    catCell->setElement(nullptr);
    fish->FindFishCount = 5;
    logic.StartFindFish(board);
    Step(Frames(3 * GameLogic::FishStepTime) + 4);
    EXPECT_FALSE(board.Owns(fish));
    EXPECT_EQ(At(0, 2), nullptr);
    EXPECT_EQ(At(0, 1), nullptr);
    EXPECT_NE(At(0, 0), nullptr);
    Step(Frames(0.5f));
    EXPECT_EQ(board.movingCount(), 0);
}

TEST_F(BeltsAndFishTest, TheStepEndRunsFishAndBeltsOnceAfterASpentMoveAndEndsWhenTheyAreDone) {
    Board& board = Row({1, 2, 3, 4, 5, 6}, {PathOf({{4, 0}, {5, 0}})}, {CatPath(4)});
    Element* fish = board.FishCellDic.at(0);
    fish->FindFishCount = 1;
    logic.isMoveCountReduce = true;
    logic.StepFinish = 1.0f;
    logic.StepEndUpdate(1.0f / 64.0f);
    // Both started in this frame; the step end waits.
    EXPECT_FALSE(logic.IsReadyToFindFish);
    EXPECT_FALSE(logic.IsReadyToTrasport);
    EXPECT_TRUE(logic.isMoveCountReduce);
    EXPECT_GT(board.movingCount(), 0);
    int frames = 0;
    while (logic.isMoveCountReduce && frames < 200) {
        Step(1);
        logic.StepEndUpdate(1.0f / 64.0f);
        ++frames;
    }
    // The step ended once the belt's check was over and the board had been still for 0.4 s.
    EXPECT_FALSE(logic.isMoveCountReduce);
    EXPECT_GT(frames, Frames(GameLogic::BeltCheckTime + GameLogic::StillTime) - 1);
    EXPECT_LT(frames, Frames(GameLogic::BeltCheckTime + GameLogic::StillTime) + 4);
    EXPECT_TRUE(logic.IsReadyToFindFish);
    EXPECT_TRUE(logic.IsReadyToTrasport);
    ExpectAt(1, fish);

    // Without a spent move neither moves.
    Element* on4 = At(0, 4);
    logic.StepFinish = 1.0f;
    logic.StepEndUpdate(1.0f / 64.0f);
    Step(40);
    ExpectAt(4, on4);
    ExpectAt(1, fish);
}

}  // namespace
