// A wall restyled panel by panel: showing and previewing a style, the build that lays one effect on
// every panel group after group at the panel's depth, and the builds that would otherwise wait for
// good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/PickerFixture.h"
#include "castle/items/ItemChangeWallPaper.h"
#include "castle/items/WallPaperEffectChange.h"
#include "host/sprite_mask.h"

namespace {

using nlohmann::json;

// Compares exactly, alpha included, so a panel that a pulse left even slightly dimmed does not
// count as white.
bool White(host::Color c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }

// The wall "Wall": group "Upper" with two panels at order 30, group "Lower" with three at order 20;
// its cover "Cloth" hangs beside it in the hall. Pictures: "Upper/D" the default, "Upper/0".. the
// styles; the lower group has second pictures "Trim/0"..
class WallTest : public PickerTest {
protected:
    // Writes the effect template before any wall exists, because WallSettings names it by path for
    // both groups.
    void SetUp() override {
        PickerTest::SetUp();
        // The mask's 0.5 s clip decides how long an effect plays, 32 frames at 64 a second, and
        // the linked case of the group timing test counts on that length. The "Fx/Trim" picture is
        // what stays visible when a group brings no second pictures.
        Write("Effects/Paper", R"({"name": "Paper", "components": [
            {"type": "WallPaperEffectChange", "spriteArray": ["Sheet"], "spriteArray2": ["Trim"], "mask": "Mask",
             "meshRenderer1": ["Roller"]},
            {"type": "SortingGroup"}], "children": [
            {"name": "Sheet", "components": [{"type": "Sprite", "picture": "Fx/Sheet", "maskInteraction": "visibleInside"}]},
            {"name": "Trim", "components": [{"type": "Sprite", "picture": "Fx/Trim", "maskInteraction": "visibleInside"}]},
            {"name": "Mask", "components": [{"type": "SpriteMask"},
                {"type": "Animator", "defaultState": "unroll", "clips": [{"name": "unroll", "length": 0.5}]}]},
            {"name": "Roller", "components": [{"type": "MeshRenderer"}, {"type": "SortingGroup"}]}]})");
    }

    // Every panel of a group gets the same sorting order, since the expected orders of an effect
    // are worked out from its panel's: a panel at 30 gives an effect at 32.
    static json Panel(const std::string& name, float x, int order, const std::string& picture) {
        return {{"name", name},
                {"position", {x, 0, 0}},
                {"components", {{{"type", "Sprite"}, {"picture", picture}, {"sortingOrder", order}}}}};
    }
    // With the default in front, style s sits at entry s + 1; without it, at entry s. So style 1
    // is entry 2 of the "Upper" list but entry 1 of the "Trim" list, and both must come out as the
    // same style.
    static json Pictures(const std::string& group, bool withDefault = true) {
        json list = json::array();
        if (withDefault) list.push_back(group + "/D");
        for (int s = 0; s < 3; ++s) list.push_back(group + "/" + std::to_string(s));
        return {{"changeSprite", list}};
    }
    // The arrays run parallel to the wall's groups: entry 0 belongs to "Upper", entry 1 to
    // "Lower". The empty first entry of changeSpriteArray1 keeps the trim pictures at the lower
    // group's place. One 64th of a second between effects is one frame, and the delay of 0.25 s is
    // 16 frames.
    static json WallSettings(const json& over = {}) {
        json s = {{"type", "ItemChangeWallPaper"},
                  {"hideObject", "Castle/Hall/Cloth"},
                  {"effectArray", {"Effects/Paper", "Effects/Paper"}},
                  {"changeSpriteArray", {Pictures("Upper"), Pictures("Lower")}},
                  {"changeSpriteArray1", {{{"changeSprite", json::array()}}, Pictures("Trim", false)}},
                  {"positionOffsetArray", {{0, 0.1, 0}, {0, 0, 0}}},
                  {"changeTextureMeshArray1", {"Fx/Roll0", "Fx/Roll1", "Fx/Roll2"}},
                  {"singleEffectWaitTime", 1.0 / 64},
                  {"delayTime", 0.25},
                  {"iconImageArray", {"Icons/W0", "Icons/W1", "Icons/W2"}}};
        // The update replaces whole top-level values, so an override of one array has to list an
        // entry for each group. An omitted argument is a null json, which update would reject with
        // an exception, hence the check.
        if (over.is_object()) s.update(over);
        return s;
    }
    static json Groups() {
        json upper = {{"name", "Upper"},
                      {"children", {Panel("P0", 0, 30, "Upper/D"), Panel("P1", 1, 30, "Upper/D")}}};
        // Its order differs from the upper group's, so an effect that took its depth from the
        // wrong group would show 32 where 22 is expected.
        json lower = {{"name", "Lower"},
                      {"position", {0, -1, 0}},
                      {"children", {Panel("Q0", 0, 20, "Lower/D"), Panel("Q1", 1, 20, "Lower/D"),
                                    Panel("Q2", 2, 20, "Lower/D")}}};
        return {upper, lower};
    }
    // Builds castle, hall, wall and cover as one tree and runs a frame, so callers get a wall that
    // has already woken. Anything the wall should find on waking, such as a saved style, must be
    // in place before this call. The wall is the hall's only item, so it is item 1 in the save.
    void MakeWall(const json& over = {}, const json& groups = Groups()) {
        json wall = {{"name", "Wall"},
                     {"components", {WallSettings(over), {{"type", "PressArea"}, {"size", {3, 2}}}}},
                     {"children", groups}};
        json cloth = {{"name", "Cloth"}, {"components", {{{"type", "Sprite"}, {"picture", "Cloth"}}}}};
        json hall = {{"name", "Hall"},
                     {"components", {{{"type", "RoomManager"}, {"items", {"Wall"}}}}},
                     {"children", {wall, cloth}}};
        json castle = {{"name", "Castle"},
                       {"components", {{{"type", "CastleManager"}, {"rooms", {"Hall"}}}}},
                       {"children", {hall}}};
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with its next line.
        ASSERT_NE(host::InstantiateJson(castle, nullptr, "test"), nullptr);
        Step();
    }
    fh::ItemChangeWallPaper& wall() { return *Part("Wall").Get<fh::ItemChangeWallPaper>(); }
    // The path is taken relative to the wall, for example "Upper/P0".
    host::Sprite& Sprite(const std::string& path) { return *Part("Wall/" + path).Get<host::Sprite>(); }
    bool ClothShows() { return Part("Cloth").activeSelf(); }
    // Reads the pictures in a fixed order, the two upper panels and then the three lower ones,
    // which the expected lists in the tests follow.
    std::vector<std::string> Pictures() {
        std::vector<std::string> out;
        for (const char* p : {"Upper/P0", "Upper/P1", "Lower/Q0", "Lower/Q1", "Lower/Q2"}) out.push_back(Sprite(p).picture);
        return out;
    }
    // The effects laid so far, in the order they were laid.
    std::vector<host::Object*> Effects() {
        std::vector<host::Object*> out;
        // An effect waiting to be destroyed is still referenced here, so it is skipped. Indexes
        // into the result therefore match the laying order only while no earlier effect has gone.
        for (const auto& e : wall().creatEffectArray)
            if (e && !e->DestroyPending()) out.push_back(e.get());
        return out;
    }
    // Starts the build and gives the picker up to a second to appear; nothing is chosen yet.
    void BuildUntilPicker() {
        PlayBuild(0);
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
    }
    // The icon is clicked before the confirm, so the build runs in the given style and not in
    // whichever one the picker opened with.
    void BuildAndConfirm(int style) {
        BuildUntilPicker();
        ASSERT_TRUE(Click("Style" + std::to_string(style) + "/Icon"));
        ASSERT_TRUE(Click("Confirm"));
    }
};

