#include "core/config/MusicConfig.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"

namespace fh {

namespace {

// Reads one member into `out` when present and of the right kind; reports it otherwise.
void ReadString(const nlohmann::json& row, const char* name, std::string& out, const std::string& where) {
    auto it = row.find(name);
    if (it == row.end()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else
        DebugUtils::ContentError(where, std::string("\"") + name + "\" must be a text");
}

void ReadInt(const nlohmann::json& row, const char* name, int& out, const std::string& where) {
    auto it = row.find(name);
    if (it == row.end()) return;
    if (it->is_number_integer())
        out = it->get<int>();
    else
        DebugUtils::ContentError(where, std::string("\"") + name + "\" must be a whole number");
}

void ReadFloat(const nlohmann::json& row, const char* name, float& out, const std::string& where) {
    auto it = row.find(name);
    if (it == row.end()) return;
    if (it->is_number())
        out = it->get<float>();
    else
        DebugUtils::ContentError(where, std::string("\"") + name + "\" must be a number");
}

template <class Row>
std::optional<std::vector<Row>> ReadRows(const nlohmann::json& root, const std::string& source,
                                         const char* nameMember) {
    if (!root.is_object() || !root.contains("data") || !root["data"].is_array()) {
        DebugUtils::ContentError(source, "the table must be an object with the list \"data\"");
        return std::nullopt;
    }
    std::vector<Row> rows;
    const auto& data = root["data"];
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::string where = source + ": data[" + std::to_string(i) + "]";
        const auto& r = data[i];
        if (!r.is_object()) {
            DebugUtils::ContentError(where, "a row must be an object");
            continue;
        }
        Row row;
        ReadString(r, "Key", row.Key, where);
        if constexpr (std::is_same_v<Row, MusicConfigData>)
            ReadString(r, nameMember, row.MusicName, where);
        else
            ReadString(r, nameMember, row.EffectName, where);
        ReadInt(r, "Loop", row.Loop, where);
        ReadFloat(r, "LoopDelayTime", row.LoopDelayTime, where);
        ReadInt(r, "Stop", row.Stop, where);
        ReadInt(r, "Fade", row.Fade, where);
        ReadFloat(r, "FadeInTime", row.FadeInTime, where);
        ReadFloat(r, "FadeOutTime", row.FadeOutTime, where);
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
