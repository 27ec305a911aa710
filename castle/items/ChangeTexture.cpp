/*
 * Dresses a copy of a build effect in the style chosen on its item, then watches the copy's
 * animators to report the end. Enter supplies the item and decides whether this copy reports,
 * OnStart gathers the animators, and OnFrame polls them until FinishAnim has been called once.
 * Part paths are kept by Configure and looked up once, by whichever of OnWake and Enter comes
 * first.
 */
#include "castle/items/ChangeTexture.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ChangeTexture);

void ChangeTexture::Configure(const nlohmann::json& s) {
    const std::string where = object().Path();
    sprite1Paths_ = PathList(s, "childrenSprite1", where);
    sprite2Paths_ = PathList(s, "childrenSprite2", where);
    mesh1Paths_ = PathList(s, "meshRenderer1", where);
    mesh2Paths_ = PathList(s, "meshRenderer2", where);
}

void ChangeTexture::Resolve() {
    if (resolved_) return;
    // Set before the lookups, so a path that finds nothing is not tried again on a later call.
    resolved_ = true;
    auto parts = [this]<class T>(std::vector<host::Ref<T>>& out, const std::vector<std::string>& paths, const char* member,
                                 const char* kind) {
        out.clear();
        for (const auto& p : paths)
            if (T* t = SettingComponent<T>(*this, member, p, kind)) out.push_back(t->template ref<T>());
    };
    parts(childrenSprite1, sprite1Paths_, "childrenSprite1", "Sprite");
    parts(childrenSprite2, sprite2Paths_, "childrenSprite2", "Sprite");
    parts(meshRenderer1, mesh1Paths_, "meshRenderer1", "MeshRenderer");
    parts(meshRenderer2, mesh2Paths_, "meshRenderer2", "MeshRenderer");
}

void ChangeTexture::OnWake() { Resolve(); }

void ChangeTexture::OnStart() {
    // finishSendPlot is left alone here, so a copy made the reporter by an Enter before its start
    // stays the reporter.
    isSend = false;
    timer = 0;
    std::vector<host::Animator*> animators;
    object().GetAllInChildren<host::Animator>(animators);
    childrenAni.clear();
    for (auto* a : animators) childrenAni.push_back(a->ref<host::Animator>());
}

const SpriteAsset* ChangeTexture::StyleOf(const std::vector<SpriteAsset>& list, int style) {
    // The negative case is ruled out before the cast to an unsigned index. In a list of three,
    // styles 0 to 2 give a picture; -1 and 3 give none.
    return style >= 0 && style < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(style)] : nullptr;
}

void ChangeTexture::Dress(const std::vector<host::Ref<host::Sprite>>& parts, const SpriteAsset* picture) {
    if (!picture) return;
    for (const auto& p : parts)
        if (p) picture->ApplyTo(*p);
}

void ChangeTexture::Dress(const std::vector<host::Ref<host::MeshRenderer>>& parts, const SpriteAsset* picture) {
    if (!picture) return;
    for (const auto& p : parts)
        if (p) p->material.SetMainTexture({picture->picture, picture->color, picture->label, picture->shape});
}

void ChangeTexture::Enter(host::Object& tempTransform, bool isFinishSend) {
    Resolve();
    ItemAnim* item = tempTransform.Get<ItemAnim>();
    currItemAnim = item ? item->ref<ItemAnim>() : host::Ref<ItemAnim>();
    // Stored ahead of the early returns below, so a copy that ends up undressed can still report.
    finishSendPlot = isFinishSend;
    if (!item) return;
    const int s = item->selectImage;
    if (s == -1) return;
    // The lists build on each other: with an empty first sprite list the mesh parts are not
    // dressed either. A second list counts only from two entries on, so a single entry there is
    // ignored even for style 0.
    if (item->changeTextureImageArray1.empty()) return;
    Dress(childrenSprite1, StyleOf(item->changeTextureImageArray1, s));
    if (item->changeTextureImageArray2.size() >= 2) Dress(childrenSprite2, StyleOf(item->changeTextureImageArray2, s));
    if (item->changeTextureMeshArray1.empty()) return;
    Dress(meshRenderer1, StyleOf(item->changeTextureMeshArray1, s));
    if (item->changeTextureMeshArray2.size() >= 2) Dress(meshRenderer2, StyleOf(item->changeTextureMeshArray2, s));
}

void ChangeTexture::OnFrame() {
    if (isSend || !finishSendPlot) return;
    timer += host::Time().deltaTime;
    // With frames of 0.04 s the timer reads 0.04, 0.08 and 0.12, so the check falls on the third
    // frame and counting restarts from zero.
    if (timer <= time) return;
    timer = 0;
    // One animator still short of its end puts the report off to the next check. Animators that
    // have gone are passed over, and a copy with none reports at its first check.
    for (const auto& a : childrenAni)
        if (a && a->NormalizedTime() < 1) return;
    // An item gone before its effect ended is not told; the checks go on.
    if (!currItemAnim) return;
    currItemAnim->FinishAnim();
    isSend = true;
}

}  // namespace fh
