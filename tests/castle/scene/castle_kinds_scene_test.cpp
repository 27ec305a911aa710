// The castle's items of the picker-less, grouped, staged and singly animated kinds as the game ships
// them: each stands at its place with its kind, a press area exactly when a long press may open the
// picker on it, style names in the item table and the authored parts its build needs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/items/ItemAnim.h"
#include "castle/items/ItemGroup.h"
#include "castle/items/GroupSingleTweenItem.h"
#include "castle/items/ItemSelectWithDiffEffect.h"
#include "castle/items/ItemStageAnim.h"
#include "castle/items/Item_Select_GroupWIthStage.h"
#include "castle/scene/CastleManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/press_area.h"
#include "host/resources.h"

namespace {

// Room and item are 0-based places, as GetItem takes them. The item's own roomID and itemID, and
// the save's keys, are one higher: the Dresser at {1, 2} answers to room 2, item 3.
struct Kind {
    int room, item;
    const char* name;
    const char* type;
    bool selects;  // asks for a style, so a long press may open the picker
};

// One row per item, walked by a single test. The type must match TypeName() letter for letter, odd
// capitals included. Places 0:4, 0:5 and 5:0 are not listed here; the floor, wall and lawn
// standing there have their own tests in castle_restyle_scene_test.cpp.
const std::vector<Kind> kKinds = {
    {0, 0, "Rug", "ItemAnim", false},
    {0, 1, "Chandelier", "ItemAnim", false},
    {0, 2, "Bench", "ItemSelect", true},
    {0, 3, "Rubble", "ItemAnim", false},
    {0, 6, "Cobwebs", "ItemFadeOut", false},
    {1, 0, "Mirror", "ItemSelect", true},
    {1, 1, "Wardrobe", "ItemSelectSingleAnim", true},
    {1, 2, "Dresser", "ItemFixedSelected", true},
    {1, 3, "Curtains", "ItemFadeIn", false},
    {1, 4, "Vanity", "ItemSelectWithDiffEffect", true},
    {2, 0, "Shelves", "Item_Select_Group", true},
    {2, 1, "Stove", "ItemDesignAnim", false},
    {2, 2, "Pantry", "ItemSelectWithDiffEffect", true},
    {3, 0, "BanquetTable", "Item_Select_GroupWIthStage", true},
    {3, 1, "Banners", "ItemSingleAnim", false},
    {3, 2, "Hearth", "ItemStageAnim", false},
    {4, 0, "Bookcases", "Item_group", false},
};

// Looks at the object's own behaviours and not at its children, so a press area on a child such as
// the Mirror's frame does not count. The dynamic_cast also accepts classes derived from PressArea.
bool HasPressArea(const host::Object& o) {
    for (const auto& b : o.behaviours())
        if (dynamic_cast<const host::PressArea*>(b.get())) return true;
    return false;
}

TEST_F(CastleSceneTest, EveryItemOfTheseKindsStandsAtItsPlaceAndOnlyTheSelectingOnesTakeAPress) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    ASSERT_NE(castle, nullptr);
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        fh::ItemAnim* item = castle->GetItem(k.room, k.item);
        // An ASSERT leaves the whole test, so a missing item ends the walk here and the rows after
        // it go unchecked. The EXPECT lines below let the walk go on.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->object().name, k.name);
        EXPECT_EQ(item->TypeName(), k.type);
        EXPECT_EQ(item->JudgeIsSelectItem(), k.selects);
        // Compared with the flag rather than just expected true, so a press area on an item that
        // takes no style fails as well as a missing one on an item that does.
        EXPECT_EQ(HasPressArea(item->object()), k.selects);
        // The item table is asked by the 0-based place and answers with one string of names parted
        // by semicolons. Every item needs at least one name, a selecting one exactly three, one
        // per style and icon.
        const auto names = SplitList(fh::PlotItemAniManager::Instance()->GetItemNameWithID(k.room, k.item), ';');
        EXPECT_FALSE(names.empty());
        if (k.selects) {
            EXPECT_EQ(names.size(), 3u);
            EXPECT_EQ(item->iconImageArray.size(), 3u);
        }
        // Groups keep their style objects on their pieces, other items on themselves, so the two
        // are checked apart. The type is a plain character pointer, hence the std::string around
        // the name below: it makes the comparison one of text and not of addresses.
        if (auto* group = dynamic_cast<fh::ItemGroup*>(item)) {
            // Every place of a group holds a piece with a style object for each style it may take.
            const std::size_t styles = k.type == std::string("Item_Select_GroupWIthStage") ? 6 : k.selects ? 3 : 1;
            // An empty group would pass the loop below with nothing checked.
            ASSERT_FALSE(group->groupItems.empty());
            for (const auto& piece : group->groupItems) {
                ASSERT_NE(piece, nullptr);
                // A selecting group needs the exact count: three per piece, or six for the staged
                // one, which is three styles in each of two stages. A group that takes no style
                // needs at least one and may have more.
                if (k.selects) ASSERT_EQ(piece->imageArray.size(), styles) << piece->object().name;
                else ASSERT_GE(piece->imageArray.size(), styles) << piece->object().name;
                for (const auto& style : piece->imageArray) EXPECT_NE(style, nullptr);
                EXPECT_NE(piece->originalImage, nullptr);
            }
        } else {
            EXPECT_NE(item->originalImage, nullptr);
            if (k.selects) {
                ASSERT_EQ(item->imageArray.size(), 3u);
                for (const auto& style : item->imageArray) ASSERT_NE(style, nullptr);
            }
        }
    }
}

