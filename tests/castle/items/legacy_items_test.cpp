// The table-driven items of the older castle: the item table and its manager, an Item's style
// slots, built look, tile swap, pop and long press with the eight-segment indicator, the press area
// that opens the picker for item 1, the tile sweep, and the build step's hide and show.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "castle/PickerFixture.h"
#include "castle/items/Item.h"
#include "castle/items/ItemManager.h"
#include "castle/items/ItemPress.h"
#include "castle/items/SelectItemImage.h"
#include "castle/items/TileManager.h"
#include "core/app/InitGame.h"
#include "host/platform.h"
#include "host/tilemap.h"

namespace {

using nlohmann::json;

// Ids: 1 the portrait (styles "a;;c", pops), 2 the rug's tiles, 3 cleared when built, 4 keeps an
// effect under its parent, 5 a malformed effect place; id 1 again at the end.
constexpr const char* kTable = R"js({"data": [
  {"ID": 1, "ItemType": 0, "Name": "Portrait", "IconImage": "i0;i1", "Image": "Knight;;Landscape", "Tile": "",
   "ImageName": "n0;n1;n2", "Effect": "", "EffectAlwayShow": 0, "CleanFlag": 0, "IsShake": true},
  {"ID": 2, "ItemType": 1, "Name": "Rug", "Image": "", "Tile": "RugPlain;RugRose;RugMoss;RugGold",
   "Effect": "Effects/Bloom|0*0*0)", "IsShake": false},
  {"ID": 3, "ItemType": 0, "Name": "Dust", "Image": "Knight", "CleanFlag": 1},
  {"ID": 4, "ItemType": 0, "Name": "Lamp", "Image": "Knight", "Effect": "Effects/Glow|0.5*0.25*9)", "EffectAlwayShow": 1},
  {"ID": 5, "ItemType": 0, "Name": "Bad lamp", "Image": "Knight", "Effect": "Effects/Glow|0.5*x*0)", "EffectAlwayShow": 1},
  {"ID": 1, "ItemType": 0, "Name": "Second portrait", "Image": ""}]})js";

// The sweep's effect: lets the next cell start after 0.125 s and says it is over at 0.5 s.
constexpr const char* kBloom = R"({"name": "Bloom", "components": [{"type": "TileManagerEvent"},
  {"type": "Animator", "defaultState": "bloom", "clips": [{"name": "bloom", "length": 0.5, "events": [
    {"time": 0.125, "function": "StartNextAnim"}, {"time": 0.5, "function": "FinishOneAni"}]}]}]})";

