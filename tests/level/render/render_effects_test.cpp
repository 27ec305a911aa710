// The looks of the render kinds: which pooled bursts and sounds a message plays, where and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/audio/AudioManager.h"
#include "core/config/GeneralConfig.h"
#include "core/pool/PoolManager.h"
#include "host/clip_player.h"
#include "host/components.h"
#include "level/render/RenderEffects.h"
#include "level/render/RenderManager.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/EffectType.h"
#include "match3/Element.h"
#include "match3/ElementType.h"
#include "match3/Board.h"
#include "match3/BoardBuilders.h"
#include "match3/Cell.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveCheckInfo.h"

namespace {

using fh::Element;
using fh::PoolManager;
using fh::RenderManager;
using Kind = fh::RenderMessageType;
namespace render = fh::render;

constexpr int kBrambleBurst = 11000;  // a bramble at 10000 bursts as colour + 1000
// The same number serves as a piece's colour and as a burst's pool id. The button test sends both
// as 70, while the test with the game's pools sends colour 70 with burst 71, so the burst follows
// the type in the message and not the colour of the piece.
constexpr int kButtonBurst = 70;
constexpr int kLine = static_cast<int>(fh::ElementType::ButtonLine);
constexpr int kHammer = static_cast<int>(fh::EffectType::HammerHit);
constexpr int kRocket = static_cast<int>(fh::EffectType::HBomb);

// Each test queues messages on the render manager, steps the engine, and reads the outcome from
// three places: how many objects a pool has handed out, how often a sound was started, and the
// state of the piece. Stand-alone pieces are enough for the obstacle kinds; tests that need cells
// build a board of their own.
class RenderEffectsTest : public CoreTest {
protected:
    // The base fixture goes first because the engine it provides is used below. The pools all
    // share one template, so the tests tell bursts apart by pool id and not by look. The count of
    // 2 is no ceiling: the ten-bramble test takes ten objects from one of these pools.
    void SetUp() override {
        CoreTest::SetUp();
        PoolManager::Ins().Init();
        for (int id : {kBrambleBurst, 10001 + 1000, kButtonBurst, kLine, kHammer, kRocket})
            PoolManager::Ins().AddObjPool(id, "Effect/Eff/DX/DX_Tap", 2);
        audio = &engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        rm = &engine().CreateObject("RenderManager").Add<RenderManager>();
        fh::InstallObstacleRules();
        Step(1);
    }
    // The kind handlers and the pool manager are static state that outlives the fixture, so both
    // are reset here, before the base fixture goes down, to keep one test from leaking into the
    // next.
    void TearDown() override {
        for (Kind k : {Kind::ProcessBramble, Kind::ProcessButton, Kind::ProcessBox}) RenderManager::SetKindHandler(k, nullptr);
        PoolManager::Ins().Init();
        CoreTest::TearDown();
    }
    // Rounds up to whole frames of 1/64 s, so a wait is never shorter than asked: 0.09 s is 5.76
    // frames and becomes 6. The Step(1) that usually plays the message comes on top of it.
    void StepSeconds(double s) { Step(static_cast<int>(std::ceil(s * 64))); }
    // The pool is used without a check, so the id must be registered before this is called; the
    // test with the game's pools asserts HasPool first for that reason.
    std::size_t Out(int id) { return PoolManager::Ins().Pool(id)->LiveHandedOutCount(); }
    // Gives -1 when the audio manager has no source under that name, which keeps a missing sound
    // apart from a source that was started zero times.
    int Once(const char* sound) {
        host::AudioSource* s = audio->Sound(sound);
        return s ? s->OnceCount() : -1;
    }
    // The fixture owns the piece and the caller only borrows it. Each one has its own allocation,
    // so pointers already placed in queued messages stay valid when the vector grows.
    Element* Piece(int color) {
        pieces.push_back(std::make_unique<Element>(nullptr, 0, 0));
        pieces.back()->color = color;
        return pieces.back().get();
    }

