#include "castle/items/WallPaperEffectChange.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemChangeWallPaper.h"
#include "castle/items/TileEffectChangeTexture.h"
#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/sprite_mask.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(WallPaperEffectChange);

void WallPaperEffectChange::Configure(const nlohmann::json& s) {
    const std::string where = object().Path();
    meshPaths_ = PathList(s, "meshRenderer1", where);
    spritePaths_ = PathList(s, "spriteArray", where);
    sprite2Paths_ = PathList(s, "spriteArray2", where);
    maskPath_ = host::SettingOr(s, "mask", maskPath_);
}

void WallPaperEffectChange::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    meshRenderer1 = SettingComponents<host::MeshRenderer>(*this, "meshRenderer1", meshPaths_, "MeshRenderer");
    spriteArray = SettingComponents<host::Sprite>(*this, "spriteArray", spritePaths_, "Sprite");
    spriteArray2 = SettingComponents<host::Sprite>(*this, "spriteArray2", sprite2Paths_, "Sprite");
    if (auto* m = SettingComponent<host::SpriteMask>(*this, "mask", maskPath_, "SpriteMask")) mask = m->ref<host::SpriteMask>();
}

void WallPaperEffectChange::OnWake() { Resolve(); }

void WallPaperEffectChange::OnStart() {
    isAnimFinishSend = false;
    isFinish = false;
    childrenAni = ActiveAnimators(object());
}

std::optional<SpriteAsset> WallPaperEffectChange::GetResourceImage(const std::string& spriteName) {
    return WallpaperPicture(spriteName);
}

ItemChangeWallPaper* WallPaperEffectChange::WallAbove(const host::Object& effect) {
    const host::Object* o = &effect;
    for (int up = 0; up < 3 && o; ++up) o = o->parent();
    return o ? o->Get<ItemChangeWallPaper>() : nullptr;
}

namespace {

const SpriteAsset* At(const std::vector<SpriteAsset>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)] : nullptr;
}

void Paint(const std::vector<host::Ref<host::Sprite>>& sprites, const SpriteAsset* picture, int order, bool flip) {
    for (const auto& s : sprites) {
        if (!s) continue;
        if (picture) picture->ApplyTo(*s);
        s->sortingOrder = order;
        s->flipX = flip;
    }
}

}  // namespace

void WallPaperEffectChange::Enter(host::Object& tempTransform, int count, int index) {
    Resolve();
    ItemChangeWallPaper* item = tempTransform.Get<ItemChangeWallPaper>();
    currItemAnim = item ? item->ref<ItemChangeWallPaper>() : host::Ref<ItemChangeWallPaper>();
    if (!item || item->selectImage == -1 || index < 0) return;
    const int style = item->selectImage;
    const auto group = static_cast<std::size_t>(index);
    if (group < item->changeSpriteArray.size()) {
        if (auto* own = object().Get<host::SortingGroup>()) own->sortingOrder = count;
        Paint(spriteArray, At(item->changeSpriteArray[group].changeSprite, style + 1), count, item->isFlip);
        if (mask) {
            mask->frontSortingOrder = count;
            mask->backSortingOrder = count - 1;
        }
        const SpriteAsset* texture = At(item->changeTextureMeshArray1, style);
        for (const auto& m : meshRenderer1) {
            if (!m) continue;
            // A mesh part without a sorting group of its own takes the order itself.
            if (auto* g = m->object().Get<host::SortingGroup>()) g->sortingOrder = count;
            else m->sortingOrder = count;
            if (texture)
                m->material.SetMainTexture({texture->picture, texture->placeholder * texture->color, texture->label, texture->shape});
        }
    }
    if (group < item->changeSpriteArray1.size() && !item->changeSpriteArray1[group].changeSprite.empty())
        Paint(spriteArray2, At(item->changeSpriteArray1[group].changeSprite, style), count, item->isFlip);
}

void WallPaperEffectChange::OnFrame() {
    if (isAnimFinishSend) return;
    if (!AnimatorsPlayedThrough(childrenAni)) return;
    isFinish = true;
    isAnimFinishSend = true;
    ItemChangeWallPaper* wall = WallAbove(object());
    if (!wall) {
        // The wall is told all the same when it is known, or its build would wait for good.
        DebugUtils::ContentError(object().Path(), "a wall effect with no ItemChangeWallPaper three levels above it");
        wall = currItemAnim.get();
    }
    if (wall) wall->FinishOneAni();
}

}  // namespace fh
