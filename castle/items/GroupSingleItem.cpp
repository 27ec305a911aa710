/*
 * Shows one piece of a group as its original image or as one of its styles, and plays the build
 * effect when a style is settled. Configure only stores paths and switches; Resolve turns the
 * paths into objects once, on waking or on the first call that needs them. ShowImage is the
 * centre: it records selectImage, which the playback routine reads again after its waits, and
 * switches objects to match. Enter prepares the piece and holds its effect animator still until
 * StartPlayEffect turns it on.
 */
#include "castle/items/GroupSingleItem.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "core/audio/AudioManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GroupSingleItem);

void GroupSingleItem::Configure(const nlohmann::json& s) {
    imageArrayPaths_ = PathList(s, "imageArray", object().Path());
    effectAnimatorPath_ = host::SettingOr(s, "effectAnimator", effectAnimatorPath_);
    effectPath_ = host::SettingOr(s, "effect", effectPath_);
    originalImagePath_ = host::SettingOr(s, "originalImage", originalImagePath_);
    audioSource = host::SettingOr(s, "audioSource", audioSource);
    isShake = host::SettingOr(s, "isShake", isShake);
    selectImage = host::SettingOr(s, "selectImage", selectImage);
    isEffectAlwayShow = host::SettingOr(s, "isEffectAlwayShow", isEffectAlwayShow);
    isFadeIn = host::SettingOr(s, "isFadeIn", isFadeIn);
    fadeInTime = host::SettingOr(s, "fadeInTime", fadeInTime);
    isNotHideSelectedImage = host::SettingOr(s, "isNotHideSelectedImage", isNotHideSelectedImage);
    notHide = host::SettingOr(s, "notHide", notHide);
    selectFinishNotShowOriginal = host::SettingOr(s, "selectFinishNotShowOriginal", selectFinishNotShowOriginal);
}

void GroupSingleItem::OnWake() { Resolve(); }

void GroupSingleItem::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    auto ref = [this](const std::string& member, const std::string& path) {
        host::Object* o = SettingObject(*this, member, path);
        return o ? o->ref() : host::Ref<host::Object>();
    };
    imageArray.clear();
    // A path that finds nothing still adds an empty reference, so that positions keep matching the
    // style numbers. That is why style entries are tested before use.
    for (std::size_t i = 0; i < imageArrayPaths_.size(); ++i)
        imageArray.push_back(ref("imageArray[" + std::to_string(i) + "]", imageArrayPaths_[i]));
    originalImage = ref("originalImage", originalImagePath_);
    // Only one of the two is filled: a class that answers true gets a template to copy, the others
    // an object already in the scene.
    if (EffectIsTemplate()) effectTemplate = SettingTemplate(*this, "effect", effectPath_);
    else effect = ref("effect", effectPath_);
    if (auto* a = SettingComponent<host::Animator>(*this, "effectAnimator", effectAnimatorPath_, "Animator"))
        effectAnimator = a->ref<host::Animator>();
    // Colours are recorded before any selection blink can tint the sprites; ShowImage goes back to
    // them.
    restColors_.clear();
    for (auto& style : imageArray)
        if (style)
            for (host::Sprite* s : SpriteParts(*style, true)) restColors_.emplace_back(s->ref<host::Sprite>(), s->color);
}

host::Color GroupSingleItem::RestColor(const host::Sprite* sprite) const {
    for (const auto& [s, c] : restColors_)
        if (s.get() == sprite) return c;
    // A sprite that was not among the styles' parts when they were resolved counts as white.
    return host::Color::White();
}

host::Object* GroupSingleItem::Style(int index) const {
    return index >= 0 && index < static_cast<int>(imageArray.size()) ? imageArray[static_cast<std::size_t>(index)].get()
                                                                     : nullptr;
}

void GroupSingleItem::HideStyles() {
    for (auto& style : imageArray)
        if (style) style->SetActive(false);
}

host::Animator* GroupSingleItem::TimingAnimator() const {
    if (effectAnimator) return effectAnimator.get();
    host::Object* first = Style(0);
    return first ? first->Get<host::Animator>() : nullptr;
}

float GroupSingleItem::StateLength(host::Animator* animator, const char* what) const {
    if (animator) return animator->CurrentClipLength();
    ReportBadSetting(*this, what, "no animator to time the playback: it waits no time");
    return 0;
}

void GroupSingleItem::Enter(int index, bool isSelect) {
    Resolve();
    object().SetActive(true);
    ShowImage(index, isSelect);
    // Without an animator of its own the piece borrows the first style's, whichever style is
    // shown, and keeps it for later playbacks.
    if (!effectAnimator)
        if (host::Object* first = Style(0))
            if (auto* a = first->Get<host::Animator>()) effectAnimator = a->ref<host::Animator>();
    if (effectAnimator) effectAnimator->SetEnabled(false);
}

