#pragma once
// One store product of the purchase flow's product table.
#include <cstdint>
#include <string>

namespace fh {

struct IAPItem {
    std::string richProductID;  // a sale product's id again; empty for a shop product
    std::string productID;
    std::int32_t coinNum = 0;
    std::int32_t price = 0;  // the rounded catalogue price
    bool removeAds = false;
    bool onetime = false;
    std::int32_t tag = 0;  // its own slot in the table

    bool operator==(const IAPItem&) const = default;
};

}  // namespace fh
