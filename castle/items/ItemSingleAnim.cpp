/*
 * Builds an item that has one look, with no choice by the player. Configure takes the animator's
 * path, OnWake resolves it, and PlayEffect starts Build, which swaps the original look for the
 * first style and plays the animator over it.
 */
#include "castle/items/ItemSingleAnim.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "cutscene/PlotManager.h"
#include "host/animator.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemSingleAnim);

void ItemSingleAnim::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    animatorPath_ = host::SettingOr(s, "effectAnimator", animatorPath_);
}

void ItemSingleAnim::OnWake() {
    ItemAnim::OnWake();
    auto* a = SettingComponent<host::Animator>(*this, "effectAnimator", animatorPath_, "Animator");
    effectAnimator = a ? a->ref<host::Animator>() : host::Ref<host::Animator>();
}

void ItemSingleAnim::PlayEffect(float roleAnimWaitEffectTime) { StartRoutine(Build(roleAnimWaitEffectTime)); }

host::Routine ItemSingleAnim::Build(float delay) {
    // The character part is started before the delay, so the delay counts from there.
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    if (originalImage) originalImage->SetActive(false);
    if (!imageArray.empty() && imageArray[0]) imageArray[0]->SetActive(true);
    if (effectAnimator) effectAnimator->SetEnabled(true);
    // The length is read after switching the animator on; with no animator it is 0 and the build
    // is reported all the same.
    co_await host::Seconds(StateLength(*this, effectAnimator.get(), "effectAnimator"));
    ReportItemBuild();
    if (effectAnimator) effectAnimator->SetEnabled(false);
    co_return;
}

}  // namespace fh