// Shared set-up for the table-driven items. Each test instantiates small rooms from JSON and steps
// the engine so that the new components start. The table, the effects, the indicator and the atlas
// are all in place by then, because an Item resolves its row, its sprites and its look as it
// starts.
class LegacyItemsTest : public PickerTest {
protected:
    // The order matters: the asset texts are written first, then the atlas holder and the manager
    // are created, and the closing Step starts the manager before a test adds its first item.
    void SetUp() override {
        PickerTest::SetUp();
        host::ForgetLoadedTiles();
        Write("Config/Item/ItemConfig", kTable);
        Write("Effects/Bloom", kBloom);
        Write("Effects/Glow", R"({"name": "Glow", "components": [{"type": "Sprite", "picture": "Fx/Glow"}]})");
        Write("Prefabs/UI/SelectItemImage", Segments());
        Write("Atlas/Legacy", R"({"sprites": {"Knight": {"picture": "Portraits/Knight", "label": "Knight"},
                                              "Landscape": {"picture": "Portraits/Landscape"}}})");
        // The start-up controller holds the atlases; it is not started, so it loads nothing else.
        init = &loopObject->Add<fh::InitGame>();
        // Disabled before the Step below, since a component's start would otherwise run there. The
        // atlas is then assigned by hand on the next line.
        init->SetEnabled(false);
        init->bedRoomAtlas = fh::SpriteAtlas::Load("Atlas/Legacy");
        manager = &engine().CreateObject("ItemManager").Add<fh::ItemManager>();
        Step();
    }
    void TearDown() override {
        // The device is shared between tests, and the indicator test overwrites its screen size
        // through Mutable(); reloading keeps that size from reaching the next test.
        host::Device::Reload();
        host::ForgetLoadedTiles();
        PickerTest::TearDown();
    }
    // Builds the indicator prefab as text: a root whose SelectItemImage lists S0 to S7 by name,
    // and eight UiImage children with those same names. The two lists are filled in one loop so
    // that they stay in step.
    static std::string Segments() {
        json t = {{"name", "SelectItemImage"}, {"components", {{{"type", "SelectItemImage"}}}}};
        for (int i = 0; i < 8; ++i) {
            t["components"][0]["showImageArray"].push_back("S" + std::to_string(i));
            t["children"].push_back({{"name", "S" + std::to_string(i)}, {"components", {{{"type", "UiImage"}}}}});
        }
        return t.dump();
    }

    // A sprite item at world (x, y) of table id `id`, with its press area, and (unless told not to)
    // the restylable item whose style objects it shows.
    host::Object& SpriteItem(const std::string& name, int id, int selectImage, float x = 0, float y = 0,
                             bool withSelect = true) {
        // SelectNode supplies the Style0 to Style2 objects and the restylable item. Without it the
        // node starts bare, so the press area has to be added by hand on the next line.
        json node = withSelect ? SelectNode(name, x, y) : json{{"name", name}, {"position", {x, y, 0}}};
        if (!withSelect) node["components"] = {{{"type", "PressArea"}, {"size", {1, 1}}}};
        node["components"].insert(node["components"].begin(),
                                  json{{"type", "Sprite"}, {"picture", "Frames/" + name}, {"color", "#808080"}});
        // Appended last, behind the components from SelectNode, because the restylable item has to
        // start first: the Item takes its style objects from it.
        node["components"].push_back({{"type", "Item"}, {"itemID", id}, {"selectImage", selectImage}});
        // Every call makes a root "Library" of its own, so several may stand side by side in one
        // test. Item names must differ, as the lookup below goes by path.
        json room = {{"name", "Library"}, {"position", {0, 0, 0}}, {"children", {node}}};
        host::InstantiateJson(room, nullptr, "test");
        Step();
        return *engine().Find("Library/" + name);
    }
    // The rug: a grid of 1 x 1 cells with its tile map; "p" plain, "r" rose, "m" moss, "g" gold, "x" stone.
    host::Object& Rug(int selectImage, const std::vector<std::string>& rows) {
        json palette = {{"p", "Wallpaper/Tile/RugPlain"}, {"r", "Wallpaper/Tile/RugRose"}, {"m", "Wallpaper/Tile/RugMoss"},
                        {"g", "Wallpaper/Tile/RugGold"}, {"x", "Wallpaper/Tile/Stone"}};
        // The TileManager finds its grid by the path "Library/Rug", so the names of the root and
        // of the grid object cannot change without changing this too. The map itself sits 0.25 to
        // the right of its grid.
        json tiles = {{"name", "Tiles"}, {"position", {0.25, 0, 0}},
                      {"components", {{{"type", "Tilemap"}, {"tiles", {{"origin", {0, 0}}, {"palette", palette}, {"rows", rows}}}},
                                      {{"type", "Item"}, {"itemID", 2}, {"selectImage", selectImage}},
                                      {{"type", "TileManager"}, {"grid", "Library/Rug"}}}}};
        json rug = {{"name", "Rug"}, {"position", {10, 0, 0}}, {"components", {{{"type", "Grid"}}}}, {"children", {tiles}}};
        host::InstantiateJson(json{{"name", "Library"}, {"children", {rug}}}, nullptr, "test");
        Step();
        return *engine().Find("Library/Rug/Tiles");
    }
    // The rows of the tile map as letters, bottom row first.
    std::vector<std::string> Letters(host::Object& tiles) {
        auto* map = tiles.Get<host::Tilemap>();
        const host::CellBounds b = map->cellBounds();
        std::vector<std::string> rows;
        // The upper bounds are exclusive: two rows starting at y = 0 give y = 0 and 1. That is the
        // order in which Rug takes its rows, so input and result compare letter for letter.
        for (int y = b.min.y; y < b.max.y; ++y) {
            std::string row;
            for (int x = b.min.x; x < b.max.x; ++x) {
                host::TilePtr t = map->GetTile({x, y});
                const std::string n = t ? t->name : "";
                // "Wallpaper/Tile/Rug" is 18 characters long, so index 18 is the first letter of
                // the style: "Wallpaper/Tile/RugMoss" gives 'm'. Stone does not follow that
                // pattern and is handled before it; an empty cell becomes '.'.
                row += n.empty() ? '.' : n == "Wallpaper/Tile/Stone" ? 'x' : static_cast<char>(std::tolower(n[18]));
            }
            rows.push_back(row);
        }
        return rows;
    }
    fh::Item& ItemOf(host::Object& o) { return *o.Get<fh::Item>(); }
    // The style object of a sprite item that shows, -1 for none.
    static int StyleOf(host::Object& o) {
        int shown = -1;
        // Only for items made with SelectNode: the result of Find is used unchecked. If several
        // styles showed at once, the highest index would be returned.
        for (int s = 0; s < 3; ++s)
            if (o.Find("Style" + std::to_string(s))->activeInHierarchy()) shown = s;
        return shown;
    }
    // Counts the segments whose own active flag is set. The indicator must be up when this is
    // called, since UpArrow is dereferenced without a check.
    int LitSegments(fh::Item& item) {
        int n = 0;
        for (auto& s : item.UpArrow->showImageArray) n += s->object().activeSelf();
        return n;
    }

    // Both pointers refer to components owned by engine objects; SetUp fills them anew for each
    // test.
    fh::InitGame* init = nullptr;
    fh::ItemManager* manager = nullptr;
};

