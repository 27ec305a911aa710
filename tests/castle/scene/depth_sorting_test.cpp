// The castle's depth rule, the component that applies it to sprites, trees and sorting groups, and
// the bed that is re-sorted while a character lies in it.
#include <gtest/gtest.h>

#include <string>

#include "castle/CastleItemsFixture.h"
#include "castle/scene/ChangeSortingIndex.h"
#include "castle/scene/DepthSorting.h"
#include "castle/scene/SortingLayerManager.h"

namespace {

using nlohmann::json;

// One row of the rule's table: the component's offset, the height on the screen in pixels from the
// bottom, the screen's height, and the order expected from them.
struct RuleCase {
    int offset;
    float screenY;
    int height;
    int order;
};

TEST(DepthRule, LowerOnTheScreenIsFurtherInFrontAndTheOffsetScalesWithTheScreen) {
    for (const auto& c : {RuleCase{0, 123.45f, 720, 8766}, RuleCase{36, 0, 1440, 10072}, RuleCase{1, 0, 1080, 10001},
                          RuleCase{-1, 0, 1080, 9999}, RuleCase{0, -12.3f, 720, 10123}, RuleCase{0, 300.0f, 720, 7000},
                          RuleCase{0, 300.1f, 720, 6999}, RuleCase{50, 300.0f, 1440, 7100},
                          RuleCase{50, 300.1f, 1440, 7099}}) {
        EXPECT_EQ(fh::DepthSortingOrder(c.offset, c.screenY, c.height), c.order)
            << c.offset << " at " << c.screenY << " of " << c.height;
    }
}

// Builds small object trees from JSON, steps the engine so that their components run, and reads
// the orders back by path. Sprites start at -7, which no expected result of the rule equals, so a
// sprite still at -7 was left alone. Places are given as screen heights through AtScreenY, and a
// height of 300.5 takes 3005 off the 10000.
class DepthSortingTest : public CastleItemsTest {
protected:
    host::Object* Make(json node) { return host::InstantiateJson(node, nullptr, "test"); }
    // The Sprite is always the first component and the extra ones follow it, which the bed's test
    // relies on when it sets the order through index 0.
    static json SpriteAt(const std::string& name, host::Vec3 local, json more = json::array()) {
        json comps = json::array({{{"type", "Sprite"}, {"sortingOrder", -7}}});
        for (auto& c : more) comps.push_back(c);
        return {{"name", name}, {"position", {local.x, local.y, local.z}}, {"components", comps}};
    }
    // The path must name an existing object with a Sprite, as neither lookup is checked.
    int Order(const char* path) { return engine().Find(path)->Get<host::Sprite>()->sortingOrder; }
    int GroupOrder(const char* path) { return engine().Find(path)->Get<host::SortingGroup>()->sortingOrder; }
};

// The second camera stands 500 higher, so looking through it would give another order than 10000 -
// 3005 = 6995. Only when the facade has no default camera does the rule fall back to the drawing
// one.
TEST_F(DepthSortingTest, TheRuleLooksThroughTheCastlesDefaultCameraNotTheDrawingOne) {
    host::Object& drawing = engine().CreateObject("Main Camera");
    drawing.SetLocalPosition({0, 500, 0});
    drawing.Add<host::Camera>();
    EXPECT_EQ(fh::DepthSortingCamera(), depthCamera);
    // The order is optional; -1 stands for none and makes the comparison fail.
    EXPECT_EQ(fh::DepthSortingOrderAt(0, AtScreenY(300.5f)).value_or(-1), 6995);
    facade->defaultCamera.reset();
    EXPECT_EQ(fh::DepthSortingCamera(), drawing.Get<host::Camera>());
}

// As a tree, each sprite gets the root's offset of 36 but its own height: the shelf, 10 higher,
// loses 100, and the hook, 20 lower, gains 200. In single mode only the wall changes and the two
// others keep -7.
TEST_F(DepthSortingTest, ATreeTakesItsOrdersFromEachSpritesOwnPlaceOrOnlyTheObjectWhenSingle) {
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "single" : "tree");
        json root = SpriteAt("Wall", AtScreenY(300.5f), {{{"type", "ChangeSortingIndex"}, {"sortIndexOffset", 36},
                                                         {"isChangeSingle", single}}});
        root["children"] = {SpriteAt("Shelf", {0, 10, 0}), {{"name", "Hooks"}, {"active", false},
                                                             {"children", {SpriteAt("Hook", {0, -20, 0})}}}};
        host::Object* wall = Make(root);
        Step();
        // 10000 - 3005 + 36 x 720 / 720
        EXPECT_EQ(Order("Wall"), 7031);
        EXPECT_EQ(Order("Wall/Shelf"), single ? -7 : 7031 - 100);
        EXPECT_EQ(Order("Wall/Hooks/Hook"), single ? -7 : 7031 + 200);  // inactive parts too
        // The wall goes before the next round, which builds one of the same name and finds it by
        // path.
        engine().Destroy(*wall);
        Step();
    }
}

// Groups and sprites differ here: both groups take 7995 from the cart's height of 200.5, while
// each sprite is still sorted by its own, the wheel at 300.5 to 6995 and the load at 400.5 to
// 5995.
TEST_F(DepthSortingTest, WithSortingGroupsEveryVisitedGroupTakesTheOrderAtTheComponentsObject) {
    json root = {{"name", "Cart"}, {"position", {0, AtScreenY(200.5f).y, 0}},
                 {"components", {{{"type", "SortingGroup"}}, {{"type", "ChangeSortingIndex"}, {"isSortingGroup", true}}}},
                 {"children", {SpriteAt("Wheel", {0, 100, 0}, {{{"type", "SortingGroup"}}}), SpriteAt("Load", {0, 200, 0})}}};
    Make(root);
    Step();
    EXPECT_EQ(GroupOrder("Cart"), 7995);
    EXPECT_EQ(GroupOrder("Cart/Wheel"), 7995);
    EXPECT_EQ(Order("Cart/Wheel"), 6995);
    EXPECT_EQ(Order("Cart/Load"), 5995);
}

