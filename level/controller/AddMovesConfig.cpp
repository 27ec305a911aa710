/*
 * Turns the JSON add-moves table into a list of rows held in static storage and looks rows up by
 * ID. Load reads the text, parses it and hands the document to Parse, which checks it row by row;
 * the rows replace the list only once the whole table has passed. Lookups scan that list, so they
 * find nothing before a successful Load.
 */
#include "level/controller/AddMovesConfig.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/resources.h"

namespace fh {

bool AddMovesConfigDataList::Parse(const nlohmann::json& doc, AddMovesConfigDataList& out, std::string& error) {
    out.data.clear();
    // The order matters: indexing a const document is only valid once it is known to be an object
    // holding that key.
    if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_array()) {
        error = "data: missing (the table is an object with a \"data\" list)";
        return false;
    }
    const nlohmann::json& rows = doc["data"];
    std::vector<AddMovesConfigData> parsed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string where = "data[" + std::to_string(i) + "]";
        if (!rows[i].is_object()) {
            error = where + ": must be an object";
            return false;
        }
        AddMovesConfigData row;
        struct Member {
            const char* name;
            std::int32_t* field;
        };
        for (const Member m : {Member{"ID", &row.ID}, Member{"GoldNum", &row.GoldNum}, Member{"Moves", &row.Moves},
                               Member{"Bee", &row.Bee}, Member{"Rocket", &row.Rocket}, Member{"Bomb", &row.Bomb},
                               Member{"Crown", &row.Crown}}) {
            const auto it = rows[i].find(m.name);
            if (it == rows[i].end()) continue;
            // A value such as 3.0 or null is refused too; only an absent member keeps its 0.
            if (!it->is_number_integer()) {
                error = where + "." + m.name + ": must be a whole number";
                return false;
            }
            // Read as 64 bits so that 2147483648 is reported as out of range instead of wrapping
            // to a negative count.
            const auto n = it->get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
                error = where + "." + m.name + ": out of range";
                return false;
            }
            *m.field = static_cast<std::int32_t>(n);
        }
        parsed.push_back(row);
    }
    out.data = std::move(parsed);
    return true;
}

void AddMovesConfig::Load() {
    DebugUtils::Log(DebugType::Other, "Processing Shop Infos...");
    addMovesConfig.clear();
    const std::optional<std::string> text = host::Resources::LoadText(Path);
    if (!text) {
        DebugUtils::ContentError(Path, "the add-moves table is missing");
        return;
    }
    // With exceptions turned off, bad syntax comes back as a discarded value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        DebugUtils::ContentError(Path, "the add-moves table is not valid JSON");
        return;
    }
    AddMovesConfigDataList list;
    std::string error;
    if (!AddMovesConfigDataList::Parse(doc, list, error)) {
        DebugUtils::ContentError(Path, error);
        return;
    }
    addMovesConfig = std::move(list.data);
}

AddMovesConfigData AddMovesConfig::GetAddMovesData(int id) {
    AddMovesConfigData found;
    // No early exit, so a later duplicate overwrites an earlier match.
    for (const AddMovesConfigData& row : addMovesConfig)
        if (row.ID == id) found = row;
    return found;
}

}  // namespace fh
