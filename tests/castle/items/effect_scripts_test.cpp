// The scripts on build-effect copies: the dressing in the item's style, the one report when the
// copy's animations are over, and the particle copy's lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"
#include "host/animator.h"

namespace {

using nlohmann::json;

// Makes n entries named by stem and index: Pictures("S1_", 3) gives S1_0, S1_1 and S1_2. A
// picture's name thus shows both the list and the style it came from, and n = 0 gives an empty
// list.
json Pictures(const std::string& stem, int n) {
    json list = json::array();
    for (int i = 0; i < n; ++i) list.push_back({{"picture", stem + std::to_string(i)}, {"label", stem}, {"color", "#336699"}});
    return list;
}

// Fixture for the scripts on effect copies. Copy creates the copy under its item and calls Enter
// on whichever scripts it has; from then on the scripts run by themselves and report by setting
// the item's isAnimFinish, which the tests watch frame by frame.
class EffectScriptsTest : public CastleItemsTest {
protected:
    // A copy of the template made under the item and handed to it, as the item's build does.
    host::Object& Copy(fh::ItemAnim& item, const char* templatePath, bool reporter) {
        host::Object* copy = host::Instantiate(templatePath, &item.object());
        EXPECT_NE(copy, nullptr);
        // A template may carry either script, so each is looked up first. The reporter flag goes
        // to ChangeTexture alone; a particle copy has no such choice.
        if (auto* change = copy->Get<fh::ChangeTexture>()) change->Enter(item.object(), reporter);
        if (auto* particles = copy->Get<fh::ParitcleSystem>()) particles->Enter(item.object());
        return *copy;
    }
    static std::string Picture(host::Object& copy, const char* part) {
        host::Object* p = copy.Find(part);
        // A part shows its picture through a sprite or through a mesh's material; the sprite is
        // tried first, and the mesh renderer is expected when there is none.
        if (auto* s = p->Get<host::Sprite>()) return s->picture;
        return p->Get<host::MeshRenderer>()->material.mainTexture().picture;
    }
};

struct DressCase {
    const char* what;
    int style;
    int sprites1, sprites2, meshes1, meshes2;  // entries of the item's four lists
    const char *part1, *part2, *mesh1, *mesh2;   // what each part shows afterwards
};

// The style is an index into the lists: style 1 shows S1_1, S2_1, M1_1 and M2_1. The first lists
// act as gates. Without a first sprite list nothing is dressed, and without a first mesh list
// neither mesh is. A second list counts only with more than one entry. Parts that are not dressed
// keep the template's own Fx pictures.
TEST_F(EffectScriptsTest, ACopyIsDressedInTheItemsStyleFromItsLists) {
    for (const auto& c : {
             DressCase{"every list", 1, 3, 3, 3, 3, "S1_1", "S2_1", "M1_1", "M2_1"},
             DressCase{"no style chosen", -1, 3, 3, 3, 3, "Fx/Part1", "Fx/Part2", "Fx/Mesh1", "Fx/Mesh2"},
             DressCase{"no first sprite list: no meshes either", 2, 0, 3, 3, 3, "Fx/Part1", "Fx/Part2", "Fx/Mesh1", "Fx/Mesh2"},
             DressCase{"second lists of one entry are ignored", 0, 3, 1, 3, 1, "S1_0", "Fx/Part2", "M1_0", "Fx/Mesh2"},
             DressCase{"no first mesh list", 2, 3, 3, 0, 3, "S1_2", "S2_2", "Fx/Mesh1", "Fx/Mesh2"},
         }) {
        SCOPED_TRACE(c.what);
        MakeCastle({ItemNode("Lamp", {{"changeTextureImageArray1", Pictures("S1_", c.sprites1)},
                                      {"changeTextureImageArray2", Pictures("S2_", c.sprites2)},
                                      {"changeTextureMeshArray1", Pictures("M1_", c.meshes1)},
                                      {"changeTextureMeshArray2", Pictures("M2_", c.meshes2)}})});
        fh::ItemAnim& lamp = Item("Lamp");
        lamp.selectImage = c.style;
        host::Object& copy = Copy(lamp, "Effects/Reporter", true);
        EXPECT_EQ(Picture(copy, "Part1"), c.part1);
        EXPECT_EQ(Picture(copy, "Part2"), c.part2);
        EXPECT_EQ(Picture(copy, "Mesh1"), c.mesh1);
        EXPECT_EQ(Picture(copy, "Mesh2"), c.mesh2);
        EXPECT_TRUE(copy.Get<fh::ChangeTexture>()->finishSendPlot);  // undressed or not, it reports
        // The copies hang under the item, so destroying the castle removes them with it before the
        // next case builds a castle of the same name.
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

// Two copies of one template are compared. If dressing wrote to a shared material, the plain copy
// would show M1_1 too, or the dressed one would lose it.
TEST_F(EffectScriptsTest, ADressedMeshChangesItsOwnMaterialAndTakesThePicturesPlaceholder) {
    MakeCastle({ItemNode("Lamp", {{"changeTextureImageArray1", Pictures("S1_", 3)}, {"changeTextureMeshArray1", Pictures("M1_", 3)}})});
    fh::ItemAnim& lamp = Item("Lamp");
    lamp.selectImage = 1;
    host::Object& dressed = Copy(lamp, "Effects/Reporter", true);
    // The style is read when the copy is entered, so changing it now affects the second copy and
    // leaves the first one dressed.
    lamp.selectImage = -1;
    host::Object& plain = Copy(lamp, "Effects/Reporter", false);
    const host::Texture t = dressed.Find("Mesh1")->Get<host::MeshRenderer>()->material.mainTexture();
    EXPECT_EQ(t.picture, "M1_1");
    EXPECT_EQ(t.label, "M1_");
    // The blue part of #336699 is 0x99, or 153 of 255, which is 0.6.
    EXPECT_NEAR(t.placeholder.b, 0x99 / 255.0f, 1e-6);
    EXPECT_EQ(plain.Find("Mesh1")->Get<host::MeshRenderer>()->material.mainTexture().picture, "Fx/Mesh1");
}

TEST_F(EffectScriptsTest, AReporterWithoutAnimatorsReportsAtTheFirstCheckALittleOverATenthOfASecond) {
    MakeCastle({ItemNode("Lamp")});
    fh::ItemAnim& lamp = Item("Lamp");
    Copy(lamp, "Effects/Quiet", true);
    Step(6);  // 6/64 s: not yet over 0.1 s
    EXPECT_FALSE(lamp.isAnimFinish);
    // The seventh frame brings the time to 7/64 s, about 0.109 s, the first frame past 0.1 s. With
    // no animator to wait for, that check reports.
    Step();
    EXPECT_TRUE(lamp.isAnimFinish);
}

// Both copies run the same animation under one item, but the item must hear of the end once. The
// reporter flag given to Enter decides which copy tells, and isSend records that it has.
TEST_F(EffectScriptsTest, OnlyTheReporterTellsAndOnlyOnceAfterItsAnimationsEnd) {
    MakeCastle({ItemNode("Lamp")});
    fh::ItemAnim& lamp = Item("Lamp");
    host::Object& first = Copy(lamp, "Effects/Reporter", true);
    host::Object& second = Copy(lamp, "Effects/Reporter", false);
    Step(Frames(0.5) - 1);
    EXPECT_LT(first.Get<host::Animator>()->NormalizedTime(), 1.0f);
    EXPECT_FALSE(lamp.isAnimFinish);
    // The end of the animation is noticed at a check, not on the exact frame. Checks come a little
    // over 0.1 s apart, about 7 frames, so 8 frames are enough to reach the next one.
    ASSERT_TRUE(engine().StepUntil([&] { return lamp.isAnimFinish; }, 8));  // at the next check
    EXPECT_TRUE(first.Get<fh::ChangeTexture>()->isSend);
    // However long the second copy goes on, nothing more is said.
    lamp.isAnimFinish = false;
    second.Get<host::Animator>()->Play("grow");
    Step(Frames(2));
    EXPECT_FALSE(lamp.isAnimFinish);
    EXPECT_FALSE(second.Get<fh::ChangeTexture>()->isSend);
}

// A loop has no end of its own, so one full pass has to count, or an item with a looping effect
// would wait forever. The pass takes 16 frames: after 14 nothing may be reported, and the 10 that
// follow leave room for the next check.
TEST_F(EffectScriptsTest, ALoopingAnimationCountsAsOverOnceItHasPlayedThrough) {
    Write("Effects/Loop", R"({"name": "Loop", "components": [{"type": "ChangeTexture"},
        {"type": "Animator", "defaultState": "spin", "clips": [{"name": "spin", "length": 0.25, "loop": true}]}]})");
    MakeCastle({ItemNode("Lamp")});
    fh::ItemAnim& lamp = Item("Lamp");
    Copy(lamp, "Effects/Loop", true);
    Step(Frames(0.25) - 2);
    EXPECT_FALSE(lamp.isAnimFinish);
    ASSERT_TRUE(engine().StepUntil([&] { return lamp.isAnimFinish; }, 10));
}

TEST_F(EffectScriptsTest, AnItemGoneBeforeTheEndIsNotTold) {
    MakeCastle({ItemNode("Lamp")});
    fh::ItemAnim& lamp = Item("Lamp");
    host::Object* keeper = &engine().CreateObject("Keeper");
    host::Object& copy = Copy(lamp, "Effects/Quiet", true);
    // The copy is moved out from under the lamp; as its child it would be destroyed along with it,
    // and there would be no script left to observe.
    copy.SetParent(keeper);
    auto particles = host::Instantiate("Effects/Instant", keeper);
    particles->Get<fh::ParitcleSystem>()->Enter(lamp.object());
    engine().Destroy(lamp.object());
    Step(Frames(0.5));
    EXPECT_FALSE(copy.Get<fh::ChangeTexture>()->isSend);  // still checking
    // The particle copy ends its lifetime even with no item left to tell, whereas the
    // ChangeTexture copy leaves isSend false.
    EXPECT_TRUE(particles->Get<fh::ParitcleSystem>()->isFinish);
}

struct LifetimeCase {
    const char* templatePath;
    int quietFrames;  // frames without a report before the one that reports
};

// The report has to come on the exact frame in which the lifetime ends: the first frame for
// Instant, the 16th for Sparks with 0.25 s and the 320th for Flash with 5 s.
TEST_F(EffectScriptsTest, EveryParticleCopyReportsWhenItsLifetimeHasRunOut) {
    for (const auto& c : {LifetimeCase{"Effects/Instant", 0}, LifetimeCase{"Effects/Sparks", Frames(0.25) - 1},
                          LifetimeCase{"Effects/Flash", Frames(5) - 1}}) {
        SCOPED_TRACE(c.templatePath);
        MakeCastle({ItemNode("Lamp")});
        fh::ItemAnim& lamp = Item("Lamp");
        host::Object& one = Copy(lamp, c.templatePath, false);
        // Both copies are made with reporter set to false, which makes no difference here: each
        // particle copy finishes by its own lifetime, and the two end in the same frame.
        host::Object& two = Copy(lamp, c.templatePath, false);
        Step(c.quietFrames);
        EXPECT_FALSE(lamp.isAnimFinish);
        Step();
        EXPECT_TRUE(lamp.isAnimFinish);
        EXPECT_TRUE(one.Get<fh::ParitcleSystem>()->isFinish);
        EXPECT_TRUE(two.Get<fh::ParitcleSystem>()->isFinish);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

}  // namespace
