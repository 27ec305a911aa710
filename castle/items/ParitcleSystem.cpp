/*
 * Adds up frame time and, when lifetime is reached, calls FinishAnim once on the item passed to
 * Enter.
 */
#include "castle/items/ParitcleSystem.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ParitcleSystem);

void ParitcleSystem::Configure(const nlohmann::json& s) { lifetime = host::SettingOr(s, "lifetime", lifetime); }

void ParitcleSystem::OnStart() { isFinish = false; }

void ParitcleSystem::Enter(host::Object& tempTransform) {
    ItemAnim* item = tempTransform.Get<ItemAnim>();
    currItemAnim = item ? item->ref<ItemAnim>() : host::Ref<ItemAnim>();
}

void ParitcleSystem::OnFrame() {
    if (isFinish) return;
    timer += host::Time().deltaTime;
    if (timer < lifetime) return;
    timer = 0;
    // The item may be missing or gone; the timer still ends, so it does not fire for an item
    // entered later.
    if (currItemAnim) currItemAnim->FinishAnim();
    isFinish = true;
}

}  // namespace fh