TEST_F(CastleSceneTest, TheDresserIsTheTutorialsItemWithItsEffectAndItsExtraPressArea) {
    fh::ItemAnim* dresser = fh::CastleManager::Instance()->GetItem(1, 2);
    ASSERT_NE(dresser, nullptr);
    // Place 1:2 counted from one: room 2, item 3.
    EXPECT_EQ(dresser->roomID, 2);
    EXPECT_EQ(dresser->itemID, 3);
    ASSERT_NE(dresser->specialBoxCollider, nullptr);
    EXPECT_NE(engine().Find("Land/Bedroom/Dresser/Sparkles"), nullptr);
    // The effect is authored under the item but must start hidden.
    EXPECT_FALSE(engine().Find("Land/Bedroom/Dresser/Sparkles")->activeSelf());
    // The builders of the animated items play their state for a stated time.
    for (const char* builder : {"Land/Bedroom/Dresser/Body", "Land/Bedroom/Wardrobe/Body"}) {
        auto* animator = engine().Find(builder)->Get<host::Animator>();
        ASSERT_NE(animator, nullptr) << builder;
        // The animator rests disabled when the castle opens. Its default state must still have a
        // clip longer than half a second, because the build takes its playing time from that
        // state.
        EXPECT_FALSE(animator->enabled());
        EXPECT_GT(animator->ClipLength(animator->defaultState), 0.5f);
    }
}

TEST_F(CastleSceneTest, TheBanquetTablesSecondStageWaitsAfterItsFirstStagesMinimum) {
    auto* table = dynamic_cast<fh::Item_Select_GroupWIthStage*>(fh::CastleManager::Instance()->GetItem(3, 0));
    ASSERT_NE(table, nullptr);
    // One entry per stage, in stage order, so the second stage's time is the 2.
    EXPECT_EQ(table->stageTotalWaitTimeArray, (std::vector<float>{3, 2}));
}

