// World renderers: sprites and mesh parts drawn by layer and order, sorting groups drawn as one unit,
// and mesh parts showing their own material.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/material.h"
#include "host/render.h"
#include "host/templates.h"

namespace {

using namespace host;

// Sorting layers are set through a free function and outlast a test, so the fixture puts them in
// place before each one and resets them afterwards.
class RenderersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine().CreateObject("Camera").Add<Camera>();
        // The first layer named is drawn first, furthest behind.
        SetSortingLayers({"Back", "Default", "Front"});
    }
    void TearDown() override {
        // Leaves a single layer, so tests that run later in the same process do not inherit these
        // three.
        SetSortingLayers({"Default"});
        EngineTest::TearDown();
    }
    // The picture names in the order they are drawn.
    std::vector<std::string> Drawn() {
        // A new list is built on each call, so a test can change the scene and ask again without
        // stepping a frame.
        DrawList list;
        BuildDrawList(engine(), list);
        std::vector<std::string> names;
        for (const auto& c : list.commands) names.push_back(c.picture);
        return names;
    }
    // Returned by value. A caller that keeps a reference to one command has to store the vector
    // first.
    std::vector<DrawCommand> Commands() {
        DrawList list;
        BuildDrawList(engine(), list);
        return list.commands;
    }
    Object* Make(const char* json) { return InstantiateJson(nlohmann::json::parse(json), nullptr, "test"); }
};

// A group at order 3 holding sprites at 100 and -50, between lone sprites at 1 and 4.
constexpr const char* kGrouped = R"({"name": "Root", "children": [
    {"name": "A", "components": [{"type": "Sprite", "picture": "A", "sortingOrder": 4}]},
    {"name": "Group", "components": [{"type": "SortingGroup", "sortingOrder": 3}], "children": [
        {"name": "G1", "components": [{"type": "Sprite", "picture": "G1", "sortingOrder": 100}]},
        {"name": "G2", "components": [{"type": "Sprite", "picture": "G2", "sortingOrder": -50}]},
        {"name": "Inner", "components": [{"type": "SortingGroup", "sortingOrder": 10}], "children": [
            {"name": "H1", "components": [{"type": "Sprite", "picture": "H1", "sortingOrder": -999}]}]}]},
    {"name": "B", "components": [{"type": "Sprite", "picture": "B", "sortingOrder": 1}]}]})";

// At the top level B at 1, the group at 3 and A at 4 are compared. H1's -999 counts only inside
// its own inner group, which is why H1 is not drawn first.
TEST_F(RenderersTest, ASortingGroupDrawsItsSubtreeAsOneUnitOrderedInsideByTheirOwnOrders) {
    Object* root = Make(kGrouped);
    ASSERT_NE(root, nullptr);
    // Inside the group: -50, 100, and the inner group at 10 as one unit between them.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"B", "G2", "H1", "G1", "A"}));
    // The group moved in front of A: the whole unit moves.
    root->Find("Group")->Get<SortingGroup>()->sortingOrder = 7;
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"B", "A", "G2", "H1", "G1"}));
    // A group on a layer behind: everything in it goes behind the default layer.
    root->Find("Group")->Get<SortingGroup>()->sortingLayer = "Back";
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"G2", "H1", "G1", "B", "A"}));
}

TEST_F(RenderersTest, WithoutItsGroupEverySpriteSortsOnItsOwn) {
    Object* root = Make(kGrouped);
    ASSERT_NE(root, nullptr);
    // Only the component is switched off. Its children stay active, and G1 at 100 and G2 at -50
    // now compare directly with A at 4 and B at 1.
    root->Find("Group")->Get<SortingGroup>()->SetEnabled(false);
    // Takes H1 out of the picture along with the second group.
    root->Find("Group/Inner")->SetActive(false);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"G2", "B", "A", "G1"}));
    // A disabled group and one on an inactive object both stop counting as live.
    EXPECT_EQ(SortingGroup::LiveCount(), 0);
    // Equal orders keep the order of the tree.
    root->Find("A")->Get<Sprite>()->sortingOrder = 1;
    // A and B now share order 1, and A comes first in the tree.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"G2", "A", "B", "G1"}));
}

