// The start of a level: the boards are built, a second later the start tour shows every board or
// area, then the target notice opens and only from then on does the controller hear the level's
// messages.
#include <any>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "level/LevelSceneFixture.h"
#include "level/LevelTexts.h"
#include "core/config/GameConfig.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/pool/PoolManager.h"
#include "level/render/BoardView.h"
#include "match3/AreaMoveTool.h"
#include "match3/Board.h"
#include "match3/LogicMessages.h"
#include "match3/LogicStep.h"

namespace {

using fh::Board;
using fh::GameLogic;
using fh::LogicMessageType;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;
using level_texts::BoardShape;

// Keeps a timeline of the level start in frames counted from the scene load: logic_ takes each
// logic message with its frame, noticeAt the frame in which the target notice is asked for. The
// cases compare the two. A case that times several levels clears them itself between loads.
class LevelStartTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        // Every logic message is noted with its frame, and then executed as usual.
        fh::UpdateManager::Executor() = [this](const fh::LogicMessageEvent& e) {
            logic_.push_back({e.type, frame});
            // Passed on to the usual step; with only the note taken, the tour's messages would
            // have no effect.
            fh::LogicStep::Execute(e);
        };
        MessageDispatcher::Instance().RegisterMessageHandler(
            MessageDispatcherType::OpenDlg, fh::MessageHandler(this, "opened", [this](std::uint32_t, const std::any& a) {
                // The pointer form of any_cast gives null for another payload type instead of
                // throwing, so other OpenDlg messages go by unnoted.
                if (const auto* t = std::any_cast<fh::DialogType>(&a); t && *t == fh::DialogType::TargetNoticeDlg) noticeAt = frame;
            }));
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the scene reads it.
    void Override(const std::string& text) { std::ofstream(dir / "Level" / "level_1.txt") << text; }
    // Loads the level scene and steps `frames` frames, counting them from the scene's first frame.
    GameLogic* Load(int frames) {
        // A notice left open by an earlier case would not open again.
        dialogs->CloseAllDialogs();
        fh::UserDataManager::Instance().GetService().curLevel = 1;
        // EXPECT and not ASSERT, as gtest's ASSERT returns without a value and so does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(engine().LoadScene("_Scenes/GameScene"));
        Run(frames);
        return GameLogic::Instance();
    }
    void Run(int frames) {
        for (int k = 0; k < frames; ++k) {
            ++frame;
            Step(1);
        }
    }
    std::optional<int> QueuedAt(LogicMessageType type) const {
        for (const auto& [t, f] : logic_)
            if (t == type) return f;
        return std::nullopt;
    }
    static double Seconds(int frames) { return frames / 64.0; }

    int frame = 0;
    std::optional<int> noticeAt;
    std::vector<std::pair<LogicMessageType, int>> logic_;
};

TEST_F(LevelStartTest, TheTourAndTheNoticeFollowTheLevelsBoardsAndAreas) {
    struct Case {
        const char* name;
        std::vector<BoardShape> boards;
        std::optional<LogicMessageType> tour;
        double noticeAfterTour;
    };
    // A single board with one area has no tour, and the notice itself comes after the first
    // second. In the table's numbers the tour lasts 2 s for two boards and 4 s for three areas, so
    // the longest case ends near 1 + 4 = 5 s, inside the six seconds loaded.
    const std::vector<Case> cases = {
        {"one board, one area", {{5, 5, 1}}, std::nullopt, 0.0},
        {"two boards", {{5, 5, 1}, {5, 5, 1}}, LogicMessageType::ShowAllMap, 2.0},
        {"one board, three areas", {{5, 9, 3}}, LogicMessageType::ShowAllArea, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Override(level_texts::Level(c.boards));
        frame = 0;
        noticeAt.reset();
        logic_.clear();
        GameLogic* logic = Load(64 * 6);
        ASSERT_NE(logic, nullptr);
        ASSERT_EQ(logic->boardArray.size(), c.boards.size());
        ASSERT_TRUE(noticeAt.has_value());
        // The tour begins once a second has passed (its pan in the next logic step).
        const double tourAt = c.tour ? Seconds(QueuedAt(*c.tour).value_or(0)) : Seconds(*noticeAt);
        // A tour message that never came counts as 0 s and fails here. The window from 1.0 to 1.05
        // s lets in frames 64 to 67.
        EXPECT_GE(tourAt, 1.0);
        EXPECT_LE(tourAt, 1.05);
        EXPECT_NEAR(Seconds(*noticeAt) - tourAt, c.noticeAfterTour, 2.0 / 64);
        for (LogicMessageType other : {LogicMessageType::ShowAllMap, LogicMessageType::ShowAllArea}) {
            if (!c.tour || other != *c.tour) {
                EXPECT_FALSE(QueuedAt(other).has_value());
            }
        }
    }
}

TEST_F(LevelStartTest, TheTargetIdsAreTheSlotsWithACountInSlotOrder) {
    std::vector<int> targets(13, 0);
    targets[3] = 12;
    targets[10] = 2;
    Override(level_texts::Level({{5, 5, 1}}, targets));
    GameLogic* logic = Load(2);
    ASSERT_NE(logic, nullptr);
    // The list leads with a 0 although slot 0 has no count; then come the slots 3 and 10, not
    // their counts 12 and 2.
    EXPECT_EQ(logic->tarIDArray, (std::vector<int>{0, 3, 10}));
}

TEST_F(LevelStartTest, TheEffectPoolsAreGrownForPlayBeforeTheFirstFrameOfPlay) {
    constexpr int kGreen = 1;
    fh::PoolManager& pools = fh::PoolManager::Ins();
    pools.Init();
    pools.AddObjPool(kGreen, "Effect/Eff/DX/DX_Green", 2, 9);
    ASSERT_EQ(pools.Pool(kGreen)->ReadyCount(), 2u);
    Override(level_texts::Level({{5, 5, 1}}, std::vector<int>(13, 0)));
    GameLogic* logic = Load(2);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->levelLoaded);
    // Ready and handed-out instances are added up, since the level may already have some in use;
    // together they reach the 9 given to AddObjPool, from 2 ready at the start.
    EXPECT_EQ(pools.Pool(kGreen)->ReadyCount() + pools.Pool(kGreen)->LiveHandedOutCount(), 9u);
    pools.Init();
}

