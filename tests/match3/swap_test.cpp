// The player's move: two pieces change places, and when both have arrived the move goes off, is
// counted, or travels back.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/events/MessageDispatcher.h"
#include "host/audio.h"
#include "host/resources.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/ProcessTool.h"

namespace {

using board_test::ColumnsDown;
using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::DealElementTool;
using fh::Direction;
using fh::Element;
using fh::ElementType;

// A map holds row r, column c at index r * W + c, with row 0 at the bottom, so the cell {2, 3} is
// entry 13.
constexpr int W = 5;
constexpr int H = 5;
// 0.2 s at 64 frames a second ends in the 13th frame.
constexpr int SwapFrames = 13;

// One cell of a map to overwrite. Plain stores the code after the pattern is laid, so when two
// entries name the same cell the later one wins. Neither index is checked; both have to lie on the
// W x H board.
struct Put {
    int row;
    int col;
    int code;
};
struct Pos {
    int row;
    int col;
};

// Five colours laid so that no swap of two neighbours lines up three of a kind or a square.
std::vector<int> Plain(std::vector<Put> puts = {}) {
    std::vector<int> map(W * H);
    // One step to the right raises the colour by 1 and one step up raises it by 3, both modulo 5.
    // Row 2 therefore reads 2 3 4 5 1 and row 3 above it 5 1 2 3 4; the codes quoted in the tests
    // below follow from this.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) map[static_cast<std::size_t>(r * W + c)] = (3 * r + c) % 5 + 1;
    for (const Put& p : puts) map[static_cast<std::size_t>(p.row * W + p.col)] = p.code;
    return map;
}

// The result is not checked against the board. The tests start from A, the middle cell, whose four
// neighbours all exist.
Pos Beside(Pos p, Direction d) {
    const fh::GridStep s = fh::StepOf(d);
    return {p.row + s.dRow, p.col + s.dCol};
}

// What the specials' effects were asked to do.
struct Effect {
    std::string kind;
    int colour = 0;  // RemoveColor only
    int row = -1;
    int col = -1;
    bool grass = false;
    // Compares all five fields, so one EXPECT_EQ checks the kind, the colour, the cell and the
    // grass flag together. An expected row or column effect has to keep colour 0, because the
    // recorders in SetUp store 0 there.
    bool operator==(const Effect&) const = default;
};

// Calls SwitchElement directly and watches what follows frame by frame. The effects of the
// specials are replaced by recorders and the logic executor only stores its messages, so a removal
// or a swap back that the move asks for is noted but not carried out, and the board stays as the
// move left it.
class SwapTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The resource root is global to the process, so the old one is kept here and put back in
        // TearDown.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        host::Audio::EnableDevice(false);
        fh::UserDataManager::ResetForTests();
        // The logic step of the level is not under test: its messages are only kept.
        fh::UpdateManager::Executor() = [this](const fh::LogicMessageEvent& e) { executed.push_back(e); };
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        audio = &engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        // These hooks are static and capture this fixture, so they outlive the test unless
        // TearDown clears them. They change nothing on the board, which is why a special that went
        // off can still be found in its cell afterwards.
        DealElementTool::RemoveRow = [this](Board&, int r, int c, bool g, int) { effects.push_back({"row", 0, r, c, g}); };
        DealElementTool::RemoveCol = [this](Board&, int r, int c, bool g, int) { effects.push_back({"col", 0, r, c, g}); };
        // The colour effect gets a cell pointer instead of a row and a column. A null cell is
        // stored as -1, -1, so it can't be mistaken for the corner 0, 0.
        DealElementTool::RemoveColor = [this](Board&, int colour, Cell* at, bool g, int) {
            effects.push_back({"colour", colour, at ? at->row : -1, at ? at->col : -1, g});
        };
        jewelHandler = fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::JewelArrivalNextArea,
            fh::MessageHandler(this, "jewel", [this](std::uint32_t, const std::any& arg) {
                // The by-value any_cast throws when the message carries anything but a Board*, so
                // a wrong payload doesn't go unnoticed.
                jewelNews.push_back(std::any_cast<Board*>(arg));
            }));
        Step(1);
    }
    void TearDown() override {
        // The board is released first, while the base fixture it was built on is still up.
        current.reset();
        DealElementTool::RemoveRow = nullptr;
        DealElementTool::RemoveCol = nullptr;
        DealElementTool::RemoveColor = nullptr;
        // Tests install this hook with lambdas that refer to their own local variables. A failed
        // ASSERT leaves a test before it can clear the hook itself, and one test relies on this
        // line alone, so it has to be reset here too.
        DealElementTool::CombineExplode = nullptr;
        CoreTest::TearDown();
        host::Audio::Shutdown();
        fh::UserDataManager::ResetForTests();
        host::Resources::SetRoot(oldRoot);
    }

    // A 5 x 5 board of `map` (row-major from the bottom row) in its own container.
    Board& Make(std::vector<int> map, std::vector<fh::Area> areas = {}) {
        // Assigning the new board destroys the previous one with its pieces. A test that loops
        // over cases must fetch its Element and Cell pointers again after each call.
        current = std::make_unique<Board>();
        Board& board = *current;
        // The audio manager is shared by all the cases of a test, while each case expects its
        // count of fail sounds to start at zero.
        audio->StopAudioEffect("moving_fail", false);
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        board.onCellEmptied = [](Cell&) {};
        board.Logic().probabilityList = {1, 1, 1, 1, 1};
        fh::BoardData d = Record(W, H, std::move(map));
        ColumnsDown(d);
        if (!areas.empty()) d.areaList = std::move(areas);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and this
        // function has to return a reference.
        EXPECT_TRUE(board.Create(d));
        board.container = engine().CreateObject("board").ref();
        Step(1);  // the build's render messages play
        // Nothing of an earlier board is left waiting.
        render->played.clear();
        // Both halves of the logic record are emptied, the waiting list and what the executor
        // kept, because Switches and Removals read the two together.
        loop->logicMessageList.clear();
        executed.clear();
        effects.clear();
        jewelNews.clear();
        return board;
    }
    // Dereferences the result of GetCell, so the position must name a cell the board really has.
    // The cell may be empty, in which case At returns null.
    Cell& CellAt(Pos p) { return *current->GetCell(p.row, p.col); }
    Element* At(Pos p) { return CellAt(p).element(); }
    host::Vec3 Centre(Pos p) { return fh::ProcessTool::GetPosition(*current, p.row, p.col); }

    // The swaps asked of the logic step, played or still waiting.
    std::vector<fh::SwitchMessage> Switches() const {
        // A request may still wait in the loop or have reached the executor already, depending on
        // the frame. Reading both lists, the older messages first, makes the answer independent of
        // that moment. The messages are copied, so the result stays usable after the lists are
        // cleared.
        std::vector<fh::SwitchMessage> out;
        const std::vector<fh::LogicMessageEvent>* lists[] = {&executed, &loop->logicMessageList};
        for (const auto* list : lists)
            for (const auto& e : *list)
                if (e.type == fh::LogicMessageType::SwitchElement) out.push_back(std::any_cast<fh::SwitchMessage>(e.message));
        return out;
    }
    // The removals the match rules asked for.
    int Removals() const {
        // Counts messages, not pieces: a removal of three pieces adds 1. The || is evaluated
        // before the +=, so each message adds 0 or 1.
        int n = 0;
        const std::vector<fh::LogicMessageEvent>* lists[] = {&executed, &loop->logicMessageList};
        for (const auto* list : lists)
            for (const auto& e : *list)
                n += e.type == fh::LogicMessageType::RemoveElementList ||
                     e.type == fh::LogicMessageType::RemoveElementListToCreateBomb;
        return n;
    }
    int FailSounds() const { return audio->Sound("moving_fail")->OnceCount(); }
    void ExpectNoMoveCounted() {
        // A move leaves its trace in three places, the board's step, the total in the logic state
        // and the reduce flag. They have to agree, so both helpers check all three.
        EXPECT_EQ(current->moveStep, 0);
        EXPECT_EQ(current->Logic().TotleMoveCount(), 0);
        EXPECT_FALSE(current->Logic().isMoveCountReduce);
    }
    void ExpectOneMoveCounted() {
        EXPECT_EQ(current->moveStep, 1);
        EXPECT_EQ(current->Logic().TotleMoveCount(), 1);
        EXPECT_TRUE(current->Logic().isMoveCountReduce);
    }

    // Null until Make has run; the helpers above dereference it without asking.
    std::unique_ptr<Board> current;
    fh::RenderManager* render = nullptr;
    fh::AudioManager* audio = nullptr;
    // What the executor was given, in order. Nothing in it has been carried out.
    std::vector<fh::LogicMessageEvent> executed;
    std::vector<Effect> effects;
    fh::MessageHandler jewelHandler;
    std::vector<Board*> jewelNews;
    std::string oldRoot;
};