// Style numbers count from the entry after the default: ShowImage(1) takes entry 2 of each list,
// and ShowImage(-1) takes entry 0, which also brings the cover back.
TEST_F(WallTest, AStyleGivesEveryPanelItsGroupsPictureInWhiteAndTakesTheCoverAway) {
    MakeWall();
    EXPECT_TRUE(ClothShows());
    // One panel is greyed beforehand, because white panels could not show that ShowImage resets
    // the colour as well as the picture.
    Sprite("Lower/Q1").color = {0.5f, 0.5f, 0.5f, 1};
    wall().ShowImage(1);
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/1", "Upper/1", "Lower/1", "Lower/1", "Lower/1"}));
    EXPECT_TRUE(White(Sprite("Lower/Q1").color));
    EXPECT_FALSE(ClothShows());
    wall().ShowImage(-1);
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/D", "Upper/D", "Lower/D", "Lower/D", "Lower/D"}));
    EXPECT_TRUE(ClothShows());
    // A panel switched off is no panel.
    Part("Wall/Lower/Q2").SetActive(false);
    wall().ShowImage(0);
    // The panel held "Lower/D" from the ShowImage(-1) above, so an unchanged picture is told apart
    // from the "Lower/0" that its neighbours now get.
    EXPECT_EQ(Sprite("Lower/Q2").picture, "Lower/D");
}

