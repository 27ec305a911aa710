/*
 * Drives a set of pieces as one item. Paths read in Configure become references in
 * ResolveChildren, DealItemUnlock passes the group's style on to the pieces, and PlayChildren
 * starts their playbacks in turn and reports once for the whole group.
 */
#include "castle/items/ItemGroup.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "core/data/UserDataManager.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

void ItemGroup::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    groupPaths_ = PathList(s, "groupItems", object().Path());
    itemPerWaitTime = host::SettingOr(s, "itemPerWaitTime", itemPerWaitTime);
    totalWaitTime = host::SettingOr(s, "totalWaitTime", totalWaitTime);
}

void ItemGroup::OnWake() {
    ItemAnim::OnWake();
    ResolveChildren();
}

void ItemGroup::ResolveChildren() {
    // OnWake and DealItemUnlock both come here; the flag lets whichever runs first do the work.
    if (childrenResolved_) return;
    childrenResolved_ = true;
    groupItems.clear();
    for (std::size_t i = 0; i < groupPaths_.size(); ++i) {
        auto* piece = SettingComponent<GroupSingleItem>(*this, "groupItems[" + std::to_string(i) + "]", groupPaths_[i],
                                                        "GroupSingleItem");
        groupItems.push_back(piece ? piece->ref<GroupSingleItem>() : host::Ref<GroupSingleItem>());
    }
}

void ItemGroup::DealItemUnlock() {
    Resolve();
    ResolveChildren();
    if (itemType == ItemType::Image) selectImage = UserDataManager::Instance().GetItemUnlockInfo(roomID, itemID);
    // With -1 there is no style to pass on, and the pieces are not entered at all.
    if (selectImage == -1) return;
    EnterChildren(selectImage, false);
}

void ItemGroup::EnterChildren(int index, bool isSelect) {
    for (auto& piece : groupItems)
        if (piece) piece->Enter(index, isSelect);
}

host::Routine ItemGroup::PlayChildren(float total) {
    co_await host::NextFrame();
    for (auto& piece : groupItems) {
        if (!piece) continue;
        piece->PlayEffect();
        co_await host::Seconds(itemPerWaitTime);
    }
    // Three pieces 1 s apart use up 3 s: a total of 5 leaves 2 s to wait, while a total of 2
    // leaves none and the report follows at once.
    const float slots = itemPerWaitTime * static_cast<float>(groupItems.size());
    if (total > slots) co_await host::Seconds(total - slots);
    ReportItemBuild();
    co_return;
}

}  // namespace fh
