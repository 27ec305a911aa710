// The other kinds of group piece: copies played part by part, parts that drop in or animated pieces
// switched on in turn, a mesh that takes the group's texture, and one dressed copy as the look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"
#include "castle/items/GroupSIngleAnim.h"
#include "castle/items/GroupSingleSelectAnimation.h"
#include "castle/items/GroupSingleTweenItem.h"
#include "castle/items/Item_Single_Diff_Effect.h"
#include "castle/items/SingleChangeTexture.h"
#include "host/animator.h"

namespace {

using nlohmann::json;

// Builds the settings of an animator whose one clip, "play", is also its default state. With
// enabled = false the clip can still time something by its length without running on its own.
json AnimatorOf(float length, bool enabled = true) {
    return {{"type", "Animator"}, {"enabled", enabled}, {"defaultState", "play"}, {"clips", {{{"name", "play"}, {"length", length}}}}};
}
json SpriteOf(const std::string& picture) { return {{"type", "Sprite"}, {"picture", picture}}; }

// The castle is not built in SetUp: a test calls MakePiece first, and piece(), At() and Pops()
// work on what it built. The group around the piece stays the same, so a different outcome comes
// from the piece's type and settings.
class GroupPieceKindsTest : public CastleItemsTest {
protected:
    void SetUp() override {
        CastleItemsTest::SetUp();
        Write("Effects/Pop", json{{"name", "Pop"}, {"components", {AnimatorOf(1)}}}.dump());
        Write("Effects/Dress", R"({"name": "Dress", "components": [
            {"type": "SingleChangeTexture", "childrenSprite1": ["Cover"], "meshRenderer1": ["Mesh"]}], "children": [
            {"name": "Cover", "components": [{"type": "Sprite", "picture": "Fx/Cover"}]},
            {"name": "Mesh", "components": [{"type": "MeshRenderer", "material": {"textures": {"_MainTex": "Fx/Mesh"}}}]}]})");
    }
    // A piece "Piece" of `type` in an Item_group "Group": three styles, style 1 with three sprite
    // parts (itself and "A", "B" below it), an unbuilt look, and "Anim" (0.5 s) timing it.
    void MakePiece(const std::string& type, const json& settings = {}, const std::function<void(json&)>& edit = {}) {
        json s = {{"type", type}, {"originalImage", "Unbuilt"}, {"imageArray", {"Style0", "Style1", "Style2"}},
                  {"effectAnimator", "Anim"}, {"selectImage", 1}};
        // Settings replace the defaults key by key. The default argument is a null json, and
        // update() throws on anything but an object, hence the check.
        if (settings.is_object()) s.update(settings);
        json piece = {{"name", "Piece"}, {"components", {s}}};
        piece["children"].push_back({{"name", "Unbuilt"}, {"components", {SpriteOf("Unbuilt")}}});
        // The edit callbacks address children by index, so this order must hold: 0 is Unbuilt, 1
        // to 3 are Style0 to Style2, 4 is Anim and 5 is Glow. Each style stands at its own x, so a
        // position tells which style it was taken from: Style1 is at x = 1.
        for (int k = 0; k < 3; ++k) {
            json style = {{"name", "Style" + std::to_string(k)}, {"active", false}, {"position", {k, 0, 0}},
                          {"components", {SpriteOf("Style" + std::to_string(k))}}};
            if (k == 1)
                style["children"] = {{{"name", "A"}, {"position", {0, 1, 0}}, {"components", {SpriteOf("A")}}},
                                     {{"name", "B"}, {"position", {0, 2, 0}}, {"components", {SpriteOf("B")}}}};
            piece["children"].push_back(style);
        }
        piece["children"].push_back({{"name", "Anim"}, {"components", {AnimatorOf(0.5f, false)}}});
        piece["children"].push_back({{"name", "Glow"}, {"active", false}, {"components", {SpriteOf("Glow")}}});
        // The edit runs when all the children exist and before the piece is copied into the
        // group's json; a change made after that copy would not reach the castle.
        if (edit) edit(piece);
        json group = {{"name", "Group"}, {"components", {{{"type", "Item_group"}, {"groupItems", {"Piece"}}}}}, {"children", {piece}}};
        MakeCastle({group});
        // A frame passes so that the objects start, and the flag is cleared after it, so a true
        // isStepFinished later in a test comes from what that test did.
        Step();
        handler->isStepFinished = false;
    }
    fh::GroupSingleItem& piece() { return *Part("Group/Piece").Get<fh::GroupSingleItem>(); }
    host::Object& At(const std::string& path) { return Part("Group/Piece/" + path); }
    // Collects the copies still alive on style 1's three sprite parts, in the order style, A, B. A
    // destroyed object can still be listed among its parent's children, so copies already marked
    // for destruction are left out.
    std::vector<host::Object*> Pops() {
        std::vector<host::Object*> out;
        for (const char* part : {"Style1", "Style1/A", "Style1/B"})
            for (const auto& c : At(part).children())
                if (c->name == "Pop" && !c->DestroyPending()) out.push_back(c.get());
        return out;
    }
};