// A is the middle cell and B its right neighbour. On the plain map they hold the colours 4 and 5.
const Pos A{2, 2};
const Pos B{2, 3};

// ---- Refusals.

struct RefusalCase {
    const char* name;
    std::vector<Put> puts;
    // Runs on the finished board with the pieces from A and B, for states a map code can't
    // express. Null when the map alone is the reason for the refusal.
    std::function<void(Board&, Element*, Element*)> prepare;
};

TEST_F(SwapTest, ARefusedSwapChangesNothing) {
    const std::vector<RefusalCase> cases = {
        {"the first cell is under a bramble", {{2, 2, 10004}}, nullptr},
        {"the second cell is blocked", {}, [](Board& b, Element*, Element*) { b.GetCell(2, 3)->isBlocked = true; }},
        {"the second cell lost its piece", {}, [](Board& b, Element*, Element*) { b.GetCell(2, 3)->setElement(nullptr); }},
        {"the first cell lost its piece", {}, [](Board& b, Element*, Element*) { b.GetCell(2, 2)->setElement(nullptr); }},
        {"the second piece is removed", {}, [](Board&, Element*, Element* e2) { e2->removed = true; }},
        {"the first piece is removed", {}, [](Board&, Element* e1, Element*) { e1->removed = true; }},
        {"the first piece is moving", {}, [](Board&, Element* e1, Element*) { e1->setMoving(true); }},
        {"the second piece is moving", {}, [](Board&, Element*, Element* e2) { e2->setMoving(true); }},
        {"a treasure with a pearl", {{2, 2, 51}, {2, 3, 81}}, nullptr},
        {"a pearl with a treasure", {{2, 2, 81}, {2, 3, 61}}, nullptr},
        {"two pearls", {{2, 2, 81}, {2, 3, 81}}, nullptr},
        {"a piece that does not stand in its cell", {}, [](Board&, Element*, Element* e2) { e2->setRow(0); }},
    };
    for (const RefusalCase& k : cases) {
        SCOPED_TRACE(k.name);
        Board& board = Make(Plain(k.puts));
        Element* e1 = At(A);
        Element* e2 = At(B);
        if (k.prepare) k.prepare(board, e1, e2);
        // The values to compare with are taken after prepare, because prepare itself may mark a
        // piece as moving, change its row or empty a cell. in1 or in2 can therefore be null, while
        // e1 and e2 were fetched earlier and still point to the pieces.
        const int moving = board.movingCount();
        const std::size_t queued = render->renderMessageList.size();
        Element* in1 = CellAt(A).element();
        Element* in2 = CellAt(B).element();
        const int r1 = e1->row(), c1 = e1->col(), r2 = e2->row(), c2 = e2->col();

        EXPECT_FALSE(DealElementTool::SwitchElement(board, e1, e2, true, false));
        // Runs four frames past the length of a swap, so that a travel, a sound or a swap back
        // started by mistake would have shown itself by now.
        Step(SwapFrames + 4);
        EXPECT_EQ(CellAt(A).element(), in1);
        EXPECT_EQ(CellAt(B).element(), in2);
        EXPECT_EQ(e1->row(), r1);
        EXPECT_EQ(e1->col(), c1);
        EXPECT_EQ(e2->row(), r2);
        EXPECT_EQ(e2->col(), c2);
        EXPECT_EQ(e1->localPosition, Centre(A));
        EXPECT_EQ(e2->localPosition, Centre(B));
        EXPECT_EQ(board.movingCount(), moving);
        EXPECT_EQ(render->renderMessageList.size(), queued);
        // A render message can be waiting or already played. The queue length above covers the
        // first, the list of played types covers the second.
        for (auto t : render->played) EXPECT_NE(t, fh::RenderMessageType::SwitchElement);
        EXPECT_TRUE(Switches().empty());
        EXPECT_EQ(FailSounds(), 0);
        ExpectNoMoveCounted();
    }
}

