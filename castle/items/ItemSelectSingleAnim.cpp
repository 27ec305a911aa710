/*
 * Plays a single animator, shared by the styles, as the build effect. OnWake finds it from the
 * configured path, and PlaySelectEffect, started by the base class once a style is confirmed,
 * switches it on for one state length and then off.
 */
#include "castle/items/ItemSelectSingleAnim.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemSelectSingleAnim);

void ItemSelectSingleAnim::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    animatorPath_ = host::SettingOr(s, "effectAnimator", animatorPath_);
}

void ItemSelectSingleAnim::OnWake() {
    ItemSelectVariant::OnWake();
    auto* a = SettingComponent<host::Animator>(*this, "effectAnimator", animatorPath_, "Animator");
    effectAnimator = a ? a->ref<host::Animator>() : host::Ref<host::Animator>();
}

host::Routine ItemSelectSingleAnim::PlaySelectEffect(int style) {
    HideStyles();
    if (host::Object* chosen = Style(style)) chosen->SetActive(true);
    if (effectAnimator) effectAnimator->SetEnabled(true);
    // Without an animator the length is 0, so the build still goes on to its report.
    co_await host::Seconds(StateLength(*this, effectAnimator.get(), "effectAnimator"));
    if (effectAnimator) effectAnimator->SetEnabled(false);
    ActiveSelectObject(style);
    ReportItemBuild();
    co_return;
}

}  // namespace fh
