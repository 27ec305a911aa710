// The castle items built without a style choice: one that grows in stages, a dressed copy over each
// piece of the stage's image, and one that plays a single animation on its first style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"
#include "castle/items/ItemSingleAnim.h"
#include "castle/items/ItemStageAnim.h"
#include "host/animator.h"

namespace {

using nlohmann::json;

// Tests both kinds by the handler's isStepFinished, which turns true when a build reports its end.
// The stages are started directly on the item, the single animation through a cutscene.
class ItemStageAnimTest : public CastleItemsTest {
protected:
    // "Hearth": the unbuilt look as image 0, and one image per stage with `pieces[s]` pieces "P0"..
    // ten units apart; `hidden` names a piece authored hidden in every stage.
    static json Hearth(const json& settings = {}, std::vector<int> pieces = {3, 2, 1}, int hidden = -1) {
        // Each stage has a template list of its own, effectObjArray1 for stage 0 and so on. As the
        // unbuilt look takes image 0, stage s shows image s + 1.
        json s = {{"type", "ItemStageAnim"}, {"originalImage", "Unbuilt"},
                  {"imageArray", {"Unbuilt", "Stage0", "Stage1", "Stage2"}},
                  {"effectObjArray1", {"Effects/Reporter", "Effects/Quiet"}},
                  {"effectObjArray2", {"Effects/Reporter"}}, {"effectObjArray3", {"Effects/Quiet"}}};
        if (settings.is_object()) s.update(settings);
        json node = {{"name", "Hearth"}, {"components", {s}}};
        node["children"].push_back({{"name", "Unbuilt"}, {"components", {{{"type", "Sprite"}, {"picture", "Ruin"}}}}});
        // The length of pieces decides which stage objects exist. With {3, 2} there is no Stage2
        // although imageArray still names it, which gives the case of a stage without an image.
        for (std::size_t st = 0; st < pieces.size(); ++st) {
            json image = {{"name", "Stage" + std::to_string(st)}, {"active", false}, {"children", json::array()}};
            for (int j = 0; j < pieces[st]; ++j)
                image["children"].push_back({{"name", "P" + std::to_string(j)},
                                             {"active", j != hidden},
                                             {"position", {10 * j, 1, 0}},
                                             {"components", {{{"type", "Sprite"}, {"picture", "Stone"}}}}});
            node["children"].push_back(image);
        }
        return node;
    }
    fh::ItemStageAnim& hearth() { return *Part("Hearth").Get<fh::ItemStageAnim>(); }
    std::vector<host::Object*> Copies(int stage) {
        // Copies are told from pieces by the first letter alone: pieces are named "P0", "P1" and
        // so on, so a template used here must not have a name starting with P.
        std::vector<host::Object*> out;
        for (const auto& c : Part("Hearth/Stage" + std::to_string(stage)).children())
            if (c->name[0] != 'P') out.push_back(c.get());
        return out;
    }
    void BuildStage(int stage, float delay = 0) {
        // Cleared first, so that a true read afterwards comes from this build and not from an
        // earlier one.
        handler->isStepFinished = false;
        hearth().PlayStageEffect(stage, delay);
    }
};

TEST_F(ItemStageAnimTest, StageZeroDressesEveryPieceWithItsTemplateAndOnlyTheFirstReports) {
    MakeCastle({Hearth()});
    Step();
    BuildStage(0, 0.25f);
    // One frame past the delay of 0.25 s, when the copies have been laid but their animation has
    // barely begun.
    Step(Frames(0.25) + 1);
    EXPECT_TRUE(Part("Hearth/Stage0").activeSelf());
    EXPECT_FALSE(Part("Hearth/Unbuilt").activeSelf());
    EXPECT_EQ(hearth().selectImage, 0);
    const auto copies = Copies(0);
    ASSERT_EQ(copies.size(), 3u);
    // Three pieces take entries 0, 1 and 0 of the two templates. With a single entry, piece 1 is
    // refused instead of falling back to entry 0, as a failure case below shows.
    const std::vector<std::string> names = {"Reporter", "Quiet", "Reporter"};
    for (std::size_t j = 0; j < copies.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(copies[j]->name, names[j]);
        EXPECT_EQ(copies[j]->Get<fh::ChangeTexture>()->finishSendPlot, j == 0);
        // The piece is hidden under its copy, so the same stone is not drawn twice.
        EXPECT_FALSE(Part("Hearth/Stage0/P" + std::to_string(j)).activeSelf());
    }
    // The reporter plays half a second; the copies stay as the look.
    Step(Frames(0.4));
    // The reporter needs 0.5 s, so the step is still open after 0.4 s, and the wait below reaches
    // about 0.7 s.
    EXPECT_FALSE(handler->isStepFinished);
    ASSERT_TRUE(engine().StepUntil([&] { return handler->isStepFinished; }, Frames(0.3)));
    EXPECT_EQ(Copies(0).size(), 3u);
}

TEST_F(ItemStageAnimTest, CopiesSitAtTheirPiecesPlusTheOffsetsThereAre) {
    // One offset for piece 0 of stage 0 and nothing more; the last argument hides piece 1.
    MakeCastle({Hearth({{"positionOffset", {{{"offset", {{0, 5, 0}}}}}}}, {3, 2, 1}, 1)});
    Step();
    BuildStage(0);
    Step();
    auto copies = Copies(0);
    ASSERT_EQ(copies.size(), 3u);  // the hidden piece too
    // Piece 0 stands at (0, 1, 0) and the offset adds 5 to y. Pieces 1 and 2 have no offset and
    // keep their x of 10 and 20 at y 1.
    EXPECT_EQ(copies[0]->localPosition(), (host::Vec3{0, 6, 0}));
    EXPECT_EQ(copies[1]->localPosition(), (host::Vec3{10, 1, 0}));
    EXPECT_EQ(copies[2]->localPosition(), (host::Vec3{20, 1, 0}));
    // No entry for stage 1: every copy exactly at its piece.
    ASSERT_TRUE(engine().StepUntil([&] { return handler->isStepFinished; }, Frames(1)));
    BuildStage(1);
    Step();
    copies = Copies(1);
    // The list for stage 1 has one template for two pieces, and both are dressed, unlike in stage
    // 0.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->localPosition(), (host::Vec3{0, 1, 0}));
    EXPECT_EQ(copies[1]->localPosition(), (host::Vec3{10, 1, 0}));
    // The copies of stage 0 are children of its image, so hiding the image takes them out of sight
    // as well.
    EXPECT_FALSE(Part("Hearth/Stage0").activeSelf());
    EXPECT_EQ(hearth().selectImage, 1);
}

TEST_F(ItemStageAnimTest, ASavedStageShowsItsImageAndNoneKeepsTheAuthoredLook) {
    MakeCastle({Hearth()});
    Step();
    EXPECT_TRUE(Part("Hearth/Unbuilt").activeSelf());
    EXPECT_EQ(hearth().selectImage, -1);
    engine().Destroy(*engine().Find("Castle"));
    Step();
    // Stored before the castle is made, because the item takes its look from the saved stage when
    // it starts.
    fh::UserDataManager::Instance().AddUnlockItemInfo(1, 1, 1);
    MakeCastle({Hearth({{"itemType", 1}})});  // whatever its kind of item
    Step();
    EXPECT_EQ(hearth().selectImage, 1);
    EXPECT_TRUE(Part("Hearth/Stage1").activeSelf());
    EXPECT_FALSE(Part("Hearth/Unbuilt").activeSelf());
    EXPECT_FALSE(Part("Hearth/Stage0").activeSelf());
}

TEST_F(ItemStageAnimTest, AStageItCannotBuildEndsTheBuildAtOnceAndSaysWhy) {
    struct Case {
        const char* what;
        json settings;
        std::vector<int> pieces;
        int stage;
        const char* why;
    };
    // The numbers show why each fails: stage 3 would need image 4 of a list that ends at 3, and
    // {3, 0, 1} gives stage 1 an image with nothing to dress.
    const std::vector<Case> cases = {
        {"a fourth stage", json::object(), {3, 2, 1}, 3, "no image for stage 3"},
        {"a stage with no image", json::object(), {3, 2}, 2, "no image for stage 2"},
        {"a stage image without pieces", json::object(), {3, 0, 1}, 1, "has no pieces"},
        {"no template for the second piece", {{"effectObjArray1", {"Effects/Reporter"}}}, {3, 2, 1}, 0,
         "no effect template for piece 1"},
        {"a template that cannot report", {{"effectObjArray3", {"Effects/Sparks"}}}, {3, 2, 1}, 2, "has no ChangeTexture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCastle({Hearth(c.settings, c.pieces)});
        Step();
        testing::internal::CaptureStderr();
        BuildStage(c.stage);
        const std::string err = testing::internal::GetCapturedStderr();
        // No step has run since BuildStage, so the failure has to report within the call itself;
        // otherwise the cutscene would wait for a copy that never comes.
        EXPECT_TRUE(handler->isStepFinished);
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_NE(err.find("Castle/Hall/Hearth"), std::string::npos) << err;
        // A refused stage leaves the look untouched: the unbuilt image is not hidden before the
        // stage is known to be buildable.
        EXPECT_TRUE(Part("Hearth/Unbuilt").activeSelf());
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(ItemStageAnimTest, TheSingleAnimationEndsOnTheFirstStyleAndReportsAsItsAnimatorStops) {
    json s = {{"type", "ItemSingleAnim"}, {"effectAnimator", "Body"}, {"imageArray", {"Body/Style0", "Body/Style1"}}, {"hideObject", ""}};
    json node = ItemNode("Banner", s);
    json body = {{"name", "Body"}, {"components", {{{"type", "Animator"}, {"enabled", false}, {"defaultState", "unfurl"},
                                                    {"clips", {{{"name", "unfurl"}, {"length", 0.75}}}}}}}};
    // Both styles move below the animated Body, which is why imageArray names them as "Body/...".
    // They are copied from the node before its child list is replaced.
    body["children"] = {node["children"][1], node["children"][2]};
    node["children"] = {node["children"][0], body};
    MakeCastle({node});
    Step();
    auto& banner = *Part("Banner").Get<fh::ItemSingleAnim>();
    host::Animator& animator = *Part("Banner/Body").Get<host::Animator>();
    Part("Banner/Body/Style1").SetActive(true);  // another style that shows
    PlayBuild(0, 0.25f);
    ASSERT_TRUE(engine().StepUntil([&] { return animator.enabled(); }, Frames(0.5)));
    EXPECT_TRUE(Part("Banner/Body/Style0").activeSelf());
    EXPECT_FALSE(Part("Banner/Unbuilt").activeSelf());
    Step(Frames(0.7));
    EXPECT_FALSE(handler->isStepFinished);
    // The clip lasts 0.75 s: still open after 0.7 s, and due to report within the next 0.1 s.
    ASSERT_TRUE(engine().StepUntil([&] { return handler->isStepFinished; }, Frames(0.1)));
    EXPECT_FALSE(animator.enabled());
    EXPECT_TRUE(Part("Banner/Body/Style0").activeSelf());
    EXPECT_TRUE(Part("Banner/Body/Style1").activeSelf());  // left as it was
    // Style 0 is on show, yet the item's own selectImage stays at -1. The saved style comes from
    // the cutscene, which ends a little later and is waited for separately.
    EXPECT_EQ(banner.selectImage, -1);
    // The cutscene records style 0 for it.
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(0.5)));
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), 0);
}

}  // namespace
