#pragma once
// One piece of a group item: its own style objects and unbuilt look. The group passes every style
// change down to it (Enter, ShowImage) and, when it is built, starts its playback (PlayEffect),
// which runs on the piece itself: by default the style shows while the piece's animator plays its
// state once (or while it fades in), then the build is reported. Other kinds of piece replace the
// playback.
//
// Template settings: "imageArray" (paths below the piece; null keeps a place empty),
// "effectAnimator" (path of the object whose Animator times the playback; when missing the first
// style object's is taken), "effect" (path of an object shown while it plays), "originalImage",
// "audioSource" (a sound played when it starts), "selectImage", and the flags "isShake",
// "isEffectAlwayShow", "isFadeIn", "isNotHideSelectedImage", "notHide",
// "selectFinishNotShowOriginal", with "fadeInTime" (1.5 s).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/math.h"
#include "host/object.h"
#include "host/tween.h"

namespace host {
class Animator;
class Sprite;
}  // namespace host

namespace fh {

class GroupSingleItem : public host::Behaviour {
public:
    std::vector<host::Ref<host::Object>> imageArray;
    host::Ref<host::Animator> effectAnimator;
    host::Ref<host::Object> effect;
    host::Ref<host::Object> originalImage;
    std::string audioSource;
    bool isShake = false;
    int selectImage = 0;
    bool isEffectAlwayShow = false;  // the playback is the final look: nothing is restored or reported
    bool isFadeIn = false;
    float fadeInTime = 1.5f;
    bool isNotHideSelectedImage = false;
    host::Ref<host::Object> effectClone;  // the piece's current effect copy
    bool notHide = false;                  // the unbuilt look stays while it plays
    bool selectFinishNotShowOriginal = false;
    host::TweenPtr selectShowTweener;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // The virtual operations, in slot order.
    virtual void Enter(int index, bool isSelect);
    virtual host::Routine StartPlayEffect();

    // Shows style `index` (-1: the unbuilt look), blinking when `isSelect`.
    void ShowImage(int index, bool isSelect);
    // The unbuilt look (unless it stays hidden after a choice) and no style.
    void HideImage();
    // The chosen style's own animation on, the others off.
    void PlaySelectAnim(int index);
    // Starts the playback on the piece itself, apart from its group.
    void PlayEffect();
    // Only visibility: the unbuilt look and the other styles hidden, `index` shown.
    void ShowWithNotHide(int index);
    // Every shown sprite of the piece fades in from clear over fadeInTime.
    void DealImageFadeIn();

protected:
    // Settings are read on first use: a group may enter its pieces before they wake.
    void Resolve();
    // Whether "effect" names a template (the kinds that copy it) rather than an object of the piece.
    virtual bool EffectIsTemplate() const { return false; }
    host::Object* Style(int index) const;
    void HideStyles();
    // The animator that times a playback: effectAnimator, else the first style object's.
    host::Animator* TimingAnimator() const;
    // The length of the animator's current state; 0, and a content error, without one.
    float StateLength(host::Animator* animator, const char* what) const;
    const std::string& effectPath() const { return effectPath_; }
    // The template "effect" names, for the kinds that copy it.
    std::shared_ptr<const nlohmann::json> effectTemplate;

private:
    host::Color RestColor(const host::Sprite* sprite) const;

    bool resolved_ = false;
    std::string effectAnimatorPath_, effectPath_, originalImagePath_;
    std::vector<std::string> imageArrayPaths_;
    std::vector<std::pair<host::Ref<host::Sprite>, host::Color>> restColors_;
};

}  // namespace fh