void GroupSingleItem::ShowImage(int index, bool isSelect) {
    Resolve();
    selectImage = index;
    // Only -1 brings back the original. Any other number outside the list hides the original and
    // every style, leaving nothing shown.
    if (index == -1) {
        if (originalImage) originalImage->SetActive(true);
        HideStyles();
    } else {
        if (originalImage) originalImage->SetActive(false);
        HideStyles();
        host::Object* chosen = Style(index);
        if (chosen) chosen->SetActive(true);
        // The old blink has to end before the colour is reset, or it would go on writing over it.
        // The reset is needed because a blink can stop at any shade between its two ends.
        if (selectShowTweener) selectShowTweener->Kill(false);
        selectShowTweener.reset();
        host::Sprite* own = chosen ? chosen->Get<host::Sprite>() : nullptr;
        if (own) own->color = RestColor(own);
        if (isSelect) {
            if (own) {
                const host::Color rest = own->color;
                // Only the colour channels are darkened, alpha stays: a factor of 0.5 would turn
                // 1, 0.8, 0.6 into 0.5, 0.4, 0.3. The endless yoyo swings between this shade and
                // the rest colour.
                const host::Color shade{rest.r * kSelectBlinkShade, rest.g * kSelectBlinkShade, rest.b * kSelectBlinkShade, rest.a};
                selectShowTweener = host::TweenColorSprite(*own, shade, kSelectBlinkTime);
                selectShowTweener->Loop(-1, host::LoopMode::Yoyo);
            }
            if (isShake) PlaySelectAnim(index);
        } else if (isShake) {
            for (auto& style : imageArray)
                if (style)
                    if (auto* a = style->Get<host::Animator>(); a && a->enabled()) a->SetEnabled(false);
        }
    }
    // A copy left by a playback does not outlive the next change of image, whichever branch was
    // taken.
    if (effectClone) host::Engine::Get().Destroy(*effectClone);
}

void GroupSingleItem::PlaySelectAnim(int index) {
    for (std::size_t k = 0; k < imageArray.size(); ++k)
        if (auto& style = imageArray[k])
            if (auto* a = style->Get<host::Animator>()) {
                // An animator that already runs on the chosen style is left as it is.
                if (static_cast<int>(k) != index) a->SetEnabled(false);
                else if (!a->enabled()) a->SetEnabled(true);
            }
}

void GroupSingleItem::HideImage() {
    Resolve();
    // selectImage keeps its value, so the choice survives the hiding.
    if (originalImage) originalImage->SetActive(!selectFinishNotShowOriginal);
    HideStyles();
}

void GroupSingleItem::PlayEffect() {
    Resolve();
    StartRoutine(StartPlayEffect());
}

void GroupSingleItem::ShowWithNotHide(int index) {
    if (originalImage) originalImage->SetActive(false);
    // Unlike ShowImage this leaves selectImage, the blink and any effect copy alone, and an index
    // of -1 hides everything instead of bringing the original back.
    for (std::size_t k = 0; k < imageArray.size(); ++k)
        if (auto& style = imageArray[k]) style->SetActive(static_cast<int>(k) == index);
}

void GroupSingleItem::DealImageFadeIn() {
    for (host::Sprite* s : SpriteParts(object(), false)) {
        // The fade starts from transparent white, so the sprites end up opaque white and not in
        // their recorded colours.
        s->color = {1, 1, 1, 0};
        host::TweenFadeSprite(*s, 1, fadeInTime);
    }
}

host::Routine GroupSingleItem::StartPlayEffect() {
    if (!notHide && originalImage) originalImage->SetActive(false);
    HideStyles();
    if (effectAnimator) effectAnimator->SetEnabled(true);
    if (!audioSource.empty())
        if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect(audioSource, false, 1);
    if (!isEffectAlwayShow) ShowImage(selectImage, false);
    if (effect) effect->SetActive(true);
    // Taken before the waits. With no effect animator the style is shown straight away, even if
    // the effect is set to stay, and the first style's animator gives the length.
    host::Animator* timing = effectAnimator.get();
    if (!timing) {
        ShowImage(selectImage, false);
        timing = TimingAnimator();
    }
    if (isFadeIn) {
        DealImageFadeIn();
        // With a fade-in the fade alone sets how long the playback lasts; the clip length is not
        // asked for.
        co_await host::Seconds(fadeInTime);
    } else {
        // With no animator at all the length is 0, and StateLength reports the bad setting.
        co_await host::Seconds(StateLength(timing, "effectAnimator"));
    }
    // A lasting effect stops here: its animator and object stay on, and this routine does not go
    // on to ReportItemBuild.
    if (isEffectAlwayShow) co_return;
    if (effectAnimator) effectAnimator->SetEnabled(false);
    if (host::Object* chosen = Style(selectImage)) chosen->SetActive(true);
    if (effect) effect->SetActive(false);
    // The two differ for selectImage -1: ShowImage brings the original back, ShowWithNotHide keeps
    // it hidden.
    if (isNotHideSelectedImage) ShowWithNotHide(selectImage);
    else ShowImage(selectImage, false);
    // Comes last, once the piece is in its final look.
    ReportItemBuild();
    co_return;
}

}  // namespace fh
