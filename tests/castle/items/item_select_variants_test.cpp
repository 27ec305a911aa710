// The other selectable items: one that plays an animation on its chosen style, one that lays a copy
// of the style's own effect, and one that plays its animator with an effect object shown. Each
// previews a style by blinking every sprite part of it and builds through the picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/PickerFixture.h"
#include "castle/items/ItemFixedSelected.h"
#include "castle/items/ItemSelectSingleAnim.h"
#include "castle/items/ItemSelectWithDiffEffect.h"
#include "host/animator.h"

namespace {

using nlohmann::json;

// An animator with one clip that is also its default state. No loop is asked for, so the length
// given tells the tests when the animation ends: 1 s for the builder, for example.
json AnimatorOf(float length, bool enabled) {
    return {{"type", "Animator"}, {"enabled", enabled}, {"defaultState", "play"},
            {"clips", {{{"name", "play"}, {"length", length}}}}};
}

// Builds the same chest for the three kinds, so one test can loop over them and only the
// component's type differs. Each kind picks what it needs from the shared settings: the builder,
// the glow, or the templates and offsets per style.
class ItemSelectVariantsTest : public PickerTest {
protected:
    // "Chest" of kind `type`: styles that carry an animation of their own and a second sprite part
    // ("StyleK/Lid"), a build animator of 1 s on "Builder" and an effect object "Glow".
    static json Chest(const std::string& type, const json& settings = {}) {
        // The lists run parallel to the styles. The offsets differ in y (1, 2, 3), so the height
        // of a copy tells which entry was used.
        json s = {{"type", type}, {"isShake", true}, {"effectAnimator", "Builder"}, {"effect", "Glow"},
                  {"effectArray", {"Effects/Reporter", "Effects/Reporter", "Effects/Quiet"}},
                  {"positionOffset", {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}}};
        // Keys are replaced whole and lists are not merged: an effectArray with one entry leaves
        // styles 1 and 2 without a template, which a failure case below uses.
        if (settings.is_object()) s.update(settings);
        json node = SelectNode("Chest", 0, 2, s);
        for (auto& child : node["children"]) {
            const std::string name = child["name"];
            if (name.rfind("Style", 0) != 0) continue;
            child["position"] = {name == "Style1" ? 5 : 0, 0, 0};
            child["components"][0]["color"] = "#806040";
            // The animator becomes component 1, after the sprite. The test with holders removes it
            // by that index.
            child["components"].push_back(AnimatorOf(0.5f, false));
            // The lid is strongest in blue and the body in red, so the blink test can watch a
            // different channel on each and see that both keep their own colour.
            child["children"] = {{{"name", "Lid"}, {"components", {{{"type", "Sprite"}, {"picture", "Lid"}, {"color", "#406080"}}}}}};
        }
        // Builder and Glow are appended after the styles, which keeps Style2 at child index 3 for
        // the test that empties it. Both start off, so finding one on means that the build
        // switched it on.
        node["children"].push_back({{"name", "Builder"}, {"components", {AnimatorOf(1, false)}}});
        node["children"].push_back({{"name", "Glow"}, {"active", false}, {"components", {{{"type", "Sprite"}, {"picture", "Glow"}}}}});
        return node;
    }
    void MakeChest(const std::string& type, const json& settings = {}) {
        MakeCastle({Chest(type, settings)});
        Step();
    }
    // Reached through the base class, which is what lets the same checks run on the three kinds.
    fh::ItemAnim& chest() { return *Part("Chest").Get<fh::ItemAnim>(); }
    bool Animating(int s) { return Part("Chest/Style" + std::to_string(s)).Get<host::Animator>()->enabled(); }
    host::Animator& builder() { return *Part("Chest/Builder").Get<host::Animator>(); }
    void PlayChestBuild(float delay = 0) {
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig = {true, 0, 0, 0, delay, fh::BuildType::Select};
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        plot->StartNewPlot(task);
    }
    // Takes the picker from its opening to the confirm. A failed ASSERT leaves only this helper,
    // and the calling test goes on after it.
    void ConfirmStyle(int k) {
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
        ASSERT_TRUE(Click("Style" + std::to_string(k) + "/Icon"));
        ASSERT_TRUE(Click("Confirm"));
    }
    std::vector<host::Object*> Copies(const char* name = "Reporter") {
        std::vector<host::Object*> out;
        for (const auto& c : Part("Chest").children())
            if (c->name == name && !c->DestroyPending()) out.push_back(c.get());
        return out;
    }
};

// These strings go into the component's "type" and must match the registered names of the classes.
const char* const kKinds[] = {"ItemSelectSingleAnim", "ItemSelectWithDiffEffect", "ItemFixedSelected"};

TEST_F(ItemSelectVariantsTest, EachAsksForAStyleAndBlinksEverySpritePartOfThePreview) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        MakeChest(kind);
        EXPECT_EQ(chest().buileType, fh::BuildType::Select);
        chest().SelectShowImage(1, true);
        EXPECT_EQ(chest().selectImage, 1);
        EXPECT_EQ(StyleShown("Chest"), 1);
        host::Sprite& body = *Part("Chest/Style1").Get<host::Sprite>();
        host::Sprite& lid = *Part("Chest/Style1/Lid").Get<host::Sprite>();
        // Copied right after the preview starts, before a step lets the blink change the colours.
        // The sprites are held by reference, so reading them later would give blended values.
        const host::Color bodyRest = body.color, lidRest = lid.color;
        Step(Frames(0.6));
        // One leg of the blink lasts 0.6 s, so both parts are at their darkest here: 0.502 * 0.8
        // is about 0.402, for the body's red and the lid's blue alike.
        EXPECT_NEAR(body.color.r, bodyRest.r * 0.8f, 1e-3f);
        EXPECT_NEAR(lid.color.b, lidRest.b * 0.8f, 1e-3f);
        // A show stops both and gives the parts their own colours back.
        chest().ShowImage(1);
        // If either blink were still running, 0.3 s would take its part about halfway down, to
        // roughly 0.45 instead of 0.502.
        Step(Frames(0.3));
        EXPECT_NEAR(body.color.r, bodyRest.r, 1e-3f);
        EXPECT_NEAR(lid.color.b, lidRest.b, 1e-3f);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

// A first preview (true) leaves the animators off, while a click (false) switches on that of the
// clicked style and switches off the one played before.
TEST_F(ItemSelectVariantsTest, AClickPlaysTheStylesAnimationTheFirstPreviewNever) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        MakeChest(kind);
        chest().SelectShowImage(2, true);
        for (int s = 0; s < 3; ++s) EXPECT_FALSE(Animating(s)) << s;
        chest().SelectShowImage(2, false);
        EXPECT_TRUE(Animating(2));
        chest().SelectShowImage(0, false);
        EXPECT_TRUE(Animating(0));
        EXPECT_FALSE(Animating(2));
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(ItemSelectVariantsTest, WithItsAnimationsOnTheStylesParentsTheChosenOneIsPlayedOnlyWhenItWasOff) {
    json node = Chest("ItemSelectWithDiffEffect", {{"isSpecialLocateAnim", true},
                                                   {"imageArray", {"Holder0/Style0", "Holder1/Style1", "Holder2/Style2"}}});
    json styles = json::array(), rest = json::array();
    // Splits the children into the styles and the others, so that each style can be hung under a
    // holder while the unbuilt look, Builder and Glow stay direct children.
    for (auto& child : node["children"]) (std::string(child["name"]).rfind("Style", 0) == 0 ? styles : rest).push_back(child);
    for (int k = 0; k < 3; ++k) {
        styles[k]["components"].erase(1);  // the animation sits on the holder
        // The names must match the paths in imageArray. The clip lasts 2 s, so the half second
        // played below stays well short of its end.
        rest.push_back({{"name", "Holder" + std::to_string(k)},
                        {"components", {AnimatorOf(2, false)}},
                        {"children", {styles[k]}}});
    }
    node["children"] = rest;
    MakeCastle({node});
    Step();
    auto holder = [&](int k) { return Part("Chest/Holder" + std::to_string(k)).Get<host::Animator>(); };
    chest().SelectShowImage(1, false);
    EXPECT_TRUE(holder(1)->enabled());
    EXPECT_FALSE(holder(0)->enabled());
    Step(Frames(0.5));
    const float played = holder(1)->NormalizedTime();
    // Half a second of 2 s is 0.25, so 0.2 leaves room for a few frames.
    EXPECT_GT(played, 0.2f);
    // Clicked again: it is on already and plays on from where it is.
    chest().SelectShowImage(1, false);
    // A restart would bring the time back to about 0, below the 0.25 or so already played.
    EXPECT_GE(holder(1)->NormalizedTime(), played);
    // Showing another style hides this one and leaves every other holder on and still.
    chest().ShowImage(2);
    EXPECT_FALSE(holder(1)->enabled());
    // Hiding goes to the style and not to its holder: the holder loses its animation but stays
    // active, so the style below can be shown again later.
    EXPECT_TRUE(Part("Chest/Holder1").activeSelf());
    EXPECT_TRUE(Part("Chest/Holder2/Style2").activeInHierarchy());
    EXPECT_FALSE(Part("Chest/Holder1/Style1").activeSelf());
}

TEST_F(ItemSelectVariantsTest, CancellingThePickerOfAnUnbuiltItemShowsTheUnbuiltLook) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        MakeChest(kind);
        PlayChestBuild();
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
        ASSERT_TRUE(Click("Style2/Icon"));
        // The clicked style is on show while the picker is open, so the cancel has a preview to
        // take back and not just a panel to close.
        EXPECT_EQ(StyleShown("Chest"), 2);
        ASSERT_TRUE(Click("Cancel"));
        Step();
        EXPECT_EQ(StyleShown("Chest"), -1);
        EXPECT_TRUE(Part("Chest/Unbuilt").activeSelf());
        engine().Destroy(*engine().Find("Castle"));
        Step(Frames(1));
    }
}

