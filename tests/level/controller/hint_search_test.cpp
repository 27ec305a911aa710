/*
 * Checks the search for a playable move and the reshuffle that follows when there is none.
 * SetTipTarget keeps the best move offered to it; isDie searches a board, leaves its finds in
 * tipTarget and Bomb, and returns true when there is nothing to play. IsRefeshElementByInit builds
 * on that test and reshuffles a dead board a limited number of times. The tests run these on small
 * hand-written maps, with the board's creation hooks held off so that the map stays as written,
 * and follow the reshuffle through captured log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match3/BoardBuilders.h"
#include "core/debug/DebugUtils.h"
#include "level/controller/GameLogic.h"
#include "match3/Board.h"
#include "match3/RemoveCheckInfo.h"
#include "match3/RemoveMatchTool.h"

namespace {

using board_test::Record;
using fh::Board;
using fh::ElementType;
using fh::GameLogic;
using fh::RemoveCheckInfo;

// A level controller and one board of its level, built without the dead-board test so each test
// can run it itself.
struct Level {
    // Declared before the board, so it is destroyed after the board that points to it.
    GameLogic logic;
    Board board;
    std::vector<std::string> log;

    explicit Level(int w, int h, std::vector<int> map, std::vector<int> weights = {1, 1, 1, 1, 1}) {
        // The sink is shared by the whole program and holds this object's address. A second Level
        // takes the log over from the first, so check the first one's lines before building
        // another.
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { log.push_back(line); });
        board.SetLogic(&logic);
        board.IsRefeshElementByInit = nullptr;
        logic.probabilityList = std::move(weights);
        board.RemoveMatchCheck = nullptr;  // the map's own colours stand
        EXPECT_TRUE(board.Create(Record(w, h, std::move(map))));
        // Put back once the map is in place, because a reshuffle uses this hook to test its pieces
        // for ready matches.
        board.RemoveMatchCheck = fh::RemoveMatchTool::HasMatch;
    }
    ~Level() { fh::DebugUtils::SetSink(nullptr); }
    bool Logged(const std::string& text) const { return Count(text) > 0; }
    // Counts lines that contain the text; a line holding it twice still counts once.
    int Count(const std::string& text) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TEST(HintSearchTest, KeepsTheBestCandidate) {
    Board board;
    fh::Element a(&board, 0, 0), b(&board, 0, 1), c(&board, 0, 2);
    // An offer made with partner false has an empty otherList, which makes it a lone piece. In the
    // last case two offers of weight 9 are passed over, one for its single-piece list and one for
    // this, and the plain match of weight 2 is kept.
    auto info = [&](ElementType type, int weight, std::vector<fh::Element*> list, bool partner = true) {
        RemoveCheckInfo r(type, &board, &a);
        r.list = std::move(list);
        r.totalWeight = weight;
        if (partner) r.otherList.push_back(&c);
        return r;
    };
    struct Case {
        const char* name;
        std::vector<RemoveCheckInfo> offered;
        ElementType keptType;
        int keptWeight;
    };
    const std::vector<Case> cases = {
        {"first kept", {info(ElementType::Standard_0, 3, {&a, &b, &c})}, ElementType::Standard_0, 3},
        {"higher class wins", {info(ElementType::Standard_0, 9, {&a, &b, &c}), info(ElementType::AreaBomb, 1, {&a, &b})},
         ElementType::AreaBomb, 1},
        {"same class needs a higher weight",
         {info(ElementType::Standard_0, 5, {&a, &b}), info(ElementType::Standard_0, 5, {&b, &c}),
          info(ElementType::Standard_0, 4, {&a, &c})},
         ElementType::Standard_0, 5},
        {"one-piece lists and lone pieces are ignored",
         {info(ElementType::ColorBomb, 9, {&a}), info(ElementType::ColorBomb, 9, {&a, &b}, false),
          info(ElementType::Standard_0, 2, {&a, &b})},
         ElementType::Standard_0, 2},
    };
    for (const Case& k : cases) {
        // A new controller for each case, since the best offer stays in it and would compete with
        // the next case's.
        GameLogic logic;
        for (const auto& o : k.offered) logic.SetTipTarget(o);
        ASSERT_TRUE(logic.tipTarget().has_value()) << k.name;
        EXPECT_EQ(logic.tipTarget()->type, k.keptType) << k.name;
        EXPECT_EQ(logic.tipTarget()->totalWeight, k.keptWeight) << k.name;
    }
}

TEST(HintSearchTest, FindsASwapThatMatchesAndNamesThePartner) {
    // Row 0: 1 1 2 1 — moving the last piece left makes three.
    Level l(4, 2, {1, 1, 2, 1, 3, 4, 3, 4});
    // The search fills tipTarget as it goes, so isDie has to run before the hint is read.
    EXPECT_FALSE(l.logic.isDie(l.board));
    ASSERT_TRUE(l.logic.tipTarget().has_value());
    EXPECT_NE(l.logic.tipTarget()->type, ElementType::None);
    ASSERT_EQ(l.logic.tipTarget()->otherList.size(), 1u);
    EXPECT_EQ(l.logic.tipTarget()->otherList[0]->color, 2);
    // The search leaves every piece where it was.
    EXPECT_EQ(l.board.GetCell(0, 2)->element()->color, 2);
    // Both the cell's piece and the piece's own column are checked, since a trial swap has to be
    // undone on both sides.
    EXPECT_EQ(l.board.GetCell(0, 3)->element()->color, 1);
    EXPECT_EQ(l.board.GetCell(0, 3)->element()->col(), 3);
}

TEST(HintSearchTest, ASpecialKeepsTheBoardAlive) {
    // Every row and column holds three different colours, and one swap brings at most one new
    // piece into a line, so three alike cannot meet. The second board differs only in its centre,
    // where 13 is an area bomb.
    Level dead(3, 3, {1, 2, 3, 2, 3, 1, 3, 1, 2});
    EXPECT_TRUE(dead.logic.isDie(dead.board));
    Level alive(3, 3, {1, 2, 3, 2, 13, 1, 3, 1, 2});
    EXPECT_FALSE(alive.logic.isDie(alive.board));
    ASSERT_NE(alive.logic.Bomb(), nullptr);
    EXPECT_EQ(alive.logic.Bomb()->typeCode(), 13);
}

TEST(HintSearchTest, ADeadBoardIsReshuffledUntilItCanBePlayed) {
    // Alternating colours cannot be matched; with one colour left in the level the reshuffle must succeed.
    Level l(4, 1, {1, 2, 1, 2}, {1});
    // True means the board was found dead, not that it was saved: the hopeless board below returns
    // true too, and a playable one returns false.
    EXPECT_TRUE(l.logic.IsRefeshElementByInit(l.board));
    EXPECT_TRUE(l.Logged("死局！"));
    EXPECT_TRUE(l.Logged("刷新成功！"));
    EXPECT_FALSE(l.logic.isDie(l.board));

    Level playable(4, 1, {1, 1, 2, 1});
    EXPECT_FALSE(playable.logic.IsRefeshElementByInit(playable.board));
    EXPECT_TRUE(playable.log.empty());
}

TEST(HintSearchTest, AHopelessBoardGivesUpAfterTwelveReshuffles) {
    Level l(1, 1, {3});
    // A lone piece takes one ready-match test per reshuffle.
    int reshuffles = 0;
    // Set after the constructor, which installs its own check. It still asks HasMatch, so counting
    // does not change the outcome.
    l.board.RemoveMatchCheck = [&reshuffles](Board& b, fh::Element& piece) {
        ++reshuffles;
        return fh::RemoveMatchTool::HasMatch(b, piece);
    };
    EXPECT_TRUE(l.logic.IsRefeshElementByInit(l.board));
    EXPECT_EQ(reshuffles, GameLogic::MaxRefresh);
    // The dead-board line appears once for the whole run, not once per reshuffle.
    EXPECT_EQ(l.Count("死局！"), 1);
    EXPECT_EQ(l.Count("刷新次数过多，场景中无法形成可消除组合！"), 1);
    EXPECT_FALSE(l.Logged("刷新成功！"));
}

}  // namespace
