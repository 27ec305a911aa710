// The castle's floors and walls as the game ships them: the Antechamber's floor and wall panels and
// the Garden's lawn are where the chapter files count them, each build can sweep and end, every wall
// effect finds its wall, `--build` plays each through the picker, and a built floor restyles by a
// long press.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/items/ItemChangeWallPaper.h"
#include "castle/items/ItemTileChange.h"
#include "castle/items/TileEffectChangeTexture.h"
#include "castle/items/WallPaperEffectChange.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/RoomManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/press_area.h"
#include "host/resources.h"
#include "host/sprite_mask.h"
#include "host/templates.h"
#include "host/tilemap.h"
#include "host/ui_input.h"

namespace {

// Frames at 64 a second, to the nearest: the 15 s limit of a build is 960 frames.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

constexpr const char* kPanel = "UI/CastleSceneUI/SelectItemUI/";

// The table is loaded on the first call and kept for later ones. An unknown key or a row without
// English text gives an empty string, which the caller reads as a failure.
std::string English(const std::string& key) {
    static const auto language = host::Resources::LoadJson("Config/Language/LanguageConfig");
    for (const auto& row : (*language)["data"])
        if (row.value("Key", "") == key) return row.value("EN", "");
    return "";
}

// What an effect template holds: its scripts, and whether it plays a 0.6 s clip, shows a sprite
// inside a mask and has a mesh part.
struct EffectParts {
    std::set<std::string> types;
    bool clip = false, maskedSprite = false;
};
// Walks the node and all its children, adding to the same parts. Nothing is ever cleared, so the
// caller must start with a fresh EffectParts. The script, mask, mesh and clip may each sit on a
// different node. Nodes without components or children count as having empty lists.
void Scan(const nlohmann::json& node, EffectParts& parts) {
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        const std::string type = c.value("type", "");
        parts.types.insert(type);
        // A clip counts when its length is within a millionth of 0.6, since an exact comparison of
        // fractions could miss it. One such clip anywhere in the template is enough.
        if (type == "Animator")
            for (const auto& clip : c.value("clips", nlohmann::json::array()))
                parts.clip = parts.clip || std::abs(clip.value("length", 0.0) - 0.6) < 1e-6;
        if (type == "Sprite" && c.value("maskInteraction", "") == "visibleInside") parts.maskedSprite = true;
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) Scan(child, parts);
}
// An ASSERT in here leaves this helper and not the test that called it, so the caller goes on. The
// trace adds the template's path to each failure.
void ExpectEffect(const std::string& path, const char* script) {
    SCOPED_TRACE(path);
    auto effect = host::LoadTemplate(path);
    ASSERT_TRUE(effect);
    EffectParts parts;
    Scan(*effect, parts);
    EXPECT_TRUE(parts.types.count(script));
    EXPECT_TRUE(parts.types.count("SpriteMask"));
    EXPECT_TRUE(parts.types.count("MeshRenderer"));
    EXPECT_TRUE(parts.clip);
    EXPECT_TRUE(parts.maskedSprite);
}

// Tiles are compared by value and not by pointer, so an equal tile laid by another group counts
// too. The tile passed in must not be null.
bool OnMap(const host::Tilemap& map, const host::TilePtr& tile) {
    for (const auto& [cell, t] : map.tiles())
        if (*t == *tile) return true;
    return false;
}

class RestyleSceneTest : public CastleSceneTest {
protected:
    fh::CastleSceneUIManager& bar() { return *fh::CastleSceneUIManager::Instance(); }
    bool PanelShows() { return bar().GetSelectItemUIStatu(); }
    fh::ItemAnim& ItemAt(int room, int item) { return *fh::CastleManager::Instance()->GetItem(room, item); }
    // A cast to a reference throws when the item is of another kind, so a wrong item fails the
    // test at once instead of giving a null pointer to carry on with.
    fh::ItemTileChange& Floor() { return dynamic_cast<fh::ItemTileChange&>(ItemAt(0, 4)); }
    fh::ItemChangeWallPaper& Wall() { return dynamic_cast<fh::ItemChangeWallPaper&>(ItemAt(0, 5)); }
    fh::ItemTileChange& Lawn() { return dynamic_cast<fh::ItemTileChange&>(ItemAt(5, 0)); }
    host::Vec2 CanvasOf(const host::Object& o) { return host::Camera::Main()->WorldToCanvas(o.position()); }
};

