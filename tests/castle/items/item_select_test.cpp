// The selectable item: its preview with the soft blink and the style's own animation, how it shows
// a style, its build through the picker with one dressed copy per sprite of the chosen style, and a
// restyle that plays nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/PickerFixture.h"
#include "host/animator.h"

namespace {

using nlohmann::json;

// Channels may differ by less than 0.001, since blended floats seldom match exactly. One step of
// an 8-bit channel is about 0.0039, so two neighbouring hex colours still count as different.
bool Near(host::Color a, host::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f && std::abs(a.a - b.a) < 1e-3f;
}

// Adds a bench with known numbers to the picker fixture, so that a position, scale or colour tells
// a test which style was used. MakeBench has to come first, as the accessors look the bench up in
// the castle on each call.
class ItemSelectTest : public PickerTest {
protected:
    // A bench whose styles have an animation each (switched off) and a colour of their own; style 1
    // has a second sprite part, "Style1/Cushion".
    static json Bench(const json& settings = {}) {
        json s = {{"isShake", true}, {"effectPositionOffset", {0, 2, 0}}};
        // The default argument is a null json, and update() throws on a value that is not an
        // object, hence the check. A key given in settings replaces the default value whole.
        if (settings.is_object()) s.update(settings);
        json node = SelectNode("Bench", -1.5f, 2, s);
        for (auto& child : node["children"]) {
            const std::string name = child["name"];
            // With position 0, rfind matches only at the start of the name, so the unbuilt look is
            // skipped.
            if (name.rfind("Style", 0) != 0) continue;
            // Style 1 stands at x 5 and is twice as large, while the others keep the origin and
            // scale 1. A copy's place and size therefore show which style it was laid for.
            child["position"] = {name == "Style1" ? 5 : 0, 0, 0};
            child["scale"] = {name == "Style1" ? 2 : 1, name == "Style1" ? 2 : 1, 1};
            child["components"][0]["color"] = "#806040";
            child["components"].push_back({{"type", "Animator"}, {"enabled", false}, {"defaultState", "bounce"},
                                           {"clips", {{{"name", "bounce"}, {"length", 0.5}, {"loop", true}}}}});
        }
        // Child 0 is the unbuilt look, so Style0 is at index 1 and Style1 at index 2.
        node["children"][2]["children"] = {{{"name", "Cushion"}, {"components", {{{"type", "Sprite"}, {"picture", "Cushion"}}}}}};
        return node;
    }
    void MakeBench(const json& settings = {}) {
        MakeCastle({Bench(settings)});
        Step();
    }
    fh::ItemSelect& bench() { return *Part("Bench").Get<fh::ItemSelect>(); }
    host::Sprite& StyleSprite(int s) { return *Part("Bench/Style" + std::to_string(s)).Get<host::Sprite>(); }
    bool Animating(int s) { return Part("Bench/Style" + std::to_string(s)).Get<host::Animator>()->enabled(); }
    // Plays the bench's build as a cutscene of one action, after `delay` seconds of its own.
    void PlayBenchBuild(float delay = 0) {
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig = {true, 0, 0, 0, delay, fh::BuildType::Select};
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        plot->StartNewPlot(task);
    }
    std::vector<host::Object*> Copies() {
        // The result keeps child order, which the build test relies on to tell the first copy from
        // the last. A copy already due for destruction is not counted.
        std::vector<host::Object*> out;
        for (const auto& c : Part("Bench").children())
            if (c->name == "Reporter" && !c->DestroyPending()) out.push_back(c.get());
        return out;
    }
    static constexpr host::Color kRest{128 / 255.0f, 96 / 255.0f, 64 / 255.0f, 1};
    // The dark end of the blink is 80% of the rest colour with alpha untouched: red goes from
    // 0.502 to about 0.402.
    static constexpr host::Color kShade{kRest.r * 0.8f, kRest.g * 0.8f, kRest.b * 0.8f, 1};
};

TEST_F(ItemSelectTest, ItAsksForAStyleWhenItIsBuilt) {
    MakeBench();
    EXPECT_EQ(bench().buileType, fh::BuildType::Select);
    EXPECT_TRUE(bench().JudgeIsSelectItem());
}

TEST_F(ItemSelectTest, APreviewBlinksSoftlyBackAndForthWithoutEnd) {
    MakeBench();
    bench().SelectShowImage(0, true);
    EXPECT_EQ(bench().selectImage, 0);
    EXPECT_EQ(StyleShown("Bench"), 0);
    EXPECT_FALSE(Part("Bench/Unbuilt").activeSelf());
    ASSERT_TRUE(bench().selectShowTweener);
    EXPECT_TRUE(Near(StyleSprite(0).color, kRest));
    Step(Frames(0.3));
    // At 0.3 s the blink is halfway through its 0.6 s way down, so the colour must match neither
    // end.
    EXPECT_FALSE(Near(StyleSprite(0).color, kRest));
    EXPECT_FALSE(Near(StyleSprite(0).color, kShade));
    Step(Frames(0.3));
    EXPECT_TRUE(Near(StyleSprite(0).color, kShade));
    // Back towards white for the next 0.6 s: nearly there at 1.19 s.
    Step(Frames(0.6));
    // How far the red has come back: 0 at the shade, 1 at rest. More than 0.9 means a red above
    // about 0.492.
    const float back = (StyleSprite(0).color.r - kShade.r) / (kRest.r - kShade.r);
    EXPECT_GT(back, 0.9f);
    EXPECT_LE(back, 1.0f);
    // Six seconds are five more rounds of 1.2 s, so a blink with a small fixed number of loops
    // would have stopped by now.
    Step(Frames(6));
    EXPECT_TRUE(bench().selectShowTweener->IsPlaying());
    // Another preview starts its own blink; the first style is at rest again.
    Step(Frames(0.3));
    bench().SelectShowImage(2, true);
    Step(Frames(0.6));
    EXPECT_TRUE(Near(StyleSprite(2).color, kShade));
    bench().ShowImage(2);
    EXPECT_FALSE(bench().selectShowTweener);
    EXPECT_TRUE(Near(StyleSprite(2).color, kRest));
    // Half a leg more would visibly darken the sprite if a blink were still running on it.
    Step(Frames(0.3));
    EXPECT_TRUE(Near(StyleSprite(2).color, kRest));
}

// The second argument of SelectShowImage marks the first preview: with true the style only blinks,
// with false, as on a click, its own animator is switched on too. Moving to another style switches
// the earlier animator off.
TEST_F(ItemSelectTest, OnlyAClickedPreviewPlaysTheStylesOwnAnimation) {
    MakeBench();
    bench().SelectShowImage(1, true);
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Animating(s)) << s;
    bench().SelectShowImage(1, false);
    EXPECT_TRUE(Animating(1));
    bench().SelectShowImage(2, false);
    EXPECT_TRUE(Animating(2));
    EXPECT_FALSE(Animating(1));
    // Shown, nothing plays.
    bench().ShowImage(2);
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Animating(s)) << s;
    // Without isShake a click plays nothing either.
    bench().isShake = false;
    bench().SelectShowImage(0, false);
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Animating(s)) << s;
}