// With 0.2 s between parts the copies appear at 0, 0.2 and 0.4 s: on the style, then on A, then on
// B. The edit flips A, which is child 0 of Style1, itself child 2 of the piece.
TEST_F(GroupPieceKindsTest, CopiesPlayPartByPartAndTheLastOneEndsThePlayback) {
    MakePiece("GroupSIngleAnim", {{"effect", "Effects/Pop"}, {"perWaitTime", 0.2}},
              [](json& p) { p["children"][2]["children"][0]["components"][0]["flipX"] = true; });
    piece().PlayEffect();
    EXPECT_FALSE(At("Unbuilt").activeSelf());
    EXPECT_TRUE(At("Style1").activeSelf());
    ASSERT_EQ(Pops().size(), 1u);  // at 0 s, on the style's own sprite
    EXPECT_FALSE(At("Style1").Get<host::Sprite>()->enabled());
    Step(Frames(0.2));
    EXPECT_EQ(Pops().size(), 2u);
    Step(Frames(0.2));
    ASSERT_EQ(Pops().size(), 3u);
    // The flipped part's copy is mirrored.
    host::Object* mirrored = At("Style1/A").children().back().get();
    // A copy is added after the children a part already has, so back() is the copy. The flip
    // becomes a scale of -1 in x.
    EXPECT_EQ(mirrored->localScale(), (host::Vec3{-1, 1, 1}));
    EXPECT_EQ(At("Style1/B").children().back()->localScale(), (host::Vec3{1, 1, 1}));
    // effectClone is the newest copy, here the one on B. Holding it by Ref lets the checks below
    // cope with both stages of its end: marked for destruction, and gone, when the Ref tests
    // false.
    host::Ref<host::Object> last = piece().effectClone;
    ASSERT_TRUE(last);
    // 0.2 s of interval and 0.8 s more: the end comes at 1.4 s, when the last copy's clip ends.
    Step(Frames(0.95));
    EXPECT_TRUE(last && !last->DestroyPending());
    Step(Frames(0.1));
    EXPECT_FALSE(last && !last->DestroyPending());
    // The clips of the copies on the style and on A ended at 1.0 and 1.2 s, yet those copies stay;
    // the last copy alone is removed.
    EXPECT_EQ(Pops().size(), 2u);
    // The parts under a copy draw no more; the last one, whose copy went, draws itself again; the
    // style object stays; nothing is reported.
    for (const char* part : {"Style1", "Style1/A"}) EXPECT_FALSE(At(part).Get<host::Sprite>()->enabled()) << part;
    EXPECT_TRUE(At("Style1/B").Get<host::Sprite>()->enabled());
    EXPECT_TRUE(At("Style1").activeSelf());
    EXPECT_FALSE(handler->isStepFinished);
}

TEST_F(GroupPieceKindsTest, PartsDropInOneASecondFadingInOverHalfASecond) {
    MakePiece("GroupSingleTweenItem", {{"perWaitTime", 0}});
    piece().PlayEffect();
    host::Object& a = At("Style1/A");
    host::Object& b = At("Style1/B");
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());  // its turn comes a second later
    EXPECT_NEAR(a.localPosition().y, 1.3f, 1e-4f);
    EXPECT_FLOAT_EQ(a.Get<host::Sprite>()->color.a, 0);
    Step(Frames(0.5) + 1);
    EXPECT_NEAR(a.localPosition().y, 1, 1e-4f);
    EXPECT_FLOAT_EQ(a.Get<host::Sprite>()->color.a, 1);
    // With n frames to half a second, n + 1 and then n - 2 make 2n - 1, one frame short of a full
    // second. The single step after this is the one that must bring B in.
    Step(Frames(0.5) - 2);
    EXPECT_FALSE(b.activeSelf());
    Step();
    EXPECT_TRUE(b.activeSelf());
    EXPECT_NEAR(b.localPosition().y, 2.3f, 0.05f);
    EXPECT_LT(b.Get<host::Sprite>()->color.a, 0.1f);
    // Then "Anim" is waited, and the style shows; nothing is reported.
    Step(Frames(1.5));
    EXPECT_TRUE(At("Style1").activeSelf());
    EXPECT_FALSE(handler->isStepFinished);
}

