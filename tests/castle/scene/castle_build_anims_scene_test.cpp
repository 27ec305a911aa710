// The castle's step-animated builds and its table-driven items as the game ships them: the
// cobwebs, the curtains and the stove build as cutscenes of one action would and stay built; the
// weathervane bobs by itself; the Library's portrait, bell-pull and rug read the item table.
#include <gtest/gtest.h>

#include <string>

#include "castle/CastleSceneFixture.h"
#include "castle/items/Item.h"
#include "castle/items/ItemDesignAnim.h"
#include "castle/items/ItemFadeIn.h"
#include "castle/items/ItemFadeOut.h"
#include "castle/items/ItemManager.h"
#include "castle/items/ItemSelect.h"
#include "castle/items/SelectItemUIManager.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "host/components.h"
#include "host/tilemap.h"
#include "host/ui_input.h"

namespace {

// Reads the built castle scene through its managers and steps the engine to observe motion and
// builds. The plain castle fixture covers resting state, idle motion and the press on the
// bell-pull, while three derived fixtures choose one build each in PrepareRun. Those build tests
// first wait for isPlotFinish to turn false, then sample the effect, then wait for it to turn
// true. Durations are given in seconds and rounded to steps at 64 per second, so 1.6 s becomes 102
// steps.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

TEST_F(CastleSceneTest, TheStepAnimatedItemsStandAtTheirPlacesAndThePortraitReadsTheTable) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    EXPECT_NE(dynamic_cast<fh::ItemFadeOut*>(castle->GetItem(0, 6)), nullptr);
    EXPECT_NE(dynamic_cast<fh::ItemFadeIn*>(castle->GetItem(1, 3)), nullptr);
    auto* stove = dynamic_cast<fh::ItemDesignAnim*>(castle->GetItem(2, 1));
    ASSERT_NE(stove, nullptr);
    // A cast to ItemDesignAnim also succeeds for classes derived from it, so the fade-in kind has
    // to be ruled out separately.
    EXPECT_EQ(dynamic_cast<fh::ItemFadeIn*>(stove), nullptr);
    for (fh::ItemAnim* item : {castle->GetItem(0, 6), castle->GetItem(1, 3), castle->GetItem(2, 1)}) {
        SCOPED_TRACE(item->object().name);
        EXPECT_FALSE(item->JudgeIsSelectItem());
        EXPECT_NE(item->originalImage, nullptr);
        // An empty list would let the label loop below pass without checking anything.
        ASSERT_FALSE(item->imageArray.empty());
        for (const auto& style : item->imageArray) EXPECT_FALSE(style->Get<host::Sprite>()->label.empty());
    }
    // The stove's parts nest, so its squash compounds.
    EXPECT_NE(engine().Find("Land/Kitchen/Stove/Unbuilt/Pipe/Cap"), nullptr);
    EXPECT_EQ(engine().Find("Land/Antechamber/Cobwebs/Unbuilt")->ChildCount(), 5u);

    fh::ItemManager* items = fh::ItemManager::Instance();
    ASSERT_NE(items, nullptr);
    fh::Item* portrait = items->GetItemInfo(1);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->object().Path(), "Land/Library/Portrait");
    EXPECT_TRUE(portrait->configData->IsShake);
    // The empty middle entry keeps its index, so the third picture stays at 2 instead of moving
    // down to 1.
    EXPECT_TRUE(portrait->imageArray[0].has_value());
    EXPECT_FALSE(portrait->imageArray[1].has_value());  // "a;;c"
    EXPECT_TRUE(portrait->imageArray[2].has_value());
    EXPECT_TRUE(engine().Find("Land/Library/Portrait/Knight")->activeInHierarchy());
    // The rug shows style 1's tiles where its default tiles were.
    fh::Item* rug = items->GetItemInfo(2);
    ASSERT_NE(rug, nullptr);
    int moss = 0, plain = 0;
    for (const auto& [cell, tile] : rug->tileMap->tiles()) {
        moss += tile->name == "Wallpaper/Tile/RugMoss";
        plain += tile->name == "Wallpaper/Tile/RugPlain";
    }
    // At least one moss tile is required, because a tilemap with no tiles would also satisfy the
    // plain count of zero.
    EXPECT_GT(moss, 0);
    EXPECT_EQ(plain, 0);
}

TEST_F(CastleSceneTest, TheWeathervaneBobsByItselfAndEndsNoBuild) {
    host::Object* vane = engine().Find("Land/Garden/Weathervane/Vane");
    ASSERT_NE(vane, nullptr);
    const float rest = vane->position().y;
    float highest = rest;
    // The peak is tracked over all 102 steps, since a single sample could land when the vane is
    // back near its rest height.
    for (int f = 0; f < Frames(1.6); ++f) {
        Step();
        highest = std::max(highest, vane->position().y);
    }
    EXPECT_GT(highest, rest + 0.03f);
}