TEST_F(ItemSelectTest, ShowingNoStyleBringsBackTheUnbuiltLook) {
    MakeBench();
    bench().SelectShowImage(1, true);
    bench().ShowImage(-1);
    EXPECT_EQ(StyleShown("Bench"), -1);
    EXPECT_TRUE(Part("Bench/Unbuilt").activeSelf());
    EXPECT_FALSE(bench().selectShowTweener);
}

TEST_F(ItemSelectTest, ABuildWaitsForTheConfirmThenDressesOneCopyPerSpriteOfTheChosenStyle) {
    MakeBench();
    PlayBenchBuild(0.25f);
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    // A full second is four times the build's delay of 0.25 s, so a build that did not wait for
    // the confirm would have laid its copies by now.
    Step(Frames(1));
    EXPECT_TRUE(Copies().empty());  // nothing until the player chooses
    ASSERT_TRUE(Click("Style1/Icon"));
    ASSERT_TRUE(Click("Confirm"));
    Step();
    // The styles hide for the build's delay.
    EXPECT_EQ(StyleShown("Bench"), -1);
    EXPECT_TRUE(Copies().empty());
    ASSERT_TRUE(engine().StepUntil([&] { return !Copies().empty(); }, Frames(0.5)));
    // Style 1 and its cushion: two copies at the style's place and scale, the first reporting.
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 2u);
    for (auto* copy : copies) {
        // The style's place (5, 0, 0) plus effectPositionOffset (0, 2, 0). The offset is not
        // scaled with the style, which would give y 4, and the cushion's copy sits at the same
        // place.
        EXPECT_EQ(copy->localPosition(), (host::Vec3{5, 2, 0}));
        EXPECT_EQ(copy->localScale(), (host::Vec3{2, 2, 1}));
    }
    // One copy alone reports to the cutscene, so the build ends once however many sprites the
    // style has.
    EXPECT_TRUE(copies[0]->Get<fh::ChangeTexture>()->finishSendPlot);
    EXPECT_FALSE(copies[1]->Get<fh::ChangeTexture>()->finishSendPlot);
    EXPECT_EQ(bench().effectClone.get(), copies[1]);
    // These references turn false when their object is destroyed, whereas the raw pointers in
    // copies must not be used after the steps below.
    host::Ref<host::Object> first = copies[0]->ref(), last = copies[1]->ref();
    // The reporter's animation lasts half a second; then the style shows and the cutscene ends.
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(1.5)));
    EXPECT_EQ(StyleShown("Bench"), 1);
    EXPECT_FALSE(last);
    EXPECT_TRUE(first);  // only the last copy goes
    EXPECT_EQ(SavedOnDisk(1), 1);
}