TEST_F(LegacyItemsTest, TheTableIsReadInOrderAndARepeatedIdKeepsItsFirstRow) {
    testing::internal::CaptureStderr();
    // SetUp has already started the manager, before stderr was captured, so the table is set once
    // more here to hear the message about the repeated id.
    manager->SetConfig(fh::ItemManager::ParseConfig(json::parse(kTable), "T").data, "T");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("item id 1 is in the table twice"), std::string::npos) << err;
    // Six rows but five distinct ids: the list keeps both rows of id 1, while lookups by id go to
    // the first, hence "Portrait" and not "Second portrait".
    ASSERT_EQ(manager->itemConfig.size(), 6u);
    EXPECT_EQ(manager->itemConfig[5].Name, "Second portrait");
    EXPECT_EQ(manager->itemDictionary.size(), 5u);
    EXPECT_EQ(manager->GetItemName(1), "Portrait");
    EXPECT_EQ(manager->GetItemConfInfo(2)->ItemType, fh::ItemType::Tile);
    EXPECT_TRUE(manager->GetItemConfInfo(1)->IsShake);
    EXPECT_EQ(manager->GetItemConfInfo(4)->EffectAlwayShow, 1);
    EXPECT_EQ(manager->GetItemConfInfo(9), nullptr);
    // An empty part between separators keeps its place, so "Knight;;Landscape" gives three entries
    // and Landscape stays style 2. A wholly empty field, or one the row leaves out as row 3 does
    // with ImageName, gives no list.
    EXPECT_EQ(manager->GetItemImageData(1), (std::vector<std::string>{"Knight", "", "Landscape"}));
    EXPECT_EQ(manager->GetItemImageNameData(1), (std::vector<std::string>{"n0", "n1", "n2"}));
    EXPECT_FALSE(manager->GetItemImageData(2).has_value());  // "" is none
    EXPECT_FALSE(manager->GetItemImageNameData(3).has_value());
    EXPECT_EQ(manager->GetItemInfo(1), nullptr);  // nothing has started
}

