/*
 * Builds an item in the style the player picks and previews styles while picking. PlayEffect runs
 * the inherited build sequence with a callback that starts DressEffect; that lays the effect
 * copies, waits on isAnimFinish, then shows the style and reports. SelectShowImage serves the
 * preview: it goes through ShowImage and then starts a blink. Because the blink changes the
 * sprite's colour, the colours read in OnWake are the reference that later shows restore.
 */
#include "castle/items/ItemSelect.h"

#include "castle/items/ChangeTexture.h"
#include "castle/items/ItemSelectVariant.h"
#include "core/debug/DebugUtils.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemSelect);

void ItemSelect::OnWake() {
    ItemAnim::OnWake();
    buileType = BuildType::Select;
    restColors_.clear();
    for (std::size_t k = 0; k < imageArray.size(); ++k) {
        // A style without a sprite still gets an entry, white, so that restColors_ keeps the same
        // indices as imageArray.
        host::Sprite* sprite = StyleSprite(static_cast<int>(k));
        restColors_.push_back(sprite ? sprite->color : host::Color::White());
    }
}

host::Sprite* ItemSelect::StyleSprite(int index) const {
    if (index < 0 || index >= static_cast<int>(imageArray.size())) return nullptr;
    const auto& style = imageArray[static_cast<std::size_t>(index)];
    return style ? style->Get<host::Sprite>() : nullptr;
}

host::Color ItemSelect::RestColor(int index) const {
    return index >= 0 && index < static_cast<int>(restColors_.size()) ? restColors_[static_cast<std::size_t>(index)]
                                                                      : host::Color::White();
}

void ItemSelect::StopBlink() {
    if (selectShowTweener) selectShowTweener->Kill(false);
    selectShowTweener.reset();
}

void ItemSelect::PlayEffect(float roleAnimWaitEffectTime) {
    StartRoutine(SelectBuildSequence(roleAnimWaitEffectTime, isBuildFinish,
                                     [this](int style) { StartRoutine(DressEffect(style)); }));
}

// The dressed effect over every sprite part of the chosen style.
host::Routine ItemSelect::DressEffect(int style) {
    HideStyles();
    // Cleared here, so a second build of this item waits for its own copy's report.
    isAnimFinish = false;
    host::Object* chosen = style >= 0 && style < static_cast<int>(imageArray.size())
                               ? imageArray[static_cast<std::size_t>(style)].get()
                               : nullptr;
    std::vector<host::Sprite*> parts;
    // Hidden sprites are included, so the list does not depend on whether the style is showing
    // right now.
    if (chosen) chosen->GetAllInChildren<host::Sprite>(parts, true);
    bool reporter = false;
    if (chosen && effectTemplate()) {
        for (std::size_t k = 0; k < parts.size(); ++k) {
            host::Object* copy = host::InstantiateJson(*effectTemplate(), &object(), effectObj);
            if (!copy) continue;
            copy->SetLocalPosition(chosen->localPosition() + effectPositionOffset);
            copy->SetLocalScale(chosen->localScale());
            effectClone = copy->ref();
            if (auto* change = copy->Get<ChangeTexture>()) {
                // Just the copy for part 0 is told to report, so reporter turns true for k 0
                // alone. With three parts, copies 1 and 2 run without ending the build.
                change->Enter(object(), k == 0);
                reporter = reporter || k == 0;
            }
        }
    }
    if (!reporter) {
        // Nothing would ever say the effect is over: the cutscene would wait for good.
        const std::string why = !chosen            ? "no style object for style " + std::to_string(style)
                                : parts.empty()     ? "the chosen style shows no sprite to dress"
                                : !effectTemplate() ? "the build effect has no template"
                                                    : "the build effect's template has no ChangeTexture";
        DebugUtils::ContentError(object().Path(), "the build cannot report its end (" + why + "); it ends at once");
        isAnimFinish = true;
    }
    while (!isAnimFinish) co_await host::NextFrame();
    // ShowImage also removes the copy held in effectClone, so it has to come after the wait.
    ShowImage(style);
    ReportItemBuild();
    co_return;
}

host::Routine ItemSelect::WaitForChangeImage() {
    while (!isAnimFinish) co_await host::NextFrame();
    ActiveSelectObject(selectImage);
    ReportItemBuild();
    co_return;
}

void ItemSelect::ShowImage(int index) {
    StopBlink();
    // -1 stands for no choice: the original look returns. With three styles, an index of 5 takes
    // the other branch and leaves the original and all styles hidden.
    if (index == -1) {
        if (originalImage) originalImage->SetActive(true);
        HideStyles();
    } else {
        // Only the style about to show gets its rest colour back. One hidden in mid-blink keeps
        // its shade until it is shown again.
        if (host::Sprite* sprite = StyleSprite(index)) sprite->color = RestColor(index);
        if (originalImage) originalImage->SetActive(false);
        for (auto& style : imageArray) {
            if (!style) continue;
            style->SetActive(false);
            if (auto* animator = style->Get<host::Animator>(); animator && animator->enabled()) animator->SetEnabled(false);
        }
        if (index >= 0 && index < static_cast<int>(imageArray.size()))
            if (auto& style = imageArray[static_cast<std::size_t>(index)]) style->SetActive(true);
    }
    if (effectClone) host::Engine::Get().Destroy(*effectClone);
}

void ItemSelect::SelectShowImage(int index, bool notShowSelectAnim) {
    // ShowImage comes first because it switches the styles' animators off; the loop at the end
    // then turns on the clicked one's.
    ShowImage(index);
    selectImage = index;
    StopBlink();
    if (host::Sprite* sprite = StyleSprite(index)) {
        const host::Color rest = RestColor(index);
        sprite->color = rest;
        // A rest colour of (1, 0.5, 0, 1) blinks towards (0.8, 0.4, 0, 1); alpha stays as it is.
        const host::Color shade{rest.r * kBlinkShade, rest.g * kBlinkShade, rest.b * kBlinkShade, rest.a};
        selectShowTweener = host::TweenColorSprite(*sprite, shade, kBlinkTime);
        selectShowTweener->Loop(-1, host::LoopMode::Yoyo);
    }
    if (notShowSelectAnim || !isShake) return;
    for (std::size_t k = 0; k < imageArray.size(); ++k)
        if (auto& style = imageArray[k])
            if (auto* animator = style->Get<host::Animator>()) animator->SetEnabled(static_cast<int>(k) == index);
}

void ItemSelect::FinishBuild() {
    isBuildFinish = true;
    StopBlink();
}

}  // namespace fh
