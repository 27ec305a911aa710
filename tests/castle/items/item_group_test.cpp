// Group items: pieces that take the group's style, and a build that starts them one interval apart
// and reports after a minimum total time; the staged group's second stage; the base piece's own
// playback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/PickerFixture.h"
#include "castle/items/GroupSingleItem.h"
#include "castle/items/Item_Select_GroupWIthStage.h"
#include "castle/items/Item_group.h"
#include "host/animator.h"

namespace {

using nlohmann::json;

// A piece "name" with `styles` style objects "Style0".., an unbuilt look, and an animator of
// `length` seconds on "Anim" that times its playback; `settings` go over its GroupSingleItem's.
json Piece(const std::string& name, float length = 10, const json& settings = {}, int styles = 3) {
    // The animator is a child of its own and not part of a style, so the playback time is the same
    // whichever style is chosen.
    json s = {{"type", "GroupSingleItem"}, {"originalImage", "Unbuilt"}, {"effectAnimator", "Anim"}};
    json paths = json::array();
    for (int k = 0; k < styles; ++k) paths.push_back("Style" + std::to_string(k));
    s["imageArray"] = paths;
    // Settings replace the defaults key by key; an empty "effectAnimator", for instance, takes the
    // piece's animator away.
    if (settings.is_object()) s.update(settings);
    json node = {{"name", name}, {"components", {s}}};
    // The first push_back turns the missing "children" entry into an array.
    node["children"].push_back({{"name", "Unbuilt"}, {"components", {{{"type", "Sprite"}, {"picture", name + "/Unbuilt"}}}}});
    for (int k = 0; k < styles; ++k)
        node["children"].push_back({{"name", "Style" + std::to_string(k)},
                                    {"active", false},
                                    {"components", {{{"type", "Sprite"}, {"picture", name + "/Style" + std::to_string(k)}, {"color", "#806040"}}}}});
    // It starts disabled, so an enabled animator means that the piece is playing; Playing relies
    // on this.
    node["children"].push_back({{"name", "Anim"}, {"components", {{{"type", "Animator"}, {"enabled", false}, {"defaultState", "play"},
                                                                   {"clips", {{{"name", "play"}, {"length", length}}}}}}}});
    // Inactive and unused unless a test names it as the piece's "effect".
    node["children"].push_back({{"name", "Glow"}, {"active", false}, {"components", {{{"type", "Sprite"}, {"picture", "Glow"}}}}});
    return node;
}

// A group "Group" of `type` with these pieces (a null keeps an empty place in its list).
json Group(const std::string& type, const std::vector<json>& pieces, const json& settings = {}) {
    json s = {{"type", type}};
    json paths = json::array(), children = json::array();
    for (const auto& p : pieces) {
        // The null holds its place in the list, so the pieces after it keep their index. No child
        // is made for it.
        paths.push_back(p.is_null() ? json() : p["name"]);
        if (!p.is_null()) children.push_back(p);
    }
    s["groupItems"] = paths;
    if (settings.is_object()) s.update(settings);
    // Plays no part unless the settings name it as "hideObject".
    children.push_back({{"name", "Cover"}, {"active", false}, {"components", {{{"type", "Sprite"}, {"picture", "Cover"}}}}});
    return {{"name", "Group"}, {"position", {0, 2, 0}}, {"components", {s}}, {"children", children}};
}

class ItemGroupTest : public PickerTest {
protected:
    // Calls the group's PlayEffect directly and not through a cutscene, so the handler's flag is
    // the only sign that the build has ended.
    void StartGroupBuild() {
        // Cleared by hand: a true left by an earlier build would end the wait for the report at
        // once.
        handler->isStepFinished = false;
        group().PlayEffect(0);
        // A group without a picker is already building at this point, so there is nothing to
        // confirm.
        if (!group().JudgeIsSelectItem()) return;
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
        ASSERT_TRUE(Click("Confirm"));
    }
    // Fetched through the base class, so the same accessor serves the plain, the selecting and the
    // staged group.
    fh::ItemAnim& group() { return *Part("Group").Get<fh::ItemAnim>(); }
    fh::GroupSingleItem& piece(const std::string& name) { return *Part("Group/" + name).Get<fh::GroupSingleItem>(); }
    bool Shows(const std::string& piece, int style) { return Part("Group/" + piece + "/Style" + std::to_string(style)).activeSelf(); }
    // The path names the piece's own animator, which Piece creates disabled.
    bool Playing(const std::string& name) { return Part("Group/" + name + "/Anim").Get<host::Animator>()->enabled(); }
    // Builds the group as the build handler would, confirming the picker's first style for a group
    // that asks, and gives the seconds from the first piece's start to the group's report.
    double SecondsToReport(const std::string& first) {
        StartGroupBuild();
        int started = -1, frames = 0;
        for (; frames < Frames(20) && !handler->isStepFinished; ++frames) {
            // Looked at before the step, so the frame in which the piece starts counts as frame 0
            // of the measured time.
            if (started < 0 && Playing(first)) started = frames;
            Step();
        }
        // Stays -1 if the piece never played, in which case the time returned would mean nothing.
        EXPECT_GE(started, 0);
        return (frames - started) / 64.0;
    }
};

TEST_F(ItemGroupTest, TheGroupReportsAfterItsMinimumTotalOrItsPiecesSlots) {
    struct Case {
        const char* what;
        const char* type;
        std::vector<bool> entries;  // false: an empty place
        double seconds;
    };
    const std::vector<Case> cases = {
        {"one piece, 1 s slots, 2 s at least", "Item_Select_Group", {true}, 2},
        {"three pieces: their slots are longer", "Item_Select_Group", {true, true, true}, 3},
        {"three places, one empty: two slots, but n counts three", "Item_Select_Group", {true, false, true}, 2},
        {"a picker-less group of four, half a second apart", "Item_group", {true, true, true, true}, 2},
        {"a picker-less group of five", "Item_group", {true, true, true, true, true}, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pieces keep Piece's default length of 10 s, so none of them can report before the
        // group does.
        std::vector<json> pieces;
        for (std::size_t k = 0; k < c.entries.size(); ++k)
            pieces.push_back(c.entries[k] ? Piece("Piece" + std::to_string(k)) : json());
        MakeCastle({Group(c.type, pieces)});
        Step();
        // The tolerance is one and a half frames, which allows for the frame in which the start is
        // noticed.
        EXPECT_NEAR(SecondsToReport("Piece0"), c.seconds, 1.5 / 64);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

// The clips of 0.25 s are shorter than the half second between starts, so the first piece has
// finished before the second begins.
TEST_F(ItemGroupTest, PiecesStartOneIntervalApartAndTheFirstReportEndsTheBuild) {
    MakeCastle({Group("Item_group", {Piece("Piece0", 0.25f), Piece("Piece1", 0.25f)})});
    Step();
    handler->isStepFinished = false;
    group().PlayEffect(0);
    Step();
    EXPECT_FALSE(Playing("Piece0"));  // one frame first
    Step();
    EXPECT_TRUE(Playing("Piece0"));
    EXPECT_FALSE(Playing("Piece1"));
    // Past the first clip's 0.25 s and still short of the second piece's start at 0.5 s.
    Step(Frames(0.3));
    // The first piece played its state: its style shows and its report ended the build part.
    EXPECT_TRUE(handler->isStepFinished);
    EXPECT_FALSE(Playing("Piece0"));
    EXPECT_TRUE(Shows("Piece0", 0));
    EXPECT_FALSE(Part("Group/Piece0/Unbuilt").activeSelf());
    // About 0.55 s after the first start, so the second piece plays although the handler has been
    // told already that the step is finished.
    Step(Frames(0.25));
    EXPECT_TRUE(Playing("Piece1"));
}

// The piece's 0.25 s clip is long over after one second and the handler has still heard nothing;
// what ends the build is the group's own minimum of 2 s.
TEST_F(ItemGroupTest, APieceThatIsItsOwnFinalLookNeverReportsButTheGroupDoes) {
    MakeCastle({Group("Item_Select_Group", {Piece("Piece0", 0.25f, {{"isEffectAlwayShow", true}, {"effect", "Glow"}})})});
    Step();
    StartGroupBuild();
    Step(Frames(1));
    EXPECT_FALSE(handler->isStepFinished);
    // Its playback look stays: the effect on, no style shown.
    EXPECT_TRUE(Part("Group/Piece0/Glow").activeSelf());
    EXPECT_FALSE(Shows("Piece0", 0));
    // Brings the total to about 2.1 s, just past that minimum.
    Step(Frames(1.1));
    EXPECT_TRUE(handler->isStepFinished);
}

// The second argument of SelectShowImage marks the first preview. The staged group blinks on it;
// the plain one shows the style without a blink and starts blinking with the next preview.
TEST_F(ItemGroupTest, TheFirstPreviewBlinksOnlyForTheStagedGroup) {
    for (const char* type : {"Item_Select_Group", "Item_Select_GroupWIthStage"}) {
        SCOPED_TRACE(type);
        const bool staged = std::string(type) == "Item_Select_GroupWIthStage";
        MakeCastle({Group(type, {Piece("Piece0", 1, {}, 6), Piece("Piece1", 1, {}, 6)})});
        Step();
        group().SelectShowImage(1, true);
        EXPECT_EQ(group().selectImage, 1);
        for (const char* p : {"Piece0", "Piece1"}) {
            EXPECT_TRUE(Shows(p, 1));
            EXPECT_EQ(piece(p).selectShowTweener != nullptr, staged) << p;
        }
        group().SelectShowImage(2, false);
        // Holds for both types: a preview that is not the first one blinks.
        EXPECT_NE(piece("Piece0").selectShowTweener, nullptr);
        group().ShowImage(2);
        // Showing a style for good ends the blink and leaves the style visible.
        EXPECT_EQ(piece("Piece0").selectShowTweener, nullptr);
        EXPECT_TRUE(Shows("Piece1", 2));
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(ItemGroupTest, TheBuildHidesThePiecesAndTheStagedGroupShowsItsCover) {
    // Two pieces that differ in one setting: selectFinishNotShowOriginal keeps the second one's
    // unbuilt look hidden while it waits for its turn.
    MakeCastle({Group("Item_Select_GroupWIthStage",
                      {Piece("Piece0", 10, {}, 6), Piece("Piece1", 10, {{"selectFinishNotShowOriginal", true}}, 6)},
                      {{"hideObject", "Cover"}, {"stageTotalWaitTimeArray", {3, 2}}})});
    Step();
    PlayBuild(0, 0.5f);
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
    ASSERT_TRUE(Click("Style2/Icon"));
    ASSERT_TRUE(Click("Confirm"));
    Step();
    EXPECT_TRUE(Part("Group/Cover").activeSelf());
    EXPECT_TRUE(Part("Group/Piece0/Unbuilt").activeSelf());
    EXPECT_FALSE(Part("Group/Piece1/Unbuilt").activeSelf());
    // The chosen style 2 is hidden too; it returns only when the piece starts to play.
    for (int s = 0; s < 6; ++s) EXPECT_FALSE(Shows("Piece0", s)) << s;
    ASSERT_TRUE(engine().StepUntil([&] { return Playing("Piece0"); }, Frames(0.6)));
    EXPECT_TRUE(Shows("Piece0", 2));
    // Both pieces play 10 s: the group's minimum of 3 s ends the build.
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3.2)));
    // The style that was clicked is saved for the group as a whole, under item 1.
    EXPECT_EQ(SavedOnDisk(1), 2);
}

// Six styles are two stages of three: the second stage of style s is style s + 3, so 1 becomes 4.
// The null between the pieces has to be stepped over.
TEST_F(ItemGroupTest, TheSecondStageMovesEveryPieceToItsSecondStageStyle) {
    MakeCastle({Group("Item_Select_GroupWIthStage", {Piece("Piece0", 1, {}, 6), json(), Piece("Piece1", 1, {}, 6)},
                      {{"stageTotalWaitTimeArray", {3, 1.5}}})});
    Step();
    // Set by hand in place of a first-stage build, since the second stage starts from the style
    // the group has.
    group().selectImage = 1;
    handler->isStepFinished = false;
    group().PlayStageEffect(1, 5);  // the delay plays no part
    EXPECT_EQ(group().selectImage, 4);
    // No frame has run since the call, so the pieces change at once and only the report waits.
    for (const char* p : {"Piece0", "Piece1"}) {
        EXPECT_TRUE(Shows(p, 4)) << p;
        EXPECT_FALSE(Shows(p, 1)) << p;
    }
    // The wait is entry 1 of the array, 1.5 s or 96 frames: nothing after 95, finished by 97.
    Step(Frames(1.5) - 1);
    EXPECT_FALSE(handler->isStepFinished);
    Step(2);
    EXPECT_TRUE(handler->isStepFinished);
}

// A refusal still has to finish the step, or the build would wait for a report that no piece is
// going to send.
TEST_F(ItemGroupTest, AStageBuildThatCannotPlayEndsAtOnceAndSaysWhy) {
    struct Case {
        const char* what;
        int style, stage;
        json waits;
        const char* why;
    };
    // Valid first-stage styles are 0 to 2. So -1 means nothing was built, and 4 is already a
    // second-stage style. The last case has a wait for stage 0 only.
    const std::vector<Case> cases = {
        {"a third stage", 0, 2, {3, 2}, "no stage 2"},
        {"a second stage of an unbuilt group", -1, 1, {3, 2}, "needs a first-stage style"},
        {"a second stage twice", 4, 1, {3, 2}, "needs a first-stage style"},
        {"no wait for the second stage", 0, 1, {3}, "no wait for the second stage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeCastle({Group("Item_Select_GroupWIthStage", {Piece("Piece0", 1, {}, 6)}, {{"stageTotalWaitTimeArray", c.waits}})});
        Step();
        group().selectImage = c.style;
        handler->isStepFinished = false;
        testing::internal::CaptureStderr();
        group().PlayStageEffect(c.stage, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        // Checked without a step in between: the refusal finishes within the call itself.
        EXPECT_TRUE(handler->isStepFinished);
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_NE(err.find("Castle/Hall/Group"), std::string::npos) << err;
        // A refused stage leaves the group's style as it was.
        EXPECT_EQ(group().selectImage, c.style);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

// Without a save the group stays at -1 and does not touch its pieces, so the authored unbuilt look
// remains.
TEST_F(ItemGroupTest, ASavedStyleEntersThePiecesAndNoneLeavesThemAsAuthored) {
    MakeCastle({Group("Item_Select_Group", {Piece("Piece0"), Piece("Piece1")})});
    Step();
    EXPECT_EQ(group().selectImage, -1);
    EXPECT_TRUE(Part("Group/Piece0/Unbuilt").activeSelf());
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Shows("Piece1", s));
    engine().Destroy(*engine().Find("Castle"));
    Step();
    // The save has to be there before the second castle is made, because the pieces take their
    // style on entering.
    Save(1, 2);
    MakeCastle({Group("Item_Select_Group", {Piece("Piece0"), Piece("Piece1")})});
    Step();
    EXPECT_EQ(group().selectImage, 2);
    EXPECT_TRUE(Shows("Piece0", 2));
    EXPECT_TRUE(Shows("Piece1", 2));
    EXPECT_FALSE(Part("Group/Piece1/Unbuilt").activeSelf());
}

TEST_F(ItemGroupTest, APieceFadesInOrKeepsOnlyVisibilityOrWaitsNothingWithoutAnAnimator) {
    MakeCastle({Group("Item_group", {Piece("Fader", 10, {{"isFadeIn", true}, {"fadeInTime", 1}}),
                                     Piece("Keeper", 0.25f, {{"isNotHideSelectedImage", true}}),
                                     Piece("Bare", 1, {{"effectAnimator", ""}})})});
    Step();
    // The fader: clear at its start, opaque a second later, then reported.
    handler->isStepFinished = false;
    piece("Fader").PlayEffect();
    host::Sprite& faded = *Part("Group/Fader/Style0").Get<host::Sprite>();
    // The colour is read right after the call, so the style is clear from its first frame and does
    // not flash opaque.
    EXPECT_FLOAT_EQ(faded.color.a, 0);
    Step(Frames(0.5));
    EXPECT_GT(faded.color.a, 0.3f);
    EXPECT_LT(faded.color.a, 0.9f);
    // The fade ends after 1 s and the piece reports, although its animator would run for 10 s: the
    // fade-in time does the timing here.
    Step(Frames(0.55));
    EXPECT_TRUE(handler->isStepFinished);
    EXPECT_FLOAT_EQ(faded.color.a, 1);
    // The keeper: at its end only which style shows is set, its copy stays.
    host::Object& mark = engine().CreateObject("Mark");
    piece("Keeper").PlayEffect();
    // A plain object is put in as the copy, so the test can see whether the end of the playback
    // removes it.
    piece("Keeper").effectClone = mark.ref();
    Step(Frames(0.3));
    EXPECT_TRUE(Shows("Keeper", 0));
    EXPECT_TRUE(piece("Keeper").effectClone);
    // Without an animator of its own the first style's is taken; with none there it waits nothing.
    handler->isStepFinished = false;
    testing::internal::CaptureStderr();
    piece("Bare").PlayEffect();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no animator"), std::string::npos) << err;
    // The 1 s clip on "Anim" no longer counts, because the piece's setting does not name it, and
    // "Style0" has no animator either. The report comes within two frames.
    Step(2);
    EXPECT_TRUE(handler->isStepFinished);
    EXPECT_TRUE(Shows("Bare", 0));
}

}  // namespace
