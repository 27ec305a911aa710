/*
 * Holds the build, preview and show logic shared by items whose styles may have several sprites,
 * plus small helpers for their effects. PlayEffect runs the inherited sequence and hands the
 * confirmed style to the subclass's PlaySelectEffect. SelectShowImage calls ShowImage, then starts
 * one endless blink per visible sprite. KeepsEffectCopy decides how far ShowImage clears up, and
 * restColors_, filled on wake, undoes the tint the blinks leave.
 */
#include "castle/items/ItemSelectVariant.h"

#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"

namespace fh {

void ReportItemBuild() {
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
}

std::vector<host::Sprite*> SpriteParts(const host::Object& o, bool includeHidden) {
    std::vector<host::Sprite*> parts;
    o.GetAllInChildren<host::Sprite>(parts, includeHidden);
    return parts;
}

float StateLength(const host::Behaviour& item, host::Animator* animator, const char* member) {
    if (animator) return animator->CurrentClipLength();
    // Returning 0 lets a caller that waits on this length go on and report, so the cutscene is not
    // held up.
    ReportBadSetting(item, member, "no animator to time the build: it waits no time");
    return 0;
}

void ItemSelectVariant::OnWake() {
    ItemAnim::OnWake();
    buileType = BuildType::Select;
    restColors_.clear();
    for (auto& style : imageArray)
        if (style)
            for (host::Sprite* s : SpriteParts(*style, true)) restColors_.emplace_back(s->ref<host::Sprite>(), s->color);
}

host::Color ItemSelectVariant::RestColor(const host::Sprite* sprite) const {
    // Colours are looked up by sprite, not by style index, as a style can have several; a sprite
    // that was not there on wake counts as white.
    for (const auto& [s, c] : restColors_)
        if (s.get() == sprite) return c;
    return host::Color::White();
}

host::Object* ItemSelectVariant::Style(int index) const {
    return index >= 0 && index < static_cast<int>(imageArray.size()) ? imageArray[static_cast<std::size_t>(index)].get()
                                                                     : nullptr;
}

void ItemSelectVariant::StopBlinks() {
    for (auto& t : selectShowTweener)
        if (t) t->Kill(false);
    selectShowTweener.clear();
}

void ItemSelectVariant::PlayEffect(float roleAnimWaitEffectTime) {
    StartRoutine(SelectBuildSequence(roleAnimWaitEffectTime, isBuildFinish,
                                     [this](int style) { StartRoutine(PlaySelectEffect(style)); }));
}

static void SwitchOff(host::Object& o) {
    if (auto* animator = o.Get<host::Animator>(); animator && animator->enabled()) animator->SetEnabled(false);
}

void ItemSelectVariant::ShowImage(int index) {
    const bool dressed = !KeepsEffectCopy();
    if (index != -1 || dressed) StopBlinks();
    if (index == -1) {
        if (originalImage) originalImage->SetActive(true);
        HideStyles();
    } else {
        if (host::Object* chosen = Style(index))
            for (host::Sprite* s : SpriteParts(*chosen, true)) s->color = RestColor(s);
        if (originalImage) originalImage->SetActive(false);
        for (std::size_t k = 0; k < imageArray.size(); ++k) {
            host::Object* style = imageArray[k].get();
            // With dressed, the chosen style is skipped and so keeps its own animator state.
            // Otherwise it is switched off with the rest and turned on again after the loop, its
            // animator now stopped.
            if (!style || (dressed && static_cast<int>(k) == index)) continue;
            style->SetActive(false);
            SwitchOff(*style);
            // A style may sit under a holder with its own animator; the holder is kept active
            // while that animator stops. The item itself is not taken for a holder.
            if (dressed && style->parent() && style->parent() != &object()) {
                style->parent()->SetActive(true);
                SwitchOff(*style->parent());
            }
        }
        if (host::Object* chosen = Style(index)) chosen->SetActive(true);
    }
    if (dressed && effectClone) host::Engine::Get().Destroy(*effectClone);
}

void ItemSelectVariant::SelectShowImage(int index, bool notShowSelectAnim) {
    ShowImage(index);
    selectImage = index;
    // ShowImage leaves the blinks running when index is -1 and the effect copy is kept, so they
    // are stopped here for that case.
    StopBlinks();
    // Hidden sprites get no blink here, though ShowImage resets their colour as well.
    if (host::Object* chosen = Style(index))
        for (host::Sprite* s : SpriteParts(*chosen, false)) {
            const host::Color rest = RestColor(s);
            s->color = rest;
            const host::Color shade{rest.r * kSelectBlinkShade, rest.g * kSelectBlinkShade, rest.b * kSelectBlinkShade, rest.a};
            host::TweenPtr blink = host::TweenColorSprite(*s, shade, kSelectBlinkTime);
            blink->Loop(-1, host::LoopMode::Yoyo);
            selectShowTweener.push_back(std::move(blink));
        }
    if (!notShowSelectAnim && isShake) PlayStyleAnim(index);
}

void ItemSelectVariant::PlayStyleAnim(int index) {
    for (std::size_t k = 0; k < imageArray.size(); ++k)
        if (auto& style = imageArray[k])
            if (auto* animator = style->Get<host::Animator>()) animator->SetEnabled(static_cast<int>(k) == index);
}

void ItemSelectVariant::FinishBuild() { isBuildFinish = true; }

}  // namespace fh
