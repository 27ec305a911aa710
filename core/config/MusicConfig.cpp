/*
 * Reads the music and sound tables of the cutscenes into typed rows. Both Load functions fetch the
 * JSON and hand it to FromJson with the file's path for error reports; both FromJson functions go
 * through one shared row reader that differs just in the name member. Nothing is cached, so each
 * Load reads the table again through the resource layer.
 */
#include "core/config/MusicConfig.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/config/TableRows.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"

namespace fh {

namespace {

// Gives nothing when the root is no table, but an empty list when the table has no usable rows, so
// callers can tell the two apart.
template <class Row>
std::optional<std::vector<Row>> ReadRows(const nlohmann::json& root, const std::string& source,
                                         const char* nameMember) {
    std::vector<TableRow> table;
    if (!TableRowsOf(root, source, table)) return std::nullopt;
    std::vector<Row> rows;
    for (const auto& [r, where] : table) {
        // A fresh row per entry starts from the struct's defaults, so a member that can't be read
        // doesn't inherit the previous row's value.
        Row row;
        ReadRowString(*r, "Key", row.Key, where);
        // The choice has to be made at compile time: MusicConfigData has no EffectName and
        // EffectConfigData has no MusicName, so a plain if would not compile.
        if constexpr (std::is_same_v<Row, MusicConfigData>)
            ReadRowString(*r, nameMember, row.MusicName, where);
        else
            ReadRowString(*r, nameMember, row.EffectName, where);
        ReadRowInt(*r, "Loop", row.Loop, where);
        ReadRowFloat(*r, "LoopDelayTime", row.LoopDelayTime, where);
        ReadRowInt(*r, "Stop", row.Stop, where);
        ReadRowInt(*r, "Fade", row.Fade, where);
        ReadRowFloat(*r, "FadeInTime", row.FadeInTime, where);
        ReadRowFloat(*r, "FadeOutTime", row.FadeOutTime, where);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::optional<MusicConfigDataList> MusicConfigDataList::FromJson(const nlohmann::json& root,
                                                                 const std::string& source) {
    auto rows = ReadRows<MusicConfigData>(root, source, "MusicName");
    if (!rows) return std::nullopt;
    return MusicConfigDataList{std::move(*rows)};
}

std::optional<MusicConfigDataList> MusicConfigDataList::Load(const std::string& resourcePath) {
    auto j = host::Resources::LoadJson(resourcePath);
    // No table is built without JSON, and the empty result is passed on unchanged.
    if (!j) return std::nullopt;
    return FromJson(*j, ContentPath(resourcePath));
}

std::optional<EffectConfigDataList> EffectConfigDataList::FromJson(const nlohmann::json& root,
                                                                   const std::string& source) {
    auto rows = ReadRows<EffectConfigData>(root, source, "EffectName");
    if (!rows) return std::nullopt;
    return EffectConfigDataList{std::move(*rows)};
}

std::optional<EffectConfigDataList> EffectConfigDataList::Load(const std::string& resourcePath) {
    auto j = host::Resources::LoadJson(resourcePath);
    if (!j) return std::nullopt;
    return FromJson(*j, ContentPath(resourcePath));
}

}  // namespace fh