// A finished state left over from the first round would let the second end before its own copy has
// played. The check at 0.25 s falls in the middle of the half-second animation.
TEST_F(ItemSelectTest, ASecondBuildOfTheItemWaitsForItsOwnCopysReport) {
    MakeBench();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PlayBenchBuild();
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
        ASSERT_TRUE(Click("Confirm"));
        // In the second round this waits for a new copy only because the first round's copy is
        // destroyed by then and its reference reads null.
        ASSERT_TRUE(engine().StepUntil([&] { return bench().effectClone.get() != nullptr; }, Frames(0.5)));
        // The copy's animation plays half a second before the style shows.
        Step(Frames(0.25));
        EXPECT_EQ(StyleShown("Bench"), -1);
        EXPECT_FALSE(fh::PlotManager::isPlotFinish);
        ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(1)));
        EXPECT_NE(StyleShown("Bench"), -1);
    }
}

TEST_F(ItemSelectTest, ABuildThatCannotReportItsEndEndsAtOnceAndSaysWhy) {
    struct Case {
        const char* what;
        json settings;
        const char* why;
    };
    for (const auto& c : {Case{"a template without a ChangeTexture", {{"effectObj", "Effects/Sparks"}}, "no ChangeTexture"},
                          Case{"no template", {{"effectObj", ""}}, "no template"}}) {
        SCOPED_TRACE(c.what);
        MakeBench(c.settings);
        PlayBenchBuild();
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
        // Capturing starts once the panel is open, so the text holds what the confirm and the
        // build write.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Click("Confirm"));
        ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(0.5)));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        // The item must not stay hidden when its effect cannot run: some style shows, here the one
        // the picker had chosen without a click.
        EXPECT_NE(StyleShown("Bench"), -1);
        // The next case makes a castle of its own, so this one has to be gone before the lookups
        // by name run again.
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(ItemSelectTest, AChosenStyleWithNoSpriteEndsTheBuildAtOnce) {
    json node = Bench();
    // Emptying the list removes the animator along with the sprite, and Style0 has no child sprite
    // that could be dressed instead.
    node["children"][1]["components"] = json::array();  // Style0 draws nothing
    MakeCastle({node});
    Step();
    PlayBenchBuild();
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
    ASSERT_TRUE(Click("Style0/Icon"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Click("Confirm"));
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(0.5)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("shows no sprite"), std::string::npos) << err;
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(StyleShown("Bench"), 0);
}

TEST_F(ItemSelectTest, ARestylePlaysNoEffectAndReportsNothing) {
    // The saved style must be in place before the castle is made, so that the bench starts as
    // already built and a long press opens the picker for a restyle.
    Save(1, 0);
    MakeBench();
    HoldOn(Part("Bench"), 46);
    Step(Frames(0.2));
    ASSERT_TRUE(PanelShows());
    ASSERT_TRUE(Click("Style2/Icon"));
    ASSERT_TRUE(Click("Confirm"));
    // Checked without a step in between: a restyle shows its style within the confirm itself, with
    // no delay and no copy to wait for.
    EXPECT_EQ(StyleShown("Bench"), 2);
    EXPECT_FALSE(bench().selectShowTweener);
    EXPECT_TRUE(Near(StyleSprite(2).color, kRest));
    Step(Frames(1));
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    EXPECT_TRUE(handler->isStepFinished);
    EXPECT_EQ(SavedOnDisk(1), 2);
}

TEST_F(ItemSelectTest, ItsOwnWaitShowsTheChosenStyleOnceTheEffectIsOver) {
    MakeBench();
    bench().selectImage = 2;
    // The routine is driven by hand here, without picker or cutscene. The flag is cleared before
    // the start because it is what the routine waits on, and FinishAnim ends that wait.
    bench().isAnimFinish = false;
    bench().StartRoutine(bench().WaitForChangeImage());
    Step(3);
    EXPECT_EQ(StyleShown("Bench"), -1);
    bench().FinishAnim();
    Step(2);
    EXPECT_EQ(StyleShown("Bench"), 2);
}

}  // namespace