// The other side of the refusals. 81 is refused next to 51, 61 or another 81, but changes places
// with a colour or with 22, and 51 with 61 is accepted as well.
TEST_F(SwapTest, CollectablesSwapWithPlainPiecesAndTreasuresWithEachOther) {
    const std::vector<std::pair<const char*, std::vector<Put>>> cases = {
        {"two treasures", {{2, 2, 51}, {2, 3, 61}}},
        {"a treasure with a colour", {{2, 2, 52}}},
        {"a colour with a pearl", {{2, 3, 81}}},
        {"a jewel with a pearl", {{2, 2, 22}, {2, 3, 81}}},
        {"a shell with a treasure", {{2, 2, 21}, {2, 3, 51}}},
    };
    for (const auto& [name, puts] : cases) {
        SCOPED_TRACE(name);
        Board& board = Make(Plain(puts));
        Element* e1 = At(A);
        Element* e2 = At(B);
        EXPECT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));
        EXPECT_EQ(CellAt(B).element(), e1);
        EXPECT_EQ(CellAt(A).element(), e2);
        Step(SwapFrames);
    }
}

// ---- The exchange and the travel.

TEST_F(SwapTest, ThePiecesChangeCellsAtOnceAndTravelForAFifthOfASecond) {
    Board& board = Make(Plain());
    Element* e1 = At(A);
    Element* e2 = At(B);
    ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));

    // The model is exchanged before anything moves.
    EXPECT_EQ(CellAt(B).element(), e1);
    EXPECT_EQ(CellAt(A).element(), e2);
    EXPECT_EQ(e1->row(), B.row);
    EXPECT_EQ(e1->col(), B.col);
    EXPECT_EQ(e2->row(), A.row);
    EXPECT_EQ(e2->col(), A.col);
    EXPECT_EQ(e1->name, "element2_3");
    EXPECT_EQ(e2->name, "element2_2");
    EXPECT_TRUE(e1->moving());
    EXPECT_TRUE(e2->moving());
    EXPECT_EQ(board.movingCount(), 2);
    EXPECT_EQ(e1->localPosition, Centre(A));  // not snapped

    ASSERT_EQ(render->renderMessageList.size(), 1u);
    // m and rec refer into the waiting list, so they are read before the next Step, which plays
    // the message. One message carries both travels: one is the goal of the first piece, two that
    // of the second.
    const fh::RenderMessageEvent& m = render->renderMessageList.front();
    EXPECT_EQ(m.type, fh::RenderMessageType::SwitchElement);
    const auto& rec = std::any_cast<const fh::render::SwitchElement&>(m.message);
    EXPECT_EQ(rec.one, Centre(B));
    EXPECT_EQ(rec.two, Centre(A));
    EXPECT_EQ(rec.parent, board.container.get());

    // 12 frames are 0.1875 s, just short of 0.2 s, so both pieces must still be strictly between
    // the two centres. Frame 13, at about 0.203 s, has to put them exactly on the centres and not
    // beyond.
    Step(SwapFrames - 1);
    EXPECT_TRUE(e1->moving());
    EXPECT_TRUE(e2->moving());
    EXPECT_GT(e1->localPosition.x, Centre(A).x);
    EXPECT_LT(e1->localPosition.x, Centre(B).x);
    EXPECT_GT(e2->localPosition.x, Centre(A).x);
    EXPECT_LT(e2->localPosition.x, Centre(B).x);

    Step(1);
    EXPECT_EQ(e1->localPosition, Centre(B));
    EXPECT_EQ(e2->localPosition, Centre(A));
    EXPECT_FALSE(e1->moving());
    EXPECT_FALSE(e2->moving());
    EXPECT_EQ(board.movingCount(), 0);
}

