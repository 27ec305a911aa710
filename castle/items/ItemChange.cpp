/*
 * Forwards the presses and releases of its own press area to a castle item found once on waking;
 * without such an item they are dropped.
 */
#include "castle/items/ItemChange.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/SceneRefs.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemChange);

void ItemChange::Configure(const nlohmann::json& s) { parentItemPath_ = host::SettingOr(s, "parentItem", parentItemPath_); }

void ItemChange::OnWake() {
    ItemAnim* item = nullptr;
    if (!parentItemPath_.empty()) item = SettingComponent<ItemAnim>(*this, "parentItem", parentItemPath_, "castle item", true);
    else if (host::Object* above = object().parent()) item = above->GetInParent<ItemAnim>();
    if (item) parentItem = item->ref<ItemAnim>();
    else if (parentItemPath_.empty()) ReportBadSetting(*this, "parentItem", "no castle item above it");
}

void ItemChange::OnPressAreaDown() {
    if (parentItem) parentItem->MouseDownEvent();
}

void ItemChange::OnPressAreaUp() {
    if (parentItem) parentItem->MouseUp();
}

}  // namespace fh