// Overlapping pulses on one panel would fight over its colour, so a new preview has to end the
// running ones before it starts its own.
TEST_F(WallTest, APreviewPulsesEveryPanelAndASecondOneLeavesOnePulseEach) {
    MakeWall();
    wall().SelectShowImage(1, true);
    EXPECT_EQ(wall().selectImage, 1);
    EXPECT_FALSE(ClothShows());
    // Half of the first dimming has run, so the second preview begins on panels that are not
    // white.
    Step(Frames(0.3));
    wall().SelectShowImage(2, true);
    // One pulse for each of the two upper and three lower panels; ten would mean that the first
    // preview's were kept.
    EXPECT_EQ(wall().selectShowTweener.size(), 5u);
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/2", "Upper/2", "Lower/2", "Lower/2", "Lower/2"}));
    // The new pulse starts from white, not from the grey the first one had reached. The times
    // checked below depend on that.
    EXPECT_TRUE(White(Sprite("Upper/P0").color));
    // To 0.8 grey in 0.6 s and back in the next 0.6 s.
    Step(Frames(0.6));
    EXPECT_NEAR(Sprite("Upper/P0").color.r, 0.8f, 0.01);
    Step(Frames(0.6));
    EXPECT_NEAR(Sprite("Lower/Q2").color.r, 1.0f, 0.01);
    // Shown: every pulse is gone, the first preview's included.
    Step(Frames(0.3));
    // The pulse is partway into its next dimming here, so ShowImage has to whiten the panels
    // itself as well as drop the pulses.
    wall().ShowImage(2);
    EXPECT_TRUE(wall().selectShowTweener.empty());
    // A pulse that was dropped from the list but still running would have greyed a panel again
    // within this half second.
    Step(Frames(0.5));
    for (const char* p : {"Upper/P0", "Upper/P1", "Lower/Q0", "Lower/Q1", "Lower/Q2"}) EXPECT_TRUE(White(Sprite(p).color)) << p;
}

TEST_F(WallTest, AnEffectLiesOnItsPanelTwoOrdersAboveItWithItsMaskJustBelowAndFlippedWhenAsked) {
    MakeWall({{"isFlip", true}});
    BuildAndConfirm(1);
    // At two effects the upper group is complete and the lower one has not begun, so entry 0 is
    // certain to be the effect on "P0".
    ASSERT_TRUE(engine().StepUntil([&] { return Effects().size() == 2; }, Frames(1)));
    host::Object* e = Effects()[0];
    EXPECT_EQ(e->parent(), &Part("Wall/Upper/P0"));
    // This is the upper group's entry of positionOffsetArray, applied relative to the panel
    // because the effect is the panel's child.
    EXPECT_EQ(e->localPosition(), (host::Vec3{0, 0.1f, 0}));
    const host::Sprite* sheet = e->Find("Sheet")->Get<host::Sprite>();
    EXPECT_EQ(sheet->picture, "Upper/1");
    // The panel's order of 30 plus two.
    EXPECT_EQ(sheet->sortingOrder, 32);
    EXPECT_TRUE(sheet->flipX);
    const auto* mask = e->Find("Mask")->Get<host::SpriteMask>();
    EXPECT_EQ(mask->frontSortingOrder, 32);
    // The mask's range runs from 31 to 32, so it takes in the sheet at 32 and leaves out the panel
    // at 30.
    EXPECT_EQ(mask->backSortingOrder, 31);
    EXPECT_EQ(e->Get<host::SortingGroup>()->sortingOrder, 32);
    EXPECT_EQ(e->Find("Roller")->Get<host::SortingGroup>()->sortingOrder, 32);
    // The roll textures have no default in front, so style 1 is entry 1 here, while the same style
    // is entry 2 in the sprite list.
    EXPECT_EQ(e->Find("Roller")->Get<host::MeshRenderer>()->material.mainTexture().picture, "Fx/Roll1");
    // The upper group has no second pictures: its trim is left as the template has it.
    EXPECT_EQ(e->Find("Trim")->Get<host::Sprite>()->picture, "Fx/Trim");
    // The lower group's: second pictures of the style, flipped too; the walls never are.
    ASSERT_TRUE(engine().StepUntil([&] { return Effects().size() == 3; }, Frames(1)));
    // The two upper effects come first, so entry 2 is the first one on the lower group, whose
    // panels are at order 20.
    host::Object* lower = Effects()[2];
    EXPECT_EQ(lower->Find("Sheet")->Get<host::Sprite>()->sortingOrder, 22);
    const host::Sprite* trim = lower->Find("Trim")->Get<host::Sprite>();
    EXPECT_EQ(trim->picture, "Trim/1");
    EXPECT_EQ(trim->sortingOrder, 22);
    EXPECT_TRUE(trim->flipX);
    // The flip belongs to the effect's own sprites; on the panels it would mirror the finished
    // wall.
    for (const char* p : {"Upper/P0", "Upper/P1", "Lower/Q0", "Lower/Q1", "Lower/Q2"}) EXPECT_FALSE(Sprite(p).flipX) << p;
}

