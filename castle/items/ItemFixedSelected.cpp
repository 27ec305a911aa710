/*
 * Plays the chosen style's build on an Animator. PlaySelectEffect shows the style, the effect and
 * the animation together, waits for the state's length, calls FinishAnim and hands over to
 * WaitForChangeImage, which settles the style and reports the build.
 */
#include "castle/items/ItemFixedSelected.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemFixedSelected);

void ItemFixedSelected::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    animatorPath_ = host::SettingOr(s, "effectAnimator", animatorPath_);
    effectPath_ = host::SettingOr(s, "effect", effectPath_);
}

void ItemFixedSelected::OnWake() {
    ItemSelectVariant::OnWake();
    auto* a = SettingComponent<host::Animator>(*this, "effectAnimator", animatorPath_, "Animator");
    // A path that yields no Animator leaves an empty reference, which the build tests before
    // enabling it.
    effectAnimator = a ? a->ref<host::Animator>() : host::Ref<host::Animator>();
    host::Object* e = SettingObject(*this, "effect", effectPath_);
    effect = e ? e->ref() : host::Ref<host::Object>();
}

host::Routine ItemFixedSelected::PlaySelectEffect(int style) {
    HideStyles();
    if (effectAnimator) effectAnimator->SetEnabled(true);
    if (effect) effect->SetActive(true);
    if (host::Object* chosen = Style(style)) chosen->SetActive(true);
    co_await host::Seconds(StateLength(*this, effectAnimator.get(), "effectAnimator"));
    FinishAnim();
    if (effect) effect->SetActive(false);
    StartRoutine(WaitForChangeImage());
    co_return;
}

host::Routine ItemFixedSelected::WaitForChangeImage() {
    while (!isAnimFinish) co_await host::NextFrame();
    ActiveSelectObject(selectImage);
    ReportItemBuild();
    co_return;
}

}  // namespace fh