TEST_F(SwapTest, ThePiecesStandStillWhileTheLevelIsPaused) {
    Board& board = Make(Plain());
    Element* e1 = At(A);
    ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, At(B), true, false));
    Step(6);
    const host::Vec3 halfway = e1->localPosition;
    loop->PauseGame();
    // The pause lasts a full second, five times the travel. Afterwards 13 - 6 = 7 frames complete
    // the way, which shows that paused frames don't count towards it.
    Step(64);
    EXPECT_EQ(e1->localPosition, halfway);
    EXPECT_TRUE(e1->moving());
    EXPECT_TRUE(Switches().empty());
    loop->PlayGame();
    Step(SwapFrames - 6);
    EXPECT_EQ(e1->localPosition, Centre(B));
    EXPECT_EQ(board.movingCount(), 0);
}

// ---- A move without a result.

TEST_F(SwapTest, AMoveWithoutAResultSoundsAndAsksForTheSwapBack) {
    struct Case {
        Direction towards;   // where the moved piece goes
        Direction backDir;   // from its new place back to its partner
    };
    const Case cases[] = {
        {Direction::Right, Direction::Left},
        {Direction::Left, Direction::Right},
        {Direction::Up, Direction::Down},
        {Direction::Down, Direction::Up},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.towards));
        Board& board = Make(Plain());
        // Set to a value other than None beforehand, so that finding None after the move proves
        // that the move wrote it.
        board.Logic().removeTrue = ElementType::Standard_2;
        const Pos there = Beside(A, k.towards);
        Element* e1 = At(A);
        Element* e2 = At(there);
        ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));

        Step(SwapFrames - 1);
        EXPECT_TRUE(Switches().empty());
        EXPECT_EQ(FailSounds(), 0);

        Step(1);
        EXPECT_EQ(FailSounds(), 1);
        const std::vector<fh::SwitchMessage> back = Switches();
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].board, &board);
        EXPECT_EQ(back[0].element1, e1);
        EXPECT_EQ(back[0].element2, e2);
        // With checkMatch false the swap back is not judged again. Were it true, the returned
        // pieces would again make no match and ask for yet another swap.
        EXPECT_FALSE(back[0].checkMatch);
        // The direction is seen from where the first piece stands now. Moved right from A it
        // stands at B with its partner on the left, so the request says Left.
        EXPECT_EQ(back[0].dir, k.backDir);
        EXPECT_EQ(board.Logic().removeTrue, ElementType::None);  // the partner's test came last
        ExpectNoMoveCounted();
        // Until the swap back runs they stay where the move put them.
        EXPECT_EQ(CellAt(there).element(), e1);
        EXPECT_EQ(board.movingCount(), 0);
    }
}

