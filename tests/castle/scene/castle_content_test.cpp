// The castle's content as a whole, so a broken castle cannot land: every template and tile the scene
// names exists and carries the script its item kind needs, build-only and staged kinds take no
// press, every item has its styles, icons, dressing pictures and table row, the legacy items'
// ids are their table's, and the rooms keep the places the chapters build by.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "castle/CastleSceneFixture.h"
#include "castle/CastleTour.h"
#include "castle/items/GroupSingleItem.h"
#include "castle/items/Item.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/ChangeSortingIndex.h"
#include "host/components.h"
#include "host/press_area.h"
#include "host/resources.h"

namespace {

using nlohmann::json;

// The scripts an effect template of a kind's setting must carry (one of them).
const std::map<std::string, std::set<std::string>>& NeededScripts() {
    static const std::map<std::string, std::set<std::string>> needs = {
        {"ItemAnim.effectObj", {"ChangeTexture", "ParitcleSystem"}},
        {"ItemSelect.effectObj", {"ChangeTexture"}},
        {"ItemSelectWithDiffEffect.effectArray", {"ChangeTexture"}},
        {"ItemStageAnim.effectObjArray1", {"ChangeTexture"}},
        {"ItemStageAnim.effectObjArray2", {"ChangeTexture"}},
        {"ItemStageAnim.effectObjArray3", {"ChangeTexture"}},
        {"ItemTileChange.effectCloneArray", {"TileEffectChangeTexture"}},
        {"ItemChangeWallPaper.effectArray", {"WallPaperEffectChange"}},
        {"Item_Single_Diff_Effect.effect", {"SingleChangeTexture"}},
        // These wait on the template's own animation.
        {"GroupSIngleAnim.effect", {"Animator"}},
        {"ItemFadeOut.effectObj", {"Animator"}},
    };
    return needs;
}

// Kinds that build without asking for a style, and the staged one: nothing of theirs may be pressed.
const std::set<std::string> kNoPress = {"ItemAnim",      "ItemFadeIn",     "ItemFadeOut", "ItemDesignAnim",
                                        "ItemSingleAnim", "ItemStageAnim", "Item_group"};

void ScriptsOf(const json& node, std::set<std::string>& types, std::vector<std::string>& silentAnimators) {
    for (const auto& c : node.value("components", json::array())) {
        const std::string type = c.value("type", "");
        types.insert(type);
        if (type != "Animator") continue;
        // An animator that something waits on needs its first state to have a length.
        const std::string state = c.value("defaultState", "");
        bool timed = false;
        for (const auto& clip : c.value("clips", json::array()))
            if (clip.value("name", "") == state && clip.value("length", 0.0) > 0) timed = true;
        if (!timed) silentAnimators.push_back(node.value("name", "?"));
    }
    for (const auto& child : node.value("children", json::array())) ScriptsOf(child, types, silentAnimators);
}

// Every string a setting holds, with where in the setting it sits ("tiles.palette.g", "effectArray").
void Strings(const json& v, const std::string& at, std::vector<std::pair<std::string, std::string>>& out) {
    if (v.is_string()) out.push_back({at, v.get<std::string>()});
    else if (v.is_array())
        for (const auto& x : v) Strings(x, at, out);
    else if (v.is_object())
        for (const auto& [k, x] : v.items()) Strings(x, at.empty() ? k : at + "." + k, out);
}

// What is wrong with a castle scene's templates, tiles and press areas, each said as
// "scene: object: Type.member: what".
std::vector<std::string> ContentProblems(const json& scene, const std::string& sceneName) {
    std::vector<std::string> problems;
    std::function<void(const json&, const std::string&)> walk = [&](const json& node, const std::string& parent) {
        const std::string path = parent.empty() ? node.value("name", "") : parent + "/" + node.value("name", "");
        bool pressable = false, buildOnly = false;
        std::string kind;
        for (const auto& c : node.value("components", json::array())) {
            const std::string type = c.value("type", "");
            if (type == "PressArea") pressable = true;
            if (kNoPress.count(type)) {
                buildOnly = true;
                kind = type;
            }
            for (const auto& [member, value] : c.items()) {
                if (member == "type") continue;
                std::vector<std::pair<std::string, std::string>> strings;
                Strings(value, member, strings);
                for (const auto& [where, text] : strings) {
                    if (text.rfind("Prefabs/", 0) != 0) continue;
                    const std::string said = sceneName + ": " + path + ": " + type + "." + where + ": ";
                    auto doc = host::Resources::LoadJson(text);
                    if (!doc) {
                        problems.push_back(said + "no template \"" + text + "\"");
                        continue;
                    }
                    auto need = NeededScripts().find(type + "." + where);
                    if (need == NeededScripts().end()) continue;
                    std::set<std::string> types;
                    std::vector<std::string> silent;
                    ScriptsOf(*doc, types, silent);
                    bool carries = false;
                    for (const auto& s : need->second) carries = carries || types.count(s);
                    if (!carries) problems.push_back(said + "\"" + text + "\" carries none of the scripts the build needs");
                    if (!silent.empty()) problems.push_back(said + "\"" + text + "\" has an animator with no timed first clip");
                }
            }
        }
        if (buildOnly && pressable) problems.push_back(sceneName + ": " + path + ": " + kind + ": a " + kind + " takes no press");
        for (const auto& child : node.value("children", json::array())) walk(child, path);
    };
    for (const auto& o : scene.value("objects", json::array())) walk(o, "");
    return problems;
}

json Table(const std::string& path) {
    auto doc = host::Resources::LoadJson(path);
    return doc ? (*doc)["data"] : json::array();
}

TEST(CastleContentFiles, EveryTemplateAndTileTheSceneNamesIsThereWithTheScriptsItsKindNeeds) {
    auto scene = host::Resources::LoadJson("_Scenes/CastleScene");
    ASSERT_TRUE(scene.has_value());
    const auto problems = ContentProblems(*scene, "_Scenes/CastleScene");
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

TEST(CastleContentFiles, AMisspelledTemplateInACopyOfTheSceneIsNamedWithTheSceneTheObjectAndTheMember) {
    auto scene = host::Resources::LoadJson("_Scenes/CastleScene");
    ASSERT_TRUE(scene.has_value());
    struct Typo {
        const char* object;   // below Land
        const char* type;
        const char* member;
        const char* value;
        const char* said;
    };
    for (const auto& t : {Typo{"Antechamber/Bench", "ItemSelect", "effectObj", "Prefabs/Castle/Effects/BenchDres",
                               "_Scenes/CastleCopy: Land/Antechamber/Bench: ItemSelect.effectObj: no template"},
                          Typo{"Antechamber/Bench", "ItemSelect", "effectObj", "Prefabs/Castle/Effects/Dust",
                               "_Scenes/CastleCopy: Land/Antechamber/Bench: ItemSelect.effectObj: \"Prefabs/Castle/Effects/Dust\" carries none"},
                          Typo{"Kitchen/Stove", "ItemDesignAnim", "effectObj", "Prefabs/Castle/Effects/Sparkle",
                               ""}}) {
        SCOPED_TRACE(t.value);
        json copy = *scene;
        json* node = nullptr;
        for (auto& o : copy["objects"])
            if (o["name"] == "Land") node = &o;
        ASSERT_NE(node, nullptr);
        for (const auto& part : SplitList(t.object, '/')) {
            json* next = nullptr;
            for (auto& c : (*node)["children"])
                if (c["name"] == part) next = &c;
            ASSERT_NE(next, nullptr) << part;
            node = next;
        }
        for (auto& c : (*node)["components"])
            if (c["type"] == t.type) c[t.member] = t.value;
        const auto problems = ContentProblems(copy, "_Scenes/CastleCopy");
        if (std::string(t.said).empty()) {
            EXPECT_TRUE(problems.empty());  // a template the kind does not need a script of
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(t.said, 0), 0u) << problems[0];
    }
    // A press area on a build-only item.
    json copy = *scene;
    for (auto& o : copy["objects"])
        if (o["name"] == "Land")
            for (auto& room : o["children"])
                if (room["name"] == "GreatHall")
                    for (auto& item : room["children"])
                        if (item["name"] == "Hearth") item["components"].push_back({{"type", "PressArea"}});
    const auto problems = ContentProblems(copy, "_Scenes/CastleCopy");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "_Scenes/CastleCopy: Land/GreatHall/Hearth: ItemStageAnim: a ItemStageAnim takes no press");
}

TEST_F(CastleSceneTest, EveryFormOfDepthOrderIsUsedAndEachFindsWhatItNames) {
    std::vector<fh::ChangeSortingIndex*> forms;
    engine().Find("Land")->GetAllInChildren<fh::ChangeSortingIndex>(forms, true);
    std::vector<fh::ChangeSortingIndex*> grouped, single, byTarget, onGroup;
    for (auto* f : forms) {
        if (f->isSortingGroup) grouped.push_back(f);
        if (f->isChangeSingle) single.push_back(f);
        if (f->targetObject) byTarget.push_back(f);
        if (f->changeTarget) onGroup.push_back(f);
    }
    EXPECT_FALSE(single.empty());
    ASSERT_FALSE(byTarget.empty());
    ASSERT_FALSE(onGroup.empty());
    // The effect templates order their sorting groups; one is laid by the Rug's build.
    auto rug = host::Resources::LoadJson("Prefabs/Castle/Effects/RugWeave");
    ASSERT_TRUE(rug.has_value());
    EXPECT_TRUE((*rug)["components"].dump().find("\"isSortingGroup\":true") != std::string::npos);
    // What is ordered by another's place is drawn in front of it; a group at its owner's place.
    for (auto* f : byTarget) {
        const host::Sprite* mine = f->object().Get<host::Sprite>();
        const host::Sprite* theirs = f->targetObject->Get<host::Sprite>();
        ASSERT_TRUE(mine && theirs) << f->object().Path();
        EXPECT_GT(mine->sortingOrder, theirs->sortingOrder) << f->object().Path();
    }
    for (auto* f : onGroup) {
        const host::Sprite* owner = f->object().Get<host::Sprite>();
        ASSERT_NE(owner, nullptr);
        EXPECT_GT(f->changeTarget->sortingOrder, owner->sortingOrder) << f->object().Path();
    }
    // The bed's blanket is the sprite the characters' lying down is ordered against.
    EXPECT_NE(engine().Find("Land/Bedroom/Bed/Blanket"), nullptr);
}

TEST_F(CastleSceneTest, TheRoomsKeepThePlacesTheChaptersBuildBy) {
    // The places of the other kinds are checked with their kinds; these are the floors and the wall.
    fh::CastleManager* castle = fh::CastleManager::Instance();
    EXPECT_EQ(castle->GetItem(0, 4)->object().Path(), "Land/Antechamber/Floor/Tiles/Restyle");
    EXPECT_EQ(castle->GetItem(0, 5)->TypeName(), "ItemChangeWallPaper");
    EXPECT_EQ(castle->GetItem(5, 0)->object().Path(), "Land/Garden/Floor/Tiles/Restyle");
    EXPECT_EQ(castle->GetItem(5, 0)->TypeName(), "ItemTileChange");
    // Every room holds four items at least; the Library's is the tile floor's room, the Garden the lawn's.
    for (int r = 0; r < static_cast<int>(castle->rooms.size()); ++r) EXPECT_GE(castle->GetRoom(r)->items.size(), 4u) << r;
    // The restyle tutorial's item, with the press area the tutorial switches on.
    fh::ItemAnim* dresser = castle->GetItem(1, 2);
    ASSERT_TRUE(dresser->specialBoxCollider);
    EXPECT_NE(dresser->specialBoxCollider->Get<host::PressArea>(), nullptr);
    // The item kinds the story's builds need, each somewhere: items that ask for the camera, a base
    // item whose effect is laid apart from its unbuilt look.
    int cameraItems = 0, apart = 0;
    for (const auto& p : castle_tour::Places()) {
        fh::ItemAnim* item = castle_tour::ItemAt(p);
        cameraItems += item->cameraPositon == 1;
        apart += item->TypeName() == "ItemAnim" && item->isEffectNotInOriginal;
    }
    EXPECT_GE(cameraItems, 3);
    EXPECT_GE(apart, 1);
}

TEST_F(CastleSceneTest, EveryItemHasItsStylesIconsDressingAndTableRowInThreeLanguages) {
    std::map<std::string, json> words;
    for (const auto& row : Table("Config/Language/LanguageConfig")) words[row.value("Key", "")] = row;
    std::map<std::pair<int, int>, json> rows;
    for (const auto& row : Table("Config/Plot/ItemAniConfig")) {
        const auto at = std::make_pair(row.value("RoomID", -1), row.value("ItemID", -1));
        EXPECT_TRUE(rows.emplace(at, row).second) << "two rows for " << at.first << ":" << at.second;
        EXPECT_NE(castle_tour::ItemAt({at.first, at.second, ""}), nullptr) << "a row for no item: " << row.dump();
    }
    std::set<int> buildRows;
    for (const auto& row : Table("Config/Plot/BuildConfig")) buildRows.insert(row.value("ID", 0));
    for (const auto& p : castle_tour::Places()) {
        SCOPED_TRACE(p.path);
        fh::ItemAnim* item = castle_tour::ItemAt(p);
        auto row = rows.find({p.room, p.item});
        ASSERT_NE(row, rows.end()) << "no ItemAniConfig row";
        const auto keys = SplitList(row->second.value("ImageName", ""), ';');
        for (const auto& k : keys)
            for (const char* language : {"EN", "CN", "DE"})
                EXPECT_FALSE(words[k].value(language, "").empty()) << k << " " << language;
        // Objects of its own for each style, each with a picture below it.
        std::vector<host::Ref<host::Object>> styles = item->imageArray;
        for (const auto& style : styles) {
            ASSERT_TRUE(style);
            std::vector<host::Sprite*> pictures;
            style->GetAllInChildren<host::Sprite>(pictures, true);
            EXPECT_FALSE(pictures.empty()) << style->name;
        }
        for (const auto* list : {&item->changeTextureImageArray1, &item->changeTextureMeshArray1}) {
            if (!list->empty()) {
                EXPECT_GE(list->size(), item->iconImageArray.size());
            }
        }
        if (!item->JudgeIsSelectItem()) continue;
        // A style to pick: three icons of their own colours, three names, a legacy build row, a press.
        EXPECT_EQ(item->iconImageArray.size(), 3u);
        std::set<std::string> colours;
        for (const auto& icon : item->iconImageArray)
            colours.insert(std::to_string(icon.color.r) + "," + std::to_string(icon.color.g) + "," + std::to_string(icon.color.b));
        EXPECT_EQ(colours.size(), 3u);
        EXPECT_EQ(keys.size(), 3u);
        if (!styles.empty()) {
            EXPECT_GE(styles.size(), 3u);
        }
        EXPECT_TRUE(buildRows.count((p.room + 1) * 100 + p.item + 1));
        std::vector<host::PressArea*> areas;
        item->object().GetAllInChildren<host::PressArea>(areas, true);
        EXPECT_FALSE(areas.empty());
        // The pieces of a group: three styles each, six for a group with a second stage.
        std::vector<fh::GroupSingleItem*> pieces;
        item->object().GetAllInChildren<fh::GroupSingleItem>(pieces, true);
        const std::size_t perPiece = item->TypeName() == "Item_Select_GroupWIthStage" ? 6u : 3u;
        for (auto* piece : pieces) EXPECT_EQ(piece->imageArray.size(), perPiece) << piece->object().name;
    }
}

TEST_F(CastleSceneTest, TheLegacyItemsIdsAreOnesOfTheirTable) {
    std::set<int> table;
    for (const auto& row : Table("Config/Item/ItemConfig")) EXPECT_TRUE(table.insert(row.value("ID", 0)).second) << row.dump();
    std::vector<fh::Item*> items;
    engine().Find("Land")->GetAllInChildren<fh::Item>(items, true);
    ASSERT_FALSE(items.empty());
    std::set<int> seen;
    for (auto* item : items) {
        EXPECT_TRUE(seen.insert(item->itemID).second) << item->object().Path();
        EXPECT_TRUE(table.count(item->itemID)) << item->object().Path();
    }
}

}  // namespace
