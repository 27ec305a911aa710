#pragma once
// The older, table-driven castle items: the item table "Config/Item/ItemConfig" and the scene
// manager that reads it and keeps the Items that started, for look-ups by id.
//
// The table: {"data": [{"ID": 1, "ItemType": 0, "Name": "Portrait", "IconImage": "", "Image": "a;b;c",
// "Tile": "", "ImageName": "", "Effect": "Prefabs/...|0.1*0.2*0)", "EffectTexture": "",
// "EffectPosition": "", "MeshRenderTexture": "", "EffectAlwayShow": 0, "CleanFlag": 0,
// "RelevanceItem": "", "IsShake": true}, ...]}. Ids are unique: a repeated one is reported and the
// first row kept.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemTypes.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class Item;

struct ItemConfigData {
    int ID = 0;
    fh::ItemType ItemType = fh::ItemType::Image;  // 0 Image (a sprite item), 1 Tile
    std::string Name;
    std::string IconImage;  // ";"-joined; nothing reads the parts
    std::string Image;      // ";"-joined sprite names, one per style
    std::string Tile;       // ";"-joined: the default tile, then one per style (under "Wallpaper/Tile/")
    std::string ImageName;  // ";"-joined; nothing reads the parts
    std::string Effect;     // a template path, optionally "|x*y*z" and one closing character
    std::string EffectTexture;
    std::string EffectPosition;
    std::string MeshRenderTexture;
    int EffectAlwayShow = 0;  // 1: a built sprite item keeps a copy of its effect
    int CleanFlag = 0;        // 1: a built item's object is switched off
    std::string RelevanceItem;
    bool IsShake = false;  // a short tap pops the item
};

struct ItemConfigDataList {
    std::vector<ItemConfigData> data;
};

class ItemManager final : public SceneSingleton<ItemManager> {
public:
    static constexpr const char* kConfigPath = "Config/Item/ItemConfig";

    std::vector<host::Ref<Item>> itemList;     // in the order they started
    std::vector<ItemConfigData> itemConfig;    // in table order
    std::map<int, ItemConfigData> itemDictionary;

    void OnWake() override;

    // The row of that id; null when the table has none.
    const ItemConfigData* GetItemConfInfo(int itemID) const;
    // The row's Image (or ImageName) split at ";"; none when the field is "" or the id unknown.
    std::optional<std::vector<std::string>> GetItemImageData(int itemID) const;
    std::optional<std::vector<std::string>> GetItemImageNameData(int itemID) const;
    std::string GetItemName(int itemID) const;
    // The first started Item with that id; null when none has started.
    Item* GetItemInfo(int itemID) const;
    void AddItemToList(Item& item);

    // The table's rows; members that do not read are reported with the row's place.
    static ItemConfigDataList ParseConfig(const nlohmann::json& root, const std::string& source);
    // Fills the lists from rows, keeping the first row of a repeated id (reported against `source`).
    void SetConfig(std::vector<ItemConfigData> rows, const std::string& source);
};

// `text` split at `by`, empty parts kept ("a;;c" is three parts); "" is one empty part.
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char by);

}  // namespace fh
