/*
 * Looks up the room's item and effect handles once, on first need, then hands items out by
 * position and switches the effect. Configure stores only paths and has to come before the lookup;
 * waking, Enter and GetItem each run Resolve first, so these three may come in any order.
 */
#include "castle/scene/RoomManager.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/SceneRefs.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(RoomManager);

void RoomManager::Configure(const nlohmann::json& s) {
    itemPaths_ = PathList(s, "items", object().Path());
    unlockEffectPath_ = host::SettingOr(s, "UnlockEffect", unlockEffectPath_);
    UnlockEffectTime = host::SettingOr(s, "UnlockEffectTime", UnlockEffectTime);
}

// The flag goes up before the lookup, so a path that leads nowhere is reported once and not looked
// up again.
void RoomManager::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    items.clear();
    for (std::size_t j = 0; j < itemPaths_.size(); ++j) {
        const std::string member = "items[" + std::to_string(j) + "]";
        auto* item = SettingComponent<ItemAnim>(*this, member, itemPaths_[j], "restylable item");
        // A failed lookup still takes its place: with paths a, "", c, the item at c stays at index
        // 2 and Enter numbers it 3.
        items.push_back(item ? item->ref<ItemAnim>() : host::Ref<ItemAnim>());
    }
    if (host::Object* o = SettingObject(*this, "UnlockEffect", unlockEffectPath_)) UnlockEffect = o->ref();
}

void RoomManager::OnWake() { Resolve(); }

void RoomManager::Enter(int index) {
    Resolve();
    roomIndex = index;
    for (std::size_t j = 0; j < items.size(); ++j)
        if (items[j]) items[j]->Enter(roomIndex, static_cast<int>(j) + 1);
}

ItemAnim* RoomManager::GetItem(int itemIndex) {
    Resolve();
    if (itemIndex < 0 || itemIndex >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(itemIndex)].get();
}

void RoomManager::ShowUnlockEffect() {
    if (UnlockEffect) UnlockEffect->SetActive(true);
}

void RoomManager::HideUnlockEffect() {
    if (UnlockEffect) UnlockEffect->SetActive(false);
}

}  // namespace fh