TEST_F(RestyleSceneTest, TheFloorTheWallPanelsAndTheLawnStandWhereTheChaptersCountThem) {
    auto* castle = fh::CastleManager::Instance();
    // (Items of other kinds may follow these.)
    ASSERT_GE(castle->GetRoom(0)->items.size(), 6u);
    ASSERT_GE(castle->GetRoom(5)->items.size(), 1u);
    struct Place {
        int room, item;
        const char* key;
    };
    // Places are 0-based here, while the item's roomID and itemID are one higher: the Floor at 0:4
    // is room 1, item 5.
    for (const Place p : {Place{0, 4, "Floor"}, Place{0, 5, "WallPanels"}, Place{5, 0, "Lawn"}}) {
        SCOPED_TRACE(p.key);
        fh::ItemAnim* item = castle->GetItem(p.room, p.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->roomID, p.room + 1);
        EXPECT_EQ(item->itemID, p.item + 1);
        EXPECT_TRUE(item->JudgeIsSelectItem());
        EXPECT_TRUE(item->HasStyles());
        EXPECT_NE(item->object().Get<host::PressArea>(), nullptr);
        // Three style names in English, three labelled icons of their own colours.
        std::stringstream keys(fh::PlotItemAniManager::Instance()->GetItemNameWithID(p.room, p.item));
        int names = 0;
        // The loop counts the names as it reads them, and each one must be a key with English
        // text.
        for (std::string k; std::getline(keys, k, ';'); ++names) EXPECT_FALSE(English(k).empty()) << k;
        EXPECT_EQ(names, 3);
        ASSERT_EQ(item->iconImageArray.size(), 3u);
        std::set<std::string> colours;
        for (const auto& icon : item->iconImageArray) {
            EXPECT_FALSE(icon.label.empty());
            // Each colour becomes one string and the set drops equal ones, so three icons leave
            // three entries only if their colours all differ.
            colours.insert(std::to_string(icon.color.r) + std::to_string(icon.color.g) + std::to_string(icon.color.b));
        }
        EXPECT_EQ(colours.size(), 3u);
    }
}

TEST_F(RestyleSceneTest, EachFloorHasItsGroupsOnItsMapAndEffectsThatPlayAndReport) {
    // The Antechamber: flagstones and border on a map of at least 12 by 8 cells.
    fh::ItemTileChange& floor = Floor();
    ASSERT_TRUE(floor.tileMap);
    ASSERT_TRUE(floor.grid);
    const host::CellBounds b = floor.tileMap->cellBounds();
    EXPECT_GE(b.max.x - b.min.x, 12);
    EXPECT_GE(b.max.y - b.min.y, 8);
    EXPECT_FALSE(floor.isLinkShow);
    EXPECT_FLOAT_EQ(floor.delayTime, 0.3f);
    EXPECT_FLOAT_EQ(floor.singleEffectWaitTime, 0.02f);
    EXPECT_FALSE(floor.audioSource.empty());
    ASSERT_EQ(floor.tileChangeArray.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
        // Entry 0 is the default tile and entries 1 to 3 are the styles, so style s is found at s
        // + 1. The checks below expect the default on the map and a label on each style's tile.
        ASSERT_EQ(floor.tileChangeArray[g].tiles.size(), 4u) << g;
        EXPECT_TRUE(OnMap(*floor.tileMap, floor.GroupTile(g, 0))) << g;
        for (int s = 1; s <= 3; ++s) EXPECT_NE(floor.GroupTile(g, s)->label, " ") << g << " " << s;
    }
    EXPECT_EQ(floor.GroupTile(0, 1)->label, "Flag · Slate");
    EXPECT_EQ(floor.changeTextureImageArray1.size(), 3u);
    EXPECT_EQ(floor.changeTextureMeshArray1.size(), 3u);
    for (const auto& e : floor.effectCloneArray) ExpectEffect(e, "TileEffectChangeTexture");
    // The Garden: two groups over the grass, the later one's tile staying, and a path not laid.
    fh::ItemTileChange& lawn = Lawn();
    EXPECT_TRUE(lawn.isLinkShow);
    EXPECT_TRUE(lawn.isWallPaper);
    ASSERT_EQ(lawn.tileChangeArray.size(), 3u);
    // The first two groups start from equal tiles, so both change the same cells of the map.
    EXPECT_EQ(*lawn.GroupTile(0, 0), *lawn.GroupTile(1, 0));
    EXPECT_TRUE(OnMap(*lawn.tileMap, lawn.GroupTile(0, 0)));
    // The third group's default tile must be absent, which is what keeps its path out of the lawn.
    EXPECT_FALSE(OnMap(*lawn.tileMap, lawn.GroupTile(2, 0)));
    ASSERT_EQ(lawn.changeSpriteArray.size(), 3u);
    for (const auto& group : lawn.changeSpriteArray) EXPECT_EQ(group.changeSprite.size(), 3u);
    for (const auto& e : lawn.effectCloneArray) ExpectEffect(e, "TileEffectChangeTexture");
}