    // Borrowed, like the render manager below: both are components on engine objects created in
    // SetUp.
    fh::AudioManager* audio = nullptr;
    RenderManager* rm = nullptr;
    std::vector<std::unique_ptr<Element>> pieces;
};

// Bursts are counted for each message but the sound only once for the frame, which is why all ten
// messages are queued before the single step.
TEST_F(RenderEffectsTest, TenBramblesInAFramePlayOneSoundAndTenBursts) {
    for (int i = 0; i < 10; ++i)
        rm->AddMessageToRenderList({Kind::ProcessBramble, render::ProcessBramble{Piece(10000), {float(i), 0, 0}}});
    Step(1);
    EXPECT_EQ(Once("rattan_match"), 1);
    EXPECT_EQ(Out(kBrambleBurst), 10u);
    // Back to the pool after 0.6 s.
    StepSeconds(0.7);
    // One frame plus 45 makes 46 frames, about 0.72 s, which is past the 0.6 s a burst stays out.
    EXPECT_EQ(Out(kBrambleBurst), 0u);
}

// Both pieces carry the colour left after the hit. Colour 1 is under 10000, so that piece is
// hidden; 10001 is still a bramble, so it stays, takes 10001 as its picture and bursts from pool
// 11001.
TEST_F(RenderEffectsTest, ABrambleBelowItsLastLayerGoesAndBurstsAsItsNewColourPlusAThousand) {
    Element* low = Piece(1);  // lowered below 10000 by the rule: the piece goes
    Element* high = Piece(10001);
    rm->AddMessageToRenderList({Kind::ProcessBramble, render::ProcessBramble{low, {1, 2, 0}}});
    rm->AddMessageToRenderList({Kind::ProcessBramble, render::ProcessBramble{high, {3, 4, 0}}});
    Step(1);
    EXPECT_FALSE(low->active);
    EXPECT_TRUE(high->active);
    EXPECT_EQ(high->img.sprite, 10001);
    EXPECT_EQ(Out(10001 + 1000), 1u);
    // The position shows which message the burst came from: it stands at the second one's point,
    // not at the first one's.
    const auto& out = PoolManager::Ins().Pool(10001 + 1000)->PrefabActiveList;
    EXPECT_EQ(out.front()->position(), (host::Vec3{3, 4, 0}));
}

// A button's hit travels in the same payload struct as a box's. The piece and its ropes go in the
// first frame, while the bursts wait for the knock, so the checks are made in two stages.
TEST_F(RenderEffectsTest, AButtonAtSeventyTurnsItsExistingLinesIntoTurnedBursts) {
    Element* button = Piece(70);
    button->LeftXian = std::make_shared<fh::PieceAttachment>();
    button->UpXian = std::make_shared<fh::PieceAttachment>();
    rm->AddMessageToRenderList(
        {Kind::ProcessButton, render::ProcessBox{button, {0, 0, 0}, static_cast<fh::ElementType>(kButtonBurst)}});
    Step(1);
    EXPECT_FALSE(button->active);
    EXPECT_FALSE(button->LeftXian);  // the lines are gone from the piece
    EXPECT_EQ(Out(kLine), 0u);  // the knock swells first
    // Six more frames bring the total to 7, about 0.11 s, by which time the knock is over and the
    // button's burst and both rope bursts are out.
    StepSeconds(0.09);
    EXPECT_EQ(Out(kButtonBurst), 1u);
    ASSERT_EQ(Out(kLine), 2u);
    std::vector<float> turns;
    for (const auto& l : PoolManager::Ins().Pool(kLine)->PrefabActiveList) turns.push_back(l->localEulerAngles().z);
    // The order of the pool's list is not part of what is tested, so the angles are sorted before
    // they are compared.
    std::sort(turns.begin(), turns.end());
    EXPECT_NEAR(turns[0], 90.0f, 1e-3);   // up
    EXPECT_NEAR(turns[1], 180.0f, 1e-3);  // left
}

// The queue itself carries out what a hit does to its piece, with the rules out of the way.
TEST_F(RenderEffectsTest, TheQueueAppliesAnObstaclesHitToItsPieceOnItsOwn) {
    // This has to follow SetUp, which installs the obstacle rules. With the table emptied here,
    // any change to a piece below comes from the queue.
    fh::ProcessTool::rules() = {};
    struct Case {
        const char* what;
        Kind kind;
        int color;  // once the rule has lowered it
        bool stays;
    };
    // The colours are those left after the hit. An ice at 200 has a stage left to show and one at
    // 99 has none; a box at 33 stands and one at 30 is gone.
    const Case cases[] = {
        {"ice still standing", Kind::ProcessIce, 200, true},
        {"ice gone", Kind::ProcessIce, 99, false},
        {"box still standing", Kind::ProcessBox, 33, true},
        {"box gone", Kind::ProcessBox, 30, false},
        {"white cloud", Kind::ProcessWhiteCloud, 41, false},
        {"black cloud thinned", Kind::ProcessBlackCloud, 42, true},
        {"shell", Kind::ProcessShell, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element* p = Piece(c.color);
        // A picture number that matches none of the colours in the table, so finding the colour
        // there later proves that the queue wrote it.
        p->img.sprite = 1;
        std::any payload;
        switch (c.kind) {
            case Kind::ProcessIce: payload = render::ProcessIce{p, {}, c.color}; break;
            // The type is one above the lowered colour: a box now at 33 sends 34.
            case Kind::ProcessBox: payload = render::ProcessBox{p, {}, static_cast<fh::ElementType>(c.color + 1)}; break;
            case Kind::ProcessWhiteCloud: payload = render::ProcessWhiteCloud{p, {}}; break;
            case Kind::ProcessBlackCloud: payload = render::ProcessBlackCloud{p, {}}; break;
            default: payload = render::ProcessShell{p, {}}; break;
        }
        rm->AddMessageToRenderList({c.kind, payload});
        Step(1);
        EXPECT_EQ(p->active, c.stays);
        // The picture is compared only for pieces that remain; for one that goes, being hidden is
        // the whole check.
        if (c.stays) {
            EXPECT_EQ(p->img.sprite, c.color);  // the new stage's picture
        }
    }
}

// The two waits bracket the burst's lifetime. After 1 + 122 frames (about 1.92 s) it is still out,
// and 13 frames later (2.125 s) it is back.
TEST_F(RenderEffectsTest, AnExplosionPlaysItsSoundAndBurstForTwoSeconds) {
    host::Object& container = engine().CreateObject("Container");
    rm->AddMessageToRenderList({Kind::HBombExplode, render::BombExplode{{2, 1, 0}, &container}});
    Step(1);
    EXPECT_EQ(Once("booster_rocket"), 1);
    ASSERT_EQ(Out(kRocket), 1u);
    // The burst hangs under the container named in the message, not under the render manager.
    EXPECT_EQ(PoolManager::Ins().Pool(kRocket)->PrefabActiveList.front()->parent(), &container);
    StepSeconds(1.9);
    EXPECT_EQ(Out(kRocket), 1u);
    StepSeconds(0.2);
    EXPECT_EQ(Out(kRocket), 0u);
}

// The message gives a point at z 0. The burst keeps its x and y but is placed at z -7.
TEST_F(RenderEffectsTest, TheHammerHitsInFrontOfTheBoard) {
    rm->AddMessageToRenderList({Kind::HammerHit, host::Vec3{1, 2, 0}});
    Step(1);
    EXPECT_EQ(Once("booster5_hammer"), 1);
    ASSERT_EQ(Out(kHammer), 1u);
    EXPECT_EQ(PoolManager::Ins().Pool(kHammer)->PrefabActiveList.front()->position(), (host::Vec3{1, 2, -7}));
}

// SetUp registers no pool for type 3. The piece starts hidden, so a removal look that began anyway
// would show up as an active or rescaled piece.
TEST_F(RenderEffectsTest, RemovalOfATypeWithoutAPoolPlaysNothingAndLeavesThePiece) {
    Element* p = Piece(3);
    p->active = false;
    rm->AddMessageToRenderList({Kind::RemoveElement, render::RemoveElement{p, {0, 0, 0}, 3}});
    StepSeconds(0.3);
    EXPECT_FALSE(p->active);
    EXPECT_EQ(p->localScale, (host::Vec3{1, 1, 1}));
}

// The same message as in the test above, now with a pool for type 3. The hidden piece is shown
// again in the first frame so that it can be seen shrinking, and the burst comes a few frames
// later.
TEST_F(RenderEffectsTest, RemovalShowsThePieceShrinkingAndItsBurstFollows) {
    PoolManager::Ins().AddObjPool(3, "Effect/Eff/DX/DX_Tap", 1);
    Element* p = Piece(3);
    p->active = false;
    rm->AddMessageToRenderList({Kind::RemoveElement, render::RemoveElement{p, {2, 2, 0}, 3}});
    Step(1);
    EXPECT_TRUE(p->active);
    EXPECT_EQ(Out(3), 0u);
    Step(4);  // 0.0625 s
    EXPECT_EQ(Out(3), 1u);
    // Seven more frames make 12 in all, about 0.19 s, enough for the shrink to reach zero.
    StepSeconds(0.1);
    EXPECT_NEAR(p->localScale.x, 0.0f, 1e-4);
}

// These messages have an empty payload. They are still taken off the queue and recorded in the
// order they were sent, so a kind without a look does not hold up the ones behind it.
TEST_F(RenderEffectsTest, KindsWithoutALookAreAcceptedAndIgnored) {
    rm->AddMessageToRenderList({Kind::ButterFly, {}});
    rm->AddMessageToRenderList({Kind::PingYu, {}});
    Step(1);
    EXPECT_EQ(rm->played, (std::vector<Kind>{Kind::ButterFly, Kind::PingYu}));
}

// The pool exists but its template path leads nowhere. Two such messages are queued ahead of the
// rocket, so the rocket's sound and burst show that the queue went on after both.
TEST_F(RenderEffectsTest, ABurstWhosePoolHasNoTemplateIsSkippedAndTheRestPlays) {
    PoolManager::Ins().AddObjPool(static_cast<int>(fh::EffectType::VBomb), "Effect/Missing", 1);
    host::Object& container = engine().CreateObject("Container");
    rm->AddMessageToRenderList({Kind::VBombExplode, render::BombExplode{{0, 0, 0}, &container}});
    rm->AddMessageToRenderList({Kind::VBombExplode, render::BombExplode{{0, 0, 0}, &container}});
    rm->AddMessageToRenderList({Kind::HBombExplode, render::BombExplode{{0, 0, 0}, &container}});
    Step(1);
    EXPECT_EQ(Once("booster_rocket"), 1);
    EXPECT_EQ(Out(kRocket), 1u);
    // Asked for directly, the burst comes back as null, so a caller has to allow for that.
    EXPECT_EQ(fh::render_effects::Burst(static_cast<int>(fh::EffectType::VBomb), &container, {}, 1), nullptr);
}

// With the game's own pools: the brambles' upper stages, every button's knock and the rope
// snapping between two buttons each burst from a template of their own; none is skipped.
TEST_F(RenderEffectsTest, UpperBrambleStagesButtonKnocksAndSnappingRopesBurstFromTheGamesPools) {
    // The pools from SetUp are dropped before the game's configuration is loaded; otherwise the
    // test's own templates could answer for ids such as the rope's.
    PoolManager::Ins().Init();
    fh::GeneralConfig::Load();
    struct Case {
        Kind kind;
        int color;  // the piece's colour once the rule has lowered it
        int burst;
        int line;   // the rope's burst, or 0
    };
    // A bramble bursts at its colour plus 1000 (11000 gives 12000), a button at the type in its
    // message, here its colour plus one (71 gives 72). A line of 0 means the rope's burst is not
    // looked at in that case; the piece still has a rope on its right.
    const Case cases[] = {
        {Kind::ProcessBramble, 11000, 12000, 0}, {Kind::ProcessBramble, 12000, 13000, 0},
        {Kind::ProcessButton, 71, 72, 0},        {Kind::ProcessButton, 72, 73, 0},
        {Kind::ProcessButton, 73, 74, 0},        {Kind::ProcessButton, 70, 71, kLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        Element* piece = Piece(c.color);
        piece->RightXian = std::make_shared<fh::PieceAttachment>();
        if (c.kind == Kind::ProcessBramble)
            rm->AddMessageToRenderList({c.kind, render::ProcessBramble{piece, {1, 1, 0}}});
        else
            rm->AddMessageToRenderList(
                {c.kind, render::ProcessBox{piece, {1, 1, 0}, static_cast<fh::ElementType>(c.burst)}});
        // Seven frames, long enough for a button's knock to finish and short enough for its burst
        // to be still out.
        StepSeconds(0.1);
        for (int id : {c.burst, c.line}) {
            if (id == 0) continue;
            ASSERT_TRUE(PoolManager::Ins().HasPool(id)) << id;
            ASSERT_EQ(Out(id), 1u) << id;
            // The sprite is looked for on the burst object itself, not among its children.
            EXPECT_NE(PoolManager::Ins().Pool(id)->PrefabActiveList.front()->Get<host::Sprite>(), nullptr) << id;
        }
        // With the earlier wait this makes 46 frames, about 0.72 s, after which the burst must be
        // back.
        StepSeconds(0.6);
        EXPECT_EQ(Out(c.burst), 0u);
    }
    // The loaded configuration is shared state, so it is cleared before other tests run.
    fh::GeneralConfig::ResetForTests();
}

// Followed in four stages: the flyer leaves the counter, passes half-way, lands after the 0.5 s
// given in the message, and then goes back to its pool while the landing burst plays on.
TEST_F(RenderEffectsTest, ALeftoverMoveFliesFromTheCounterOntoItsPieceAndBurstsThere) {
    constexpr int kEnd = static_cast<int>(fh::EffectType::End);
    constexpr int kEndAttack = static_cast<int>(fh::EffectType::EndAttack);
    for (int id : {kEnd, kEndAttack}) PoolManager::Ins().AddObjPool(id, "Effect/Eff/DX/DX_Tap", 2);
    host::Object& container = engine().CreateObject("Container");
    const host::Vec3 counter{-2, 5, 0}, piece{1, -1, 0};
    rm->AddMessageToRenderList({Kind::StepToBomb, render::StepToBomb{counter, piece, 0.5f, &container}});
    Step(1);
    EXPECT_EQ(Once("moves_to_booster_fly"), 1);
    ASSERT_EQ(Out(kEnd), 1u);
    const host::Object* flyer = PoolManager::Ins().Pool(kEnd)->PrefabActiveList.front().get();
    EXPECT_EQ(Out(kEndAttack), 0u);
    StepSeconds(0.25);
    // About half-way, on the straight line between the two, at an even pace.
    const host::Vec3 half = flyer->position();
    // Progress is read from x alone and then used to predict y, which tests the straight line
    // apart from the exact frame. At 0.5 the flyer would be at (-0.5, 2).
    const float f = (half.x - counter.x) / (piece.x - counter.x);
    EXPECT_NEAR(f, 0.5f, 0.05f);
    EXPECT_NEAR(half.y, counter.y + f * (piece.y - counter.y), 1e-3f);
    // Eighteen more frames bring the total to 35, about 0.55 s, just past the landing at 0.5 s.
    StepSeconds(0.27);
    EXPECT_EQ(Once("to_boosters"), 1);
    ASSERT_EQ(Out(kEndAttack), 1u);
    EXPECT_EQ(PoolManager::Ins().Pool(kEndAttack)->PrefabActiveList.front()->position(), piece);
    StepSeconds(0.1);
    EXPECT_EQ(Out(kEnd), 0u);  // back 0.1 s after it landed
    StepSeconds(2);
    EXPECT_EQ(Out(kEndAttack), 0u);
}

// One glove object is followed through its whole run, with a check in each phase: shrinking on the
// first piece, moving, then growing and fading on the second.
TEST_F(RenderEffectsTest, TheGloveShrinksOntoTheFirstPieceMovesToTheSecondAndFadesThere) {
    constexpr int kGlove = static_cast<int>(fh::EffectType::GloveMove);
    PoolManager::Ins().AddObjPool(kGlove, "Effect/Eff/DX/DX_Tap", 1);
    fh::Board board;
    board.container = engine().CreateObject("Container").ref();
    fh::BoardData d = board_test::Record(2, 1, {1, 2});
    board_test::ColumnsDown(d);
    ASSERT_TRUE(board.Create(d));
    Element* one = board.GetCell(0, 0)->element();
    Element* two = board.GetCell(0, 1)->element();
    ASSERT_TRUE(one && two);
    rm->AddMessageToRenderList({Kind::GloveMove, render::GloveMove{one, two}});
    Step(1);
    ASSERT_EQ(Out(kGlove), 1u);
    // The pointer is kept across the steps below and is good while the glove is handed out, so the
    // last check asks the pool and not the object.
    const host::Object* glove = PoolManager::Ins().Pool(kGlove)->PrefabActiveList.front().get();
    EXPECT_LT(host::Vec3::Distance(glove->position(), one->WorldPosition()), 1e-3f);
    EXPECT_GT(glove->localScale().x, 1.0f);
    // About 0.52 s in, the shrink has ended at normal size. The next wait, to about 0.72 s, covers
    // the move to the second piece.
    StepSeconds(0.5);
    EXPECT_NEAR(glove->localScale().x, 1.0f, 1e-3f);
    StepSeconds(0.2);
    EXPECT_LT(host::Vec3::Distance(glove->position(), two->WorldPosition()), 1e-3f);
    StepSeconds(0.2);
    const host::Sprite* sprite = glove->GetInChildren<host::Sprite>(true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_GT(glove->localScale().x, 1.0f);  // growing again
    EXPECT_LT(sprite->color.a, 1.0f);       // and fading
    // By now 82 frames have passed, about 1.28 s, and the fade is over.
    StepSeconds(0.35);
    EXPECT_EQ(Out(kGlove), 0u);
}

// The message's bool picks the clip: true plays "shu" and false plays "shu 2". The first message
// already sets the speed of both, so the second clip is checked at half speed before it has been
// played.
TEST_F(RenderEffectsTest, TheBookPlaysItsClipsAtHalfSpeedOnTheInterfacesBook) {
    host::Object& ui = engine().CreateObject("UI");
    auto& interface = ui.Add<fh::GameSceneUIManager>();
    host::Object& bookObj = engine().CreateObject("Book");
    bookObj.SetParent(&ui, false);
    interface.Book = &bookObj;  // as the scene's "Book" setting names it
    auto& book = bookObj.Add<host::ClipPlayer>();
    book.AddClip({"shu", 1, false, 1, std::nullopt});
    book.AddClip({"shu 2", 1, false, 1, std::nullopt});
    rm->AddMessageToRenderList({Kind::ControllBook, true});
    Step(1);
    EXPECT_TRUE(book.IsPlaying("shu"));
    EXPECT_FLOAT_EQ(book.Speed("shu"), 0.5f);
    EXPECT_FLOAT_EQ(book.Speed("shu 2"), 0.5f);
    rm->AddMessageToRenderList({Kind::ControllBook, false});
    Step(1);
    EXPECT_TRUE(book.IsPlaying("shu 2"));
}

// The colour bomb's lines leave one every 0.06 s; its own effect ends and the destroy burst comes at
// N x 0.06 + 0.8 s.
TEST_F(RenderEffectsTest, AColourBombThrowsItsLinesEverySixHundredthsAndEndsAtItsTime) {
    for (fh::EffectType t : {fh::EffectType::ColorBomb, fh::EffectType::ColorBombDestroy, fh::EffectType::ShanDianAttack})
        PoolManager::Ins().AddObjPool(static_cast<int>(t), "Effect/Eff/DX/DX_Tap", 3);
    // The line with its moving end "AAA" and its beam.
    PoolManager::Ins().AddObjPool(static_cast<int>(fh::EffectType::ShanDian), "Effect/Eff/DX/DX_TriggerRainbow2f3", 3);
    // This board is never created, so it has no cells. The message brings its own target
    // positions, with null for the pieces.
    fh::Board board;
    rm->AddMessageToRenderList({Kind::ColorBombExplode,
                                render::ColorBombExplode({0, 0, 0}, &board, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {nullptr, nullptr, nullptr},
                                                         static_cast<fh::ElementType>(-1))});
    auto out = [](fh::EffectType t) { return PoolManager::Ins().Pool(static_cast<int>(t))->PrefabActiveList.size(); };
    std::vector<float> lines;
    // -1 means not seen yet, so only the first frame of each event is kept.
    float destroyedAt = -1, bombBackAt = -1;
    // Seventy frames are about 1.09 s, enough to reach the end at 3 x 0.06 + 0.8 = 0.98 s.
    for (int f = 1; f <= 70; ++f) {
        const std::size_t before = out(fh::EffectType::ShanDian);
        Step(1);
        // A departure is noticed as a rise in the number of lines out, compared with the count
        // taken just before the step.
        if (out(fh::EffectType::ShanDian) > before) lines.push_back(static_cast<float>(f) / 64.0f);
        if (destroyedAt < 0 && out(fh::EffectType::ColorBombDestroy) > 0) destroyedAt = static_cast<float>(f) / 64.0f;
        // This relies on the bomb's effect being out from the first step; if it started later, the
        // first frame would be taken for its return.
        if (bombBackAt < 0 && out(fh::EffectType::ColorBomb) == 0) bombBackAt = static_cast<float>(f) / 64.0f;
    }
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(lines[i], 0.06f * static_cast<float>(i + 1), 2.0f / 64.0f) << i;
    EXPECT_NEAR(destroyedAt, 0.98f, 2.0f / 64.0f);
    EXPECT_NEAR(bombBackAt, 0.98f, 2.0f / 64.0f) << "the bomb's own effect goes back as the destroy burst comes";
    EXPECT_EQ(PoolManager::Ins().Pool(static_cast<int>(fh::EffectType::ColorBombDestroy))->PrefabActiveList.front()->position(),
              (host::Vec3{0, 0, 0}));
    // Each line's end reaches its target at 9 units a second and bursts there (a plain colour bomb).
    EXPECT_GE(PoolManager::Ins().Pool(static_cast<int>(fh::EffectType::ShanDianAttack))->PrefabActiveList.size(), 1u);
}

// A cell's hint arrows go back to their pool at once and the cell forgets them; the hint's stop (31)
// also ends the cell's hint sequence, the arrows' own message (22) leaves it running.
TEST_F(RenderEffectsTest, HintArrowsGoBackToTheirPoolAndTheStopEndsTheHint) {
    constexpr int kArrow = 990001;  // a pool of the test's own
    PoolManager::Ins().AddObjPool(kArrow, "Effect/Eff/DX/DX_Tap", 4);
    struct Case {
        Kind kind;
        bool hintEnds;
    };
    // Both kinds must clear the arrows; the flag says whether the hint sequence ends with them.
    for (Case c : {Case{Kind::DeActiveTipEffect, false}, Case{Kind::StopTip, true}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        fh::Cell cell(nullptr, 2, 3), other(nullptr, 2, 4);
        // Three arrows, none below; a neighbour's arrow stays where it is.
        for (host::Ref<host::Object>* arrow : {&cell.UpTipShow, &cell.LeftTipShow, &cell.RightTipShow, &other.UpTipShow})
            *arrow = PoolManager::Ins().SpawnEffect(kArrow, true)->ref();
        // The delay of 10 s far outlasts the single step below, so the sequence can only be
        // inactive if the message stopped it.
        host::SequencePtr hint = loop->GetSequence();
        hint->AppendDelay(10);
        fh::HintSequences::Set(&cell, hint);
        ASSERT_EQ(Out(kArrow), 4u);
        // The two kinds take different payloads: the stop carries a list of cells, the arrows' own
        // message a single cell.
        if (c.kind == Kind::StopTip) rm->AddMessageToRenderList({c.kind, std::vector<fh::Cell*>{&cell}});
        else rm->AddMessageToRenderList({c.kind, &cell});
        Step(1);
        // Of the four arrows handed out, the three on this cell are back and the neighbour's is
        // left.
        EXPECT_EQ(Out(kArrow), 1u);
        for (const host::Ref<host::Object>* arrow : {&cell.UpTipShow, &cell.DownTipShow, &cell.LeftTipShow, &cell.RightTipShow})
            EXPECT_FALSE(*arrow);
        ASSERT_TRUE(other.UpTipShow);
        EXPECT_TRUE(other.UpTipShow->activeSelf());
        EXPECT_EQ(hint->IsActive(), !c.hintEnds);
        EXPECT_EQ(fh::HintSequences::Of(&cell) == nullptr, c.hintEnds);
        // Hints are looked up by the cell's address, and this cell is a local that dies with the
        // loop body, so its entry is removed here even in the case that left it running.
        fh::HintSequences::Stop(&cell);
        // The neighbour's arrow goes back too, so that the next case counts four arrows again and
        // not five.
        PoolManager::Ins().DeSpawnEffect(other.UpTipShow.get(), 0);
        Step(1);
    }
}

// The end's x decides the turn: at -3 the bee faces half round, at 3 it is not turned.
TEST_F(RenderEffectsTest, ABeeWhoseTargetIsToItsLeftTurnsHalfAboutItsUpAxisFirst) {
    PoolManager::Ins().AddObjPool(static_cast<int>(fh::EffectType::Fly), "Effect/Eff/DX/DX_Tap", 2);
    fh::Board board;
    host::Object& container = engine().CreateObject("Container");
    struct Case {
        host::Vec3 end;
        float yaw;
    };
    for (Case c : {Case{{-3, 1, 0}, 180}, Case{{3, 1, 0}, 0}}) {
        render::SingleBeeExplod m;
        m.parent = &container;
        m.board = &board;
        m.endPos = c.end;
        m.initSpeed = 6;
        m.type = fh::ElementType::None;
        rm->AddMessageToRenderList({Kind::SingleBeeExplod, m});
        Step(1);
        const auto& flying = PoolManager::Ins().Pool(static_cast<int>(fh::EffectType::Fly))->PrefabActiveList;
        ASSERT_FALSE(flying.empty());
        // The absolute value lets a half turn read as 180 or as -180.
        EXPECT_NEAR(std::fabs(flying.back()->localEulerAngles().y), c.yaw, 1e-3) << c.end.x;
        StepSeconds(1.0);  // 3 units at 6 a second: home and back in the pool
        // An empty list also prepares the next case, where the last entry must be that case's own
        // bee.
        EXPECT_TRUE(flying.empty());
    }
}

// Only the pictures travel. Each is moved by its offset from its piece, while the pieces keep
// their places in the columns.
TEST_F(RenderEffectsTest, AReshuffleGathersThePiecesAtTheCentreAndSendsThemBack) {
    fh::Board board;
    board.RemoveMatchCheck = nullptr;
    board.IsRefeshElementByInit = nullptr;
    board.Logic().probabilityList = {1, 1, 1, 1, 1};
    ASSERT_TRUE(board.Create(board_test::Record(3, 1, {1, 2, 3})));
    Step(1);
    fh::Board* b = &board;
    rm->AddMessageToRenderList({Kind::RefreshElement, b});
    StepSeconds(1.0);  // at 9 units a second the farthest piece is there
    for (int col = 0; col < 3; ++col) {
        Element* p = board.GetCell(0, col)->element();
        ASSERT_NE(p, nullptr);
        // The piece's place plus its picture's offset gives where the picture is seen, and for
        // every column that must be the centre at x 0.
        EXPECT_NEAR(board.ToWorld(p->localPosition + p->img.localPosition).x, 0.0f, 1e-3) << col;
        EXPECT_NEAR(p->localPosition.x, board.CellX(col), 1e-3) << "the piece itself stays";
        EXPECT_FALSE(p->img.enabled) << col;
    }
    // The second message shows the pictures again within two frames, before they have travelled
    // back; a second later their offsets are zero, so each is over its piece again.
    rm->AddMessageToRenderList({Kind::FinishRefreshElement, b});
    Step(2);
    EXPECT_TRUE(board.GetCell(0, 0)->element()->img.enabled);
    StepSeconds(1.0);
    for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(board.GetCell(0, col)->element()->img.localPosition.x, 0.0f, 1e-3) << col;
}

}  // namespace
