// The chest view with its pearl, the bobbing arrow, the panel a press closes, and the standby effects
// the queue hangs on pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "core/pool/PoolManager.h"
#include "core/pool/objType.h"
#include "host/templates.h"
#include "level/render/BoardViewPieces.h"
#include "level/render/RenderManager.h"
#include "match3/EffectType.h"
#include "match3/Element.h"

namespace {

using fh::Element;
using fh::PoolManager;
using Kind = fh::RenderMessageType;

// The pearl starts inactive, so that a test sees it come on through the chest's own calls. The
// view carries the four clips that opening and shutting play by name.
constexpr const char* kChest = R"({"name": "Chest", "components": [{"type": "StandByTreasureItem"}], "children": [
    {"name": "View", "components": [{"type": "ClipPlayer", "clips": [
        {"name": "open1", "length": 0.5}, {"name": "open2", "length": 0.5},
        {"name": "close1", "length": 0.5}, {"name": "close2", "length": 0.5}]}]},
    {"name": "Peral", "active": false, "components": [{"type": "Sprite"}]}]})";

class BoardViewPiecesTest : public CoreTest {
protected:
    host::Object* Make(const char* json) { return host::InstantiateJson(nlohmann::json::parse(json), nullptr, "test"); }
    // Turns seconds into frames of 1/64 s, rounded up: 0.6 s is 38.4 and gives 39 frames. The
    // small subtraction keeps a product a hair above a whole number from costing one more frame.
    void StepSeconds(double s) { Step(static_cast<int>(std::ceil(s * 64 - 1e-6))); }
};

TEST_F(BoardViewPiecesTest, APearlShownAndHiddenAtOnceEndsHiddenAfterItsHideTime) {
    host::Object* chest = Make(kChest);
    auto* item = chest->Get<fh::StandByTreasureItem>();
    ASSERT_TRUE(item->Peral);
    ASSERT_TRUE(item->Ani);
    item->Play("open1", false);
    EXPECT_TRUE(item->Ani->IsPlaying("open1"));
    item->ShowPearl();
    EXPECT_TRUE(item->Peral->activeSelf());
    EXPECT_EQ(item->Peral->localScale().x, 0.0f);
    Step(6);  // 6/64 s
    // The pearl grows from nothing to full size in 0.2 s, so after 0.09375 s its scale is about
    // 0.469.
    EXPECT_NEAR(item->Peral->localScale().x, (6.0f / 64.0f) / 0.2f, 1e-4);
    item->HidePearl();
    // Hiding does not stop the growth: 18 frames after the show, 0.28 s, the scale has passed its
    // 0.2 s run while the pearl is still on.
    Step(12);  // 0.1875 s after the hide: still shown, grown to full size meanwhile
    EXPECT_TRUE(item->Peral->activeSelf());
    EXPECT_GE(item->Peral->localScale().x, 1.0f);
    Step(6);  // 0.28 s
    EXPECT_FALSE(item->Peral->activeSelf());
    item->PeralActive(true);
    EXPECT_TRUE(item->Peral->activeSelf());
}

TEST_F(BoardViewPiecesTest, TheArrowBobsThirtyUnitsUpAndBackOncePerSecondEachWay) {
    host::Object* arrow = Make(R"({"name": "Arrow", "position": [5, 100, 0], "components": [{"type": "ArrowUp"}]})");
    Step(1);  // starts
    StepSeconds(1.0);
    // The start height of 100 plus 30. The tolerance of one unit takes up the frame or so between
    // the start and the sampled moment.
    EXPECT_NEAR(arrow->localPosition().y, 130.0f, 1.0f);
    EXPECT_EQ(arrow->localPosition().x, 5.0f);
    StepSeconds(1.0);
    EXPECT_NEAR(arrow->localPosition().y, 100.0f, 1.0f);
}

TEST_F(BoardViewPiecesTest, APressClosesTheSkillPanel) {
    host::Object* panel = Make(R"({"name": "Panel", "components": [{"type": "SkillPanel"}]})");
    Step(2);
    EXPECT_TRUE(panel->activeSelf());
    engine().input().PointerDown({10, 10});
    Step(1);
    EXPECT_FALSE(panel->activeSelf());
}

