// A candidate move's hint and auto-play, the hint stop, the skill meter's feed and the level skills.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BoardBuilders.h"
#include "CoreFixture.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Element.h"
#include "match3/LogicMessages.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveCheckInfo.h"
#include "match3/SkillManager.h"

namespace {

using board_test::Record;
using fh::Board;
using fh::Cell;
using fh::Element;
using fh::ElementType;
using fh::RemoveCheckInfo;
using fh::RenderMessageType;
using host::Vec3;


// Shared setup for the tests below: a bare board, a list of the render messages that reached the
// player and a list of the log lines. Tests call hint, auto-play or skill code directly, step
// frames where time matters, then compare the board and these lists.
class HintRulesTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fh::InstallMatchRules();
        // The list of calls is static, so entries from an earlier test would otherwise carry over.
        fh::ProcessTool::calls.clear();
        render = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        // The player is replaced by a recorder, so render messages are kept as data and can be
        // counted.
        render->player = [this](const fh::RenderMessageEvent& e) { played.push_back(e); };
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { log.push_back(line); });
    }
    // A 3 x 3 board of the given colours (bottom row first); no ready match is looked for.
    Board& Make(std::vector<int> map = {1, 2, 3, 4, 5, 1, 2, 3, 4}) {
        // With both callbacks null, the map below reaches the board as written, which lets tests
        // rely on fixed colours at fixed cells.
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        board.Logic().probabilityList = {1, 1, 1, 1, 1};
        // Ten moves is the limit that the auto-play cases count against.
        board.Logic().levelData.move = 10;
        EXPECT_TRUE(board.Create(Record(3, 3, std::move(map))));
        // One frame lets the new board send its own messages, and the clear then drops them. Tests
        // can therefore expect exact counts in played.
        Step(1);
        played.clear();
        return board;
    }
    Element* At(int row, int col) { return board.GetCell(row, col)->element(); }
    // A plain move: the owner at the centre, swapped with the partner at (row, col); two corners match with it.
    RemoveCheckInfo Move(int partnerRow, int partnerCol) {
        // The pieces are taken as listed and their colours are not compared. On the default map
        // the centre is 5 and the two corners are 1 and 4, yet this still serves as a move. The
        // owner appears twice, in the list and as the last argument.
        RemoveCheckInfo info(ElementType::Standard_0, {At(1, 1), At(0, 0), At(2, 2)}, &board, At(1, 1));
        info.otherList.push_back(At(partnerRow, partnerCol));
        return info;
    }
    // The tolerance applies to each axis separately, not to the distance between the points.
    static bool Near(Vec3 a, Vec3 b, float eps) {
        return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    Board board;
    // Points to the component on the engine's object; the fixture does not own it.
    fh::RenderManager* render = nullptr;
    std::vector<fh::RenderMessageEvent> played;
    std::vector<std::string> log;
};

// Four partners around the same centre piece check the direction of the lean. Row 0 is the bottom,
// so a higher row means +y and a higher column means +x.
TEST_F(HintRulesTest, TheMovedPieceLeansTowardItsPartnerAndBackEveryPulse) {
    struct Case {
        const char* name;
        int row, col;  // the partner
        Vec3 lean;
    };
    const float d = RemoveCheckInfo::TipLean;
    const std::vector<Case> cases = {
        {"partner above", 2, 1, {0, d, 0}},
        {"partner below", 0, 1, {0, -d, 0}},
        {"partner to the right", 1, 2, {d, 0, 0}},
        {"partner to the left", 1, 0, {-d, 0, 0}},
    };
    // The cases share one board, so each must leave the pieces exactly as it found them or the
    // next start position would be wrong.
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element* owner = At(1, 1);
        Element* corner = At(0, 0);
        Element* partner = At(c.row, c.col);
        const Vec3 start = owner->localPosition;
        const Vec3 partnerStart = partner->localPosition;
        // The move is a temporary that is gone after this statement, so the running hint must not
        // depend on it.
        Move(c.row, c.col).Tip();

        // Out for 0.6 s: the owner leans the whole way and every piece of the match grows to 1.07.
        Step(38);
        // At 64 frames a second, 38 frames are 0.594 s, a touch short of the 0.6 s turn, hence a
        // small tolerance instead of equality.
        EXPECT_TRUE(Near(owner->localPosition, start + c.lean, 0.002f));
        EXPECT_NEAR(owner->localScale.x, RemoveCheckInfo::TipScale, 0.002f);
        EXPECT_NEAR(corner->localScale.y, RemoveCheckInfo::TipScale, 0.002f);
        EXPECT_EQ(partner->localPosition, partnerStart);
        EXPECT_EQ(partner->localScale, Vec3::One());
        // Back by 1.2 s, and out again a pulse later: it loops until stopped.
        Step(39);
        // 77 frames in all are 1.203 s, just past the return at 1.2 s, so the next pulse may
        // already have begun and the tolerance is wider.
        EXPECT_TRUE(Near(owner->localPosition, start, 0.01f));
        EXPECT_NEAR(owner->localScale.x, 1.0f, 0.005f);
        Step(38);
        EXPECT_TRUE(Near(owner->localPosition, start + c.lean, 0.002f));

        // Each piece's sequence is kept for its cell; the partner's cell holds none.
        EXPECT_NE(fh::HintSequences::Of(owner->cell()), nullptr);
        EXPECT_NE(fh::HintSequences::Of(corner->cell()), nullptr);
        EXPECT_EQ(fh::HintSequences::Of(partner->cell()), nullptr);

        // Stopped, everything stands as before for the next case.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) fh::HintSequences::Stop(board.GetCell(row, col));
        // Exact equality is meant here: stopping puts the stored values back instead of leaving
        // the piece near them.
        EXPECT_EQ(owner->localPosition, start);
        EXPECT_EQ(owner->localScale, Vec3::One());
    }
}