TEST_F(CastleSceneTest, TheHearthHasAnImageOfPiecesAndTemplatesForEachOfItsThreeStages) {
    auto* hearth = dynamic_cast<fh::ItemStageAnim*>(fh::CastleManager::Instance()->GetItem(3, 2));
    ASSERT_NE(hearth, nullptr);
    // Entry 0 is no stage's image. Stage n, counted from 0, has its pieces under entry n + 1, so
    // three stages need four entries.
    ASSERT_EQ(hearth->imageArray.size(), 4u);
    bool someHidden = false;
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        const auto& pieces = hearth->imageArray[static_cast<std::size_t>(stage + 1)]->children();
        EXPECT_GE(pieces.size(), 2u);
        EXPECT_LE(pieces.size(), 4u);
        // One flag gathers over all three stages, so a single piece that starts hidden in any of
        // them is enough.
        for (const auto& p : pieces) someHidden = someHidden || !p->activeSelf();
    }
    EXPECT_TRUE(someHidden);
    EXPECT_EQ(hearth->effectObjArray1.size(), 2u);
    EXPECT_EQ(hearth->changeTextureImageArray1.size(), 3u);
    // The braces hold pointers to the three lists, so the loop reads the item's own lists without
    // copying them.
    for (const auto* list : {&hearth->effectObjArray1, &hearth->effectObjArray2, &hearth->effectObjArray3})
        for (const auto& path : *list) {
            auto t = host::Resources::LoadJson(path);
            ASSERT_TRUE(t.has_value()) << path;
            // Just the first component is looked at, so the script must come first in each
            // template. A component without a type reads as an empty string and fails the
            // comparison.
            EXPECT_EQ((*t)["components"][0].value("type", ""), "ChangeTexture") << path;
        }
}

TEST_F(CastleSceneTest, TheGroupsMixThePieceKindsTheyAreMadeOf) {
    // Gives the type names in the order of groupItems. A place with no group gives an empty list
    // and a null piece an empty name, so either shows up as a failed comparison below instead of a
    // crash.
    auto kinds = [](int room, int item) {
        std::vector<std::string> out;
        auto* group = dynamic_cast<fh::ItemGroup*>(fh::CastleManager::Instance()->GetItem(room, item));
        if (group)
            for (const auto& piece : group->groupItems) out.push_back(piece ? piece->TypeName() : "");
        return out;
    };
    EXPECT_EQ(kinds(2, 0), (std::vector<std::string>{"GroupSingleItem", "GroupSingleItem", "GroupSIngleAnim"}));
    EXPECT_EQ(kinds(3, 0), (std::vector<std::string>{"GroupSingleItem", "GroupSingleTweenItem", "GroupSingleTweenItem"}));
    EXPECT_EQ(kinds(4, 0), (std::vector<std::string>{"GroupSingleSelectAnimation", "Item_Single_Diff_Effect", "GroupSingleItem"}));
    auto* dishes = engine().Find("Land/GreatHall/BanquetTable/Dishes")->Get<fh::GroupSingleTweenItem>();
    auto* cloth = engine().Find("Land/GreatHall/BanquetTable/Cloth")->Get<fh::GroupSingleTweenItem>();
    // Both pieces are of the same class and differ by this flag alone here, so the class name
    // checked above cannot tell them apart.
    EXPECT_TRUE(dishes->isPlayAnim);
    EXPECT_FALSE(cloth->isPlayAnim);
    EXPECT_TRUE(engine().Find("Land/Library/Bookcases/Candles")->Get<fh::GroupSingleItem>()->isEffectAlwayShow);
}

TEST_F(CastleSceneTest, TheDressedItemsCarryATemplatePerStyleAndOnlyTheVanityShowsItsStyleAfter) {
    // The Vanity at 1:4 and the Pantry at 2:2 share a class; the third value is what both of the
    // flags checked below must be.
    for (const auto& [room, item, after] : std::vector<std::tuple<int, int, bool>>{{1, 4, true}, {2, 2, false}}) {
        auto* dressed = dynamic_cast<fh::ItemSelectWithDiffEffect*>(fh::CastleManager::Instance()->GetItem(room, item));
        ASSERT_NE(dressed, nullptr);
        SCOPED_TRACE(dressed->object().name);
        EXPECT_EQ(dressed->isImageAfterEffectShow, after);
        EXPECT_EQ(dressed->isSpecialLocateAnim, after);
        // The effects and the offsets are matched by style, so each list needs three entries. The
        // size is asserted first because an empty list would pass the loop below unseen.
        ASSERT_EQ(dressed->effectArray.size(), 3u);
        EXPECT_EQ(dressed->positionOffset.size(), 3u);
        for (const auto& path : dressed->effectArray) {
            auto t = host::Resources::LoadJson(path);
            ASSERT_TRUE(t.has_value()) << path;
            EXPECT_EQ((*t)["components"][0].value("type", ""), "ChangeTexture") << path;
        }
    }
}

