/*
 * Reads the shop and sale catalogues from JSON resources into two static lists and looks up rows
 * by ID. Load calls LoadList for each resource, which hands the parsed document to
 * ShopConfigDataList::Parse, where RowReader checks each row member by member. A fault anywhere
 * rejects the whole catalogue, so a list is either complete or empty. The shop list is settled
 * first, because the room left for sale rows depends on its size.
 */
#include "platform/shop/ShopConfig.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/resources.h"

namespace fh {

namespace {

// One member of a row: missing leaves the field as it is; present but of the wrong kind is a fault.
struct RowReader {
    // A reference, so the JSON document must outlive the reader.
    const nlohmann::json& row;
    std::string where;
    // The first fault sticks: once this is set, the remaining members of the row are skipped and
    // the text is not overwritten.
    std::string error;

    // ShopConfigData::VisitFields calls the reader with a member name and the matching field; the
    // field's type picks this overload or the string one.
    void operator()(const char* name, std::int32_t& field) {
        if (!error.empty() || !row.contains(name)) return;
        const nlohmann::json& v = row[name];
        if (!v.is_number_integer()) {
            error = where + "." + name + ": must be a whole number";
            return;
        }
        // Read as 64 bits first, so that 2147483648 is reported as out of range rather than
        // wrapped to a negative number.
        const auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
            error = where + "." + name + ": out of range";
            return;
        }
        field = static_cast<std::int32_t>(n);
    }
    void operator()(const char* name, std::string& field) {
        if (!error.empty() || !row.contains(name)) return;
        const nlohmann::json& v = row[name];
        if (!v.is_string()) {
            error = where + "." + name + ": must be a string";
            return;
        }
        field = v.get<std::string>();
    }
};

ShopConfigData Find(const std::vector<ShopConfigData>& list, int id) {
    ShopConfigData found;
    // Runs to the end instead of stopping at a match, which is what makes the last of two equal
    // IDs win.
    for (const ShopConfigData& row : list)
        if (row.ID == id) found = row;
    return found;
}

}  // namespace

bool ShopConfigDataList::Parse(const nlohmann::json& doc, ShopConfigDataList& out, std::string& error) {
    out.data.clear();
    if (!doc.is_object() || !doc.contains("data")) {
        error = "data: missing (the document must be an object with a \"data\" list)";
        return false;
    }
    const nlohmann::json& rows = doc["data"];
    if (!rows.is_array()) {
        error = "data: must be a list of rows";
        return false;
    }
    // Rows gather in a local list and reach the output only after the last one passes, so a fault
    // in the third row does not leave the first two behind.
    std::vector<ShopConfigData> parsed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string where = "data[" + std::to_string(i) + "]";
        if (!rows[i].is_object()) {
            error = where + ": must be an object";
            return false;
        }
        ShopConfigData row;
        RowReader reader{rows[i], where, {}};
        ShopConfigData::VisitFields(reader, row);
        if (!reader.error.empty()) {
            error = reader.error;
            return false;
        }
        // Products are built for IDs 1..n and dialogs take rows by position ID - 1: both need this.
        if (row.ID != static_cast<std::int32_t>(i + 1)) {
            error = where + ".ID: is " + std::to_string(row.ID) +
                    ", rows must be numbered 1, 2, 3... in order (expected " + std::to_string(i + 1) + ")";
            return false;
        }
        parsed.push_back(std::move(row));
    }
    out.data = std::move(parsed);
    return true;
}

// The output is emptied first and filled only on success, so a caller may ignore the result and
// simply get an empty list.
bool ShopConfig::LoadList(const std::string& path, std::vector<ShopConfigData>& out) {
    out.clear();
    std::optional<std::string> text = host::Resources::LoadText(path);
    if (!text) {
        DebugUtils::ContentError(path, "the catalogue is missing");
        return false;
    }
    // Parsing without exceptions lets bad JSON be reported with its path like the other faults.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        DebugUtils::ContentError(path, "the catalogue is not valid JSON");
        return false;
    }
    ShopConfigDataList list;
    std::string error;
    if (!ShopConfigDataList::Parse(doc, list, error)) {
        DebugUtils::ContentError(path, error);
        return false;
    }
    out = std::move(list.data);
    return true;
}

void ShopConfig::Load() {
    DebugUtils::Log(DebugType::Other, "Processing Shop Infos...");
    std::vector<ShopConfigData> shop, sale;
    LoadList(ShopPath, shop);
    // A list that is too long is dropped whole, not cut: 99 rows stay, 100 leave none.
    if (static_cast<int>(shop.size()) > MaxProducts) {
        DebugUtils::ContentError(ShopPath, "data: " + std::to_string(shop.size()) + " rows, at most " +
                                               std::to_string(MaxProducts) + " products fit the product table");
        shop.clear();
    }
    // Must be stored before the sale check below, which counts the rows in this list.
    shopConfig = std::move(shop);
    DebugUtils::Log(DebugType::Other, "Processing Sale Infos...");
    LoadList(SalePath, sale);
    // With 60 shop rows, 39 sale rows still fit. With 40 the sum is 100, so the sale list is
    // emptied and the shop list stays.
    if (static_cast<int>(shopConfig.size() + sale.size()) > MaxProducts) {
        DebugUtils::ContentError(SalePath, "data: " + std::to_string(sale.size()) + " rows after " +
                                               std::to_string(shopConfig.size()) + " shop rows, at most " +
                                               std::to_string(MaxProducts) + " products fit the product table");
        sale.clear();
    }
    saleConfig = std::move(sale);
}

// Shop and sale rows are each numbered from 1, so the same ID can name a row in both lists and the
// caller must know which one it means.
ShopConfigData ShopConfig::GetshopData(int purchasingID) { return Find(shopConfig, purchasingID); }

ShopConfigData ShopConfig::GetSaleData(int purchasingID) { return Find(saleConfig, purchasingID); }

}  // namespace fh