TEST_F(CastleSceneTest, TheBellPullOpensThePickerForThePortrait) {
    auto* bar = fh::CastleSceneUIManager::Instance();
    // A mask that is missing or inactive counts as gone; the press waits until then, for up to 320
    // steps.
    ASSERT_TRUE(engine().StepUntil([bar] { return !bar->Mask || !bar->Mask->activeInHierarchy(); }, Frames(5)));
    Step(Frames(1));
    fh::Item* portrait = fh::ItemManager::Instance()->GetItemInfo(1);
    ASSERT_NE(portrait, nullptr);
    auto* bell = engine().Find("Land/Library/BellPull/Tassel");
    host::PressAt(host::Camera::Main()->WorldToCanvas(bell->position()));
    Step(2);
    // Releasing at the pointer's current position keeps press and release on the same point.
    host::ReleaseAt(engine().input().pointer.position);
    Step();
    EXPECT_TRUE(bar->GetSelectItemUIStatu());
    // The press lands on the bell-pull, yet the picker must hold the portrait's ItemSelect.
    EXPECT_EQ(bar->SelectItemUI->selectItem.get(), portrait->object().Get<fh::ItemSelect>());
}

class CobwebsBuildTest : public CastleSceneTest {
protected:
    // Room and item count from zero here, as in GetItem(0, 6); the saved unlock entry counts from
    // one, hence (1, 7) in the test.
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{0, 6, 0}; }
};

TEST_F(CobwebsBuildTest, TheWebsLiftOffOneByOneOverTheGarlandAndStayGone) {
    // isPlotFinish is also true before the cutscene begins, so waiting for the end first would
    // succeed at once.
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(3)));
    host::Object* garland = engine().Find("Land/Antechamber/Cobwebs/Garland");
    host::Object* first = engine().Find("Land/Antechamber/Cobwebs/Unbuilt/Web0");
    host::Object* last = engine().Find("Land/Antechamber/Cobwebs/Unbuilt/Web4");
    const float firstY = first->position().y, lastY = last->position().y;
    Step(Frames(1));
    EXPECT_TRUE(garland->activeInHierarchy());
    EXPECT_GT(first->position().y, firstY + 0.1f);
    EXPECT_FLOAT_EQ(last->position().y, lastY);  // its turn comes 2 s after the first
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(4)));
    // The cutscene ends while the webs' parent is still active; it is switched off within the next
    // 134 steps.
    EXPECT_TRUE(engine().Find("Land/Antechamber/Cobwebs/Unbuilt")->activeInHierarchy());
    Step(Frames(2.1));
    EXPECT_FALSE(engine().Find("Land/Antechamber/Cobwebs/Unbuilt")->activeInHierarchy());
    // Dropping the in-memory data first makes the next read show what was saved; a build that
    // saved nothing reads -1.
    fh::UserDataManager::ResetForTests();
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 7), 0);
}

class CurtainsBuildTest : public CastleSceneTest {
protected:
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{1, 3, 0}; }
};

TEST_F(CurtainsBuildTest, TheCurtainsFadeInThenShowTheirFirstStyle) {
    host::Sprite* unbuilt = engine().Find("Land/Bedroom/Curtains/Unbuilt")->Get<host::Sprite>();
    EXPECT_FLOAT_EQ(unbuilt->color.a, 0);  // not there yet
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(3)));
    // 51 steps in, the alpha must be strictly partial, so a picture that snaps straight to full or
    // stays hidden fails.
    Step(Frames(0.8));
    EXPECT_GT(unbuilt->color.a, 0.2f);
    EXPECT_LT(unbuilt->color.a, 0.8f);
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3)));
    EXPECT_TRUE(engine().Find("Land/Bedroom/Curtains/Rose")->activeInHierarchy());
    EXPECT_FALSE(engine().Find("Land/Bedroom/Curtains/Unbuilt")->activeInHierarchy());
}

class StoveBuildTest : public CastleSceneTest {
protected:
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{2, 1, 0}; }
};

TEST_F(StoveBuildTest, TheStoveSquashesAndStretchesThenShowsItsFirstStyle) {
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(3)));
    host::Object* cap = engine().Find("Land/Kitchen/Stove/Unbuilt/Pipe/Cap");
    float narrowest = 1, widest = 1;
    // The loop stops at the finish or after 192 steps, so the assertion after it tells a completed
    // build from a timeout.
    for (int f = 0; f < Frames(3) && !fh::PlotManager::isPlotFinish; ++f) {
        Step();
        narrowest = std::min(narrowest, cap->lossyScale().x);
        widest = std::max(widest, cap->lossyScale().x);
    }
    ASSERT_TRUE(fh::PlotManager::isPlotFinish);
    // Four nested transforms at 0.95 and then 1.05 each.
    EXPECT_LT(narrowest, 0.95f * 0.95f * 0.95f);
    // Three factors of 1.05 give about 1.158 and four about 1.216, so the cap passes only if more
    // than three levels compound, with room for a peak that falls between steps.
    EXPECT_GT(widest, 1.05f * 1.05f * 1.05f);
    EXPECT_TRUE(engine().Find("Land/Kitchen/Stove/Iron")->activeInHierarchy());
}

}  // namespace
