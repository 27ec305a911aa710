/*
 * Turns a parsed JSON table into row pointers and copies typed members out of them. TableRowsOf
 * comes first and gives each row a place text, which the ReadRow functions then use in their error
 * reports.
 */
#include "core/config/TableRows.h"

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"

namespace fh {

namespace {

using Is = bool (nlohmann::json::*)() const noexcept;

// `fits` is the JSON type test for T; it must pass before get<T>() runs, so a wrong kind is
// reported instead of converted.
template <class T>
void ReadRow(const nlohmann::json& row, const char* name, T& out, const std::string& where, Is fits, const char* kind) {
    auto it = row.find(name);
    if (it == row.end()) return;
    if (((*it).*fits)())
        out = it->template get<T>();
    else
        DebugUtils::ContentError(where, std::string("\"") + name + "\" must be " + kind);
}

}  // namespace

void ReadRowString(const nlohmann::json& row, const char* name, std::string& out, const std::string& where) {
    ReadRow(row, name, out, where, &nlohmann::json::is_string, "a text");
}

// 3 is accepted; 3.0 is a floating-point number in JSON and is refused.
void ReadRowInt(const nlohmann::json& row, const char* name, int& out, const std::string& where) {
    ReadRow(row, name, out, where, &nlohmann::json::is_number_integer, "a whole number");
}

void ReadRowFloat(const nlohmann::json& row, const char* name, float& out, const std::string& where) {
    ReadRow(row, name, out, where, &nlohmann::json::is_number, "a number");
}

bool TableRowsOf(const nlohmann::json& root, const std::string& source, std::vector<TableRow>& rows) {
    if (!root.is_object() || !root.contains("data") || !root["data"].is_array()) {
        DebugUtils::ContentError(source, "the table must be an object with the list \"data\"");
        return false;
    }
    const auto& data = root["data"];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::string where = source + ": data[" + std::to_string(i) + "]";
        if (!data[i].is_object()) {
            DebugUtils::ContentError(where, "a row must be an object");
            continue;
        }
        // The pointer refers into `root`, so `root` must outlive `rows` and stay unmodified. Rows
        // are appended; earlier entries remain.
        rows.push_back({&data[i], std::move(where)});
    }
    return true;
}

}  // namespace fh