TEST_F(HintRulesTest, ASpecialAloneOnlyPulses) {
    Make({1, 2, 3, 4, 13, 1, 2, 3, 4});
    Element* special = At(1, 1);
    const Vec3 start = special->localPosition;
    // otherList stays empty, so there is no partner to lean toward and just the scale changes.
    RemoveCheckInfo info(ElementType::ColorBomb, {special}, &board, special);
    info.Tip();
    Step(38);
    EXPECT_NEAR(special->localScale.x, RemoveCheckInfo::TipScale, 0.002f);
    EXPECT_EQ(special->localPosition, start);
}

TEST_F(HintRulesTest, TheStopMessageEndsTheHintAndGivesThePiecesBackTheirScaleAndPlace) {
    Make();
    Element* owner = At(1, 1);
    Element* corner = At(2, 2);
    const Vec3 start = owner->localPosition;
    Move(2, 1).Tip();
    Step(20);  // halfway out
    // Without this check the test could pass on a hint that had never moved the piece.
    ASSERT_GT(owner->localPosition.y, start.y);

    const std::vector<Cell*> cells = {owner->cell(), At(0, 0)->cell(), corner->cell()};
    // The message names cells, not pieces, because the sequences are kept by cell. It is queued
    // and takes effect during the next frame.
    render->AddMessageToRenderList({RenderMessageType::StopTip, cells});
    Step(1);
    EXPECT_EQ(owner->localPosition, start);
    EXPECT_EQ(owner->localScale, Vec3::One());
    EXPECT_EQ(corner->localScale, Vec3::One());
    for (const Cell* c : cells) EXPECT_EQ(fh::HintSequences::Of(c), nullptr);
    // Nearly a second more, compared exactly, would expose a sequence that was still running.
    Step(60);
    EXPECT_EQ(owner->localPosition, start);
    EXPECT_EQ(corner->localScale, Vec3::One());
    // The look of the stop is still the level's player's to show.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].type, RenderMessageType::StopTip);
}

TEST_F(HintRulesTest, AHintEndsOnItsOwnWhenItsPieceStartsToMove) {
    Make();
    Element* owner = At(1, 1);
    Move(1, 2).Tip();
    Step(20);
    // No stop message is sent; the flag alone has to end the hint within one frame.
    owner->setMoving(true);
    Step(1);
    EXPECT_EQ(fh::HintSequences::Of(owner->cell()), nullptr);
    EXPECT_EQ(owner->localScale, Vec3::One());
}

TEST_F(HintRulesTest, AHintWithAPieceGoneShowsNothingAndSaysWhich) {
    Make();
    RemoveCheckInfo info = Move(2, 1);
    info.Track();  // as the controller does when it picks the move
    // Set by hand, so that finding it false afterwards shows that Tip cleared it.
    board.Logic().isTiping = true;
    Element* owner = At(1, 1);
    // The piece goes after Track, so the info still lists it when Tip runs. The log line names its
    // row and column, 2 and 2.
    board.DestroyPiece(At(2, 2));
    info.Tip();
    EXPECT_TRUE(Logged("2   2   is null!"));
    EXPECT_FALSE(board.Logic().isTiping);
    Step(20);
    // One missing piece cancels the whole hint, including for the pieces still standing.
    EXPECT_EQ(fh::HintSequences::Of(owner->cell()), nullptr);
    EXPECT_EQ(owner->localScale, Vec3::One());
}