// Colours are given once as numbers and once as hex, so both spellings are read. The texture's own
// colour differs from both, to show where it ends up.
constexpr const char* kWeave = R"({"name": "Weave", "components": [{"type": "MeshRenderer", "size": [2, 1],
    "sortingOrder": 2, "material": {"name": "Weave",
        "textures": {"_MainTex": {"picture": "Textures/Weave", "color": "#804020", "label": "Weave", "shape": "round"}},
        "colors": {"_Color": [1, 0.5, 1, 1], "_TintColor": "#ffffff80"},
        "offsets": {"_MainTex": [0.25, 0]}, "scales": {"_MainTex": [2, 1]}}}]})";

TEST_F(RenderersTest, AMeshPartDrawsItsMainTextureTintedByItsMaterialAmongTheSprites) {
    // The three are made front to back, the reverse of how they should be drawn, so the order
    // cannot come from creation.
    Make(R"({"name": "Front", "components": [{"type": "Sprite", "picture": "Front", "sortingOrder": 3}]})");
    Object* weave = Make(kWeave);
    Make(R"({"name": "Back", "components": [{"type": "Sprite", "picture": "Back", "sortingOrder": 1}]})");
    ASSERT_NE(weave, nullptr);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Back", "Textures/Weave", "Front"}));
    // The vector is kept in a local because d refers into it. Indexing the returned temporary
    // directly would leave d dangling.
    const auto commands = Commands();
    const DrawCommand& d = commands[1];
    EXPECT_EQ(d.kind, DrawKind::Picture);
    EXPECT_EQ(d.label, "Weave");
    EXPECT_EQ(d.shape, PlaceholderShape::RoundBox);
    // "_Color" times "_TintColor"; the texture's own colour is for its placeholder only.
    EXPECT_FLOAT_EQ(d.color.g, 0.5f);
    // Alpha is 1 from "_Color" times 0x80 / 255 from "_TintColor", about 0.502.
    EXPECT_NEAR(d.color.a, 128.0f / 255.0f, 1e-6);
    // The red of #804020 is 0x80, or 128 of 255. It travels apart from the draw colour, so a real
    // picture is not darkened by it.
    EXPECT_NEAR(d.placeholderTint.r, 128.0f / 255.0f, 1e-6);
    // 640 / 6.4 is 100 pixels per unit, so the 2 by 1 part covers 200 by 100 pixels.
    const float ppu = 640.0f / 6.4f;
    EXPECT_NEAR(d.rect.w, 2 * ppu, 1e-3);
    EXPECT_NEAR(d.rect.h, 1 * ppu, 1e-3);
    const Material& m = weave->Get<MeshRenderer>()->material;
    EXPECT_EQ(m.name, "Weave");
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Vec2{0.25f, 0}));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vec2{2, 1}));
    // A texture name the material does not know answers with the neutral scale of 1.
    EXPECT_EQ(m.GetTextureScale("_Other"), (Vec2{1, 1}));
    // The main texture's offset and scale go with the picture; sprites show theirs as they are.
    EXPECT_EQ(d.uvOffset, (Vec2{0.25f, 0}));
    EXPECT_EQ(d.uvScale, (Vec2{2, 1}));
    EXPECT_TRUE(d.Repeats());
    // Plain sprites on either side must not pick up the mesh part's offset and scale.
    EXPECT_FALSE(commands[0].Repeats());
    EXPECT_FALSE(commands[2].Repeats());
}

