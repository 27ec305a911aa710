/*
 * Sets up a level controller with one board so that tests can drive single steps and look at the
 * outcome. SetUp installs the match rules, a render manager that plays nothing and handlers that
 * record bus messages in plain vectors. Make then builds the board, ties it to the controller and
 * runs one frame, so it has to come before anything that reads the board. From there a test calls
 * the controller, lets frames pass with Step and compares pieces and recorded messages.
 */
#pragma once
// A level controller outside a scene with a board of its own, the frame loop and a render queue;
// what it sends on the bus is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "core/events/MessageDispatcher.h"
#include "level/controller/GameLogic.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/BoardBuilders.h"
#include "match3/LogicMessages.h"
#include "match3/MatchRules.h"
#include "match3/RemoveMatchTool.h"

class ControllerBoardTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fh::InstallMatchRules();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        render->player = [](const fh::RenderMessageEvent&) {};
        // The tuning lives in a singleton, so a test may change it freely: TearDown writes this
        // copy back.
        savedTuning = fh::PlayGameData::Instance().gameConfig;
        fh::MessageDispatcher& bus = fh::MessageDispatcher::Instance();
        bus.RegisterMessageHandler(fh::MessageDispatcherType::PlayerCanPlay,
                                   fh::MessageHandler(this, "canPlay", [this](std::uint32_t, const std::any& a) {
                                       canPlay.push_back(std::any_cast<bool>(a));
                                   }));
        bus.RegisterMessageHandler(fh::MessageDispatcherType::PingYu,
                                   fh::MessageHandler(this, "praise", [this](std::uint32_t, const std::any& a) {
                                       praise.push_back(std::any_cast<int>(a));
                                   }));
        for (fh::MessageDispatcherType t : {fh::MessageDispatcherType::MoveArea, fh::MessageDispatcherType::MoveMap})
            bus.RegisterMessageHandler(t, fh::MessageHandler(this, "moves", [this](std::uint32_t id, const std::any& a) {
                                           // The pointer form of any_cast gives null for a payload
                                           // of another type, so a wrong message fails the test
                                           // instead of throwing.
                                           const auto* info = std::any_cast<fh::MoveAreaInfo>(&a);
                                           ASSERT_NE(info, nullptr);
                                           moves.push_back({id, *info});
                                       }));
    }
    void TearDown() override {
        fh::PlayGameData::Instance().gameConfig = savedTuning;
        CoreTest::TearDown();
    }
    // Builds the board from its record, as it stands (no reshuffle, no refill of emptied cells).
    fh::Board& Make(const fh::BoardData& d, std::vector<int> weights = {1, 1, 1, 1, 1}) {
        boardPtr = std::make_unique<fh::Board>();
        fh::Board& board = *boardPtr;
        board.SetLogic(&logic);
        board.IsRefeshElementByInit = nullptr;
        // No match check is set while the board is created, so matches in the given map stay as
        // drawn. The real check goes in afterwards, for the play that follows.
        board.RemoveMatchCheck = nullptr;
        board.onCellEmptied = [](fh::Cell&) {};
        logic.probabilityList = std::move(weights);
        logic.WeightDic = fh::PlayGameData::Instance().WeightDic;
        logic.levelData.move = 20;
        EXPECT_TRUE(board.Create(d));
        board.RemoveMatchCheck = fh::RemoveMatchTool::HasMatch;
        logic.currentBoard = &board;
        Step(1);
        // Drops what the first frame sent, so that Opened() counts only what the test itself
        // causes.
        canPlay.clear();
        return board;
    }
    fh::Board& Make(const std::vector<std::string>& art) {
        // The width is taken from the first row, so the art needs at least one row and rows of
        // equal length.
        const int h = static_cast<int>(art.size()), w = static_cast<int>(art.front().size());
        return Make(board_test::Record(w, h, board_test::MapOf(art)));
    }
    // The row comes first, and the cell must exist. The result is null for an empty cell.
    fh::Element* At(int row, int col) { return boardPtr->GetCell(row, col)->element(); }
    // The step end after a step in which a move was spent (or not).
    void EndStep(bool moveSpent) {
        logic.isDestroyAnyThing = moveSpent;
        logic.PlayerControlFinish(*boardPtr);
    }
    int Opened() const { return static_cast<int>(std::count(canPlay.begin(), canPlay.end(), true)); }

    fh::GameLogic logic;
    // Declared after `logic` and so destroyed before it, since the board points to the controller.
    // A second Make replaces the board, which ends the references taken from the first.
    std::unique_ptr<fh::Board> boardPtr;
    fh::RenderManager* render = nullptr;
    fh::DemoConfig savedTuning;
    std::vector<bool> canPlay;
    std::vector<int> praise;
    std::vector<std::pair<std::uint32_t, fh::MoveAreaInfo>> moves;
};