TEST_F(LegacyItemsTest, AnItemTakesTheStyleSpritesItsRowNamesAndRegisters) {
    fh::Item& portrait = ItemOf(SpriteItem("Portrait", 1, 0));
    ASSERT_EQ(portrait.imageArray.size(), 3u);
    ASSERT_TRUE(portrait.imageArray[0].has_value());
    EXPECT_EQ(portrait.imageArray[0]->picture, "Portraits/Knight");
    EXPECT_FALSE(portrait.imageArray[1].has_value());
    ASSERT_TRUE(portrait.imageArray[2].has_value());
    EXPECT_EQ(portrait.imageArray[2]->picture, "Portraits/Landscape");
    // Icons and names are as long as the row's own lists, here two and three. The sprite slots
    // number three even for an item that has no row.
    EXPECT_EQ(portrait.iconImageArray, (std::vector<std::string>{"i0", "i1"}));
    EXPECT_EQ(portrait.nameArray, (std::vector<std::string>{"n0", "n1", "n2"}));
    // The long-press tests below are timed against these two values: the indicator appears at 0.3
    // s and the picker opens at 0.7 s.
    EXPECT_FLOAT_EQ(portrait.pressTime, 0.7f);
    EXPECT_FLOAT_EQ(portrait.showArrowTime, 0.3f);
    ASSERT_TRUE(portrait.defaultSprite.has_value());
    // The item is built in style 0, yet its default is the picture from the scene and not the
    // Knight. ShowImage falls back on it later.
    EXPECT_EQ(portrait.defaultSprite->picture, "Frames/Portrait");
    EXPECT_EQ(manager->GetItemInfo(1), &portrait);
    EXPECT_EQ(manager->GetItemInfo(2), nullptr);
    // Its style objects come from the restylable item, which starts first: the built style shows.
    EXPECT_EQ(StyleOf(*engine().Find("Library/Portrait")), 0);
}

TEST_F(LegacyItemsTest, AnItemWhoseIdIsNotInTheTableIsReportedAndKeepsEmptySlots) {
    testing::internal::CaptureStderr();
    fh::Item& stray = ItemOf(SpriteItem("Stray", 42, 0));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Library/Stray"), std::string::npos);
    EXPECT_NE(err.find("item id 42 is not in"), std::string::npos) << err;
    ASSERT_EQ(stray.imageArray.size(), 3u);
    for (const auto& slot : stray.imageArray) EXPECT_FALSE(slot.has_value());
    // Registration does not depend on the table: an item with an unknown id can still be found by
    // that id.
    EXPECT_EQ(manager->GetItemInfo(42), &stray);
}

TEST_F(LegacyItemsTest, ABuiltItemIsClearedOrKeepsItsEffectAsItsRowSays) {
    // Row 3 has CleanFlag 1 and the item counts as built with selectImage 0, so it is switched off
    // as it starts. SpriteItem can still return it because the path lookup finds inactive objects.
    host::Object& dust = SpriteItem("Dust", 3, 0, 0, 0, false);
    EXPECT_FALSE(dust.activeSelf());
    SpriteItem("Lamp", 4, 0, 0, 0, false);
    host::Object* glow = engine().Find("Library/Glow");
    ASSERT_NE(glow, nullptr);
    // The place "0.5*0.25*9)" is read as x = 0.5 and y = 0.25 with its closing bracket ignored;
    // the 9 is dropped and z stays 0.
    EXPECT_EQ(glow->localPosition(), (host::Vec3{0.5f, 0.25f, 0}));
    // Unbuilt, nothing of the kind happens.
    SpriteItem("Unbuilt", 3, -1, 0, 0, false);
    EXPECT_TRUE(engine().Find("Library/Unbuilt")->activeSelf());
    testing::internal::CaptureStderr();
    host::Object& bad = SpriteItem("BadLamp", 5, 0, 0, 0, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is not x*y*z"), std::string::npos) << err;
    // Row 5 has "x" where y belongs, so the place is refused and no effect is laid. The Lamp's
    // Glow hangs under another Library and does not affect this check.
    EXPECT_EQ(bad.parent()->Find("Glow"), nullptr);
}

TEST_F(LegacyItemsTest, ATileSwapChangesOnlyTheCellsOfTheTileShownNow) {
    host::Object& tiles = Rug(0, {"ppg", "pxm"});
    fh::Item& rug = ItemOf(tiles);
    EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"rrg", "rxm"}));  // built in style 0: plain became rose
    rug.Showtile(1);
    // Only rose cells turn to moss. The cell at (2, 1) was moss from the start and now looks the
    // same as the swapped ones, so the next swap takes it along, and going back to the defaults
    // makes it plain too.
    EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"mmg", "mxm"}));
    EXPECT_EQ(rug.tempSelectIndex, 1);
    rug.ShowImage(2);  // a tile item's ShowImage swaps too
    EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"ggg", "gxg"}));
    rug.Showtile(-1);
    EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"ppp", "pxp"}));
    testing::internal::CaptureStderr();
    // The row lists four tiles, the default followed by styles 0 to 2, so -1 means the first entry
    // and 5 lies past the end. The request is reported and the map stays as it was.
    rug.Showtile(5);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no tile for style 5"), std::string::npos);
    EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"ppp", "pxp"}));
}