// The cup stands at 500.5 and would get 5000 by its own place. With the table as target it uses
// the table's 6995, then adds both offsets, and so ends 5 in front of the table.
TEST_F(DepthSortingTest, ATargetObjectLendsItsPlaceAndItsOffset) {
    Make(SpriteAt("Table", AtScreenY(300.5f), {{{"type", "ChangeSortingIndex"}, {"sortIndexOffset", 10}}}));
    Make(SpriteAt("Cup", AtScreenY(500.5f), {{{"type", "ChangeSortingIndex"}, {"targetObject", "Table"}, {"sortIndexOffset", 5}}}));
    Make({{"name", "Vase"}, {"position", {0, AtScreenY(500.5f).y, 0}},
          {"components", {{{"type", "SortingGroup"}}, {{"type", "ChangeSortingIndex"}, {"targetObject", "Table"}}}}});
    Step();
    EXPECT_EQ(Order("Table"), 7005);
    EXPECT_EQ(Order("Cup"), 7010);       // at the table, 10 + 5
    EXPECT_EQ(GroupOrder("Vase"), 7005);  // no sprite of its own: its group
}

// The banner's group gets the order and the pole's own sprite is not touched. The place comes from
// the pole, at 400.5, and the offset of 25 enters as 50, which gives 6045.
TEST_F(DepthSortingTest, AChangeTargetGroupCountsTheOffsetTwice) {
    Make({{"name", "Banner"}, {"position", {0, AtScreenY(300.5f).y, 0}}, {"components", {{{"type", "SortingGroup"}}}}});
    Make(SpriteAt("Pole", AtScreenY(400.5f), {{{"type", "ChangeSortingIndex"}, {"changeTarget", "Banner"}, {"sortIndexOffset", 25}}}));
    Step();
    EXPECT_EQ(GroupOrder("Banner"), 10000 - 4005 + 50);  // at the pole's place
    EXPECT_EQ(Order("Pole"), -7);
}

// Both changes are delayed, and each is checked on the last frame before it is due and on the next
// one: one second for lying down, one and a half for getting up.
TEST_F(DepthSortingTest, TheBedIsBroughtForwardASecondAfterLyingDownAndBackAfterGettingUp) {
    SetScreenHeight(1440);
    json bed = SpriteAt("Bed", AtScreenY(400.5f));
    // A fixed order for the bed itself. It has no sorting component, so this stays 6000 and the
    // blanket's way back can be told from it.
    bed["components"][0]["sortingOrder"] = 6000;
    bed["children"] = json::array({SpriteAt("Blanket", {0, -100, 0})});
    Make(bed);
    Make({{"name", "SortingLayerManager"},
          {"components", {{{"type", "SortingLayerManager"}, {"purpleBedSprite", "Bed/Blanket"}}}}});
    fh::SortingLayerManager* manager = fh::SortingLayerManager::Instance();
    ASSERT_NE(manager, nullptr);
    manager->ChangePurpleBedSortingLayer();
    Step(Frames(1) - 1);
    EXPECT_EQ(Order("Bed/Blanket"), -7);
    Step();
    // The blanket is 100 below the bed, at 300.5, so its place gives 6995. The offset of 200
    // doubles on a 1440 screen, and the sum is 7395.
    EXPECT_EQ(Order("Bed/Blanket"), 200 * 1440 / 720 + 10000 - 3005);
    manager->RecoverPurpleBedSortingLayer();
    Step(Frames(1.5) - 1);
    EXPECT_EQ(Order("Bed/Blanket"), 7395);
    Step();
    // Getting up does not bring back the blanket's first order of -7: it is put one above the
    // bed's sprite, 6000 + 1.
    EXPECT_EQ(Order("Bed/Blanket"), 6001);
}

// Two ways for the bed to be incomplete: a path that leads nowhere, which is reported on stderr
// under the field's name, and a blanket whose parent has no sprite, which is not reported. In
// both, getting up must leave the blanket's order as it is.
TEST_F(DepthSortingTest, WithoutItsBedOrTheBedsOwnSpriteTheManagerDoesNothing) {
    Make({{"name", "Frame"}, {"children", json::array({SpriteAt("Blanket", AtScreenY(300.5f))})}});
    for (const char* bed : {"Nowhere", "Frame/Blanket"}) {
        SCOPED_TRACE(bed);
        // The capture has to begin before the manager is made, because the message is written
        // while it is being created.
        testing::internal::CaptureStderr();
        host::Object* m = Make({{"name", "SortingLayerManager"},
                                {"components", {{{"type", "SortingLayerManager"}, {"purpleBedSprite", bed}}}}});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("purpleBedSprite") != std::string::npos, std::string(bed) == "Nowhere") << err;
        fh::SortingLayerManager::Instance()->RecoverPurpleBedSortingLayer();
        Step(Frames(2));
        EXPECT_EQ(Order("Frame/Blanket"), -7);  // the frame has no sprite to lie above
        // Removed so that the next round's Instance() is the manager made with the other path.
        engine().Destroy(*m);
        Step();
    }
}

}  // namespace