TEST_F(SwapTest, TheSwapBackReturnsThePiecesAndEndsThere) {
    Board& board = Make(Plain());
    Element* e1 = At(A);
    Element* e2 = At(B);
    ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));
    // The two extra frames let the request pass from the loop's waiting list to executed, where
    // the clear below removes it. The copy in back is not affected.
    Step(SwapFrames + 2);
    std::vector<fh::SwitchMessage> back = Switches();
    ASSERT_EQ(back.size(), 1u);

    executed.clear();
    const fh::SwitchMessage& m = back[0];
    // Does by hand what the logic step would do with the message. The pieces are named in the same
    // order as before, although e1 now stands at B and e2 at A.
    ASSERT_TRUE(DealElementTool::SwitchElement(*m.board, m.element1, m.element2, m.checkMatch, false));
    Step(SwapFrames);
    EXPECT_EQ(CellAt(A).element(), e1);
    EXPECT_EQ(CellAt(B).element(), e2);
    EXPECT_EQ(e1->localPosition, Centre(A));
    EXPECT_EQ(e2->localPosition, Centre(B));
    EXPECT_EQ(e1->name, "element2_2");
    EXPECT_EQ(board.movingCount(), 0);
    Step(4);
    EXPECT_TRUE(Switches().empty());  // no second swap back
    ExpectNoMoveCounted();
}

TEST_F(SwapTest, APieceThatMatchedOnlyWhereItStoodIsSwappedBack) {
    // Row 2 reads 4 4 4 5 1: the moved piece leaves its run behind.
    Board& board = Make(Plain({{2, 0, 4}, {2, 1, 4}}));
    // The 4 from A trades places with the 2 above it. Row 2 then reads 4 4 2 5 1 and row 3 reads 5
    // 1 4 3 4, so neither piece has a run at its new place.
    ASSERT_TRUE(DealElementTool::SwitchElement(board, At(A), At({3, 2}), true, false));
    Step(SwapFrames);
    EXPECT_EQ(Switches().size(), 1u);
    EXPECT_EQ(FailSounds(), 1);
    ExpectNoMoveCounted();
}

