#pragma once
// What the group items share: a list of pieces (GroupSingleItem) that take the group's style, and
// a build that starts the pieces' playbacks one interval apart and reports after a minimum total
// time from the first start.
//
// Template settings: "groupItems" (paths below the group of its pieces, in playing order; null
// keeps a place empty), "itemPerWaitTime", "totalWaitTime" (2 s).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/GroupSingleItem.h"
#include "castle/items/ItemAnim.h"

namespace fh {

class ItemGroup : public ItemAnim {
public:
    std::vector<host::Ref<GroupSingleItem>> groupItems;
    float itemPerWaitTime = 1;
    float totalWaitTime = 2;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void DealItemUnlock() override;

protected:
    // Every present piece entered with `index`.
    void EnterChildren(int index, bool isSelect);
    // One frame, then the pieces started in turn, the rest of `total`, the report.
    host::Routine PlayChildren(float total);
    void ResolveChildren();

private:
    std::vector<std::string> groupPaths_;
    bool childrenResolved_ = false;
};

}  // namespace fh