TEST_F(RenderersTest, EveryMeshPartHasAMaterialOfItsOwn) {
    Object* a = Make(kWeave);
    // The same text is read twice. The changes made to the first part below must not show in the
    // second.
    Object* b = Make(kWeave);
    ASSERT_TRUE(a && b);
    a->Get<MeshRenderer>()->material.SetMainTexture({"Textures/Silk", Color{0, 0, 1, 1}, "Silk"});
    a->Get<MeshRenderer>()->material.SetColor(Material::kColor, Color::Black());
    EXPECT_EQ(b->Get<MeshRenderer>()->material.mainTexture().picture, "Textures/Weave");
    EXPECT_FLOAT_EQ(b->Get<MeshRenderer>()->material.GetColor(Material::kColor).g, 0.5f);
    // Both parts have order 2, so the tree decides and the changed one, made first, is drawn
    // first.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Textures/Silk", "Textures/Weave"}));
}

TEST_F(RenderersTest, AMaterialMemberOfTheWrongShapeIsReportedAndSkipped) {
    // Capturing has to begin before the material is read, because the reports are written during
    // the reading.
    testing::internal::CaptureStderr();
    // Only the plain string for "_MainTex" is usable. The rest are a number for a texture, a bool
    // for a colour, one number where an offset needs two, and a number in place of the scales
    // object.
    Material m = Material::FromJson(nlohmann::json::parse(R"({"textures": {"_MainTex": "Textures/Plain", "_Bump": 3},
        "colors": {"_Color": true}, "offsets": {"_MainTex": [1]}, "scales": 4})"),
                                    "Weave");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.mainTexture().picture, "Textures/Plain");
    EXPECT_EQ(m.GetTexture("_Bump"), nullptr);
    EXPECT_FALSE(m.HasColor("_Color"));
    // A skipped offset leaves the neutral zero, not a half-read value.
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Vec2{0, 0}));
    // The quotes are part of the search. "offset" stands before "_MainTex" because the name alone
    // does not say which member was wrong.
    for (const char* what : {"\"_Bump\"", "\"_Color\"", "offset \"_MainTex\"", "\"scales\""})
        EXPECT_NE(err.find(what), std::string::npos) << what << " in " << err;
    // The name passed to FromJson appears in the report, so the faulty material can be found.
    EXPECT_NE(err.find("Weave"), std::string::npos);
}

TEST_F(RenderersTest, AMirroredSpriteIsDrawnAtItsSizeFlippedOrTurned) {
    struct Case {
        const char* name;
        Vec3 scale;
        bool flipX;
        float turn;
    };
    // A renderer that can flip only across x covers the rest with a half turn. Flipping x gives
    // (-x, y), and turning by 180 makes that (x, -y), a mirror across y. Mirroring both axes is
    // the half turn alone.
    const Case cases[] = {
        {"as it is", {2, 2, 1}, false, 0},
        {"mirrored across x", {-2, 2, 1}, true, 0},
        {"mirrored across y", {2, -2, 1}, true, 180},
        {"mirrored across both", {-2, -2, 1}, false, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& o = engine().CreateObject(c.name);
        auto& s = o.Add<Sprite>();
        s.picture = "Mirrored";
        s.size = {0.5f, 0.25f};
        o.SetLocalScale(c.scale);
        const std::vector<DrawCommand> drawn = Commands();
        ASSERT_EQ(drawn.size(), 1u);
        // A negative scale must not reach the rectangle, whose sizes stay positive.
        EXPECT_GT(drawn[0].rect.w, 0.0f);
        // 0.5 by 0.25 at scale 2 is 1 by 0.5 units, so the width stays twice the height in every
        // case.
        EXPECT_NEAR(drawn[0].rect.w, 2 * drawn[0].rect.h, 1e-3f);
        EXPECT_EQ(drawn[0].flipX, c.flipX);
        EXPECT_NEAR(drawn[0].rotationDeg, c.turn, 1e-3f);
        engine().Destroy(o);
        // Completes the deletion, so the next case again finds exactly one command.
        Step();
    }
}

}  // namespace
