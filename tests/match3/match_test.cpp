/*
 * Checks which matches are found on a drawn board, what special piece they make and which messages
 * they queue. Tests draw the board as text, ask for a match at one piece and read the outcome from
 * the logic queue, the render queue and `executed`. The executor just records messages, so matched
 * pieces stay on the board and their marks can be inspected. Pictures are drawn from the top, but
 * row 0 is the bottom one: in {"2", "1", "1", "1"} the 2 is at row 3. A match with a piece still
 * moving becomes a waiting job, so those tests need frames to pass.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/config/PlayGameData.h"
#include "level/render/RenderManager.h"
#include "level/render/RenderMessageEvent.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/RemoveMatchTool.h"

namespace {

using fh::Board;
using fh::Cell;
using fh::Element;
using fh::ElementType;
using fh::LogicMessageEvent;
using fh::LogicMessageType;
using fh::RemoveMatchTool;
using fh::RenderMessageType;
using RowCol = std::pair<int, int>;

using board_test::MapOf;

// A board in a level scene: the frame loop, a render queue, and a logic step that only records.
class MatchTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        // Stands in for the real step: a message that gets here is logged and changes nothing on
        // the board.
        fh::UpdateManager::Executor() = [this](const LogicMessageEvent& e) { executed.push_back(e); };
        Step(1);
    }

    // Builds the picture as drawn, every column flowing down; its container sits away from the
    // origin so world and local positions differ.
    Board& Build(const std::vector<std::string>& art) {
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        // Emptying a cell sets nothing off, so a test can take a piece out of a waiting match
        // without a refill or a fall interfering.
        board.onCellEmptied = [](Cell&) {};
        board.Logic().probabilityList = {1, 1, 1, 1, 1, 1, 1};
        // The width comes from the first line of the picture, so the other lines need the same
        // length.
        fh::BoardData d = board_test::Record(static_cast<int>(art.front().size()), static_cast<int>(art.size()), MapOf(art));
        // Each column's path ends at row 0, which makes that cell the tail the jewel tests depend
        // on.
        board_test::ColumnsDown(d);
        EXPECT_TRUE(board.Create(d));
        board.container = engine().CreateObject("container").ref();
        board.container->SetLocalPosition({2, 3, 0});
        Step(1);
        // Building and the first frame may queue messages of their own. Dropping them lets the
        // tests count from zero.
        Forget();
        return board;
    }
    Element& At(int row, int col) {
        Element* e = board.GetCell(row, col)->element();
        // Puts the coordinates of an empty cell in the log before the pointer is followed.
        EXPECT_NE(e, nullptr) << row << "," << col;
        return *e;
    }
    Element& At(RowCol p) { return At(p.first, p.second); }
    void Forget() {
        render->renderMessageList.clear();
        loop->logicMessageList.clear();
        executed.clear();
    }
    // Render messages of one kind waiting to be played.
    std::vector<fh::RenderMessageEvent> Rendered(RenderMessageType kind) const {
        // Returns copies, and As<>() points into them, so a caller must keep the vector while it
        // uses those pointers. Messages that were already played are no longer in the list and
        // aren't found.
        std::vector<fh::RenderMessageEvent> out;
        for (const auto& e : render->renderMessageList)
            if (e.type == kind) out.push_back(e);
        return out;
    }
    // Keeps the list's order, since the order of removals is part of what the tables check.
    static std::vector<RowCol> CellsOf(const fh::RemoveInfoList& list) {
        std::vector<RowCol> out;
        for (const auto& entry : *list) out.push_back({entry->cell->row, entry->cell->col});
        return out;
    }
    // Read from the game's configuration, so the expected times follow a change of the setting.
    float MergeTime() const { return fh::PlayGameData::Instance().gameConfig.CreateBombSpeed; }

    Board board;
    fh::RenderManager* render = nullptr;
    std::vector<LogicMessageEvent> executed;
};

// ---- What each shape makes and what it queues.

struct ShapeCase {
    const char* name;
    std::vector<std::string> art;
    RowCol origin;      // where the match is asked for
    ElementType made;
    // The special's cell can differ from `origin`, because a match started at the end of an arm
    // may move to the crossing.
    std::vector<RowCol> entries;  // removal entries in order; for a special the first is its cell
};

// Without this, googletest would print the parameter as raw bytes in a failure message.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeTable : public MatchTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTable, MakesItsClassAndQueuesItsRemovals) {
    const ShapeCase& c = GetParam();
    Build(c.art);
    Element& origin = At(c.origin);
    // The piece starts enlarged, so the reset to scale 1 expected below is visible when the origin
    // becomes the special.
    origin.localScale = {1.4f, 1.4f, 1};

    EXPECT_EQ(RemoveMatchTool::RemoveMatch(board, origin, true), c.made);
    EXPECT_EQ(board.Logic().matchNum, 1);
    ASSERT_EQ(loop->logicMessageList.size(), 1u);
    const LogicMessageEvent& m = loop->logicMessageList.front();

    // Standard_0 means a match that makes no special. It goes out as a plain removal list, with
    // nothing to render.
    if (c.made == ElementType::Standard_0) {
        ASSERT_EQ(m.type, LogicMessageType::RemoveElementList);
        const auto* p = std::any_cast<fh::RemoveElementListMessage>(&m.message);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->board, &board);
        EXPECT_EQ(p->delayTime, 0.0f);
        EXPECT_EQ(p->delayStartTime, 0.0f);
        EXPECT_FALSE(p->action);
        EXPECT_EQ(p->removeFromType, ElementType::None);
        EXPECT_EQ(CellsOf(p->list), c.entries);
        for (const auto& e : *p->list) {
            EXPECT_FALSE(e->force);
            EXPECT_TRUE(e->showAnim);
            EXPECT_FALSE(e->grassFlag);
            EXPECT_FLOAT_EQ(e->delay, 0.2f);
            EXPECT_EQ(e->bombInfo, nullptr);
            EXPECT_EQ(e->ChangeToBomb, ElementType::None);
            EXPECT_EQ(e->RemoveFrom, ElementType::None);
            EXPECT_TRUE(e->isCollect);
            // Pieces already taken are marked as moving, and a moving piece can't start another
            // match.
            EXPECT_TRUE(e->cell->element()->moving());
        }
        EXPECT_TRUE(render->renderMessageList.empty());
        return;
    }

    ASSERT_EQ(m.type, LogicMessageType::RemoveElementListToCreateBomb);
    const auto* p = std::any_cast<fh::RemoveElementListToBombMessage>(&m.message);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->board, &board);
    EXPECT_EQ(p->delayTime, 0.0f);
    EXPECT_EQ(p->color, 1);
    // Equal to the number of entries just because no bramble is in these pictures; the bramble
    // table below shows the two apart.
    EXPECT_EQ(p->count, static_cast<int>(c.entries.size()));
    ASSERT_EQ(CellsOf(p->list), c.entries);

    // Looked up by the first entry and not by the origin: for the T started at (0, 1), the special
    // is at (2, 1).
    Element& special = At(c.entries.front());
    // The bee differs from the other specials in two ways: its own entry has the delay of 0.2 of
    // the others instead of 0.1, and it isn't marked as ready.
    const bool bee = c.made == ElementType::FlyBomb;
    for (std::size_t i = 0; i < p->list->size(); ++i) {
        const auto& e = *(*p->list)[i];
        EXPECT_FALSE(e.force);
        EXPECT_FALSE(e.showAnim);
        EXPECT_FALSE(e.grassFlag);
        EXPECT_EQ(e.bombInfo, nullptr);
        EXPECT_EQ(e.RemoveFrom, ElementType::None);
        EXPECT_TRUE(e.isCollect);
        EXPECT_EQ(e.ChangeToBomb, i == 0 ? c.made : ElementType::None) << i;
        EXPECT_FLOAT_EQ(e.delay, i == 0 && !bee ? 0.1f : 0.2f) << i;
        Element& piece = *e.cell->element();
        // The special stays where it is, so it isn't marked as moving. Its sorting order of 15
        // against 14 keeps it above the pieces that slide into it.
        EXPECT_EQ(piece.moving(), i != 0) << i;
        EXPECT_EQ(piece.img.sortingOrder, i == 0 ? 15 : 14) << i;
    }
    EXPECT_EQ(special.isReadyToBomb, !bee);
    EXPECT_EQ(special.localScale.x, 1.0f);

    // One slide into the special per other piece, in entry order.
    const auto slides = Rendered(RenderMessageType::CreateOneMoveToBomb);
    ASSERT_EQ(slides.size(), c.entries.size() - 1);
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const auto* s = slides[i].As<fh::render::CreateOneMoveToBomb>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->board, &board);
        EXPECT_EQ(s->color, 1);
        // Entry 0 is the special itself, so slide i belongs to entry i + 1.
        EXPECT_EQ(s->cell, (*p->list)[i + 1]->cell);
        // The end point is in world space. The container stands at (2, 3), so a local position
        // would fail here.
        EXPECT_EQ(s->endPos, special.WorldPosition());
        EXPECT_FLOAT_EQ(s->time, MergeTime());
    }
}

// Returned for a plain match of three. It has to differ from None, which means that no match was
// made.
const ElementType kPlain = ElementType::Standard_0;

// A line of four makes a bomb named for the other direction, so a row gives VerticalBomb. Five in
// a line give ColorBomb, crossing runs AreaBomb and a square FlyBomb. In the T, the picture's top
// line is row 2, so the crossing is (2, 1); the entries then go down through (1, 1) and (0, 1)
// before turning to (2, 0) and (2, 2).
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTable,
    ::testing::Values(
        ShapeCase{"ThreeInARow", {"111"}, {0, 1}, kPlain, {{0, 0}, {0, 1}, {0, 2}}},
        // Three in a column read from the top row down wherever the match starts.
        ShapeCase{"ThreeInAColumnFromItsBottom", {"2", "1", "1", "1"}, {0, 0}, kPlain, {{2, 0}, {1, 0}, {0, 0}}},
        ShapeCase{"ThreeInAColumnFromItsTop", {"2", "1", "1", "1"}, {2, 0}, kPlain, {{2, 0}, {1, 0}, {0, 0}}},
        ShapeCase{"ThreeUnderABrambleAtOneEnd", {"11b"}, {0, 0}, kPlain, {{0, 0}, {0, 1}, {0, 2}}},
        ShapeCase{"FourInARow", {"21111"}, {0, 2}, ElementType::VerticalBomb, {{0, 2}, {0, 1}, {0, 3}, {0, 4}}},
        // Four in a column keep their walking order: up nearest first, then down.
        ShapeCase{"FourInAColumn", {"1", "1", "1", "1"}, {1, 0}, ElementType::HorizontalBomb, {{1, 0}, {2, 0}, {3, 0}, {0, 0}}},
        ShapeCase{"FiveInARow", {"11111"}, {0, 2}, ElementType::ColorBomb, {{0, 2}, {0, 1}, {0, 0}, {0, 3}, {0, 4}}},
        ShapeCase{"FiveInAColumn", {"1", "1", "1", "1", "1"}, {0, 0}, ElementType::ColorBomb,
                  {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        ShapeCase{"TAtItsCrossing", {"111", ".1.", ".1."}, {2, 1}, ElementType::AreaBomb, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {2, 2}}},
        ShapeCase{"TFromItsStemEndMovesToTheCrossing", {"111", ".1.", ".1."}, {0, 1}, ElementType::AreaBomb,
                  {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {2, 2}}},
        ShapeCase{"LAtItsCorner", {"1..", "1..", "111"}, {0, 0}, ElementType::AreaBomb, {{0, 0}, {2, 0}, {1, 0}, {0, 1}, {0, 2}}},
        ShapeCase{"LFromAnArmEndMovesToTheCorner", {"1..", "1..", "111"}, {0, 2}, ElementType::AreaBomb,
                  {{0, 0}, {2, 0}, {1, 0}, {0, 1}, {0, 2}}},
        ShapeCase{"RowOfFourCrossedByThreeFromItsEnd", {".1..", "1111", ".1.."}, {1, 3}, ElementType::AreaBomb,
                  {{1, 1}, {2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 3}}},
        ShapeCase{"ColumnOfFourCrossedByThreeFromTheRow", {"1..", "111", "1..", "1.."}, {2, 2}, ElementType::AreaBomb,
                  {{2, 0}, {3, 0}, {1, 0}, {0, 0}, {2, 1}, {2, 2}}},
        ShapeCase{"CrossOfFourAndFourAtItsCentre", {".1..", "1111", ".1..", ".1.."}, {2, 1}, ElementType::AreaBomb,
                  {{2, 1}, {3, 1}, {1, 1}, {0, 1}, {2, 0}, {2, 2}, {2, 3}}},
        // The dry run at the centre says line bomb too, which is not better: the match stays.
        ShapeCase{"CrossOfFourAndFourFromARowEnd", {".1..", "1111", ".1..", ".1.."}, {2, 3}, ElementType::VerticalBomb,
                  {{2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        ShapeCase{"SquareMakesABee", {"11", "11"}, {0, 0}, ElementType::FlyBomb, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        ShapeCase{"SquareFromItsTopRight", {"11", "11"}, {1, 1}, ElementType::FlyBomb, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
        ShapeCase{"SquareTakesAFifthAboveItsColumn", {"1.", "11", "11"}, {0, 0}, ElementType::FlyBomb,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

TEST_F(MatchTest, TheDryRunAtACrossOfFourAndFourSaysLineBombWhereTheMatchMakesAnAreaBomb) {
    Build({".1..", "1111", ".1..", ".1.."});
    // The dry run must come first and leave no marks: had it set the pieces moving, the real match
    // on the next line would find nothing.
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board, At(2, 1), false).type, ElementType::VerticalBomb);
    EXPECT_EQ(RemoveMatchTool::Match(board, At(2, 1), false), ElementType::AreaBomb);
}

// ---- Refusals: nothing is marked, counted or queued.

struct RefusalCase {
    const char* name;
    std::vector<std::string> art;
    RowCol origin;
    // Runs after the board is built and before the marks are read. It may be null when the picture
    // alone causes the refusal.
    std::function<void(Board&, Element&)> prepare;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTable : public MatchTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTable, ReturnsNoneAndLeavesTheBoard) {
    const RefusalCase& c = GetParam();
    Build(c.art);
    Element& origin = At(c.origin);
    if (c.prepare) c.prepare(board, origin);
    // The preparation may have queued something itself, which must not be blamed on the match.
    Forget();
    // Takes both marks of each piece on the board, so the comparison also catches a change to a
    // piece that isn't part of the attempted run. An origin that was already moving or waiting has
    // to stay so.
    const auto marks = [this] {
        std::vector<std::pair<bool, bool>> out;
        for (const auto& piece : board.pieces()) out.push_back({piece->moving(), piece->isWaitForMatch});
        return out;
    };
    const auto before = marks();

    EXPECT_EQ(RemoveMatchTool::Match(board, origin, false), ElementType::None);
    EXPECT_EQ(board.Logic().matchNum, 0);
    EXPECT_TRUE(board.Logic().canDropJewel);
    EXPECT_TRUE(loop->logicMessageList.empty());
    EXPECT_TRUE(render->renderMessageList.empty());
    EXPECT_EQ(marks(), before);
    // A match that waits for a falling piece also returns None but adds a job to the update list.
    // The list must not grow, which tells a refusal from a wait.
    const std::size_t jobs = loop->UpdateList.size();
    Step(1);
    EXPECT_LE(loop->UpdateList.size(), jobs) << "nothing waits";
}

// Honey breaks a run, while the bramble in the shape table doesn't. Setting levelColEnd to 1
// leaves columns 0 and 1, so either the origin at column 2 is outside or just two of the three
// pieces remain. The jewel in the last case is at row 1 with a piece below it, so it isn't at its
// path's end.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTable,
    ::testing::Values(
        RefusalCase{"TwoAreNothing", {"112"}, {0, 0}, nullptr},
        RefusalCase{"HoneyOverOneCellBreaksTheLine", {"11h"}, {0, 0}, nullptr},
        RefusalCase{"HoneyCornerBreaksTheSquare", {"h1", "11"}, {0, 0}, nullptr},
        RefusalCase{"OriginOutsideTheArea", {"111"}, {0, 2}, [](Board& b, Element&) { b.levelColEnd = 1; }},
        RefusalCase{"TheAreaCutsTheRun", {"111"}, {0, 0}, [](Board& b, Element&) { b.levelColEnd = 1; }},
        RefusalCase{"AMovingOrigin", {"111"}, {0, 0}, [](Board&, Element& e) { e.setMoving(true); }},
        RefusalCase{"AWaitingOrigin", {"111"}, {0, 0}, [](Board&, Element& e) { e.isWaitForMatch = true; }},
        RefusalCase{"AWaitingNeighbourIsNoPartOfTheRun", {"111"}, {0, 0},
                    [](Board& b, Element&) { b.GetCell(0, 2)->element()->isWaitForMatch = true; }},
        RefusalCase{"ARemovedOrigin", {"111"}, {0, 0}, [](Board&, Element& e) { e.removed = true; }},
        RefusalCase{"ASpecialStartsNothing", {"111"}, {0, 0}, [](Board&, Element& e) { e.setType(ElementType::AreaBomb); }},
        RefusalCase{"ABoxStartsNothing", {"B", "B", "B"}, {0, 0}, nullptr},
        RefusalCase{"AJewelAwayFromItsPathsEnd", {"J", "1"}, {1, 0}, nullptr}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// ---- Jewels.

TEST_F(MatchTest, AJewelOnTheLastCellOfItsPathIsCollected) {
    Build({"1", "J"});
    // States the precondition: row 0 is the bottom of the picture, where the J is drawn.
    ASSERT_TRUE(board.GetCell(0, 0)->isTail);
    EXPECT_EQ(RemoveMatchTool::Match(board, At(0, 0), false), ElementType::Jewel);
    // Collecting a jewel clears this flag and isn't counted as a match, unlike a run of three.
    EXPECT_FALSE(board.Logic().canDropJewel);
    EXPECT_EQ(board.Logic().matchNum, 0);
    ASSERT_EQ(loop->logicMessageList.size(), 1u);
    const auto* p = std::any_cast<fh::RemoveElementListMessage>(&loop->logicMessageList.front().message);
    ASSERT_EQ(loop->logicMessageList.front().type, LogicMessageType::RemoveElementList);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->board, &board);
    EXPECT_EQ(p->delayTime, 0.0f);
    EXPECT_EQ(p->delayStartTime, 0.0f);
    ASSERT_EQ(p->list->size(), 1u);
    const auto& e = *p->list->front();
    EXPECT_EQ(e.cell, board.GetCell(0, 0));
    EXPECT_FALSE(e.force);
    // The jewel's entry turns the removal animation off, where a plain run has it on. The delay of
    // 0.2 is the same.
    EXPECT_FALSE(e.showAnim);
    EXPECT_FALSE(e.grassFlag);
    EXPECT_FLOAT_EQ(e.delay, 0.2f);
    EXPECT_EQ(e.ChangeToBomb, ElementType::None);
    EXPECT_TRUE(e.isCollect);
    EXPECT_TRUE(render->renderMessageList.empty());
}

// ---- Grass on the matched cells.

struct GrassCase {
    const char* name;
    std::vector<std::string> art;
    RowCol origin;
    std::vector<RowCol> grass;
    std::vector<RowCol> entries;
    std::vector<bool> flags;  // per entry
};

void PrintTo(const GrassCase& c, std::ostream* os) { *os << c.name; }

class GrassTable : public MatchTest, public ::testing::WithParamInterface<GrassCase> {};

TEST_P(GrassTable, EachEntryCarriesTheGrassOfItsRun) {
    const GrassCase& c = GetParam();
    Build(c.art);
    for (auto [r, col] : c.grass) board.GetCell(r, col)->isHavaGrass = true;
    ASSERT_NE(RemoveMatchTool::Match(board, At(c.origin), false), ElementType::None);
    ASSERT_EQ(loop->logicMessageList.size(), 1u);
    const auto& m = loop->logicMessageList.front().message;
    // Plain and special matches travel in different records, but both hold a list. The one that
    // fits sets this, and null afterwards means that neither did.
    fh::RemoveInfoList list;
    if (const auto* p = std::any_cast<fh::RemoveElementListMessage>(&m)) list = p->list;
    if (const auto* p = std::any_cast<fh::RemoveElementListToBombMessage>(&m)) list = p->list;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CellsOf(list), c.entries);
    std::vector<bool> flags;
    for (const auto& e : *list) flags.push_back(e->grassFlag);
    EXPECT_EQ(flags, c.flags);
}

// Grass on one cell of a run counts for the whole run: (0, 2) alone flags all three of the plain
// row. For the colour bomb, the grass at (2, 0) belongs to the row, so the special and the row's
// (2, 0) and (2, 2) are flagged and the four of the column are not. An area bomb joins both runs,
// so one grassy cell flags all five.
INSTANTIATE_TEST_SUITE_P(
    Grass, GrassTable,
    ::testing::Values(
        GrassCase{"PlainRow", {"111"}, {0, 1}, {{0, 2}}, {{0, 0}, {0, 1}, {0, 2}}, {true, true, true}},
        // A plain row takes the row's grass only, though the short column counts for the specials.
        GrassCase{"PlainRowBesideAGrassyPair", {"1..", "111"}, {0, 0}, {{1, 0}}, {{0, 0}, {0, 1}, {0, 2}}, {false, false, false}},
        GrassCase{"ColourBombKeepsEachRunsOwn", {".1.", ".1.", "111", ".1.", ".1."}, {2, 1}, {{2, 0}},
                  {{2, 1}, {3, 1}, {4, 1}, {1, 1}, {0, 1}, {2, 0}, {2, 2}}, {true, false, false, false, false, true, true}},
        GrassCase{"AreaBombSpreadsItOverBothRuns", {"111", ".1.", ".1."}, {2, 1}, {{0, 1}},
                  {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {2, 2}}, {true, true, true, true, true}},
        GrassCase{"BeeTakesItFromItsDiagonal", {"11", "11"}, {0, 0}, {{1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                  {true, true, true, true}}),
    [](const ::testing::TestParamInfo<GrassCase>& i) { return std::string(i.param.name); });

// ---- A piece under a bramble is taken but does not slide.

struct BrambleCase {
    const char* name;
    std::vector<std::string> art;
    RowCol origin;
    ElementType made;
    RowCol bramble;
    // Differs between the two cases: a line bomb puts the covered piece at 14 with the sliding
    // ones, while in the bee it is at 15.
    int sortingOrder;  // of the piece under the bramble
};

void PrintTo(const BrambleCase& c, std::ostream* os) { *os << c.name; }

class BrambleTable : public MatchTest, public ::testing::WithParamInterface<BrambleCase> {};

TEST_P(BrambleTable, ThePieceUnderItIsNeitherSlidNorCounted) {
    const BrambleCase& c = GetParam();
    Build(c.art);
    Cell* covered = board.GetCell(c.bramble.first, c.bramble.second);
    // Makes sure the picture really put a bramble there, as the counts below would mean nothing
    // without it.
    ASSERT_TRUE(covered->Blocked());
    EXPECT_EQ(RemoveMatchTool::Match(board, At(c.origin), false), c.made);
    ASSERT_EQ(loop->logicMessageList.size(), 1u);
    const auto* p = std::any_cast<fh::RemoveElementListToBombMessage>(&loop->logicMessageList.front().message);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->list->size(), 4u);
    // Four entries, but the covered piece isn't counted. The special doesn't slide either, which
    // leaves 4 - 2 = 2 slides.
    EXPECT_EQ(p->count, 3);
    const auto slides = Rendered(RenderMessageType::CreateOneMoveToBomb);
    ASSERT_EQ(slides.size(), 2u);
    for (const auto& s : slides) EXPECT_NE(s.As<fh::render::CreateOneMoveToBomb>()->cell, covered);
    // Though it stays put, the covered piece has to be in the removal list and marked as taken.
    bool listed = false;
    for (const auto& e : *p->list) listed = listed || e->cell == covered;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(covered->element()->moving());
    EXPECT_EQ(covered->element()->img.sortingOrder, c.sortingOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Brambles, BrambleTable,
    ::testing::Values(BrambleCase{"InALineBomb", {"b111"}, {0, 1}, ElementType::VerticalBomb, {0, 0}, 14},
                      BrambleCase{"InABee", {"b1", "11"}, {0, 0}, ElementType::FlyBomb, {1, 0}, 15}),
    [](const ::testing::TestParamInfo<BrambleCase>& i) { return std::string(i.param.name); });

// ---- The merge effect.

TEST_F(MatchTest, TheMergeEffectIsQueuedShortlyBeforeTheSlideEnds) {
    Build({"1111"});
    fh::Element& origin = At(0, 0);
    ASSERT_EQ(RemoveMatchTool::Match(board, origin, false), ElementType::VerticalBomb);
    std::vector<fh::RenderMessageEvent> mixes;
    // Records the effect when it is played, while Rendered() sees it as long as it waits. Checking
    // both tells queued from played.
    render->player = [&](const fh::RenderMessageEvent& e) {
        if (e.type == RenderMessageType::MixElement) mixes.push_back(e);
    };
    // Whole frames until 0.2 s before the slide ends, rounded down. With a merge time of 0.5 s
    // this would be 0.3 x 64 = 19.2, so 19.
    const int lead = static_cast<int>((MergeTime() - 0.2f) * 64.0f);
    Step(lead + 1);  // the job reaches the lead time and queues the effect; it plays next frame
    EXPECT_TRUE(mixes.empty());
    EXPECT_TRUE(Rendered(RenderMessageType::MixElement).empty());
    Step(1);
    const auto queued = Rendered(RenderMessageType::MixElement);
    ASSERT_EQ(queued.size(), 1u);
    const auto* mix = queued.front().As<fh::render::MixElement>();
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->parent, &origin);  // on the piece that becomes the special
    // Five more frames let the queued effect play and would show a second one, had the job queued
    // it again.
    Step(5);
    EXPECT_EQ(mixes.size(), 1u);  // once
}

TEST_F(MatchTest, APlainMatchPlaysNoMergeEffect) {
    Build({"111"});
    std::vector<RenderMessageType> kinds;
    // Collects the kind of each message played in a whole second of frames, so a late effect is
    // caught too.
    render->player = [&](const fh::RenderMessageEvent& e) { kinds.push_back(e.type); };
    ASSERT_EQ(RemoveMatchTool::Match(board, At(0, 0), false), kPlain);
    Step(64);
    for (RenderMessageType k : kinds) EXPECT_NE(k, RenderMessageType::MixElement);
}

// ---- Pieces still arriving.

TEST_F(MatchTest, AMatchWithAFallingPieceWaitsAndIsMadeOnceItRests) {
    Build({"11112"});
    Element& falling = At(0, 3);
    // The fourth piece of the run is still on its way, so the match can be seen but not made yet.
    falling.setMoving(true);

    EXPECT_EQ(RemoveMatchTool::Match(board, At(0, 0), false), ElementType::None);
    EXPECT_EQ(board.Logic().matchNum, 0);
    EXPECT_TRUE(loop->logicMessageList.empty());
    // The whole run is held, including the piece that still moves; the 2 next to it is left free.
    for (int col = 0; col < 4; ++col) EXPECT_TRUE(At(0, col).isWaitForMatch) << col;
    EXPECT_FALSE(At(0, 4).isWaitForMatch);
    // Held pieces take part in nothing else meanwhile.
    EXPECT_EQ(RemoveMatchTool::Match(board, At(0, 1), false), ElementType::None);
    EXPECT_EQ(RemoveMatchTool::RemoveMatchCheck(board, At(0, 2), false).type, ElementType::None);

    // The wait has no effect for as long as the piece moves, however many frames pass.
    Step(4);
    EXPECT_TRUE(executed.empty());
    EXPECT_TRUE(At(0, 0).isWaitForMatch);

    falling.setMoving(false);
    // One frame is enough for the job to see the piece at rest, make the match and have its
    // message executed, so the job runs before the queue is emptied in that frame.
    Step(1);
    ASSERT_EQ(executed.size(), 1u);
    ASSERT_EQ(executed.front().type, LogicMessageType::RemoveElementListToCreateBomb);
    const auto* p = std::any_cast<fh::RemoveElementListToBombMessage>(&executed.front().message);
    ASSERT_NE(p, nullptr);
    // Starts at (0, 0), where the match was asked for and not where the last piece came to rest.
    EXPECT_EQ(CellsOf(p->list), (std::vector<RowCol>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(p->list->front()->ChangeToBomb, ElementType::VerticalBomb);
    EXPECT_EQ(board.Logic().matchNum, 1);
    for (int col = 0; col < 4; ++col) EXPECT_FALSE(At(0, col).isWaitForMatch) << col;
    Step(3);
    EXPECT_EQ(executed.size(), 1u);  // the wait is over
}

TEST_F(MatchTest, AWaitingMatchWhosePieceTurnsAnotherColourIsTriedAgainAtItsOrigin) {
    Build({"11112"});
    Element& falling = At(0, 3);
    falling.setMoving(true);
    ASSERT_EQ(RemoveMatchTool::Match(board, At(0, 0), false), ElementType::None);

    // The row now reads 1 1 1 2 2. The four that were held no longer fit, but trying again at (0,
    // 0) finds a plain three.
    falling.CreateStandard(2, false);
    Step(1);
    ASSERT_EQ(executed.size(), 1u);
    ASSERT_EQ(executed.front().type, LogicMessageType::RemoveElementList);
    const auto* p = std::any_cast<fh::RemoveElementListMessage>(&executed.front().message);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CellsOf(p->list), (std::vector<RowCol>{{0, 0}, {0, 1}, {0, 2}}));
    // The piece that dropped out must be let go as well, or it could take part in no later match.
    EXPECT_FALSE(falling.isWaitForMatch);
}

TEST_F(MatchTest, AWaitingMatchThatLosesAPieceLetsTheRestGo) {
    Build({"1112"});
    Element& falling = At(0, 2);
    falling.setMoving(true);
    ASSERT_EQ(RemoveMatchTool::Match(board, At(0, 0), false), ElementType::None);

    // This only takes the piece out of its cell and doesn't destroy it, so `falling` can still be
    // read below. Two 1s are left, too few for a match.
    board.GetCell(0, 2)->setElement(nullptr);
    Step(1);
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(board.Logic().matchNum, 0);
    EXPECT_FALSE(At(0, 0).isWaitForMatch);
    EXPECT_FALSE(At(0, 1).isWaitForMatch);
    EXPECT_FALSE(falling.isWaitForMatch);
    Step(3);
    EXPECT_TRUE(executed.empty());
}

TEST_F(MatchTest, AWaitingMatchEndsQuietlyWhenItsBoardIsGone) {
    // Held by a pointer so that it can be destroyed in the middle of the wait. The fixture's own
    // board lives until the test ends.
    auto owned = std::make_unique<Board>();
    Board& b = *owned;
    b.RemoveMatchCheck = nullptr;
    b.IsRefeshElementByInit = nullptr;
    b.onCellEmptied = [](Cell&) {};
    b.Logic().probabilityList = {1, 1, 1, 1, 1};
    ASSERT_TRUE(b.Create(board_test::Record(3, 1, {1, 1, 1})));
    b.GetCell(0, 2)->element()->setMoving(true);
    ASSERT_EQ(RemoveMatchTool::Match(b, *b.GetCell(0, 0)->element(), false), ElementType::None);
    // Counted while the job is waiting. A smaller list after the board is gone shows that the job
    // ended and doesn't stay behind with a dead board.
    const std::size_t jobs = loop->UpdateList.size();
    owned.reset();
    Step(2);
    EXPECT_TRUE(executed.empty());
    EXPECT_LT(loop->UpdateList.size(), jobs);
}

}  // namespace