// Records the frame in which each effect appears and compares the distances. Both modes lay one
// panel a frame within a group and differ only in what the second group waits for.
TEST_F(WallTest, GroupsPlayADelayApartOrWhenLinkedOnceEveryEffectOfTheGroupBeforeHasPlayed) {
    struct Case {
        bool linked;
        // Not linked: 1 + 16 = 17 frames. Linked: the 0.5 s clip is 32 frames, and one more makes
        // 33.
        int gapFrames;  // from the last effect of the upper group to the first of the lower
    };
    // Not linked: one frame after the last effect, then the group's delay of 16 frames. Linked: the
    // last upper effect is half a second old when it reports.
    for (const Case c : {Case{false, 17}, Case{true, 33}}) {
        SCOPED_TRACE(c.linked);
        MakeWall({{"isLinkShow", c.linked}});
        BuildAndConfirm(0);
        std::vector<int> laidAt;
        int allUpperPlayed = -1;
        // The four seconds are only a limit, so a build that hangs fails at the ASSERT below
        // instead of looping on.
        for (int f = 0; f < Frames(4) && !fh::PlotManager::isPlotFinish; ++f) {
            const auto effects = Effects();
            while (laidAt.size() < effects.size()) laidAt.push_back(f);
            // Both flags are read before the frame is stepped, so the recorded number is
            // comparable with those in laidAt.
            if (allUpperPlayed < 0 && effects.size() >= 2 && effects[0]->Get<fh::WallPaperEffectChange>()->isAnimFinishSend &&
                effects[1]->Get<fh::WallPaperEffectChange>()->isAnimFinishSend)
                allUpperPlayed = f;
            Step();
        }
        ASSERT_TRUE(fh::PlotManager::isPlotFinish);
        ASSERT_EQ(laidAt.size(), 5u);
        // One panel a frame inside a group.
        EXPECT_EQ(laidAt[1] - laidAt[0], 1);
        EXPECT_EQ(laidAt[3] - laidAt[2], 1);
        EXPECT_EQ(laidAt[4] - laidAt[3], 1);
        // Entry 1 is the last upper effect and entry 2 the first lower one.
        EXPECT_EQ(laidAt[2] - laidAt[1], c.gapFrames);
        if (c.linked) {
            // Checks the rule itself next to the frame count: no lower effect is laid before both
            // upper ones have reported.
            EXPECT_GE(laidAt[2], allUpperPlayed);
        }
        // The next case makes a castle of the same name, so this one has to be gone first; the
        // step completes the removal.
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

// Follows the panels through three states: the chosen style right after the confirm, the defaults
// from the next frame on while effects are being laid, and the chosen style for good once the
// build ends.
TEST_F(WallTest, TheConfirmShowsTheStyleTheDefaultsComeBackAndTheClosingLeavesEveryPanelWhiteInTheStyle) {
    MakeWall();
    BuildUntilPicker();
    ASSERT_TRUE(Click("Style2/Icon"));
    Step(Frames(0.3));  // the preview has dimmed the panels
    // Called directly, so that the pictures can be read before another frame runs. One step later
    // the defaults are already back.
    picker->ConfirmBtnClick();
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/2", "Upper/2", "Lower/2", "Lower/2", "Lower/2"}));
    EXPECT_FALSE(ClothShows());
    Step();
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/D", "Upper/D", "Lower/D", "Lower/D", "Lower/D"}));
    EXPECT_TRUE(ClothShows());
    ASSERT_TRUE(engine().StepUntil([&] { return Effects().size() == 3; }, Frames(1)));
    // The upper panels keep their default under their effects even though their group is fully
    // laid; the pictures change only at the end of the build.
    EXPECT_EQ(Sprite("Upper/P0").picture, "Upper/D");
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3)));
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/2", "Upper/2", "Lower/2", "Lower/2", "Lower/2"}));
    for (const char* p : {"Upper/P0", "Upper/P1", "Lower/Q0", "Lower/Q1", "Lower/Q2"}) EXPECT_TRUE(White(Sprite(p).color)) << p;
    EXPECT_FALSE(ClothShows());
    Step();
    EXPECT_TRUE(Effects().empty());
    // One flag per panel over both groups, 2 + 3, so the build closed because each effect had
    // reported.
    EXPECT_EQ(wall().animFinishCondition, std::vector<bool>(5, true));
    EXPECT_EQ(SavedOnDisk(1), 2);
}