TEST_F(LegacyItemsTest, ShowImageFallsBackToTheDefaultSpriteAndPops) {
    host::Object& o = SpriteItem("Portrait", 1, 0, 0, 1);
    fh::Item& portrait = ItemOf(o);
    auto* sprite = o.Get<host::Sprite>();
    // Indices 0 and 2 have sprites. The other three reach the default by different ways: 1 is an
    // empty slot, -1 is the unbuilt look and 3 is past the last slot.
    const std::pair<int, const char*> cases[] = {{0, "Portraits/Knight"}, {2, "Portraits/Landscape"}, {1, "Frames/Portrait"},
                                                 {-1, "Frames/Portrait"}, {3, "Frames/Portrait"}};
    for (const auto& [index, picture] : cases) {
        SCOPED_TRACE(index);
        portrait.ShowImage(index);
        EXPECT_EQ(sprite->picture, picture);
        Step(Frames(0.2));  // the top, where the way back begins
        EXPECT_NEAR(o.position().y, 1.1f, 0.005f);
        EXPECT_NEAR(o.localScale().x, 0.95f, 0.005f);
        EXPECT_NEAR(o.localScale().y, 1.05f, 0.005f);
        // The way back takes another 0.2 s, and one more frame lets it settle. The item must be at
        // rest again, or the next case would measure its top from the wrong height.
        Step(Frames(0.2) + 1);
        EXPECT_NEAR(o.position().y, 1, 1e-4);
        EXPECT_NEAR(o.localScale().y, 1, 1e-4);
    }
}

TEST_F(LegacyItemsTest, AShortTapPopsAndALongPressDoesNotOnItsRelease) {
    // No restylable item on it: its own release would free restyling at once.
    host::Object& o = SpriteItem("Portrait", 1, 0, 0, 0, false);
    // 0.2 s is shorter than the 0.3 s after which the indicator appears, so the release counts as
    // a tap and the item hops.
    HoldOn(o, Frames(0.2));
    Step(3);
    EXPECT_GT(o.position().y, 0.01f);
    Step(Frames(0.5));
    EXPECT_NEAR(o.position().y, 0, 1e-4);
    // Held past the indicator's time, but let go before the picker: no pop.
    HoldOn(o, Frames(0.5));
    // The hold of 0.5 s lies between the indicator's 0.3 s and the picker's 0.7 s, so this release
    // neither pops the item nor opens anything.
    Step(3);
    EXPECT_NEAR(o.position().y, 0, 1e-4);
    EXPECT_FALSE(PanelShows());
    // 0.1 s after a release, restyling is free again.
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    Step(Frames(0.1));
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
}