// ---- Specials.

struct SpecialCase {
    const char* name;
    std::vector<Put> puts;
    Pos bomb;            // where the special stands before the move
    bool choosesColour;  // goes off with -1: the board's commonest colour
    // Used only for the kind "colour" and only when choosesColour is false. Row and column effects
    // are compared with colour 0.
    int partnerColour;   // else the colour it goes off with
    bool grass;
    std::string kind;
};

TEST_F(SwapTest, ASpecialMovedOntoAPieceGoesOffAndTheMoveCounts) {
    const std::vector<SpecialCase> cases = {
        {"a colour bomb onto a colour", {{2, 2, 14}}, A, false, 5, false, "colour"},
        {"a colour onto a colour bomb", {{2, 3, 14}}, B, false, 4, false, "colour"},
        {"a colour bomb onto a jewel", {{2, 2, 14}, {2, 3, 22}}, A, true, 0, false, "colour"},
        {"a colour bomb onto a shell", {{2, 2, 14}, {2, 3, 21}}, A, true, 0, false, "colour"},
        {"a colour bomb onto a treasure", {{2, 2, 14}, {2, 3, 51}}, A, true, 0, false, "colour"},
        {"a treasure onto a colour bomb", {{2, 2, 61}, {2, 3, 14}}, B, true, 0, false, "colour"},
        {"a row bomb onto grass", {{2, 2, 11}, {2, 3, 605}}, A, false, 0, true, "row"},
        {"a row bomb from grass", {{2, 2, 611}}, A, false, 0, true, "row"},
        {"a colour onto a column bomb", {{2, 3, 12}}, B, false, 0, false, "col"},
    };
    for (const SpecialCase& k : cases) {
        SCOPED_TRACE(k.name);
        Board& board = Make(Plain(k.puts));
        // May be asked before the move, because exchanging two pieces doesn't change how many
        // there are of any colour.
        const int commonest = fh::GetHaveElementAndCellTool::GetRandomColorInBoard(board);
        Element* e1 = At(A);
        Element* e2 = At(B);
        ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));
        Step(SwapFrames - 1);
        EXPECT_TRUE(effects.empty());
        Step(1);

        // The special now stands in its partner's former cell.
        const Pos at = k.bomb.col == A.col ? B : A;
        Effect want{k.kind, 0, at.row, at.col, k.grass};
        // Next to a plain colour the bomb takes that colour: 14 at A meets the 5 at B and gives 5,
        // while 14 at B meets the 4 at A and gives 4. A partner without a plain colour leaves the
        // choice to the board.
        if (k.kind == "colour") want.colour = k.choosesColour ? commonest : k.partnerColour;
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0], want);
        EXPECT_TRUE(CellAt(at).element()->exploded);
        ExpectOneMoveCounted();
        EXPECT_TRUE(Switches().empty());
        EXPECT_EQ(FailSounds(), 0);
        EXPECT_TRUE(jewelNews.empty());  // one area only: no jewel reaches a next one
    }
}

TEST_F(SwapTest, TwoSpecialsArePairedAndAlwaysCountAMove) {
    struct Case {
        const char* name;
        std::vector<Put> puts;
        bool pairingInstalled;
        bool grass;
    };
    const Case cases[] = {
        {"row and column bombs", {{2, 2, 11}, {2, 3, 12}}, true, false},
        {"a colour bomb and a bee on grass", {{2, 2, 14}, {2, 3, 610}}, true, true},
        {"a pairing that does nothing", {{2, 2, 13}, {2, 3, 14}}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board& board = Make(Plain(k.puts));
        Element* e1 = At(A);
        Element* e2 = At(B);
        struct Pairing {
            Element* one;
            Element* two;
            bool grass;
        };
        std::vector<Pairing> pairings;
        // The lambda of the previous case refers to a board and a vector from a loop pass that has
        // ended, so it must be gone before this case swaps. The last case leaves the hook empty on
        // purpose: the move has to count even then.
        DealElementTool::CombineExplode = nullptr;
        if (k.pairingInstalled)
            DealElementTool::CombineExplode = [&](Board& b, Element* one, Element* two, bool grass) {
                EXPECT_EQ(&b, &board);
                pairings.push_back({one, two, grass});
            };
        ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));
        Step(SwapFrames);
        if (k.pairingInstalled) {
            ASSERT_EQ(pairings.size(), 1u);
            EXPECT_EQ(pairings[0].one, e1);
            EXPECT_EQ(pairings[0].two, e2);
            // One flag covers the pair. In the bee case only the second cell has grass, and the
            // flag is still set.
            EXPECT_EQ(pairings[0].grass, k.grass);
        }
        EXPECT_TRUE(effects.empty());  // neither goes off on its own
        EXPECT_FALSE(e1->exploded);
        EXPECT_FALSE(e2->exploded);
        ExpectOneMoveCounted();
        EXPECT_TRUE(Switches().empty());
        EXPECT_EQ(FailSounds(), 0);
    }
    DealElementTool::CombineExplode = nullptr;
}

