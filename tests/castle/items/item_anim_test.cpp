// The restylable item: what it shows for its saved style, its build effect over the unbuilt look,
// the end of the build and its report, the depth of its sprites, and its settings that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"

namespace {

using nlohmann::json;

bool Shown(host::Object& o) { return o.activeInHierarchy(); }

// One start of an item and what must be on show after it. An ownStyle of -1 leaves the item as its
// start made it; a styleShown of -1 equals no style index, so all three styles must then be
// hidden.
struct UnlockCase {
    const char* what;
    fh::ItemType type;
    int saved;        // -1: no save entry
    int ownStyle;     // the item's own style, asked again after start
    int styleShown;   // -1: none
    bool unbuiltShown, cobwebShown;
};

TEST_F(CastleItemsTest, TheItemShowsItsSavedStyleOrItsUnbuiltLook) {
    for (const auto& c : {UnlockCase{"not built", fh::ItemType::Image, -1, -1, -1, true, true},
                          UnlockCase{"built in style 1", fh::ItemType::Image, 1, -1, 1, false, false},
                          UnlockCase{"a tile takes its own style", fh::ItemType::Tile, 1, 2, 2, false, false}}) {
        SCOPED_TRACE(c.what);
        // The save data outlives a castle, so a style kept from the case before must be cleared.
        // The new entry has to be in place before MakeCastle, because the item reads it when it
        // starts.
        fh::UserDataManager::Instance().CLearUnlockItemInfo();
        if (c.saved >= 0) fh::UserDataManager::Instance().AddUnlockItemInfo(1, 1, c.saved);
        MakeCastle({ItemNode("Lamp", {{"itemType", static_cast<int>(c.type)}})});
        Step();
        fh::ItemAnim& lamp = Item("Lamp");
        if (c.ownStyle >= 0) {
            lamp.selectImage = c.ownStyle;
            lamp.DealItemUnlock();
        }
        for (int s = 0; s < 3; ++s) EXPECT_EQ(Shown(Part("Lamp/Style" + std::to_string(s))), s == c.styleShown) << s;
        EXPECT_EQ(Shown(Part("Lamp/Unbuilt")), c.unbuiltShown);
        EXPECT_EQ(Shown(Part("Lamp/Cobweb")), c.cobwebShown);
        // An Image item takes the saved style as its own, -1 when nothing is saved. The tile has 1
        // saved but keeps the 2 it was given.
        EXPECT_EQ(lamp.selectImage, c.type == fh::ItemType::Image ? c.saved : c.ownStyle);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(CastleItemsTest, ABuiltItemThatClearsHidesEveryChildAndLeavesItsHiddenObjectAlone) {
    fh::UserDataManager::Instance().AddUnlockItemInfo(1, 1, 0);
    // This object stands outside the castle and is tied to the item by reference after the item is
    // built. As it is no child of the item, hiding the children cannot touch it, and its state
    // shows what is done with hideObject itself.
    host::Object& outside = engine().CreateObject("Signpost");
    MakeCastle({ItemNode("Rubble", {{"clearFlag", true}, {"hideObject", ""}})});
    fh::ItemAnim& rubble = Item("Rubble");
    rubble.hideObject = outside.ref();
    rubble.DealItemUnlock();
    for (const auto& c : rubble.object().children()) EXPECT_FALSE(c->activeSelf()) << c->name;
    EXPECT_TRUE(rubble.object().activeSelf());
    EXPECT_TRUE(outside.activeSelf());
    // Without the flag the same style shows its object and hides the hidden object.
    rubble.clearFlag = false;
    rubble.DealItemUnlock();
    EXPECT_TRUE(Shown(Part("Rubble/Style0")));
    EXPECT_FALSE(outside.activeSelf());
}

struct SpawnCase {
    bool single;
    int copies;
};

TEST_F(CastleItemsTest, TheEffectIsCopiedOverEachSpriteOfTheUnbuiltLookAndOnlyTheFirstCopyReports) {
    for (const auto& c : {SpawnCase{true, 1}, SpawnCase{false, 4}}) {
        SCOPED_TRACE(c.single ? "one animation" : "one per sprite");
        MakeCastle({ItemNode("Chandelier", {{"isPlaySingleAnim", c.single}, {"effectPositionOffset", {0, 0.5, 0}}}, 4)});
        Step();
        fh::ItemAnim& chandelier = Item("Chandelier");
        chandelier.PlayEffect(0);
        Step(2);  // a wait of no time still lasts a frame
        std::vector<bool> reporters;
        for (int i = 0; i < 4; ++i) {
            host::Object* copy = Part("Chandelier/Unbuilt/Part" + std::to_string(i)).Find("Reporter");
            if (!copy) continue;
            reporters.push_back(copy->Get<fh::ChangeTexture>()->finishSendPlot);
            EXPECT_EQ(copy->localPosition(), (host::Vec3{0, 0.5f, 0}));
            EXPECT_EQ(copy->Get<fh::ChangeTexture>()->currItemAnim.get(), &chandelier);
        }
        std::vector<bool> expected(static_cast<std::size_t>(c.copies), false);
        expected[0] = true;
        EXPECT_EQ(reporters, expected);
        // effectClone ends on the last copy made: the one on Part0 for a single animation, the one
        // on Part3 for four. So with several copies, the copy the item holds is not the one that
        // reports.
        EXPECT_EQ(chandelier.effectClone->parent()->name, "Part" + std::to_string(c.copies - 1));
        EXPECT_FALSE(Shown(Part("Chandelier/Cobweb")));  // hidden once the effect begins
        EXPECT_TRUE(Part("Chandelier/Unbuilt/Part0").Get<host::Sprite>()->enabled());
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(CastleItemsTest, ABuildPlayedAsACutsceneEndsOnStyleZeroWithOneReportAndIsSaved) {
    MakeCastle({ItemNode("Rug", {{"isFirstHideOriginal", true}, {"isImageAfterEffectShow", true}})});
    Step();
    fh::ItemAnim& rug = Item("Rug");
    PlayBuild(0, 0.25f);
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    EXPECT_EQ(fh::PlotManager::currStep, 1);
    Step(1 + Frames(0.25) + 1);  // the handler's frame, the delay, the wait's frame
    host::Object* copy = Part("Rug/Unbuilt").Find("Reporter");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Part("Rug/Unbuilt").Get<host::Sprite>()->enabled());  // hidden as soon as the effect starts
    // The sprite alone is off. Its object must stay active, since the copy is its child and would
    // be hidden along with it.
    EXPECT_TRUE(Shown(*copy));
    // The copy's 0.5 s animation, then the first check after its end: the item sees it in that frame.
    const std::uint64_t spawned = engine().clock().frameCount;
    ASSERT_TRUE(engine().StepUntil([&] { return rug.isAnimFinish; }, Frames(1)));
    // The lower bound shows that the clip plays to its end; the upper one leaves up to 8 frames
    // for the check that notices the end.
    EXPECT_GE(engine().clock().frameCount - spawned, static_cast<std::uint64_t>(Frames(0.5)));
    EXPECT_LE(engine().clock().frameCount - spawned, static_cast<std::uint64_t>(Frames(0.5) + 8));
    EXPECT_TRUE(handler->isStepFinished);
    EXPECT_TRUE(Shown(Part("Rug/Style0")));
    EXPECT_FALSE(Shown(Part("Rug/Unbuilt")));
    // The step is finished in this frame, but the plot ends in the next one, so the two states are
    // checked on either side of a Step.
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    Step();
    // The cutscene's end keeps the style: none was chosen, so style 0.
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    EXPECT_EQ(fh::PlotManager::currStep, 0);
    EXPECT_EQ(rug.selectImage, 0);
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), 0);
}

TEST_F(CastleItemsTest, AnEffectOutsideTheUnbuiltLookIsDestroyedWhenTheStyleShows) {
    MakeCastle({ItemNode("Lamp", {{"effectObj", "Effects/Sparks"}, {"isEffectNotInOriginal", true},
                                  {"isImageAfterEffectShow", true}}, 2)});
    Step();
    fh::ItemAnim& lamp = Item("Lamp");
    lamp.PlayEffect(0);
    Step(2);
    std::vector<host::Object*> copies;
    // The copies sit directly under the item, since the effect is kept out of the unbuilt look,
    // one for each of its two sprites. These are plain pointers: the last one must not be followed
    // once the style shows, so its end is checked through the item's effectClone, which then
    // equals nullptr.
    for (const auto& c : lamp.object().children())
        if (c->name == "Sparks") copies.push_back(c.get());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(lamp.effectClone.get(), copies.back());
    Step(Frames(0.25) + 2);
    EXPECT_TRUE(Shown(Part("Lamp/Style0")));
    EXPECT_TRUE(lamp.effectClone == nullptr);
    EXPECT_TRUE(copies.front()->activeSelf());  // only the last copy is the item's to destroy
}

// Settings that leave a build with nothing to report its end. `unbuilt` is the number of sprites
// asked for in the unbuilt look, and `reason` is a piece of text the error output must contain.
struct CannotReportCase {
    const char* what;
    json settings;
    int unbuilt;
    const char* reason;
};

TEST_F(CastleItemsTest, ABuildThatCouldNeverReportEndsAfterItsDelayAndSaysWhy) {
    for (const auto& c : {CannotReportCase{"no sprite to build over", json::object(), 2, "nothing of the unbuilt look"},
                          CannotReportCase{"neither script", json::object({{"effectObj", "Effects/Plain"}}), 1, "no ChangeTexture"},
                          CannotReportCase{"no template", json::object({{"effectObj", ""}}), 1, "no template"}}) {
        SCOPED_TRACE(c.what);
        fh::UserDataManager::Instance().CLearUnlockItemInfo();  // the last case's cutscene kept its item
        MakeCastle({ItemNode("Bench", c.settings, c.unbuilt)});
        Step();
        // With both parts inactive there is no sprite to build over, since inactive ones do not
        // count. The other two cases keep their one sprite active and fail on the effect template
        // instead.
        if (c.unbuilt == 2)
            for (const char* p : {"Bench/Unbuilt/Part0", "Bench/Unbuilt/Part1"}) Part(p).SetActive(false);
        PlayBuild(0, 0.25f);
        testing::internal::CaptureStderr();
        Step(Frames(0.25));  // the handler's frame, then all but the last of the delay
        EXPECT_FALSE(handler->isStepFinished);
        // This is the last frame of the delay. The step ends here and not sooner, so a build that
        // cannot play its effect still takes the time planned for it.
        Step();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(handler->isStepFinished);
        EXPECT_TRUE(Shown(Part("Bench/Style0")) == false);  // the item shows its style only when asked to
        EXPECT_NE(err.find("Castle/Hall/Bench"), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        Step();
        EXPECT_TRUE(fh::PlotManager::isPlotFinish);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(CastleItemsTest, SettingsThatNameNothingAreReportedWithTheSceneTheObjectAndTheMember) {
    testing::internal::CaptureStderr();
    MakeCastle({ItemNode("Lamp", {{"originalImage", "Gone"}, {"imageArray", {"Style0", "Lost"}},
                                  {"effectObj", "Effects/Nowhere"}, {"hideObject", "Cobweb"}})});
    Step();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string scene = engine().activeScene().name();
    for (const char* member : {"ItemAnim.originalImage: no object \"Gone\"", "ItemAnim.imageArray[1]: no object \"Lost\"",
                               "ItemAnim.effectObj: no template \"Effects/Nowhere\""}) {
        const std::string line = "content error: " + scene + ": Castle/Hall/Lamp: " + member;
        EXPECT_NE(err.find(line), std::string::npos) << line << " in\n" << err;
    }
    // Treated as not set: the item still works with what it has.
    fh::ItemAnim& lamp = Item("Lamp");
    EXPECT_TRUE(lamp.originalImage == nullptr);
    // The unknown second entry keeps its place in the list as an empty one, so the other styles
    // keep their indexes: 0 is still Style0.
    EXPECT_EQ(lamp.imageArray.size(), 2u);
    lamp.ActiveSelectObject(0);
    EXPECT_TRUE(Shown(Part("Lamp/Style0")));
}

TEST_F(CastleItemsTest, ItsSpritesTakeTheirDepthWhenItStartsInactiveStylesIncluded) {
    SetScreenHeight(1440);
    json lamp = ItemNode("Lamp", {{"isChangeSortIndex", true}, {"sortIndexOffset", 50}});
    // Depth falls by 10 for each pixel of screen height, so 300.5 takes off 3005 and the half
    // pixel counts. The offset of 50 grows with the screen height against 720, to 100 at 1440.
    // That makes 10000 - 3005 + 100 = 7095.
    const host::Vec3 at = AtScreenY(300.5f);
    lamp["position"] = {at.x, at.y, at.z};
    lamp["children"][1]["position"] = {0, 100, 0};  // Style0, 100 pixels higher
    MakeCastle({lamp});
    Step();
    // 10000 - 3005 + 50 x 1440 / 720
    EXPECT_EQ(Part("Lamp/Unbuilt").Get<host::Sprite>()->sortingOrder, 7095);
    // A sprite's depth follows its own position, not the item's: 100 pixels higher takes off
    // another 1000, which gives 6095. It is set although the style is inactive, so it is already
    // there when the style is shown.
    EXPECT_EQ(Part("Lamp/Style0").Get<host::Sprite>()->sortingOrder, 7095 - 1000);
    EXPECT_EQ(Part("Lamp/Cobweb").Get<host::Sprite>()->sortingOrder, 7095);
}

TEST_F(CastleItemsTest, OnlyAnItemThatAsksForAStyleIsASelectItem) {
    MakeCastle({ItemNode("Lamp")});
    fh::ItemAnim& lamp = Item("Lamp");
    EXPECT_EQ(lamp.buileType, fh::BuildType::Build);
    fh::CDAction build;
    // The action already asks for Select, yet the answer stays false until the item's own type is
    // Select too. The zero IDs match the lamp, while an itemID of 1 matches nothing in this
    // castle.
    build.buildConfig = {true, 0, 0, 0, 0, fh::BuildType::Select};
    EXPECT_FALSE(plot->JudgeIsSelectItem(build));
    lamp.buileType = fh::BuildType::Select;
    EXPECT_TRUE(plot->JudgeIsSelectItem(build));
    build.buildConfig.itemID = 1;
    EXPECT_FALSE(plot->JudgeIsSelectItem(build));
    EXPECT_FALSE(plot->JudgeIsSelectItem(fh::CDAction{}));
}

TEST_F(CastleItemsTest, TheTutorialsExtraPressAreaIsSwitchedOnAndOffOnlyWhenItIsSet) {
    json lamp = ItemNode("Lamp", {{"specialBoxCollider", "Area"}});
    lamp["children"].push_back({{"name", "Area"}, {"components", {{{"type", "Sprite"}, {"picture", "Lamp/Area"}}}}});
    MakeCastle({lamp, ItemNode("Stool")});
    Step();
    host::Sprite* area = Part("Lamp/Area").Get<host::Sprite>();
    Item("Lamp").DealSpecialBoxColliderDisable();
    EXPECT_FALSE(area->enabled());
    EXPECT_TRUE(Part("Lamp/Area").activeSelf());  // the area's object stays, only its parts are off
    Item("Lamp").DealSpecialBoxColliderEnable();
    EXPECT_TRUE(area->enabled());
    // Without one nothing happens.
    fh::ItemAnim& stool = Item("Stool");
    EXPECT_TRUE(stool.specialBoxCollider == nullptr);
    stool.DealSpecialBoxColliderDisable();
    stool.DealSpecialBoxColliderEnable();
    EXPECT_TRUE(Part("Stool/Unbuilt").Get<host::Sprite>()->enabled());
}

TEST_F(CastleItemsTest, AnItemWithoutStyleObjectsKeepsItsLookWhenAStyleIsAskedFor) {
    // The style objects are still children of the lamp, but the item's list of them is empty, so
    // index 1 names nothing. Hiding the unbuilt look in that case would leave the item with
    // nothing on show.
    MakeCastle({ItemNode("Lamp", {{"imageArray", json::array()}})});
    Step();
    fh::ItemAnim& lamp = Item("Lamp");
    lamp.ActiveSelectObject(1);
    EXPECT_TRUE(Shown(Part("Lamp/Unbuilt")));
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Shown(Part("Lamp/Style" + std::to_string(s))));
}

}  // namespace