TEST_F(LegacyItemsTest, AHeldPressFillsTheIndicatorAtThePointerThenOpensThePicker) {
    host::Device::Mutable().screenWidth = 1081;
    host::Device::Mutable().screenHeight = 1920;
    // This test presses a fixed canvas point instead of asking CanvasOf, so the item's place has
    // to match the point (500, 300) pressed below.
    host::Object& o = SpriteItem("Portrait", 1, 0, 1.4f, -3.4f);
    fh::Item& portrait = ItemOf(o);
    host::PressAt({500, 300});
    Step();  // heard
    // Frames are counted from the one that heard the press: the indicator is still absent one
    // frame before 0.3 s and there on the next.
    Step(Frames(0.3) - 1);
    EXPECT_FALSE(portrait.UpArrow);
    Step();
    ASSERT_TRUE(portrait.UpArrow);
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    host::Object& arrow = portrait.UpArrow->object();
    EXPECT_EQ(arrow.parent(), &bar->object());
    // The indicator is placed from the middle of the screen: 500 less half of 1081 gives -40 once
    // the half pixel is dropped, and 300 - 960 gives -660. An even width would not show the
    // rounding.
    EXPECT_EQ(arrow.localPosition(), (host::Vec3{-40, -660, 0}));
    Step();
    EXPECT_EQ(LitSegments(portrait), 4);  // 0.33 s of 0.7: segments 0 to 3
    Step(Frames(0.6) - Frames(0.3) - 2);
    // Just short of 0.6 s. Eight segments spread over 0.7 s put this moment in the seventh, so
    // segments 0 to 6 are lit.
    EXPECT_EQ(LitSegments(portrait), 7);
    EXPECT_FALSE(PanelShows());
    // Together with the steps before, this makes Frames(0.7) since the press was heard, the frame
    // in which the hold completes.
    Step(Frames(0.7) - Frames(0.6) + 1);
    // At 0.7 s: the indicator goes, the item pops and the picker shows at once for its ItemSelect.
    EXPECT_FALSE(portrait.UpArrow);
    EXPECT_FALSE(portrait.itemPress);
    EXPECT_TRUE(PanelShows());
    EXPECT_EQ(picker->selectItem.get(), o.Get<fh::ItemSelect>());
    EXPECT_TRUE(bar->HeadingOut(bar->LeftGrid.get()));
    EXPECT_TRUE(bar->HeadingOut(bar->RightGrid.get()));
    EXPECT_FALSE(bar->HeadingOut(&bar->lifeBtn->object()));
    EXPECT_TRUE(bar->lifeBtn->interactable);  // nothing disabled
    EXPECT_EQ(StyleOf(*engine().Find("Library/Portrait")), 0);  // nothing previewed
    Step(3);
    EXPECT_GT(o.position().y, -3.4f + 0.01f);
    host::ReleaseAt({500, 300});
    Step(Frames(0.2));
    // A release frees restyling after 0.1 s when no picker is open; twice that has passed here and
    // the flag still holds.
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);  // the picker is open
}

TEST_F(LegacyItemsTest, APointerThatLeavesWherePressedShowsNoIndicatorAndOpensNothing) {
    host::Object& o = SpriteItem("Portrait", 1, 0);
    fh::Item& portrait = ItemOf(o);
    PressOn(o);
    host::MoveTo(CanvasOf(o) + host::Vec2{3, 0});
    // A full second away is longer than the 0.7 s a press needs, yet neither the indicator nor the
    // picker appears while the pointer is elsewhere.
    Step(Frames(1));
    EXPECT_FALSE(portrait.UpArrow);
    EXPECT_FALSE(PanelShows());
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
    host::MoveTo(CanvasOf(o));  // back where it began: the press goes on
    Step();
    // The press was not cancelled and its time is already up, so a single frame back on the item
    // opens the picker.
    EXPECT_TRUE(PanelShows());
}

TEST_F(LegacyItemsTest, ThePickersConfirmOnTheTableItemSavesNothing) {
    host::Object& o = SpriteItem("Portrait", 1, 0);
    HoldOn(o, Frames(0.7) + 2);
    ASSERT_TRUE(PanelShows());
    ASSERT_TRUE(Click("Style2/Icon"));
    ASSERT_TRUE(Click("Confirm"));
    EXPECT_FALSE(PanelShows());
    EXPECT_EQ(StyleOf(*engine().Find("Library/Portrait")), 2);
    // The user data is reset before the check, so that it does not rest on what the old instance
    // held in memory.
    fh::UserDataManager::ResetForTests();
    EXPECT_TRUE(fh::UserDataManager::Instance().GetService().unlockItemInfo.empty());
}