TEST_F(ItemSelectVariantsTest, ARestylePlaysNoEffectAndReportsNothing) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        // Saved anew in each round, because the round before has left style 1 on disk.
        Save(1, 0);
        MakeChest(kind);
        HoldOn(Part("Chest"), 46);
        Step(Frames(0.2));
        ASSERT_TRUE(PanelShows());
        ASSERT_TRUE(Click("Style1/Icon"));
        ASSERT_TRUE(Click("Confirm"));
        // No step lies between the confirm and this check, as a restyle shows the style at once.
        EXPECT_EQ(StyleShown("Chest"), 1);
        Step(Frames(1.5));
        EXPECT_TRUE(Copies().empty());
        EXPECT_FALSE(builder().enabled());
        EXPECT_FALSE(Part("Chest/Glow").activeSelf());
        EXPECT_TRUE(handler->isStepFinished);
        EXPECT_EQ(SavedOnDisk(1), 1);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(ItemSelectVariantsTest, TheSingleAnimationShowsTheChosenStyleWhileTheBuilderPlaysOnce) {
    MakeChest("ItemSelectSingleAnim");
    PlayChestBuild(0.25f);
    ConfirmStyle(1);
    Step();
    EXPECT_EQ(StyleShown("Chest"), -1);  // hidden for the delay
    ASSERT_TRUE(engine().StepUntil([&] { return builder().enabled(); }, Frames(0.5)));
    EXPECT_EQ(StyleShown("Chest"), 1);
    // The builder's clip lasts 1 s, so the build must still be running after 0.9 s. The wait below
    // allows up to about 1.2 s in total.
    Step(Frames(0.9));
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(0.3)));
    EXPECT_FALSE(builder().enabled());
    EXPECT_EQ(StyleShown("Chest"), 1);
    // The glow is configured for this kind as well, but it is not left on after the build.
    EXPECT_FALSE(Part("Chest/Glow").activeSelf());
    EXPECT_EQ(SavedOnDisk(1), 1);
}

