/*
 * Reveals a group piece's chosen style bit by bit, then waits out the effect animator's state and
 * sets the resting look. StartPlayEffect is one coroutine with two ways through: animated pieces
 * switched on in turn when isPlayAnim is set, otherwise sprite parts that drop and fade in. Both
 * hide their pieces before the first wait and recheck references after it, since objects may go
 * while it is suspended.
 */
#include "castle/items/GroupSingleTweenItem.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GroupSingleTweenItem);

void GroupSingleTweenItem::Configure(const nlohmann::json& s) {
    GroupSingleItem::Configure(s);
    perWaitTime = host::SettingOr(s, "perWaitTime", perWaitTime);
    isPlayAnim = host::SettingOr(s, "isPlayAnim", isPlayAnim);
}

host::Routine GroupSingleTweenItem::StartPlayEffect() {
    if (originalImage) originalImage->SetActive(false);
    HideStyles();
    host::Object* image = Style(selectImage);
    if (image) image->SetActive(true);
    if (image && isPlayAnim) {
        float lastWait = 0;
        std::vector<host::Animator*> found;
        image->GetAllInChildren<host::Animator>(found);
        std::vector<host::Ref<host::Animator>> all, pieces;
        for (host::Animator* a : found) {
            all.push_back(a->ref<host::Animator>());
            if (&a->object() != image) pieces.push_back(a->ref<host::Animator>());
        }
        // Whole parents are hidden, not just the animators' objects, so pieces under one parent
        // reappear together at the first one's turn.
        for (auto& a : pieces)
            if (a && a->object().parent()) a->object().parent()->SetActive(false);
        for (auto& a : pieces) {
            if (!a) continue;
            if (a->object().parent()) a->object().parent()->SetActive(true);
            a->SetEnabled(true);
            lastWait = Interval();
            co_await host::Seconds(lastWait);
        }
        if (all.empty()) ReportBadSetting(*this, "imageArray", "the style has no animated piece to switch on: it waits no time");
        // The last interval has already used part of the last clip: a 2.5 s clip after a 1 s
        // interval leaves 1.5 s, and a 0.6 s clip leaves nothing to wait for.
        const float rest = (!all.empty() && all.back() ? all.back()->CurrentClipLength() : 0) - lastWait;
        if (rest > 0) co_await host::Seconds(rest);
        for (auto& a : pieces)
            if (a) a->SetEnabled(false);
    } else if (image) {
        std::vector<host::Ref<host::Sprite>> parts;
        for (host::Sprite* s : SpriteParts(*image, false))
            if (&s->object() != image) parts.push_back(s->ref<host::Sprite>());
        for (auto& p : parts) p->object().SetActive(false);
        for (auto& p : parts) {
            if (!p) continue;
            host::Object& o = p->object();
            // Cleared before the part is switched on, so it does not flash opaque at its raised
            // position.
            p->color = {1, 1, 1, 0};
            o.SetActive(true);
            const host::Vec3 place = o.localPosition();
            o.SetLocalPosition({place.x, place.y + kDrop, place.z});
            // Fading in and settling together.
            host::TweenFadeSprite(*p, 1, kDropTime);
            host::TweenLocalMove(o, place, kDropTime);
            // The wait does not depend on the 0.5 s drop: at 0.2 s, up to three parts are moving
            // at once.
            co_await host::Seconds(Interval());
        }
    }
    co_await host::Seconds(StateLength(effectAnimator.get(), "effectAnimator"));
    ShowImage(selectImage, false);
    co_return;
}

}  // namespace fh
