/*
 * Plays a group piece's build by giving its mesh a chosen texture and holding an effect object on
 * screen for the length of an animator's default clip. Paths read in Configure become component
 * references in OnWake, and the coroutine StartPlayEffect uses them. The texture follows the
 * group's style, while the style object shown afterwards follows the piece's own selectImage.
 */
#include "castle/items/GroupSingleSelectAnimation.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GroupSingleSelectAnimation);

void EnterWithoutAnimator(GroupSingleItem& piece, int index, bool isSelect) {
    piece.object().SetActive(true);
    piece.ShowImage(index, isSelect);
}

void GroupSingleSelectAnimation::Configure(const nlohmann::json& s) {
    GroupSingleItem::Configure(s);
    animPath_ = host::SettingOr(s, "anim", animPath_);
    renderPath_ = host::SettingOr(s, "render", renderPath_);
    // Entry order matters: the playback indexes this list by style number, so with group style 2
    // it takes the third picture.
    changeTextureMeshArray1 = PictureList(s, "changeTextureMeshArray1", object().Path());
}

void GroupSingleSelectAnimation::OnWake() {
    GroupSingleItem::OnWake();
    auto* a = SettingComponent<host::Animator>(*this, "anim", animPath_, "Animator");
    anim = a ? a->ref<host::Animator>() : host::Ref<host::Animator>();
    auto* r = SettingComponent<host::MeshRenderer>(*this, "render", renderPath_, "MeshRenderer");
    render = r ? r->ref<host::MeshRenderer>() : host::Ref<host::MeshRenderer>();
}

void GroupSingleSelectAnimation::Enter(int index, bool isSelect) {
    // Enter can run before OnWake, so the base settings are resolved here first; anim and render
    // may still be unset then, and nothing on this path reads them.
    Resolve();
    EnterWithoutAnimator(*this, index, isSelect);
}

host::Routine GroupSingleSelectAnimation::StartPlayEffect() {
    // Without a group the error is reported and the piece's own selectImage picks the texture, so
    // the playback still runs through.
    ItemAnim* group = object().parent() ? object().parent()->Get<ItemAnim>() : nullptr;
    // A group built without a choice has no style yet: the piece's own stands for it.
    const int style = group && group->selectImage != -1 ? group->selectImage : selectImage;
    if (!group) ReportBadSetting(*this, "parent", "not a piece of a group item");
    if (style >= 0 && style < static_cast<int>(changeTextureMeshArray1.size())) {
        const SpriteAsset& picture = changeTextureMeshArray1[static_cast<std::size_t>(style)];
        if (render) render->material.SetMainTexture({picture.picture, picture.color, picture.label, picture.shape});
    } else {
        ReportBadSetting(*this, "changeTextureMeshArray1", "no texture for style " + std::to_string(style));
    }
    if (!notHide && originalImage) originalImage->SetActive(false);
    HideStyles();
    if (effect) effect->SetActive(true);
    float length = 0;
    if (anim) length = anim->ClipLength(anim->defaultState);
    else ReportBadSetting(*this, "anim", "no animator to time the playback: it waits no time");
    co_await host::Seconds(length);
    if (isEffectAlwayShow) co_return;
    if (host::Object* chosen = Style(selectImage)) chosen->SetActive(true);
    if (effect) effect->SetActive(false);
    ShowImage(selectImage, false);
    // Reported last, once the effect is hidden and the style is set, so whoever hears of the build
    // finds the piece in its final look.
    ReportItemBuild();
    co_return;
}

}  // namespace fh
