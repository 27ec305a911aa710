#pragma once
// Reading the configuration tables: one object with the list "data" of row objects. A member that
// is missing leaves its field as it is; one of the wrong kind is reported with the row's place.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fh {

void ReadRowString(const nlohmann::json& row, const char* name, std::string& out, const std::string& where);
void ReadRowInt(const nlohmann::json& row, const char* name, int& out, const std::string& where);
void ReadRowFloat(const nlohmann::json& row, const char* name, float& out, const std::string& where);

// The row objects of a table with their places ("<source>: data[i]"); other entries are reported
// and skipped. False, reported, when the table has no list "data".
struct TableRow {
    const nlohmann::json* row;
    std::string where;
};
bool TableRowsOf(const nlohmann::json& root, const std::string& source, std::vector<TableRow>& rows);

}  // namespace fh