TEST_F(RestyleSceneTest, TheWallHasThreeGroupsOfPanelsAndEveryEffectLaidOnOneFindsTheWall) {
    fh::ItemChangeWallPaper& wall = Wall();
    EXPECT_TRUE(wall.isLinkShow);
    EXPECT_TRUE(wall.isFlip);
    ASSERT_TRUE(wall.hideObject);
    EXPECT_TRUE(wall.hideObject->activeSelf());  // the torn cloth, until a style is chosen
    // Each child of the wall is one group of panels, and the same index picks its pictures and its
    // effect.
    ASSERT_EQ(wall.object().ChildCount(), 3u);
    int withSecondPictures = 0;
    for (std::size_t g = 0; g < 3; ++g) {
        const auto panels = wall.GroupSprites(g);
        EXPECT_GE(panels.size(), 2u) << g;
        EXPECT_LE(panels.size(), 4u) << g;
        // Four pictures per group: the default first, then one for each of the three styles.
        ASSERT_EQ(wall.changeSpriteArray[g].changeSprite.size(), 4u) << g;
        // The second list may be shorter than the first or hold empty entries, so its size is
        // tested before it is indexed. Exactly one group must have second pictures.
        if (g < wall.changeSpriteArray1.size() && !wall.changeSpriteArray1[g].changeSprite.empty()) ++withSecondPictures;
    }
    EXPECT_EQ(withSecondPictures, 1);
    // Every wall of the castle: an effect laid on any of its panels reports to it.
    std::vector<fh::ItemChangeWallPaper*> walls;
    for (auto& root : engine().activeScene().roots()) root->GetAllInChildren<fh::ItemChangeWallPaper>(walls, true);
    for (fh::ItemChangeWallPaper* w : walls) {
        for (std::size_t g = 0; g < w->object().ChildCount(); ++g) {
            // Makes sure that the group has an effect before the lines below index the list by it.
            ASSERT_LT(g, w->effectArray.size());
            ExpectEffect(w->effectArray[g], "WallPaperEffectChange");
            auto effect = host::LoadTemplate(w->effectArray[g]);
            ASSERT_TRUE(effect);
            for (host::Sprite* panel : w->GroupSprites(g)) {
                // The copy is made under the panel itself, because the effect looks for its wall
                // among the objects above it. Every panel is tried, as each stands at a place of
                // its own in the tree.
                host::Object* copy = host::InstantiateJson(*effect, &panel->object(), w->effectArray[g]);
                ASSERT_NE(copy, nullptr);
                // It must be this very wall, not just any wall.
                EXPECT_EQ(fh::WallPaperEffectChange::WallAbove(*copy), w) << panel->object().Path();
                engine().Destroy(*copy);
            }
        }
    }
    Step();
}

// `--build ROOM:ITEM` of each of the three, through the picker, in style 1.
struct Build {
    int room, item;
};
class RestyleBuildTest : public RestyleSceneTest, public testing::WithParamInterface<Build> {
protected:
    // The parameter is set before the fixture is built, so it can already be read here. Room and
    // item go in 0-based, as in the option.
    void PrepareRun() override { fh::TestConfig::devBuild = fh::TestConfig::DevBuild{GetParam().room, GetParam().item, 0}; }
    // The effects under the item now.
    int EffectsShowing(fh::ItemAnim& item) {
        std::vector<fh::TileEffectChangeTexture*> tiles;
        std::vector<fh::WallPaperEffectChange*> panels;
        item.object().GetAllInChildren<fh::TileEffectChangeTexture>(tiles);
        item.object().GetAllInChildren<fh::WallPaperEffectChange>(panels);
        return static_cast<int>(tiles.size() + panels.size());
    }
};