// ---- Jewels and the next area.

// Area 0 is rows 3..4, area 1 (the next one) rows 0..2.
std::vector<fh::Area> TwoAreas() {
    fh::Area top;
    top.index = 0;
    // The corners are written column first, then row, unlike Pos. start is the upper left corner
    // and end the lower right one, so an area's start row is the larger of the two.
    top.start = {0, 4};
    top.end = {4, 3};
    fh::Area bottom;
    bottom.index = 1;
    bottom.start = {0, 2};
    bottom.end = {4, 0};
    return {top, bottom};
}

TEST_F(SwapTest, ASpecialSentAboveAJewelCountsAndTheJewelReportsTheNextArea) {
    Board& board = Make(Plain({{3, 2, 22}, {2, 2, 14}}), TwoAreas());
    const int commonest = fh::GetHaveElementAndCellTool::GetRandomColorInBoard(board);
    Element* bomb = At({2, 2});
    Element* jewel = At({3, 2});
    // The bomb goes up to row 3 and the jewel comes down to row 2, which belongs to area 1. Code
    // 22 has no plain colour, so the bomb takes the commonest one.
    ASSERT_TRUE(DealElementTool::SwitchElement(board, bomb, jewel, true, false));
    Step(SwapFrames);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], (Effect{"colour", commonest, 3, 2, false}));
    EXPECT_EQ(CellAt({2, 2}).element(), jewel);
    ASSERT_EQ(jewelNews.size(), 1u);
    EXPECT_EQ(jewelNews[0], &board);
    EXPECT_EQ(board.Logic().removeTrue, ElementType::None);
    ExpectOneMoveCounted();
}

TEST_F(SwapTest, AJewelThatStaysInTheCurrentAreaReportsNothing) {
    Board& board = Make(Plain({{4, 2, 22}, {3, 2, 14}}), TwoAreas());
    // The jewel comes down from row 4 to row 3, still inside area 0. The bomb goes off and the
    // move counts as before; only the report is missing.
    ASSERT_TRUE(DealElementTool::SwitchElement(board, At({3, 2}), At({4, 2}), true, false));
    Step(SwapFrames);
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_TRUE(jewelNews.empty());
    ExpectOneMoveCounted();
}

// ---- The glove.

TEST_F(SwapTest, TheGloveLeavesPiecesExchangedAndCountsNothing) {
    Board& board = Make(Plain());
    Element* e1 = At(A);
    Element* e2 = At(B);
    // The last argument marks the glove. The same two pieces swapped as a player's move would
    // sound and ask to go back, so the extra second below gives such a request time to appear.
    ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, true));
    Step(SwapFrames);
    EXPECT_EQ(board.movingCount(), 0);
    Step(64);
    EXPECT_EQ(CellAt(B).element(), e1);
    EXPECT_EQ(CellAt(A).element(), e2);
    EXPECT_EQ(e1->localPosition, Centre(B));
    EXPECT_TRUE(Switches().empty());
    EXPECT_EQ(FailSounds(), 0);
    ExpectNoMoveCounted();
}