// Sets up what the standby messages need: a pool for each effect used here, filled before the
// first message, and a render manager to play the queue. One loose piece receives the effects.
class StandbyTest : public BoardViewPiecesTest {
protected:
    void SetUp() override {
        BoardViewPiecesTest::SetUp();
        PoolManager::Ins().Init();
        // These three pools share one prefab, so an effect can be told apart only by the type its
        // objType carries.
        for (fh::EffectType t : {fh::EffectType::StandByHBomb, fh::EffectType::StandByRing, fh::EffectType::StandByBomb})
            PoolManager::Ins().AddObjPool(static_cast<int>(t), "Effect/Eff/DX/DX_Tap", 1);
        PoolManager::Ins().AddObjPool(static_cast<int>(fh::EffectType::StandByTreasure), "Effect/Eff/DX/StandbyTreasure", 1);
        rm = &engine().CreateObject("RenderManager").Add<fh::RenderManager>();
        Step(1);
    }
    void TearDown() override {
        // The pool manager is a singleton and outlives the fixture, so it is set up anew here to
        // keep this test's pools from the next one.
        PoolManager::Ins().Init();
        BoardViewPiecesTest::TearDown();
    }
    // Queues the message and runs one frame, because the effect appears only when the render
    // manager plays its queue.
    void Standby(int type, bool anim = false) {
        rm->AddMessageToRenderList(
            {Kind::ShowStandbyEffect, fh::render::ShowStandbyEffect{&piece, static_cast<fh::ElementType>(type), &piece, anim}});
        Step(1);
    }
    fh::RenderManager* rm = nullptr;
    Element piece{nullptr, 0, 0};
};

TEST_F(StandbyTest, ASpecialGetsItsEffectAndItsPictureGoesOff) {
    Standby(11, true);
    ASSERT_NE(piece.StandByBomb, nullptr);
    EXPECT_EQ(piece.StandByBomb->Get<fh::objType>()->type, static_cast<int>(fh::EffectType::StandByHBomb));
    EXPECT_FALSE(piece.img.enabled);
    StepSeconds(0.6);  // the punch is over and the scale back to one
    EXPECT_EQ(piece.StandByBomb->localScale(), (host::Vec3{1, 1, 1}));
}

TEST_F(StandbyTest, TheJewelKeepsItsPicture) {
    Standby(22);
    ASSERT_NE(piece.StandByBomb, nullptr);
    EXPECT_TRUE(piece.img.enabled);
}

TEST_F(StandbyTest, AColourChangesNothingAndATypeWithoutAnEffectDropsTheOldOne) {
    Standby(13);
    host::Object* old = piece.StandByBomb;
    ASSERT_NE(old, nullptr);
    Standby(3);
    EXPECT_EQ(piece.StandByBomb, old);
    for (int type : {15, 23}) {
        // Each round needs a fresh effect, since the round before ended with none on the piece.
        Standby(13);
        ASSERT_NE(piece.StandByBomb, nullptr);
        Standby(type);
        EXPECT_EQ(piece.StandByBomb, nullptr) << type;
        Step(2);
        // Clearing the pointer is not enough: the effect must also be back in its pool, or each
        // change of type would use up another object.
        EXPECT_EQ(PoolManager::Ins().Pool(static_cast<int>(fh::EffectType::StandByBomb))->LiveHandedOutCount(), 0u);
    }
}

TEST_F(StandbyTest, AnOpenChestShowsItsPearlAndAShutOneDoesNot) {
    struct Case {
        int type;
        const char* clip;
        bool pearl;
    };
    // Type 51 is open with a pearl, 61 is open without one, and 52 is shut. The clip alone
    // therefore does not decide whether the pearl shows.
    for (Case c : {Case{51, "open2", true}, Case{61, "open2", false}, Case{52, "close2", false}}) {
        Standby(c.type);
        ASSERT_NE(piece.StandByBomb, nullptr) << c.type;
        auto* chest = piece.StandByBomb->GetInChildren<fh::StandByTreasureItem>(true);
        ASSERT_NE(chest, nullptr);
        EXPECT_TRUE(chest->Ani->IsPlaying(c.clip)) << c.type;
        ASSERT_TRUE(chest->Peral);
        EXPECT_EQ(chest->Peral->activeSelf(), c.pearl) << c.type;
    }
}

}  // namespace