// The wall counts on a report from its effects, so each case takes away something that would
// report and checks that the build still ends with the style shown.
TEST_F(WallTest, NoBuildWaitsForGood) {
    json groups = Groups();
    json empty = {{"name", "Empty"}};
    json deep = groups[1];  // a panel one level too deep: its effect finds no wall above it
    // Normally an effect's parents are the panel, the group and the wall, which puts the wall
    // three levels up. With "Frame" in between, the third level is the group "Lower" and the wall
    // is the fourth.
    deep["children"] = {{{"name", "Frame"}, {"children", {Panel("Q0", 0, 20, "Lower/D")}}}};
    struct Case {
        const char* what;
        json settings;
        json groups;
        // An empty text means that no message is looked for; such a case only has to finish.
        const char* said;
    };
    // The first case has three groups, so its parallel arrays are given three entries each, with
    // the empty group in the middle where both its neighbours depend on it.
    const Case cases[] = {
        {"a linked group with no panel",
         {{"isLinkShow", true},
          {"effectArray", {"Effects/Paper", "Effects/Paper", "Effects/Paper"}},
          {"changeSpriteArray", {Pictures("Upper"), Pictures("Empty"), Pictures("Lower")}},
          {"changeSpriteArray1", json::array()},
          {"positionOffsetArray", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
         {groups[0], empty, groups[1]},
         ""},
        {"an effect without its script", {{"effectArray", {"Effects/Plain", "Effects/Plain"}}}, Groups(),
         "no effect with a WallPaperEffectChange"},
        {"an effect with no wall three levels above it", {}, {groups[0], deep}, "three levels above"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        MakeWall(c.settings, c.groups);
        BuildAndConfirm(1);
        const bool reported = engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3));
        // Gives the effects a frame to go before they are counted, and keeps that frame inside the
        // captured output.
        Step();
        const std::string err = testing::internal::GetCapturedStderr();
        // An EXPECT, not an ASSERT, so that a case that fails still removes its castle before the
        // next one.
        EXPECT_TRUE(reported);
        if (*c.said) {
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
        }
        EXPECT_EQ(Sprite("Upper/P0").picture, "Upper/1");
        EXPECT_TRUE(Effects().empty());
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

// The same misplaced panel as in the build test, but here the message has to come on waking,
// before any build. The capture therefore starts ahead of MakeWall.
TEST_F(WallTest, APanelThatIsNotOnAHolderOfItsGroupIsReportedWhenTheWallWakes) {
    json groups = Groups();
    groups[1]["children"] = {{{"name", "Frame"}, {"children", {Panel("Q0", 0, 20, "Lower/D")}}}};
    testing::internal::CaptureStderr();
    MakeWall({}, groups);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Wall/Lower/Frame/Q0"), std::string::npos) << err;
    EXPECT_NE(err.find("not on a holder of its group"), std::string::npos) << err;
}

TEST_F(WallTest, ABuiltWallShowsItsStyleWhenTheCastleWakesAndAnUnbuiltOneIsLeftAsTheSceneHasIt) {
    MakeWall();
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/D", "Upper/D", "Lower/D", "Lower/D", "Lower/D"}));
    EXPECT_EQ(wall().selectImage, -1);
    engine().Destroy(*engine().Find("Castle"));
    Step();
    // Saved between the two castles, because the style is read when the castle wakes: the first
    // wall wakes without one, the second with style 1.
    Save(1, 1);
    MakeWall();
    EXPECT_EQ(wall().selectImage, 1);
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"Upper/1", "Upper/1", "Lower/1", "Lower/1", "Lower/1"}));
    EXPECT_FALSE(ClothShows());
    // And a long press on it opens the picker.
    HoldOn(Part("Wall"), 46);
    // The 46 frames of the hold are 0.72 s, just past the 0.7 s a long press needs; the panel then
    // needs a little longer to show.
    Step(Frames(0.2));
    EXPECT_TRUE(PanelShows());
    // Opening the picker previews the saved style, so the panels are pulsing already.
    EXPECT_FALSE(wall().selectShowTweener.empty());
}

}  // namespace