TEST_F(ItemSelectVariantsTest, TheFixedItemShowsItsEffectWhileTheBuilderPlaysThenTheStyle) {
    MakeChest("ItemFixedSelected");
    PlayChestBuild();
    ConfirmStyle(2);
    ASSERT_TRUE(engine().StepUntil([&] { return builder().enabled(); }, Frames(0.5)));
    // Effect, builder and chosen style are on together: this kind does not keep the style hidden
    // until the animation is over.
    EXPECT_TRUE(Part("Chest/Glow").activeSelf());
    EXPECT_EQ(StyleShown("Chest"), 2);
    Step(Frames(0.9));
    EXPECT_TRUE(Part("Chest/Glow").activeSelf());
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(0.3)));
    EXPECT_FALSE(Part("Chest/Glow").activeSelf());
    EXPECT_TRUE(chest().isAnimFinish);
    EXPECT_EQ(StyleShown("Chest"), 2);
    // A show of this kind keeps its effect copy.
    host::Object& mark = engine().CreateObject("Mark");
    // An unrelated object stands in as the effect copy. If showing a style destroyed the copy, the
    // reference would read false after the step.
    chest().effectClone = mark.ref();
    chest().ShowImage(0);
    Step();
    EXPECT_TRUE(chest().effectClone);
}