TEST_F(HintRulesTest, AutoPlayMakesTheMoveAsThePlayerWould) {
    Make({1, 2, 3, 4, 13, 1, 2, 3, 4});
    Element* special = At(1, 1);
    struct Case {
        const char* name;
        RemoveCheckInfo info;
        int movesUsed;
        bool destroyPartner;
        std::vector<fh::LogicMessageType> queued;
    };
    // Owner (0, 1) and partner (0, 2) are neighbours in the bottom row.
    RemoveCheckInfo plain(ElementType::Standard_0, {At(0, 1), At(2, 0), At(2, 1)}, &board, At(0, 1));
    plain.otherList.push_back(At(0, 2));
    RemoveCheckInfo tap(ElementType::ColorBomb, {special}, &board, special);
    // With ten moves allowed, 9 used leaves one and the tap goes through, while 10 used leaves
    // none and nothing is queued. The case that destroys the partner must stay last, since the
    // earlier swap needs that piece on the shared board.
    const std::vector<Case> cases = {
        {"a swap of the owner with its partner", plain, 0, false, {fh::LogicMessageType::SwitchElement}},
        {"a special alone is tapped twice", tap, 9, false, {fh::LogicMessageType::ProcessDoubleClick}},
        {"no move left", plain, 10, false, {}},
        {"a piece gone", plain, 0, true, {}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // No frame is stepped in this test, so queued messages stay in the list and must be
        // cleared between cases.
        loop->logicMessageList.clear();
        board.Logic().setTotleMoveCount(c.movesUsed);
        c.info.Track();
        if (c.destroyPartner) board.DestroyPiece(c.info.otherList.front());
        c.info.AutoMatch();
        std::vector<fh::LogicMessageType> kinds;
        for (const auto& e : loop->logicMessageList) kinds.push_back(e.type);
        EXPECT_EQ(kinds, c.queued);
        if (kinds.empty()) continue;
        // As gives null for another payload type, which is how the swap and the double tap are
        // told apart.
        if (const auto* swap = loop->logicMessageList[0].As<fh::SwitchMessage>()) {
            EXPECT_EQ(swap->element1, At(0, 1));
            EXPECT_EQ(swap->element2, At(0, 2));
            EXPECT_TRUE(swap->checkMatch);
            // The partner is one column higher in the same row, and the direction expected for
            // that is Down. Do not read the enumerator as a screen direction.
            EXPECT_EQ(swap->dir, fh::Direction::Down);
            EXPECT_EQ(swap->board, &board);
        } else {
            const auto* dbl = loop->logicMessageList[0].As<std::shared_ptr<fh::ProcessDoubleClick>>();
            ASSERT_NE(dbl, nullptr);
            EXPECT_EQ((*dbl)->elem, special);
        }
    }
}

// ---- The skill meter's feed and the level skills.

TEST_F(HintRulesTest, OnlyTheColoursWithASkillEntryFeedTheMeterOnceTheirPowerHasFlown) {
    Make({4, 2, 4, 2, 4, 2, 4, 2, 4});
    // Colour n uses entry n - 1, so the 5 at index 3 belongs to colour 4 and the other colours
    // have none.
    board.Logic().levelData.skillProbabilityList = {0, 0, 0, 5, 0, 0, 0};
    std::vector<float> power;
    // The handler writes to a local vector by reference, so it has to be unregistered before the
    // test returns, under the same owner and name.
    fh::MessageDispatcher::Instance().RegisterMessageHandler(
        fh::MessageDispatcherType::AddSkillPower,
        fh::MessageHandler(this, "power",
                           [&](std::uint32_t, const std::any& a) { power.push_back(std::any_cast<float>(a)); }));

    // Colour 2 reads entry 1, which is 0, so neither a flight nor a moving count results.
    fh::ProcessTool::UpdateSkillPower(board, 2, board.GetCell(0, 1));
    Step(2);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(board.movingCount(), 0);

    fh::ProcessTool::UpdateSkillPower(board, 4, board.GetCell(0, 0));
    EXPECT_EQ(board.movingCount(), 1);  // the power is on its way
    Step(1);
    ASSERT_EQ(played.size(), 1u);
    ASSERT_EQ(played[0].type, RenderMessageType::CollectSkillPower);
    // This pointer comes from played[0], so played must not be changed while it is in use.
    const auto* flight = played[0].As<fh::render::CollectSkillPower>();
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->speed, fh::SkillManager::PowerFlySpeed);
    EXPECT_EQ(flight->type, ElementType(4));
    EXPECT_NEAR(flight->flyTime, Vec3::Distance(flight->startPos, flight->endPos) / 9.0f, 1e-5f);
    EXPECT_TRUE(power.empty());

    // Converts seconds to frames, with two spare for the truncation and the landing: a flight of
    // 0.5 s would give 32 + 2 = 34 frames.
    Step(static_cast<int>(flight->flyTime * 64.0f) + 2);
    ASSERT_EQ(power.size(), 1u);
    // An entry of 5 yields 1 / 5 = 0.2 of power for one piece.
    EXPECT_FLOAT_EQ(power[0], 0.2f);
    EXPECT_EQ(board.movingCount(), 0);
    fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::AddSkillPower,
                                                               fh::MessageHandler(this, "power", nullptr));
}