TEST_F(GroupPieceKindsTest, AnimatedPiecesSwitchOnInTurnAndTheStylesOwnAnimatorSwitchesNothing) {
    // Style 1's parts carry an animator each, below a holder; style 2 only one of its own.
    MakePiece("GroupSingleTweenItem", {{"perWaitTime", 0.25}, {"isPlayAnim", true}}, [](json& p) {
        auto& style1 = p["children"][2];
        for (auto& part : style1["children"]) {
            // The holder takes a copy of the part, so the animator is added to that copy and not
            // to `part`. The assignment then puts the holder in the part's place in the style.
            json holder = {{"name", std::string(part["name"]) + "Holder"}, {"children", {part}}};
            holder["children"][0]["components"].push_back(AnimatorOf(0.75f, false));
            part = holder;
        }
        p["children"][3]["components"].push_back(AnimatorOf(0.5f));
    });
    auto* a = At("Style1/AHolder/A").Get<host::Animator>();
    auto* b = At("Style1/BHolder/B").Get<host::Animator>();
    piece().PlayEffect();
    // What is switched on is the holder, the animator's parent, together with the animator itself.
    // Once the time is up the animators go off, but the holder stays active.
    EXPECT_TRUE(At("Style1/AHolder").activeSelf());
    EXPECT_FALSE(At("Style1/BHolder").activeSelf());
    EXPECT_TRUE(a->enabled());
    Step(Frames(0.25));
    EXPECT_TRUE(At("Style1/BHolder").activeSelf());
    EXPECT_TRUE(b->enabled());
    // Both waits, then the last controller's 0.75 s less the last wait: off at 1 s.
    Step(Frames(0.7));
    EXPECT_TRUE(b->enabled());
    Step(Frames(0.05) + 1);
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(At("Style1/AHolder").activeSelf());
    // Style 2: its only controller sits on it; nothing is switched on.
    piece().selectImage = 2;
    piece().PlayEffect();
    EXPECT_TRUE(At("Style2").activeSelf());
    EXPECT_TRUE(At("Style2").Get<host::Animator>()->enabled());
}

TEST_F(GroupPieceKindsTest, TheMeshTakesTheGroupsChosenTextureWhileTheClipPlays) {
    MakePiece("GroupSingleSelectAnimation",
              {{"anim", "Anim"}, {"render", "Mesh"}, {"effect", "Glow"},
               {"changeTextureMeshArray1", {"Tex/Zero", "Tex/One", "Tex/Two"}}},
              [](json& p) { p["children"].push_back({{"name", "Mesh"}, {"components", {{{"type", "MeshRenderer"}}}}}); });
    // The group's index, 2, picks the texture, while the piece's own, 1, picks the style shown at
    // the end. As the two differ, each result shows which index it came from.
    Part("Group").Get<fh::ItemAnim>()->selectImage = 2;
    piece().PlayEffect();
    const host::Texture* t = At("Mesh").Get<host::MeshRenderer>()->material.GetTexture("_MainTex");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->picture, "Tex/Two");
    EXPECT_TRUE(At("Glow").activeSelf());
    EXPECT_FALSE(At("Anim").Get<host::Animator>()->enabled());  // the piece does not start the clip
    // Anim is disabled, but its 0.5 s length still sets the wait. Unlike the copied and the
    // dropped parts, this kind reports the step as finished.
    Step(Frames(0.5) + 1);
    EXPECT_TRUE(handler->isStepFinished);
    EXPECT_FALSE(At("Glow").activeSelf());
    EXPECT_TRUE(At("Style1").activeSelf());
}