// Turns seconds into frames at 64 a second, rounded to the nearest: 2.5 s is 160 frames. Adding a
// half before the cut rounds correctly for times of zero and up.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

// The Great hall is out of sight when the castle opens: the developer build brings it into view.
class BanquetSecondStageTest : public CastleSceneTest {
protected:
    // The save counts from one and the run from zero, so {4, 1, 1} here and {3, 0, 2} below name
    // the same table. It is saved in style 1 of its first stage, and the run asks for stage 2.
    void PrepareRecord(fh::UserData& d) override { d.unlockItemInfo.push_back(fh::ItemUnlockInfo{4, 1, 1}); }
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{3, 0, 2}; }
};

TEST_F(BanquetSecondStageTest, TheSecondStageShowsEveryPiecesFeastInView) {
    host::Object* carved = engine().Find("Land/GreatHall/BanquetTable/Dishes/Carved");
    host::Object* feast = engine().Find("Land/GreatHall/BanquetTable/Dishes/Carved feast");
    ASSERT_NE(feast, nullptr);
    EXPECT_TRUE(carved->activeSelf());
    // The plot flag may still be true from before the build, so the test first waits for it to
    // turn false. Waiting straight for the end could succeed before anything had begun.
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(3)));
    Step(2);
    EXPECT_TRUE(feast->activeSelf());
    EXPECT_FALSE(carved->activeSelf());
    // The second stage's own wait is 2, so the 2.5 s limit leaves it a little room.
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(2.5)));
    const host::Vec3 at = host::Camera::Main()->WorldToScreen(feast->position());
    // Just the height is checked: the feast must lie between the bottom and the top edge of the
    // screen.
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, static_cast<float>(host::Camera::Main()->pixelHeight()));
    // The data in memory is dropped first, so the value read next has to come from what was saved.
    fh::UserDataManager::ResetForTests();
    // The second stage's styles follow the three of the first, so style 1 is saved as 3 + 1 = 4.
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(4, 1), 4);
}

// Each run of a stage keeps the last: the Hearth grows stage by stage across runs.
class HearthStageTest : public CastleSceneTest {
protected:
    // Room 4, item 3 is place 3:2 of the run below. The saved 0 means the first stage stands,
    // which is why Stage0 is expected to show before the build.
    void PrepareRecord(fh::UserData& d) override { d.unlockItemInfo.push_back(fh::ItemUnlockInfo{4, 3, 0}); }
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{3, 2, 2}; }
};

TEST_F(HearthStageTest, TheSecondStageFollowsTheFirstAndIsSaved) {
    EXPECT_TRUE(engine().Find("Land/GreatHall/Hearth/Stage0")->activeSelf());
    ASSERT_TRUE(engine().StepUntil([] { return !fh::PlotManager::isPlotFinish; }, Frames(3)));
    // A second wait, for the end, which has meaning once the first has seen the build begin.
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3)));
    EXPECT_TRUE(engine().Find("Land/GreatHall/Hearth/Stage1")->activeSelf());
    // The new stage takes the place of the old one, so the two must not show together.
    EXPECT_FALSE(engine().Find("Land/GreatHall/Hearth/Stage0")->activeSelf());
    fh::UserDataManager::ResetForTests();
    // The Hearth has no styles, so its saved number is simply the last stage built, counted from
    // 0: the second stage is 1.
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(4, 3), 1);
}

}  // namespace
