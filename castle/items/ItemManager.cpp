/*
 * Loads the item table and answers look-ups by id. OnWake reads the JSON, ParseConfig turns it
 * into rows, and SetConfig stores them twice, as a list in table order and as a map by id; the row
 * getters go through the map. Started Items are kept apart in itemList, filled by AddItemToList
 * and searched by GetItemInfo.
 */
#include "castle/items/ItemManager.h"

#include <nlohmann/json.hpp>

#include "castle/items/Item.h"
#include "core/config/ContentPath.h"
#include "core/config/TableRows.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemManager);

std::vector<std::string> SplitKeepingEmpty(const std::string& text, char by) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // For "a;;c" the separators are found at 1 and 2, giving "a", "" and then the rest, "c". After
    // a trailing separator from equals the length, which substr accepts, so "a;" ends with an
    // empty part.
    for (;;) {
        const std::size_t at = text.find(by, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

ItemConfigDataList ItemManager::ParseConfig(const nlohmann::json& root, const std::string& source) {
    ItemConfigDataList list;
    std::vector<TableRow> table;
    if (!TableRowsOf(root, source, table)) return list;
    for (const auto& [r, where] : table) {
        ItemConfigData row;
        // The enum is read through an int that starts at the row's default.
        int type = static_cast<int>(row.ItemType);
        ReadRowInt(*r, "ID", row.ID, where);
        ReadRowInt(*r, "ItemType", type, where);
        row.ItemType = static_cast<fh::ItemType>(type);
        ReadRowString(*r, "Name", row.Name, where);
        ReadRowString(*r, "IconImage", row.IconImage, where);
        ReadRowString(*r, "Image", row.Image, where);
        ReadRowString(*r, "Tile", row.Tile, where);
        ReadRowString(*r, "ImageName", row.ImageName, where);
        ReadRowString(*r, "Effect", row.Effect, where);
        ReadRowString(*r, "EffectTexture", row.EffectTexture, where);
        ReadRowString(*r, "EffectPosition", row.EffectPosition, where);
        ReadRowString(*r, "MeshRenderTexture", row.MeshRenderTexture, where);
        ReadRowInt(*r, "EffectAlwayShow", row.EffectAlwayShow, where);
        ReadRowInt(*r, "CleanFlag", row.CleanFlag, where);
        ReadRowString(*r, "RelevanceItem", row.RelevanceItem, where);
        ReadRowBool(*r, "IsShake", row.IsShake, where);
        list.data.push_back(std::move(row));
    }
    return list;
}

void ItemManager::SetConfig(std::vector<ItemConfigData> rows, const std::string& source) {
    itemConfig = std::move(rows);
    itemDictionary.clear();
    // emplace leaves an existing entry alone, which keeps the first row of a repeated id in the
    // map; itemConfig still holds both.
    for (const ItemConfigData& row : itemConfig)
        if (!itemDictionary.emplace(row.ID, row).second)
            DebugUtils::ContentError(source, "item id " + std::to_string(row.ID) + " is in the table twice; the first row is kept");
}

void ItemManager::OnWake() {
    SceneSingleton::OnWake();
    itemList.clear();
    std::vector<ItemConfigData> rows;
    if (auto doc = host::Resources::LoadJson(kConfigPath)) rows = ParseConfig(*doc, ContentPath(kConfigPath)).data;
    else DebugUtils::ContentError(ContentPath(kConfigPath), "the item table cannot be read");
    // Called even after a failed read, then with no rows, so look-ups meet an empty table and not
    // an older one.
    SetConfig(std::move(rows), ContentPath(kConfigPath));
}

const ItemConfigData* ItemManager::GetItemConfInfo(int itemID) const {
    auto it = itemDictionary.find(itemID);
    // The pointer leads into the map and holds only until SetConfig clears it.
    return it == itemDictionary.end() ? nullptr : &it->second;
}

// nullopt keeps an unknown id or an empty field apart from a real list, since splitting "" would
// give one empty part.
static std::optional<std::vector<std::string>> SplitField(const ItemConfigData* row, std::string ItemConfigData::*field) {
    if (!row || (row->*field).empty()) return std::nullopt;
    return SplitKeepingEmpty(row->*field, ';');
}

std::optional<std::vector<std::string>> ItemManager::GetItemImageData(int itemID) const {
    return SplitField(GetItemConfInfo(itemID), &ItemConfigData::Image);
}

std::optional<std::vector<std::string>> ItemManager::GetItemImageNameData(int itemID) const {
    return SplitField(GetItemConfInfo(itemID), &ItemConfigData::ImageName);
}

std::string ItemManager::GetItemName(int itemID) const {
    const ItemConfigData* row = GetItemConfInfo(itemID);
    return row ? row->Name : std::string();
}

Item* ItemManager::GetItemInfo(int itemID) const {
    // References to destroyed Items test false and are passed over; of several with the same id
    // the earliest added wins.
    for (const auto& item : itemList)
        if (item && item->itemID == itemID) return item.get();
    return nullptr;
}

void ItemManager::AddItemToList(Item& item) { itemList.push_back(item.ref<Item>()); }

}  // namespace fh
