/*
 * Draws small boards as text, runs the match finder on one piece and compares the class of match,
 * the pieces taken, their order and their weight with hand-written results. Build creates the
 * fixture's board, At picks the piece to ask about, and Places or PlaceSet turn the answer into
 * coordinates. The later tests call the finder's parts directly, change removed flags, window
 * bounds or weights between calls, and finally check that boards recoloured by the engine or built
 * from authored levels hold no ready match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineLevels.h"
#include "BoardBuilders.h"
#include "EngineFixture.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/controller/LevelFile.h"
#include "match3/Board.h"
#include "match3/RemoveMatchTool.h"

namespace {

using fh::Board;
using fh::Element;
using fh::ElementType;
using fh::RemoveCheckInfo;
using fh::RemoveMatchTool;
using RowCol = std::pair<int, int>;

using board_test::MapOf;

class RemoveMatchCheckTest : public EngineTest {
protected:
    // Builds the picture as drawn: the ready-match test is off so the fixture keeps its colours.
    Board& Build(const std::vector<std::string>& art) {
        // Has to happen before Create, which would otherwise recolour ready matches and so destroy
        // the very shapes the tests draw.
        board_.RemoveMatchCheck = nullptr;
        board_.Logic().probabilityList = {1, 1, 1, 1, 1, 1, 1};
        // The width comes from the first string, so the picture needs at least one row.
        const int w = static_cast<int>(art.front().size());
        const int h = static_cast<int>(art.size());
        EXPECT_TRUE(board_.Create(board_test::Record(w, h, MapOf(art))));
        return board_;
    }
    // The cell must exist and hold a piece; the message adds its coordinates when it does not.
    Element& At(int row, int col) {
        Element* e = board_.GetCell(row, col)->element();
        EXPECT_NE(e, nullptr) << row << "," << col;
        return *e;
    }
    // Keeps the list's order, so comparing the result also checks the order in which the finder
    // walked.
    static std::vector<RowCol> Places(const std::vector<Element*>& list) {
        std::vector<RowCol> out;
        for (const Element* e : list) out.push_back({e->row(), e->col()});
        return out;
    }
    // Drops order and repeats, which is why the table compares the list's size separately.
    static std::set<RowCol> PlaceSet(const std::vector<Element*>& list) {
        const auto p = Places(list);
        return {p.begin(), p.end()};
    }
    Board board_;
};

// One picture and the result expected when the finder is asked about the piece at origin. Rows
// count from the bottom string: in a picture of three strings, row 2 is the first one.
struct DryRunCase {
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> art;
    RowCol origin;
    ElementType type;
    // Empty in the cases that expect no match; otherwise it includes the origin itself.
    std::set<RowCol> removes;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's bytes.
void PrintTo(const DryRunCase& c, std::ostream* os) { *os << c.name; }

class DryRunTable : public RemoveMatchCheckTest, public ::testing::WithParamInterface<DryRunCase> {};

TEST_P(DryRunTable, ClassAndPiecesTaken) {
    const DryRunCase& c = GetParam();
    Build(c.art);
    Element& origin = At(c.origin.first, c.origin.second);
    // The final true searches the whole grid and leaves the level's current window out of account.
    const RemoveCheckInfo info = RemoveMatchTool::RemoveMatchCheck(board_, origin, true);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(PlaceSet(info.list), c.removes);
    // A crossing joins a row and a column that share the origin, so adding both runs blindly would
    // list it twice; the set above could not show that.
    EXPECT_EQ(info.list.size(), c.removes.size()) << "no piece twice";
    EXPECT_EQ(info.owner, &origin);
    EXPECT_EQ(info.board, &board_);
    EXPECT_TRUE(info.otherList.empty());
}

const ElementType kNone = ElementType::None;
const ElementType kPlain = ElementType::Standard_0;

// Four in a row give a vertical bomb and four in a column a horizontal one. A crossing counts at
// the origin alone: the T asked at its stem end is a plain column of three. Where two runs of four
// cross, the column wins and the row's other cells stay. Runs reach four cells to each side: from
// column 5 of eleven equal pieces, columns 1 to 9 are taken, 4 + 1 + 4 = 9. A bramble lets a piece
// match, while honey stops it unless it lies on the origin.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DryRunTable,
    ::testing::Values(
        DryRunCase{"ThreeInARow", {"111"}, {0, 1}, kPlain, {{0, 0}, {0, 1}, {0, 2}}},
        DryRunCase{"ThreeInARowFromItsEnd", {"2111"}, {0, 3}, kPlain, {{0, 1}, {0, 2}, {0, 3}}},
        DryRunCase{"ThreeInAColumn", {"1", "1", "1", "2"}, {1, 0}, kPlain, {{1, 0}, {2, 0}, {3, 0}}},
        DryRunCase{"TwoAreNothing", {"11.2"}, {0, 0}, kNone, {}},
        DryRunCase{"FourInARowMakeAVerticalBomb", {"21111"}, {0, 2}, ElementType::VerticalBomb, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        DryRunCase{"FourInAColumnMakeAHorizontalBomb", {"1", "1", "1", "1"}, {0, 0}, ElementType::HorizontalBomb,
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        DryRunCase{"FiveInARowMakeAColourBomb", {"11111"}, {0, 0}, ElementType::ColorBomb, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        DryRunCase{"FiveInAColumnMakeAColourBomb", {"1", "1", "1", "1", "1"}, {2, 0}, ElementType::ColorBomb,
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        DryRunCase{"TAtItsCrossing", {"111", ".1.", ".1."}, {2, 1}, ElementType::AreaBomb, {{2, 0}, {2, 1}, {2, 2}, {1, 1}, {0, 1}}},
        DryRunCase{"TAtItsStemEndIsPlain", {"111", ".1.", ".1."}, {0, 1}, kPlain, {{0, 1}, {1, 1}, {2, 1}}},
        DryRunCase{"LAtItsCorner", {"1..", "1..", "111"}, {0, 0}, ElementType::AreaBomb, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
        DryRunCase{"RowOfFourCrossedByThree", {".1..", "1111", ".1.."}, {1, 1}, ElementType::AreaBomb,
                   {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 1}, {2, 1}}},
        DryRunCase{"ColumnOfFourCrossedByThree", {"1..", "111", "1..", "1.."}, {2, 0}, ElementType::AreaBomb,
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {2, 2}}},
        DryRunCase{"CrossOfFourAndFourIsALineBomb", {".1..", "1111", ".1..", ".1.."}, {2, 1}, ElementType::VerticalBomb,
                   {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        DryRunCase{"SquareMakesABee", {"11", "11"}, {0, 0}, ElementType::FlyBomb, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        DryRunCase{"SquareWithAFifthAboveItsColumn", {"1.", "11", "11"}, {0, 0}, ElementType::FlyBomb,
                   {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
        DryRunCase{"SquareUnderABrambleStillCounts", {"b1", "11"}, {0, 0}, ElementType::FlyBomb, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        DryRunCase{"SquareWithAHoneyCornerIsNothing", {"h1", "11"}, {0, 0}, kNone, {}},
        DryRunCase{"SquareOfAnotherColourIsNothing", {"12", "11"}, {0, 0}, kNone, {}},
        DryRunCase{"RunsReachFourCellsEachWay", {"11111111111"}, {0, 5}, ElementType::ColorBomb,
                   {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}},
        DryRunCase{"RunFromAnEndReachesFour", {"11111111111"}, {0, 0}, ElementType::ColorBomb, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        DryRunCase{"HoneyEndsARun", {"11h"}, {0, 0}, kNone, {}},
        DryRunCase{"HoneyOverTheOriginDoesNotMatter", {"h11"}, {0, 0}, kPlain, {{0, 0}, {0, 1}, {0, 2}}},
        DryRunCase{"ABrambleDoesNotEndARun", {"11b"}, {0, 0}, kPlain, {{0, 0}, {0, 1}, {0, 2}}},
        DryRunCase{"AMissingCellEndsARun", {"11#1"}, {0, 0}, kNone, {}},
        DryRunCase{"ACellWithoutAPieceEndsARun", {"11.1"}, {0, 0}, kNone, {}},
        DryRunCase{"AnotherColourEndsARun", {"11211"}, {0, 1}, kNone, {}},
        DryRunCase{"ABoxStartsNothing", {"B", "B", "B"}, {0, 0}, kNone, {}}),
    [](const ::testing::TestParamInfo<DryRunCase>& i) { return std::string(i.param.name); });

TEST_F(RemoveMatchCheckTest, HorizontalRunListsLeftNearestFirstThenRight) {
    Build({"111112"});
    // From column 2 the walk goes left over 1 and 0, adds the origin, then goes right over 3 and
    // 4; the 2 in column 5 ends it.
    EXPECT_EQ(Places(RemoveMatchTool::CalHorizontal(board_, At(0, 2), true)),
              (std::vector<RowCol>{{0, 1}, {0, 0}, {0, 2}, {0, 3}, {0, 4}}));
}

TEST_F(RemoveMatchCheckTest, ShortVerticalRunsReadTopDownLongerOnesInWalkingOrder) {
    // The first string is row 4, so the four equal pieces fill rows 0 to 3. Recolouring row 0 to 3
    // leaves a run of three in rows 1 to 3, and setting it back to 1 makes it four again.
    Build({"2", "1", "1", "1", "1"});
    // Three pieces: top row down, wherever the walk started.
    board_.GetCell(0, 0)->element()->CreateStandard(3, false);
    EXPECT_EQ(Places(RemoveMatchTool::CalVertical(board_, At(1, 0), true)), (std::vector<RowCol>{{3, 0}, {2, 0}, {1, 0}}));
    // Four pieces: up nearest first, the origin, then down.
    board_.GetCell(0, 0)->element()->CreateStandard(1, false);
    EXPECT_EQ(Places(RemoveMatchTool::CalVertical(board_, At(1, 0), true)), (std::vector<RowCol>{{2, 0}, {3, 0}, {1, 0}, {0, 0}}));
}

TEST_F(RemoveMatchCheckTest, SquareListsVerticalHorizontalThenDiagonalNeighbour) {
    Build({"11", "11"});
    // The origin is not part of this list; the caller gets just the three other corners. From the
    // lower left they lie up, right and diagonal, from the upper right down, left and diagonal.
    EXPECT_EQ(Places(RemoveMatchTool::FindFlyBomb(board_, At(0, 0), true)), (std::vector<RowCol>{{1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(Places(RemoveMatchTool::FindFlyBomb(board_, At(1, 1), true)), (std::vector<RowCol>{{0, 1}, {1, 0}, {0, 0}}));
}

TEST_F(RemoveMatchCheckTest, RemovedPiecesTakePartInNothing) {
    Build({"11", "11"});
    // A flagged piece still sits in its cell, yet the square lacks a corner. The steps build on
    // each other: once the origin is flagged too, its own run is empty, and its right neighbour
    // finds itself alone.
    At(1, 1).removed = true;
    EXPECT_TRUE(RemoveMatchTool::FindFlyBomb(board_, At(0, 0), true).empty());
    At(0, 0).removed = true;
    EXPECT_TRUE(RemoveMatchTool::CalVertical(board_, At(0, 0), true).empty());
    EXPECT_EQ(Places(RemoveMatchTool::CalHorizontal(board_, At(0, 1), true)), (std::vector<RowCol>{{0, 1}}));
}

TEST_F(RemoveMatchCheckTest, TheWindowKeepsToTheCurrentAreaUnlessAllAreaIsAsked) {
    Build({"111", "2.."});
    // The end column is inclusive, so the window holds columns 0 and 1 and sees just two of the
    // three pieces.
    board_.levelColEnd = 1;
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(1, 0), false).type, ElementType::None);
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(1, 0), true).type, ElementType::Standard_0);
    board_.levelColEnd = 2;
    board_.levelRowStart = 1;
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(1, 0), false).type, ElementType::Standard_0);
}

TEST_F(RemoveMatchCheckTest, WeightSumsTheTakenPiecesWithTheTargetBonus) {
    Build({"1112"});
    board_.Logic().WeightDic = {{1, 1}, {2, 1}};
    board_test::Target(board_.Logic(), 1, 5);
    // The target raises the weight of each piece from 1 to 151, and three pieces give 453. With
    // the target count at 0 the sum falls back to 3. The lone 2 has a weight of its own but makes
    // no match, so its total is 0.
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(0, 0), true).totalWeight, 3 * 151);
    board_test::Target(board_.Logic(), 1, 0);
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(0, 0), true).totalWeight, 3);
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(0, 3), true).totalWeight, 0);
}

TEST_F(RemoveMatchCheckTest, ARecordKeepsEachPieceOnceInFirstOrder) {
    Build({"123"});
    Element* a = &At(0, 0);
    Element* b = &At(0, 1);
    Element* c = &At(0, 2);
    // Weights 1, 2 and 4 make every subset's sum different. Counting each piece once gives 2 + 1 +
    // 4 = 7; counting the repeats as well would give 10.
    board_.Logic().WeightDic = {{1, 1}, {2, 2}, {3, 4}};
    const RemoveCheckInfo info(ElementType::AreaBomb, {b, a, b, c, a}, &board_, a);
    EXPECT_EQ(info.list, (std::vector<Element*>{b, a, c}));
    EXPECT_EQ(info.totalWeight, 7);
    const RemoveCheckInfo empty(ElementType::None, &board_, a);
    EXPECT_TRUE(empty.list.empty());
    EXPECT_EQ(empty.totalWeight, 0);
}

TEST_F(RemoveMatchCheckTest, ABoardOfOneColourIsRecolouredUntilNothingMatches) {
    // A separate board is used because Build switches the ready-match test off, and here that test
    // has to do the work.
    Board b;  // the board's own ready-match test
    b.Logic().probabilityList = {1, 1, 1, 1, 1};
    ASSERT_TRUE(b.Create(board_test::Record(6, 6, std::vector<int>(36, 5))));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(b, *b.GetCell(r, c)->element(), true).type, ElementType::None) << r << "," << c;
}

TEST_F(RemoveMatchCheckTest, RefreshBoardLeavesNoReadyMatchInTheWindow) {
    // The picture holds a row of four 1s, a row of three 4s, a column of three 2s and a square, so
    // the refresh has matches of several shapes to break.
    Build({"11112", "11332", "44432"});
    board_.colorList = {1, 2, 3, 4, 5};
    // Installed after Build, which clears it; set earlier, the check would be gone by the time the
    // refresh needs it.
    board_.RemoveMatchCheck = RemoveMatchTool::HasMatch;
    board_.RefreshBoard();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board_, At(r, c), true).type, ElementType::None) << r << "," << c;
}

class AuthoredLevelTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host::Resources::SetRoot(engine_levels::Dir());
        // This list is shared by the whole process, so it is reset before and after each test to
        // keep one level's chances from reaching the next.
        fh::GlobalVariables::probabilityList.reset();
    }
    void TearDown() override {
        fh::GlobalVariables::probabilityList.reset();
        EngineTest::TearDown();
    }
};

TEST_P(AuthoredLevelTest, EveryBoardBuildsWithoutAReadyMatch) {
    fh::LevelData level;
    ASSERT_TRUE(fh::LevelFile::Load(GetParam(), level));
    for (std::uint64_t seed : {1u, 2u, 3u, 77u, 2024u}) {
        // Seeded once per seed, not per board: the later boards of a level carry on the same
        // random sequence.
        engine().rng().Seed(seed);
        for (std::size_t i = 0; i < level.boardData.size(); ++i) {
            Board b;
            ASSERT_TRUE(b.Create(level, static_cast<int>(i)));
            int pieces = 0;
            for (int r = 0; r < b.MaxRow; ++r)
                for (int c = 0; c < b.MaxCol; ++c) {
                    Element* e = b.GetCell(r, c)->element();
                    if (!e) continue;
                    ++pieces;
                    const RemoveCheckInfo info = RemoveMatchTool::RemoveMatchCheck(b, *e, true);
                    EXPECT_EQ(info.type, ElementType::None) << "seed " << seed << " board " << i << " at " << r << "," << c;
                }
            // Without this, a board that came out with no pieces would pass, as the loop would
            // have checked nothing.
            EXPECT_GT(pieces, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevelTest, ::testing::Values(1, 2, 3));

}  // namespace
