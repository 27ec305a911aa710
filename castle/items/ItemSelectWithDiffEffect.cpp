/*
 * Gives each style its own effect template, matched by index across imageArray, effectArray,
 * templates_ and positionOffset. Configure reads the paths and offsets, OnWake loads the templates
 * from them, and PlaySelectEffect lays one copy, waits on isAnimFinish and reports. Configure
 * therefore has to run before OnWake.
 */
#include "castle/items/ItemSelectWithDiffEffect.h"

#include <nlohmann/json.hpp>

#include "castle/items/ChangeTexture.h"
#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemSelectWithDiffEffect);

void ItemSelectWithDiffEffect::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    const std::string where = object().Path();
    effectArray = PathList(s, "effectArray", where);
    positionOffset = Vec3List(s.value("positionOffset", nlohmann::json()), "positionOffset", where);
    isSpecialLocateAnim = host::SettingOr(s, "isSpecialLocateAnim", isSpecialLocateAnim);
}

void ItemSelectWithDiffEffect::OnWake() {
    ItemSelectVariant::OnWake();
    templates_.clear();
    for (std::size_t k = 0; k < effectArray.size(); ++k)
        templates_.push_back(SettingTemplate(*this, "effectArray[" + std::to_string(k) + "]", effectArray[k]));
}

host::Routine ItemSelectWithDiffEffect::PlaySelectEffect(int style) {
    HideStyles();
    // Cleared first, so a second build of this item waits for its own copy's report.
    isAnimFinish = false;
    host::Object* chosen = Style(style);
    const auto k = static_cast<std::size_t>(style);
    // A style of -1 becomes a huge k, but chosen is null then, so the test stops before templates_
    // is indexed.
    const auto& effectTemplate = chosen && k < templates_.size() ? templates_[k] : nullptr;
    std::string why;
    if (!chosen) why = "no style object for style " + std::to_string(style);
    else if (SpriteParts(*chosen, true).empty()) why = "the chosen style shows no sprite to dress";
    else if (!effectTemplate) why = "no effect template for style " + std::to_string(style);
    if (why.empty()) {
        host::Object* copy = host::InstantiateJson(*effectTemplate, &object(), effectArray[k]);
        ChangeTexture* change = copy ? copy->Get<ChangeTexture>() : nullptr;
        if (copy) {
            // A style without an offset uses zero. A style at (1, 2, 0) with offset (0, 0.5, 0)
            // puts the copy at (1, 2.5, 0).
            const host::Vec3 offset = k < positionOffset.size() ? positionOffset[k] : host::Vec3{};
            copy->SetLocalPosition(chosen->localPosition() + offset);
            effectClone = copy->ref();
        }
        if (change) change->Enter(object(), true);
        else why = "the effect template of style " + std::to_string(style) + " has no ChangeTexture";
    }
    if (!why.empty()) {
        // Nothing would ever say the effect is over: the cutscene would wait for good.
        ReportBadSetting(*this, "effectArray", "the build cannot report its end (" + why + "); it ends at once");
        isAnimFinish = true;
    }
    while (!isAnimFinish) co_await host::NextFrame();
    // ShowImage destroys the copy in effectClone, as KeepsEffectCopy is false here; skipping it
    // leaves the finished copy in place.
    if (isImageAfterEffectShow) ShowImage(style);
    ReportItemBuild();
    co_return;
}

void ItemSelectWithDiffEffect::PlayStyleAnim(int index) {
    if (!isSpecialLocateAnim) {
        ItemSelectVariant::PlayStyleAnim(index);
        return;
    }
    for (std::size_t k = 0; k < imageArray.size(); ++k) {
        host::Object* style = imageArray[k].get();
        host::Object* holder = style ? style->parent() : nullptr;
        // A style directly under the item has no holder of its own, and a preview must not drive
        // the item's own animator.
        auto* animator = holder && holder != &object() ? holder->Get<host::Animator>() : nullptr;
        if (!animator) continue;
        if (static_cast<int>(k) != index) animator->SetEnabled(false);
        else if (!animator->enabled()) {
            // An animator that is already running is left alone, so a second click on the same
            // style does not restart it. One just switched on plays its current state, or
            // defaultState when it has none yet.
            animator->SetEnabled(true);
            const std::string state = animator->CurrentState().empty() ? animator->defaultState : animator->CurrentState();
            animator->Play(state);
        }
    }
}

}  // namespace fh
