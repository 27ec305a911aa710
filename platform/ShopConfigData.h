#pragma once
// One row of the shop or sale catalogue. The purchase in progress is kept in the save record, so the
// field names, their order and their types are part of the save format.
#include <cstdint>
#include <string>

namespace fh {

struct ShopConfigData {
    std::int32_t ID = 0;
    std::int32_t FirstEnterShow = 0;
    std::int32_t IsPack = 0;
    std::string Name;
    std::int32_t GoldNum = 0;
    std::string ImageName;
    std::string Goods;
    std::string CostMoney;
    std::int32_t RichMoney = 0;

    // Calls visit(name, field of each record...) for every field in declaration order; the save
    // serializer and the record comparisons are written on top of it.
    template <class Visit, class... Records>
    static void VisitFields(Visit&& visit, Records&... r) {
        visit("ID", r.ID...);
        visit("FirstEnterShow", r.FirstEnterShow...);
        visit("IsPack", r.IsPack...);
        visit("Name", r.Name...);
        visit("GoldNum", r.GoldNum...);
        visit("ImageName", r.ImageName...);
        visit("Goods", r.Goods...);
        visit("CostMoney", r.CostMoney...);
        visit("RichMoney", r.RichMoney...);
    }

    bool operator==(const ShopConfigData&) const = default;
};

}  // namespace fh