TEST_F(ItemSelectVariantsTest, TheDressedCopyIsTheStylesOwnAtItsOffsetAndWithoutShowAfterItStaysTheLook) {
    MakeChest("ItemSelectWithDiffEffect");
    PlayChestBuild();
    ConfirmStyle(1);
    ASSERT_TRUE(engine().StepUntil([&] { return !Copies().empty(); }, Frames(0.5)));
    // One copy, although the style has two sprites, body and lid. ItemSelect would lay one for
    // each.
    ASSERT_EQ(Copies().size(), 1u);
    host::Object* copy = Copies()[0];
    // The style's place (5, 0, 0) plus its own offset, entry 1, (0, 2, 0). Entry 0 would give y 1
    // and entry 2 would give y 3.
    EXPECT_EQ(copy->localPosition(), (host::Vec3{5, 2, 0}));
    EXPECT_TRUE(copy->Get<fh::ChangeTexture>()->finishSendPlot);
    EXPECT_EQ(chest().effectClone.get(), copy);
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(1)));
    // No isImageAfterEffectShow: the styles stay hidden, the copy is the look.
    EXPECT_EQ(StyleShown("Chest"), -1);
    ASSERT_EQ(Copies().size(), 1u);
    // The next preview takes the copy away and shows the style.
    chest().SelectShowImage(0, true);
    Step();
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(StyleShown("Chest"), 0);
}

TEST_F(ItemSelectVariantsTest, TheDressedCopyGivesWayToTheStyleWithShowAfter) {
    MakeChest("ItemSelectWithDiffEffect", {{"isImageAfterEffectShow", true}});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PlayChestBuild();
        ConfirmStyle(0);
        // In the second round this finds the new copy only because the first round ends with its
        // copy gone, as checked at the end of the loop.
        ASSERT_TRUE(engine().StepUntil([&] { return !Copies().empty(); }, Frames(0.5)));
        // A second build waits for its own copy too.
        Step(Frames(0.25));
        // A quarter second is half of the reporter's animation, so a finished state left from
        // round one would show here as an early end.
        EXPECT_FALSE(fh::PlotManager::isPlotFinish);
        EXPECT_EQ(StyleShown("Chest"), -1);
        ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(1)));
        Step();
        EXPECT_EQ(StyleShown("Chest"), 0);
        EXPECT_TRUE(Copies().empty());
    }
}

TEST_F(ItemSelectVariantsTest, ABuildWhoseEndCannotBeToldEndsAtOnceAndSaysWhy) {
    struct Case {
        const char* what;
        const char* kind;
        json settings;
        int style;
        const char* why;
    };
    json noSprite = Chest("ItemSelectWithDiffEffect");
    const std::vector<Case> cases = {
        {"a style with no sprite to dress", "ItemSelectWithDiffEffect", json::object(), -1, "shows no sprite"},
        {"a template without a ChangeTexture", "ItemSelectWithDiffEffect", {{"effectArray", {"Effects/Sparks"}}}, 0,
         "has no ChangeTexture"},
        {"a style with no template", "ItemSelectWithDiffEffect", {{"effectArray", {"Effects/Reporter"}}}, 1,
         "no effect template for style 1"},
        {"no builder", "ItemSelectSingleAnim", {{"effectAnimator", ""}}, 0, "no animator"},
        {"no builder", "ItemFixedSelected", {{"effectAnimator", ""}}, 0, "no animator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json node = Chest(c.kind, c.settings);
        int style = c.style;
        // A negative style marks the case whose node has to be changed: Style2 is emptied and then
        // chosen. The lid has to go too, since a sprite below the style could be dressed in its
        // place.
        if (style < 0) {
            style = 2;
            node["children"][3]["components"] = json::array();  // Style2 draws nothing...
            node["children"][3]["children"] = json::array();    // ...nor does anything below it
        }
        MakeCastle({node});
        Step();
        PlayChestBuild();
        testing::internal::CaptureStderr();
        ConfirmStyle(style);
        // The limit of 0.2 s is shorter than the reporter's half second and the builder's 1 s, so
        // the end cannot come from an animation that played after all.
        ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(0.2)));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

}  // namespace
