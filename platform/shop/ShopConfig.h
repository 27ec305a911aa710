#pragma once
// The shop and sale catalogues, read whole from "Config/Shop/ShopConfig" and "Config/Sale/SaleConfig".
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/ShopConfigData.h"

namespace fh {

// The document form of a catalogue: {"data": [row, ...]}.
struct ShopConfigDataList {
    std::vector<ShopConfigData> data;

    // Reads a catalogue document. Rows must be numbered 1..n in list order. On any fault the list
    // stays empty, `error` names the member and what is wrong, and the answer is false.
    static bool Parse(const nlohmann::json& doc, ShopConfigDataList& out, std::string& error);
};

class ShopConfig final {
public:
    ShopConfig() = delete;

    static constexpr const char* ShopPath = "Config/Shop/ShopConfig";
    static constexpr const char* SalePath = "Config/Sale/SaleConfig";
    // Shop and sale rows together fill the purchase flow's product table, which has 99 usable slots.
    static constexpr int MaxProducts = 99;

    static inline std::vector<ShopConfigData> shopConfig;
    static inline std::vector<ShopConfigData> saleConfig;

    // Replaces both lists with freshly read ones. A missing or malformed resource is reported on
    // stderr with its path and leaves its list empty; so does a sale list that would overfill the
    // product table.
    static void Load();

    // The row with that ID (the last one when two share it); an empty row when none has it.
    static ShopConfigData GetshopData(int purchasingID);
    static ShopConfigData GetSaleData(int purchasingID);
    static int GetShopItemCount() { return static_cast<int>(shopConfig.size()); }
    static int GetSaleItemCount() { return static_cast<int>(saleConfig.size()); }

    // Reads one resource into `out`; false (reported) when it is missing or malformed.
    static bool LoadList(const std::string& path, std::vector<ShopConfigData>& out);
};

}  // namespace fh