TEST_F(LegacyItemsTest, AnItemWithoutItsRestylableItemOpensNoPicker) {
    host::Object& o = SpriteItem("Plain", 1, 0, 0, 0, false);
    testing::internal::CaptureStderr();
    // The hold is long enough to open a picker, so the missing ItemSelect is what stops it here.
    HoldOn(o, Frames(0.7) + 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no ItemSelect"), std::string::npos) << err;
    EXPECT_FALSE(PanelShows());
}

// Adds a bell with an ItemPress and neither a table id nor styles of its own. It stands at (-2,
// 2), clear of the portrait at the origin, so a press on it reaches the bell alone.
class ItemPressTableTest : public LegacyItemsTest {
protected:
    host::Object& Bell() {
        host::InstantiateJson(json{{"name", "Bell"}, {"position", {-2, 2, 0}},
                                   {"components", {{{"type", "Sprite"}}, {{"type", "PressArea"}}, {{"type", "ItemPress"}}}}},
                              nullptr, "test");
        Step();
        return *engine().Find("Bell");
    }
};

TEST_F(ItemPressTableTest, APressOpensThePickerForItemOneOnItsFirstFrame) {
    SpriteItem("Portrait", 1, 0);
    host::Object& bell = Bell();
    std::vector<std::string> lines;
    fh::DebugUtils::DebugMode = true;
    fh::DebugUtils::SetSink([&lines](fh::LogType, const std::string& line) { lines.push_back(line); });
    host::PressAt(CanvasOf(bell));
    Step();  // the press (no picker was open: it says so) and the first frame of its hold
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("玩蛇？") != std::string::npos; }),
              lines.end());
    EXPECT_TRUE(PanelShows());
    // The picker works on the portrait, the item registered under id 1, and not on the bell that
    // was pressed.
    EXPECT_EQ(picker->selectItem.get(), engine().Find("Library/Portrait")->Get<fh::ItemSelect>());
    EXPECT_FALSE(bell.Get<fh::ItemPress>()->itemPress);
    // The hop began in the step that heard the press, so one frame less than 0.2 s brings the bell
    // to its top, 0.1 above its place at y = 2.
    Step(Frames(0.2) - 1);
    EXPECT_NEAR(bell.position().y, 2.1f, 0.005f);
    EXPECT_NEAR(bell.localScale().y, 1.05f, 0.005f);
    Step(Frames(0.2) + 1);
    EXPECT_NEAR(bell.position().y, 2, 1e-4);
    EXPECT_NEAR(bell.localScale().y, 1, 1e-4);
}

TEST_F(ItemPressTableTest, WithNoItemOneItDoesNothingAndSaysSo) {
    host::Object& bell = Bell();
    testing::internal::CaptureStderr();
    PressOn(bell);
    Step(Frames(0.5));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no table-driven item of id 1"), std::string::npos) << err;
    EXPECT_FALSE(PanelShows());
    EXPECT_FALSE(bell.Get<fh::ItemPress>()->itemPress);
    // The scale is untouched as well: without an item 1 the bell does not even hop.
    EXPECT_FLOAT_EQ(bell.localScale().y, 1);
}

TEST_F(LegacyItemsTest, TheSweepLaysOneEffectPerDefaultCellInItsOrderThenTheStylesTiles) {
    for (const char* direction : {"R", "L"}) {
        SCOPED_TRACE(direction);
        host::Object& tiles = Rug(1, {"pxp", "mpp"});
        fh::Item& rug = ItemOf(tiles);
        auto* sweep = tiles.Get<fh::TileManager>();
        EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"mxm", "mmm"}));
        // The sweep begins by putting the defaults back. Every moss cell turns plain, the one at
        // (0, 1) that began as moss too, which makes five cells to lay effects on.
        sweep->DoEffect(direction, rug);
        handler->stepFinishCondition = {false};
        handler->isAnimStepFinish = false;
        // Where each copy was laid, in the order they came.
        std::vector<host::Vec3> laid;
        // Copies are told apart by serial number, so one that stays for many frames is noted once,
        // at the place where it first appeared.
        std::set<std::uint64_t> seen;
        // Five cells starting 0.125 s apart, with 0.5 s for the last, need about one second; four
        // leave ample room for the closing.
        for (int frame = 0; frame < Frames(4); ++frame) {
            Step();
            for (const auto& c : tiles.children())
                if (c->name == "Bloom" && seen.insert(c->Serial()).second) laid.push_back(c->position());
        }
        // The defaults came back first, every one of them (the moss cell included).
        const host::Grid* grid = engine().Find("Library/Rug")->Get<host::Grid>();
        // The expected place of a copy: cell (1, 1) of the unit grid at x = 10 gives (11.25, 1,
        // -10).
        auto at = [&](int x, int y) { return grid->CellToWorld({x, y}) + host::Vec3{0.25f, 0, -10}; };
        // "R" goes through the columns from the left and each column from the bottom up; "L" is
        // the exact reverse. Column 1 gives one place only, as its lower cell is stone.
        const std::vector<host::Vec3> right = {at(0, 0), at(0, 1), at(1, 1), at(2, 0), at(2, 1)};
        const std::vector<host::Vec3> left = {at(2, 1), at(2, 0), at(1, 1), at(0, 1), at(0, 0)};
        EXPECT_EQ(laid, std::string(direction) == "R" ? right : left);
        EXPECT_EQ(sweep->needChangeName, "Wallpaper/Tile/RugPlain");
        EXPECT_EQ(sweep->animFinishCondition, std::vector<bool>(5, true));
        // Once all have played: the copies are gone, the handler heard, the style's tiles are down.
        EXPECT_EQ(tiles.ChildCount(), 0u);
        EXPECT_TRUE(handler->isAnimStepFinish);
        EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"mxm", "mmm"}));
        // The second direction builds its rug under the same path, so the first must be gone
        // before the lookup runs again.
        engine().Destroy(*engine().Find("Library"));
        Step();
    }
}

