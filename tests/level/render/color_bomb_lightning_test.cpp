// The colour bomb's lightning as the render queue plays it: lines leaving in turn, their beams, the
// bursts where they land, and the pieces they turn into specials, with no rule of the bomb's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/pool/PoolManager.h"
#include "host/components.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/BoardBuilders.h"
#include "match3/Cell.h"
#include "match3/EffectType.h"
#include "match3/Element.h"
#include "match3/ElementType.h"
#include "match3/MatchRules.h"
#include "match3/DealElementTool.h"

namespace {

using fh::EffectType;
using fh::Element;
using fh::ElementType;
using fh::PoolManager;
using fh::RenderManager;
using Kind = fh::RenderMessageType;

constexpr double kFrame = 1.0 / 64.0;

int Id(EffectType t) { return static_cast<int>(t); }

class ColorBombLightningTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        PoolManager::Ins().Init();
        for (EffectType t : {EffectType::ColorBomb, EffectType::ColorBombDestroy, EffectType::ShanDianAttack})
            PoolManager::Ins().AddObjPool(Id(t), "Effect/Eff/DX/DX_Tap", 4);
        // The line with its moving end "AAA" and its textured beam.
        PoolManager::Ins().AddObjPool(Id(EffectType::ShanDian), "Effect/Eff/DX/DX_TriggerRainbow2f3", 4);
        rm = &engine().CreateObject("RenderManager").Add<RenderManager>();
        board.RemoveMatchCheck = nullptr;
        board.IsRefeshElementByInit = nullptr;
        board.Logic().probabilityList = {1, 1, 1, 1, 1};
        // The bomb's cell on the left, three pieces of one colour to its right.
        fh::BoardData d = board_test::Record(4, 1, {14, 3, 3, 3});
        board_test::ColumnsDown(d);
        EXPECT_TRUE(board.Create(d));
        Step(1);
    }
    void TearDown() override {
        // The special rules, where a test installed them.
        board_test::UninstallSpecialRules();
        PoolManager::Ins().Init();
        CoreTest::TearDown();
    }

    std::size_t Out(EffectType t) const { return PoolManager::Ins().Pool(Id(t))->PrefabActiveList.size(); }
    host::Vec3 World(int col) { return board.ToWorld(fh::ProcessTool::GetPosition(board, 0, col)); }
    Element* Piece(int col) { return board.GetCell(0, col)->element(); }

    void Send(ElementType type) {
        std::vector<host::Vec3> at;
        std::vector<Element*> pieces;
        for (int col = 1; col <= 3; ++col) {
            at.push_back(World(col));
            if (type != ElementType::None) pieces.push_back(Piece(col));
        }
        rm->AddMessageToRenderList({Kind::ColorBombExplode, fh::render::ColorBombExplode(World(0), &board, at, pieces, type)});
    }
    // When line i lands: it leaves at (i + 1) x 0.06 s and travels at 9 units a second.
    double Landing(int i) {
        return 0.06 * (i + 1) + static_cast<double>(host::Vec3::Distance(World(0), World(i + 1))) / 9.0;
    }

    RenderManager* rm = nullptr;
    fh::Board board;
};

TEST_F(ColorBombLightningTest, TheKindHasNoHandlerOfTheRulesAndIsPlayedByTheQueue) {
    EXPECT_EQ(RenderManager::HandlerOf(Kind::ColorBombExplode), nullptr);
    Send(ElementType::None);
    Step(1);
    ASSERT_FALSE(rm->played.empty());
    EXPECT_EQ(rm->played.back(), Kind::ColorBombExplode);
    EXPECT_EQ(Out(EffectType::ColorBomb), 1u);
}

struct Becomes {
    const char* what;
    ElementType type;
};

class ColorBombLandingTest : public ColorBombLightningTest, public ::testing::WithParamInterface<Becomes> {};

