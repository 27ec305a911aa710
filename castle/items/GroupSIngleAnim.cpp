/*
 * Plays a style by laying effect copies over its sprite parts, one every perWaitTime, then waits
 * out the last copy's clip and shows the style again. The inherited effectClone follows the newest
 * copy, so the closing ShowImage removes that one alone.
 */
#include "castle/items/GroupSIngleAnim.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GroupSIngleAnim);

void GroupSIngleAnim::Configure(const nlohmann::json& s) {
    GroupSingleItem::Configure(s);
    perWaitTime = host::SettingOr(s, "perWaitTime", perWaitTime);
}

host::Routine GroupSIngleAnim::StartPlayEffect() {
    effectArray.clear();
    float lastWait = 0;
    if (originalImage) originalImage->SetActive(false);
    HideStyles();
    host::Object* chosen = Style(selectImage);
    if (chosen) chosen->SetActive(true);
    const std::vector<host::Sprite*> parts = chosen ? SpriteParts(*chosen, false) : std::vector<host::Sprite*>{};
    if (parts.empty() || !effectTemplate)
        ReportBadSetting(*this, parts.empty() ? "imageArray" : "effect",
                         parts.empty() ? "the style shows no sprite part to play on" : "no effect template to play");
    // The routine sleeps between parts, during which a sprite may be destroyed. References can be
    // tested on waking, where the raw pointers would dangle.
    std::vector<host::Ref<host::Sprite>> refs;
    for (host::Sprite* p : parts) refs.push_back(p->ref<host::Sprite>());
    host::Ref<host::Sprite> lastPart;
    for (auto& part : refs) {
        if (!part || !effectTemplate) continue;
        part->SetEnabled(false);
        host::Object* copy = host::InstantiateJson(*effectTemplate, &part->object(), effectPath());
        if (!copy) continue;
        copy->SetLocalPosition({0, 0, 0});
        // The copy does not inherit the sprite's flip, so it is mirrored by its scale.
        if (part->flipX) copy->SetLocalScale({-1, 1, 1});
        effectClone = copy->ref();
        effectArray.push_back(copy->ref());
        lastPart = part;
        lastWait = perWaitTime;
        co_await host::Seconds(perWaitTime);
    }
    host::Animator* last = effectClone ? effectClone->Get<host::Animator>() : nullptr;
    if (effectClone && !last) ReportBadSetting(*this, "effect", "the template has no animator to time the end: it waits no time");
    // The last copy has already played for perWaitTime by now: a clip of 1 s with a wait of 0.2 s
    // leaves 0.8 s. A wait as long as the clip or longer leaves nothing, and a single frame passes
    // instead.
    const float rest = (last ? last->CurrentClipLength() : 0) - lastWait;
    if (rest > 0) co_await host::Seconds(rest);
    else co_await host::NextFrame();
    // Must come after the wait, because ShowImage destroys the copy held in effectClone.
    ShowImage(selectImage, false);
    // The last copy goes with the show; its part would be left drawn by nothing, so it draws itself again.
    if (lastPart) lastPart->SetEnabled(true);
    co_return;
}

}  // namespace fh