TEST_F(LegacyItemsTest, ASweepInAnotherDirectionLaysNothing) {
    host::Object& tiles = Rug(1, {"pp"});
    // The rug stood in style 1 and showed moss. DoEffect restores the plain tiles whatever the
    // direction, but with "U" no sweep follows, so the style's tiles do not return either.
    tiles.Get<fh::TileManager>()->DoEffect("U", ItemOf(tiles));
    Step(Frames(1));
    EXPECT_EQ(tiles.ChildCount(), 0u);
    EXPECT_EQ(Letters(tiles), (std::vector<std::string>{"pp"}));  // the defaults, and no more
}

TEST_F(LegacyItemsTest, TheBuildStepHidesAndShowsTheItemOfItsRecord) {
    host::Object& o = SpriteItem("Portrait", 1, 0);
    build->currBuildData.ItemID = 1;
    build->HideBuildItem();
    EXPECT_FALSE(o.activeSelf());
    build->ShowBuildItem();
    EXPECT_TRUE(o.activeSelf());
    // The item is showing again at this point, so a hide that wrongly reached it would be seen
    // below.
    build->currBuildData.ItemID = 7;  // no such item: nothing happens
    build->HideBuildItem();
    EXPECT_TRUE(o.activeSelf());
}

TEST_F(LegacyItemsTest, StartAnimPlaysFromTheStartScaleAndPlaceAndStopAllAniPutsThemBack) {
    host::Object& o = SpriteItem("Portrait", 1, 0, 1, 1);
    o.SetLocalScale({2, 2, 1});
    fh::Item& portrait = ItemOf(o);
    // The object was rescaled after the item had started, so StartScale is set to match; the
    // animation and the reset both work from it.
    portrait.StartScale = {2, 2, 1};
    handler->isStepFinished = false;
    // Both parts run side by side and are over after 0.25 s. S multiplies the start scale, so x
    // goes from 2 to 2 * 0.5 = 1; M adds to the place, so y goes from 1 to 2.
    portrait.StartAnim("S(0.5,1,1)0.25|M(0,1,0)0.25");
    Step(1 + Frames(0.25) + 1);
    EXPECT_NEAR(o.localScale().x, 1, 1e-4);
    EXPECT_NEAR(o.position().y, 2, 1e-4);
    EXPECT_TRUE(handler->isStepFinished);
    // The animation does not turn the item, so it is tilted by hand to show that StopAllAni resets
    // the rotation along with place and scale.
    o.SetLocalEulerAngles({0, 0, 30});
    portrait.StopAllAni();
    EXPECT_EQ(o.position(), (host::Vec3{1, 1, 0}));
    EXPECT_EQ(o.localScale(), (host::Vec3{2, 2, 1}));
    EXPECT_TRUE(host::SameRotation(o.rotation(), host::Quat{}));
}

}  // namespace