TEST_F(LevelStartTest, NothingOfTheLevelsMessagesIsHeardBeforeTheNoticeOpens) {
    Override(level_texts::Level({{5, 9, 3}}));
    GameLogic* logic = Load(64 * 2);  // the areas are scrolling by
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->IsTouring());
    Board& b = *logic->currentBoard;
    logic->CreateAreabomb = true;  // a start piece, were GameStart heard
    auto specials = [&] {
        int n = 0;
        for (const auto& p : b.pieces()) n += p->IsBomb();
        return n;
    };
    const int before = specials();
    MessageDispatcher& bus = MessageDispatcher::Instance();
    // Each message has its trace below: isUserCanPlay for the first, currArea and isAreaMoving for
    // the move, the number of special pieces and the still standing CreateAreabomb for the start.
    bus.SendMessage(MessageDispatcherType::PlayerCanPlay, true);
    bus.SendMessage(MessageDispatcherType::MoveArea, fh::MoveAreaInfo(&b, 2));
    bus.SendMessage(MessageDispatcherType::GameStart);
    Run(2);
    EXPECT_FALSE(logic->isUserCanPlay);
    EXPECT_EQ(b.currArea, 0);
    EXPECT_FALSE(logic->isAreaMoving);
    EXPECT_EQ(specials(), before);
    EXPECT_TRUE(logic->CreateAreabomb);

    Run(64 * 3);  // the tour is over and the notice shows
    ASSERT_TRUE(noticeAt.has_value());
    EXPECT_FALSE(logic->IsTouring());
    // The same message that had no effect before the notice now gets through, which shows that it
    // was the timing and not the message that kept it out.
    bus.SendMessage(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_TRUE(logic->isUserCanPlay);
    // Gone with the controller.
    engine().Destroy(logic->object());
    // The frame lets the destruction take effect. The two messages after it have no check of their
    // own: the case passes if no handler of the dead controller is run into.
    Step(1);
    bus.SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    bus.SendMessage(MessageDispatcherType::GameStart);
}