// Three ways to feed nothing: an empty list, a type of 13 beyond the seven filled entries, and a
// one-entry list where colour 4 would need index 3.
TEST_F(HintRulesTest, NoSkillListOrASpecialFeedsNothing) {
    Make({4, 2, 4, 2, 13, 2, 4, 2, 4});
    board.Logic().levelData.skillProbabilityList = {};
    fh::ProcessTool::UpdateSkillPower(board, 4, board.GetCell(0, 0));
    board.Logic().levelData.skillProbabilityList = {5, 5, 5, 5, 5, 5, 5};
    fh::ProcessTool::UpdateSkillPower(board, 13, board.GetCell(1, 1));
    board.Logic().levelData.skillProbabilityList = {5};  // shorter than the colours
    fh::ProcessTool::UpdateSkillPower(board, 4, board.GetCell(0, 0));
    Step(2);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(board.movingCount(), 0);
}

TEST_F(HintRulesTest, TheFirstColourWithAPositiveEntryDecidesTheSkill) {
    using T = ElementType;
    struct Case {
        std::vector<int> list;
        std::vector<T> skills;
    };
    // The position of the first positive entry picks the skill and its size does not matter. In
    // {0, 0, 3, 5, ...} index 2 wins, so the 5 at index 3 is ignored. Zero and negative entries
    // are passed over, and an eighth entry is not looked at.
    const std::vector<Case> cases = {
        {{15, 0, 0, 0, 0, 0, 0}, {T::DoubleFlyBomb}},
        {{0, 8, 0, 0, 0, 0, 0}, {T::VerticalBomb, T::HorizontalBomb}},
        {{0, 0, 3, 5, 0, 0, 0}, {T::AreaBomb}},
        {{0, 0, 0, 5, 0, 0, 0}, {T::ColorBomb}},
        {{0, 0, 0, 0, 0, 2, 0}, {T::VH3Bomb}},
        {{0, 0, 0, 0, 0, 0, 4}, {T::DoubleFlyBomb}},
        {{0, 0, 0, 0, 0, 0, 0}, {}},
        {{-3, 0}, {}},
        {{}, {}},
        {{0, 0, 0, 0, 0, 0, 0, 9}, {}},  // only seven colours
    };
    for (const Case& c : cases) {
        std::vector<T> got;
        for (const fh::ActiveSkill& s : fh::SkillManager::GetSkillInfo(c.list)) {
            EXPECT_EQ(s.num, 1);
            got.push_back(s.boomType);
        }
        // The vectors are compared in order, so the second colour must give the vertical bomb
        // before the horizontal one.
        EXPECT_EQ(got, c.skills) << ::testing::PrintToString(c.list);
    }
    // The fifth colour: two specials drawn at random.
    for (int k = 0; k < 20; ++k) {
        // The draw is random, so it is repeated and just the count and the range, 10 to 14
        // inclusive, are checked. The two specials may be the same.
        const auto skills = fh::SkillManager::GetSkillInfo({0, 0, 0, 0, 7, 0, 0});
        ASSERT_EQ(skills.size(), 2u);
        for (const auto& s : skills) {
            EXPECT_GE(fh::ToInt(s.boomType), 10);
            EXPECT_LE(fh::ToInt(s.boomType), 14);
        }
    }
}

}  // namespace