TEST_F(SwapTest, TheGloveTellsWhenItMovesAJewelIntoTheNextArea) {
    Board& board = Make(Plain({{3, 2, 22}}), TwoAreas());
    // Set beforehand so that None at the end shows that the glove's path resets it too.
    board.Logic().removeTrue = ElementType::Standard_0;
    Element* jewel = At({3, 2});
    ASSERT_TRUE(DealElementTool::SwitchElement(board, jewel, At({2, 2}), true, true));
    Step(SwapFrames);
    EXPECT_EQ(CellAt({2, 2}).element(), jewel);
    ASSERT_EQ(jewelNews.size(), 1u);
    EXPECT_EQ(jewelNews[0], &board);
    EXPECT_EQ(board.Logic().removeTrue, ElementType::None);
    EXPECT_TRUE(Switches().empty());
    ExpectNoMoveCounted();
}

TEST_F(SwapTest, TheGloveSetsNoSpecialOff) {
    Board& board = Make(Plain({{2, 2, 14}}));
    ASSERT_TRUE(DealElementTool::SwitchElement(board, At(A), At(B), true, true));
    Step(SwapFrames + 2);
    EXPECT_TRUE(effects.empty());
    // The pieces have changed cells, so At(B) is the bomb that stood at A.
    EXPECT_FALSE(At(B)->exploded);
    ExpectNoMoveCounted();
}

// ---- A swap that is not a player's move.

TEST_F(SwapTest, ASwapWithoutMatchCheckNeverCountsNorGoesBack) {
    // This is the mode a swap back runs in. A special still goes off, but the move is not counted
    // and nothing is judged or returned.
    struct Case {
        const char* name;
        std::vector<Put> puts;
        std::size_t effects;
    };
    const Case cases[] = {
        {"two colours", {}, 0},
        {"a colour bomb and a colour", {{2, 2, 14}}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board& board = Make(Plain(k.puts));
        ASSERT_TRUE(DealElementTool::SwitchElement(board, At(A), At(B), false, false));
        Step(SwapFrames + 4);
        EXPECT_EQ(effects.size(), k.effects);
        EXPECT_TRUE(Switches().empty());
        EXPECT_EQ(FailSounds(), 0);
        ExpectNoMoveCounted();
    }
}

TEST_F(SwapTest, TwoSpecialsWithoutMatchCheckArePairedButNotCounted) {
    Board& board = Make(Plain({{2, 2, 11}, {2, 3, 12}}));
    int pairings = 0;
    // Refers to the local counter and stays installed when the test ends; TearDown removes it.
    DealElementTool::CombineExplode = [&](Board&, Element*, Element*, bool) { ++pairings; };
    ASSERT_TRUE(DealElementTool::SwitchElement(board, At(A), At(B), false, false));
    Step(SwapFrames);
    EXPECT_EQ(pairings, 1);
    ExpectNoMoveCounted();
}

// ---- Plain matches (the match rules at a piece decide these).

// Row 2 reads 1 1 4 5 1 with a 1 above its middle: moved down, that 1 completes the run.
std::vector<int> RunWhenMovedDown() { return Plain({{2, 0, 1}, {2, 1, 1}, {3, 2, 1}}); }

TEST_F(SwapTest, AMoveThatMakesARunCountsAndStays) {
    Board& board = Make(RunWhenMovedDown());
    Element* e1 = At({3, 2});
    Element* e2 = At(A);
    // The 1 comes down into row 2, which then reads 1 1 1 5 1. Its partner, the 4, lands in row 3
    // without a run, so a single removal is asked for.
    ASSERT_TRUE(DealElementTool::SwitchElement(board, e1, e2, true, false));
    Step(SwapFrames);
    EXPECT_EQ(Removals(), 1);
    ExpectOneMoveCounted();
    EXPECT_TRUE(Switches().empty());
    EXPECT_EQ(FailSounds(), 0);
    // The matched piece is still in its cell because the executor kept the removal message without
    // carrying it out.
    EXPECT_EQ(CellAt(A).element(), e1);
}

TEST_F(SwapTest, AMatchMadeWithoutMatchCheckIsTakenButNotCounted) {
    Board& board = Make(RunWhenMovedDown());
    ASSERT_TRUE(DealElementTool::SwitchElement(board, At({3, 2}), At(A), false, false));
    Step(SwapFrames);
    EXPECT_EQ(Removals(), 1);
    ExpectNoMoveCounted();
    EXPECT_TRUE(Switches().empty());
}

}  // namespace