TEST_F(GroupPieceKindsTest, AMeshPieceThatIsItsOwnFinalLookKeepsItsEffectAndReportsNothing) {
    MakePiece("GroupSingleSelectAnimation",
              {{"anim", "Anim"}, {"effect", "Glow"}, {"isEffectAlwayShow", true}, {"changeTextureMeshArray1", {"Tex/Zero"}}});
    Part("Group").Get<fh::ItemAnim>()->selectImage = 0;
    piece().PlayEffect();
    Step(Frames(1));
    EXPECT_FALSE(handler->isStepFinished);
    EXPECT_TRUE(At("Glow").activeSelf());
    EXPECT_FALSE(At("Style1").activeSelf());
}

TEST_F(GroupPieceKindsTest, OneDressedCopyIsTheLookUntilTheNextShow) {
    MakePiece("Item_Single_Diff_Effect", {{"effect", "Effects/Dress"}, {"effectPositionOffset", {0, 3, 0}},
                                         {"changeTextureImageArray1", {"Cover/0", "Cover/1", "Cover/2"}},
                                         {"changeTextureMeshArray1", {"Mesh/0", "Mesh/1", "Mesh/2"}}});
    piece().PlayEffect();
    host::Ref<host::Object> copy = piece().effectClone;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), &Part("Group/Piece"));
    // Style1 stands at (1, 0, 0) and the offset is (0, 3, 0), so the copy lands at (1, 3, 0),
    // though its parent is the piece and not the style. The piece's selectImage, 1, picks entry 1
    // of both lists.
    EXPECT_EQ(copy->localPosition(), (host::Vec3{1, 3, 0}));
    EXPECT_EQ(copy->Find("Cover")->Get<host::Sprite>()->picture, "Cover/1");
    EXPECT_EQ(copy->Find("Mesh")->Get<host::MeshRenderer>()->material.GetTexture("_MainTex")->picture, "Mesh/1");
    Step(Frames(1));
    EXPECT_FALSE(handler->isStepFinished);  // it never reports
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(At("Style" + std::to_string(s)).activeSelf());
    EXPECT_TRUE(copy);
    piece().ShowImage(0, false);
    Step();
    EXPECT_FALSE(copy);
    EXPECT_TRUE(At("Style0").activeSelf());
}

// The mesh list is full, but without changeTextureImageArray1 it goes unused: the copy keeps
// Fx/Mesh from the template.
TEST_F(GroupPieceKindsTest, ADressWithoutPicturesDressesNoMeshEither) {
    MakePiece("Item_Single_Diff_Effect", {{"effect", "Effects/Dress"}, {"changeTextureMeshArray1", {"Mesh/0", "Mesh/1", "Mesh/2"}}});
    piece().PlayEffect();
    ASSERT_TRUE(piece().effectClone);
    EXPECT_EQ(piece().effectClone->Find("Mesh")->Get<host::MeshRenderer>()->material.GetTexture("_MainTex")->picture, "Fx/Mesh");
}

TEST_F(GroupPieceKindsTest, APieceMissingWhatTimesItWaitsNoTimeAndSaysSo) {
    struct Case {
        const char* what;
        const char* type;
        json settings;
        const char* why;
    };
    // In the third case the parts have no animator because MakePiece gives them sprites alone. In
    // the fourth `anim` is not set, and effectAnimator, which is, does not stand in for it.
    const std::vector<Case> cases = {
        {"copies without an animator", "GroupSIngleAnim", {{"effect", "Effects/Quiet"}}, "no animator"},
        {"copies of no template", "GroupSIngleAnim", {{"effect", ""}}, "no effect template"},
        {"animated pieces that are not there", "GroupSingleTweenItem", {{"isPlayAnim", true}}, "no animated piece"},
        {"a mesh piece without its clip", "GroupSingleSelectAnimation", {{"changeTextureMeshArray1", {"T", "T", "T"}}}, "no animator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakePiece(c.type, c.settings);
        testing::internal::CaptureStderr();
        piece().PlayEffect();
        Step(Frames(0.6) + 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_NE(err.find("Castle/Hall/Group/Piece"), std::string::npos) << err;
        EXPECT_TRUE(At("Style1").activeSelf());
        // The cases share one engine, so this castle is removed before the next is built under the
        // same name; otherwise a lookup by path could find the old piece.
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

}  // namespace