// While the tour runs every area of every board is drawn, so it shows what the level holds; after
// it only what stands in each board's frame.
TEST_F(LevelStartTest, TheTourDrawsEveryAreaAndPlayOnlyTheCurrentOne) {
    struct Case {
        const char* name;
        std::vector<BoardShape> boards;
        // Has to fall inside the tour, which the case asserts: with three areas it runs from 1 s
        // to about 5 s, so 3 s is its middle.
        int duringTour;  // frames after the scene's start
    };
    const std::vector<Case> cases = {
        {"three areas", {{5, 9, 3}}, 64 * 3},
        {"two boards of two areas", {{5, 8, 2}, {5, 8, 2}}, 64 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Override(level_texts::Level(c.boards));
        frame = 0;
        GameLogic* logic = Load(c.duringTour);
        ASSERT_NE(logic, nullptr);
        ASSERT_TRUE(logic->IsTouring());
        for (std::size_t k = 0; k < logic->boardArray.size(); ++k) {
            const Board& b = *logic->boardArray[k];
            const fh::BoardView& view = *logic->boardViews[k];
            std::set<int> rows;
            for (const auto& p : b.pieces())
                if (const host::Object* o = view.ObjectOf(p.get()); o && o->activeInHierarchy()) rows.insert(p->row());
            // Rows are collected as a set from pieces whose object is active; the set reaches
            // MaxRow only if each row, in whatever area, shows a piece.
            EXPECT_EQ(rows.size(), static_cast<std::size_t>(b.MaxRow)) << "board " << k;
        }
        ASSERT_TRUE(WaitForPlay());
        for (std::size_t k = 0; k < logic->boardArray.size(); ++k) {
            const Board& b = *logic->boardArray[k];
            const fh::BoardView& view = *logic->boardViews[k];
            // Every board stands at its current area, the first one in view.
            const host::Vec2 at = b.AreaPosDic.at(b.currArea);
            EXPECT_NEAR(b.container->localPosition().x, at.x, 1e-4f) << "board " << k;
            EXPECT_NEAR(b.container->localPosition().y, at.y, 1e-4f) << "board " << k;
            for (const auto& p : b.pieces()) {
                const host::Object* o = view.ObjectOf(p.get());
                ASSERT_NE(o, nullptr);
                // Checked both ways: a piece in the window shows if it is active, and a piece
                // outside it must be hidden even then.
                EXPECT_EQ(o->activeInHierarchy(), fh::AreaMoveTool::InWindow(b, p->row(), p->col()) && p->active)
                    << "board " << k << " piece " << p->row() << "," << p->col();
            }
        }
        EXPECT_EQ(logic->currentBoard, logic->boardArray.front().get());
    }
}

// Nothing in the game resets a level, but the reset is there: the attempt back at its start, with
// new boards and the boosters chosen since.
TEST_F(LevelStartTest, AResetLevelStandsAsIfJustBuilt) {
    Override(level_texts::Level({{5, 8, 2}, {5, 5, 1}}));
    GameLogic* logic = Load(2);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(WaitForPlay());
    // Piece ids tell new boards from old ones put back in order: after the reset none of these may
    // turn up again.
    std::set<std::uint64_t> old;
    for (const auto& b : logic->boardArray)
        for (const auto& p : b->pieces()) old.insert(p->id());
    logic->setTotleMoveCount(5);
    logic->isFinish = true;
    logic->isGuiding = true;
    logic->currentWhiteCloudNum = 3;
    logic->currMap = 1;
    logic->currentBoard = logic->boardArray[1].get();
    logic->boardArray[0]->currArea = 1;
    fh::GameConfig::CreateOneColorBoom = true;
    fh::GameConfig::BeeLevel = 2;

    logic->ResetGame();
    EXPECT_EQ(logic->TotleMoveCount(), 0);
    EXPECT_FALSE(logic->isFinish);
    EXPECT_FALSE(logic->isGuiding);
    EXPECT_EQ(logic->currentWhiteCloudNum, 0);
    EXPECT_EQ(logic->currMap, 0);
    EXPECT_EQ(logic->currentBoard, logic->boardArray[0].get());
    // The choices made in GameConfig are taken over by the controller and used up there:
    // CreateOneColorBoom goes back to false and BeeLevel from 2 to 1, so they count for one
    // attempt.
    EXPECT_TRUE(logic->CreateColorBomb);
    EXPECT_EQ(logic->BeeLevel, 2);
    EXPECT_FALSE(fh::GameConfig::CreateOneColorBoom);
    EXPECT_EQ(fh::GameConfig::BeeLevel, 1);
    for (std::size_t k = 0; k < logic->boardArray.size(); ++k) {
        const Board& b = *logic->boardArray[k];
        EXPECT_EQ(b.currArea, 0);
        ASSERT_FALSE(b.pieces().empty());
        for (const auto& p : b.pieces()) EXPECT_EQ(old.count(p->id()), 0u);
        EXPECT_EQ(logic->boardViews[k]->pieceObjects().size(), b.pieces().size());
        const host::Vec2 at = b.AreaPosDic.at(0);
        EXPECT_NEAR(b.container->localPosition().y, at.y, 1e-4f);
    }
    const host::Camera* cam = host::Camera::Main();
    ASSERT_NE(cam, nullptr);
    // The camera has to stand over the first board again though the second was current before.
    EXPECT_NEAR(logic->boardViews[0]->object().position().x, cam->object().position().x, 1e-3f);
    // GameConfig is static and would carry its values into later tests.
    fh::GameConfig::ResetForTests();
}

TEST_F(LevelStartTest, ALevelThatCannotBeReadBuildsNothingAndNeverOpensTheNotice) {
    // Load is not used here, as it would set curLevel back to 1.
    fh::UserDataManager::Instance().GetService().curLevel = 999;  // no such level
    testing::internal::CaptureStderr();
    ASSERT_TRUE(engine().LoadScene("_Scenes/GameScene"));
    // Four seconds, where a level without a tour opens its notice after one; the controller exists
    // all the same, just without boards.
    Run(64 * 4);
    const std::string err = testing::internal::GetCapturedStderr();
    GameLogic* logic = GameLogic::Instance();
    ASSERT_NE(logic, nullptr);
    EXPECT_TRUE(logic->boardArray.empty());
    EXPECT_FALSE(noticeAt.has_value());
    EXPECT_NE(err.find("level 999 cannot be played"), std::string::npos) << err;
}

}  // namespace
