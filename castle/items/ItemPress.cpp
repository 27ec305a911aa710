/*
 * Pops the object and opens the style picker when its press area is pressed. The press handler
 * raises itemPress and lists PressStep, which adds up frame time in pressTimer until it reaches
 * pressTime. The release handler clears both, and that is what lets the next press count from
 * zero.
 */
#include "castle/items/ItemPress.h"

#include "castle/items/Item.h"
#include "castle/items/ItemManager.h"
#include "castle/items/PressSteps.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"
#include "host/ui_input.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemPress);

static Item* PickerItem() {
    auto* manager = ItemManager::Instance();
    return manager ? manager->GetItemInfo(ItemPress::kPickerItemID) : nullptr;
}

void ItemPress::OnStart() { startPosition = object().position(); }

void ItemPress::OpenPicker() {
    Item* item = PickerItem();
    auto* bar = CastleSceneUIManager::Instance();
    if (item && bar) bar->ShowChangeItemUI(*item, false);
}

void ItemPress::OnPressAreaDown() {
    if (host::PointerOverUi()) return;
    if (!PickerItem()) {
        DebugUtils::ContentError(object().Path(), "no table-driven item of id " + std::to_string(kPickerItemID) +
                                                      " has started: the press opens nothing");
        return;
    }
    auto* bar = CastleSceneUIManager::Instance();
    if (bar && bar->GetSelectItemUIStatu()) OpenPicker();
    else DebugUtils::Log(DebugType::Other, "玩蛇？");
    itemPress = true;
    // The step answers true when it is done, which also covers an object that is gone before the
    // press ends.
    ListPressSteps(pressStepping_, [self = ref<ItemPress>()](float dt) { return !self || self->PressStep(dt); });
}

bool ItemPress::PressStep(float dt) {
    if (!itemPress) {
        pressStepping_ = false;
        return true;
    }
    // With pressTime 0.5 and steps of 0.2, the timer reads 0.2, 0.4, 0.6 and the third call opens
    // the picker.
    pressTimer += dt;
    if (pressTimer < pressTime) return false;
    itemPress = false;
    PopObject(object(), {1, 1, 1}, startPosition.y);
    OpenPicker();
    pressStepping_ = false;
    return true;
}

void ItemPress::OnPressAreaUp() {
    itemPress = false;
    pressTimer = 0;
}

}  // namespace fh