// With a type to become, each target turns into it when its own line lands, and is held (moving and
// removed) for the removal that sets it off; a plain bomb leaves its targets as they are. Each landing
// bursts at its target.
TEST_P(ColorBombLandingTest, EachLineTurnsItsTargetWhenItLands) {
    const ElementType type = GetParam().type;
    const std::vector<Element*> targets = {Piece(1), Piece(2), Piece(3)};
    const ElementType before = targets[0]->type();
    Send(type);
    std::vector<double> turned(3, -1);
    std::size_t bursts = 0;
    for (int f = 1; f <= 64; ++f) {
        Step(1);
        for (std::size_t i = 0; i < 3; ++i) {
            Element* p = targets[i];
            if (turned[i] >= 0 || p->type() == before) continue;
            turned[i] = f * kFrame;
            EXPECT_EQ(p->type(), type);
            EXPECT_TRUE(p->moving() && p->removed) << "held for its own removal";
        }
        bursts = std::max(bursts, Out(EffectType::ShanDianAttack));
    }
    EXPECT_EQ(bursts, 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const int col = static_cast<int>(i) + 1;
        if (type == ElementType::None) {
            EXPECT_LT(turned[i], 0) << "line " << i;
            EXPECT_EQ(targets[i]->type(), before);
        } else {
            EXPECT_NEAR(turned[i], Landing(static_cast<int>(i)), 2 * kFrame) << "line " << i;
            EXPECT_EQ(Piece(col), targets[i]) << "turned where it stands";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ColorBombLandingTest,
                         ::testing::Values(Becomes{"AreaBomb", ElementType::AreaBomb}, Becomes{"FlyBomb", ElementType::FlyBomb},
                                           Becomes{"Plain", ElementType::None}),
                         [](const ::testing::TestParamInfo<Becomes>& i) { return std::string(i.param.what); });

// Where no render queue runs (a board outside the level scene) the rules still turn the bomb's
// targets, on the same clock, though nothing is shown.
TEST_F(ColorBombLightningTest, WithoutAQueueTheTargetsStillTurn) {
    fh::InstallSpecialRules();
    engine().Destroy(rm->object());
    Step(1);
    ASSERT_EQ(RenderManager::Instance(), nullptr);
    const std::vector<Element*> targets = {Piece(1), Piece(2), Piece(3)};
    const int colour = targets[0]->color;
    fh::DealElementTool::RemoveColor(board, colour, board.GetCell(0, 0), false, static_cast<int>(ElementType::AreaBomb));
    Step(static_cast<int>(std::ceil(Landing(2) / kFrame)) + 3);
    for (Element* p : targets) {
        EXPECT_EQ(p->type(), ElementType::AreaBomb);
        EXPECT_TRUE(p->moving() && p->removed);
    }
    EXPECT_EQ(Out(EffectType::ShanDian), 0u);
    EXPECT_EQ(Out(EffectType::ShanDianAttack), 0u);
}

// The beam's texture starts its offset at 17 and loops it towards 19; its scale is (s, 1), s the time
// since its line left, while the end travels.
TEST_F(ColorBombLightningTest, TheBeamStretchesWithTheTimeSinceItsLineLeft) {
    Send(ElementType::None);
    const auto& out = PoolManager::Ins().Pool(Id(EffectType::ShanDian))->PrefabActiveList;
    for (int f = 0; f < 8 && out.empty(); ++f) Step(1);  // the first line leaves after 0.06 s
    ASSERT_EQ(out.size(), 1u);
    host::Object* line = out.front().get();
    host::MeshRenderer* beam = line->GetInChildren<host::MeshRenderer>(true);
    ASSERT_NE(beam, nullptr);
    host::Object* end = line->FindDescendant("AAA");
    ASSERT_NE(end, nullptr);
    const host::Vec2 first = beam->material.GetTextureScale(host::Material::kMainTex);
    Step(5);
    const host::Vec2 later = beam->material.GetTextureScale(host::Material::kMainTex);
    EXPECT_NEAR(later.x - first.x, 5 * kFrame, 1e-4);
    EXPECT_FLOAT_EQ(later.y, 1.0f);
    const host::Vec2 offset = beam->material.GetTextureOffset(host::Material::kMainTex);
    EXPECT_GT(offset.x, 17.0f);
    EXPECT_LT(offset.x, 19.0f);
    EXPECT_FLOAT_EQ(offset.y, 0.0f);
    // The end has gone from the bomb towards the first target at 9 units a second.
    EXPECT_NEAR(host::Vec3::Distance(end->position(), World(0)), 9.0 * (later.x), 9.0 * kFrame);
    // Its right axis points at its target.
    EXPECT_NEAR(line->localEulerAngles().z, 0.0f, 1e-3);
}

}  // namespace
