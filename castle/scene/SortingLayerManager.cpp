/*
 * Changes the blanket's drawing order after a delay, in short routines started by the two public
 * calls. A call does not cancel an earlier routine, so the one that finishes last decides: Change
 * at 0 s and Recover at 0.2 s end at 1 s and 1.7 s. The sprite is tested after the wait because it
 * may have gone in the meantime.
 */
#include "castle/scene/SortingLayerManager.h"

#include <nlohmann/json.hpp>

#include "castle/scene/DepthSorting.h"
#include "castle/scene/SceneRefs.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SortingLayerManager);

void SortingLayerManager::Configure(const nlohmann::json& s) {
    purpleBedSpritePath_ = host::SettingOr(s, "purpleBedSprite", purpleBedSpritePath_);
}

void SortingLayerManager::OnWake() {
    SceneSingleton::OnWake();
    if (auto* s = SettingComponent<host::Sprite>(*this, "purpleBedSprite", purpleBedSpritePath_, "Sprite", true))
        purpleBedSprite = s->ref<host::Sprite>();
}

void SortingLayerManager::ChangePurpleBedSortingLayer() { StartRoutine(ChangeLater()); }
void SortingLayerManager::RecoverPurpleBedSortingLayer() { StartRoutine(RecoverLater()); }

host::Routine SortingLayerManager::ChangeLater() {
    co_await host::Seconds(1.0);
    if (!purpleBedSprite) co_return;
    // Without an order for this position the blanket keeps the one it has.
    if (auto order = DepthSortingOrderAt(200, purpleBedSprite->object().position())) purpleBedSprite->sortingOrder = *order;
    co_return;
}

host::Routine SortingLayerManager::RecoverLater() {
    co_await host::Seconds(1.5);
    if (!purpleBedSprite) co_return;
    host::Object* parent = purpleBedSprite->object().parent();
    const host::Sprite* bed = parent ? parent->Get<host::Sprite>() : nullptr;
    // Read at this moment, so it follows the bed's current order: a bed at 10 puts the blanket at
    // 11.
    if (bed) purpleBedSprite->sortingOrder = bed->sortingOrder + 1;
    co_return;
}

}  // namespace fh