TEST_P(RestyleBuildTest, TheBuildSweepsItsEffectsAndLeavesTheChosenStyle) {
    fh::ItemAnim& item = ItemAt(GetParam().room, GetParam().item);
    // The time allows for the camera's way to the item as well as for the bar and the panel.
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(6)));
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Style1/Icon"));
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Confirm"));
    int most = 0;
    // Counts the effects frame by frame until the plot ends or 960 frames have gone by. The check
    // after the loop tells a finished build from one that ran out of time.
    for (int f = 0; f < Frames(15) && !fh::PlotManager::isPlotFinish; ++f) {
        most = std::max(most, EffectsShowing(item));
        Step();
    }
    ASSERT_TRUE(fh::PlotManager::isPlotFinish);
    // More than one effect at the same moment shows a sweep. Effects played strictly one after
    // another would leave the highest count at 1.
    EXPECT_GT(most, 1);
    Step();
    // After one more frame no effect may be left under the item.
    EXPECT_EQ(EffectsShowing(item), 0);
    EXPECT_FALSE(bar().HeadingOut(bar().LeftGrid.get()));  // the bar is coming back
    if (auto* tiles = dynamic_cast<fh::ItemTileChange*>(&item)) {
        // The second group's style-1 tile is on the map (the lawn's over the first's); no default is.
        EXPECT_EQ(tiles->tempSelectIndex, 1);
        // Style 1 lies at entry 2, after the default at entry 0 and style 0 at entry 1.
        EXPECT_TRUE(OnMap(*tiles->tileMap, tiles->GroupTile(1, 2)));
        for (std::size_t g = 0; g < tiles->tileChangeArray.size(); ++g)
            EXPECT_FALSE(OnMap(*tiles->tileMap, tiles->GroupTile(g, 0))) << g;
        // The picker makes the floor pulse, so its colour must be back at full once the build is
        // over.
        EXPECT_FLOAT_EQ(tiles->tileMap->color.r, 1);
    } else {
        auto& wall = dynamic_cast<fh::ItemChangeWallPaper&>(item);
        for (std::size_t g = 0; g < wall.object().ChildCount(); ++g)
            for (host::Sprite* s : wall.GroupSprites(g)) {
                // The same shift as with the tiles: entry 2 is style 1's picture, and every panel
                // of the group must carry it.
                EXPECT_EQ(s->picture, wall.changeSpriteArray[g].changeSprite[2].picture);
                EXPECT_FLOAT_EQ(s->color.g, 1);
            }
        // The torn cloth showed before the build and must be gone once a style is on the wall.
        EXPECT_FALSE(wall.hideObject->activeSelf());
    }
    fh::UserDataManager::ResetForTests();
    // Both keys are one higher than the place, so the lawn at 5:0 is saved under room 6, item 1.
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(GetParam().room + 1, GetParam().item + 1), 1);
}

INSTANTIATE_TEST_SUITE_P(FloorWallAndLawn, RestyleBuildTest, testing::Values(Build{0, 4}, Build{0, 5}, Build{5, 0}),
                         [](const testing::TestParamInfo<Build>& info) {
                             // GoogleTest takes letters, digits and underscores in these names, so
                             // 0:4 is written as Room0Item4.
                             return "Room" + std::to_string(info.param.room) + "Item" + std::to_string(info.param.item);
                         });

class BuiltFloorTest : public RestyleSceneTest {
protected:
    // Room 1, item 5 is the floor at place 0:4, saved in style 2.
    void PrepareRecord(fh::UserData& record) override { record.unlockItemInfo = {fh::ItemUnlockInfo{1, 5, 2}}; }
};

TEST_F(BuiltFloorTest, TheBuiltFloorShowsItsStyleAndAHeldPressOpensThePickerWithTheFloorPulsing) {
    Step(Frames(1));
    fh::ItemTileChange& floor = Floor();
    EXPECT_EQ(floor.tempSelectIndex, 2);
    // The saved style 2 lies at entry 3 of the group.
    EXPECT_TRUE(OnMap(*floor.tileMap, floor.GroupTile(0, 3)));
    host::PressAt(CanvasOf(floor.object()));
    // 48 frames of holding, long enough for the picker to be called. The 16 frames after the
    // release cover the panel's delay.
    Step(Frames(0.75));
    host::ReleaseAt(CanvasOf(floor.object()));
    Step(Frames(0.25));
    ASSERT_TRUE(PanelShows());
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Style0/Icon"));
    // The preview lays style 0's tile, entry 1, within the click, before anything is confirmed.
    EXPECT_TRUE(OnMap(*floor.tileMap, floor.GroupTile(0, 1)));
    Step(Frames(0.5));
    // Half a second into the pulse the map has darkened below 0.9 of full.
    EXPECT_LT(floor.tileMap->color.r, 0.9f);
    ASSERT_TRUE(host::ClickPath(std::string(kPanel) + "Confirm"));
    // Confirm puts the colour back at once, wherever the pulse had got to.
    EXPECT_FLOAT_EQ(floor.tileMap->color.r, 1);
    fh::UserDataManager::ResetForTests();
    // The new style 0 has replaced the saved 2.
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 5), 0);
}

}  // namespace
