#include "castle/items/TileEffectChangeTexture.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemTileChange.h"
#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/resources.h"
#include "host/sprite_mask.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TileEffectChangeTexture);

std::optional<SpriteAsset> WallpaperPicture(const std::string& spriteName) {
    const std::string path = "Wallpaper/Antechamber/" + spriteName;
    if (spriteName.empty()) return std::nullopt;
    if (host::Resources::LocateWith(path, ".png")) return SpriteAsset::FromPicture(path);
    if (host::Resources::Exists(path)) return SpriteAsset::FromTemplate(path);
    return std::nullopt;
}

bool AnimatorsPlayedThrough(const std::vector<host::Ref<host::Animator>>& animators) {
    for (const auto& a : animators)
        if (a && !a->CurrentState().empty() && a->NormalizedTime() < 1) return false;
    return true;
}

std::vector<host::Ref<host::Animator>> ActiveAnimators(const host::Object& o) {
    std::vector<host::Animator*> found;
    o.GetAllInChildren<host::Animator>(found);
    std::vector<host::Ref<host::Animator>> out;
    for (auto* a : found) out.push_back(a->ref<host::Animator>());
    return out;
}

void TileEffectChangeTexture::Configure(const nlohmann::json& s) {
    const std::string where = object().Path();
    meshPaths_ = PathList(s, "meshRenderer1", where);
    spritePaths_ = PathList(s, "spriteArray", where);
    maskPath_ = host::SettingOr(s, "mask", maskPath_);
}

void TileEffectChangeTexture::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    meshRenderer1 = SettingComponents<host::MeshRenderer>(*this, "meshRenderer1", meshPaths_, "MeshRenderer");
    spriteArray = SettingComponents<host::Sprite>(*this, "spriteArray", spritePaths_, "Sprite");
    if (auto* m = SettingComponent<host::SpriteMask>(*this, "mask", maskPath_, "SpriteMask")) mask = m->ref<host::SpriteMask>();
}

void TileEffectChangeTexture::OnWake() { Resolve(); }

void TileEffectChangeTexture::OnStart() {
    isAnimFinishSend = false;
    isFinish = false;
    childrenAni = ActiveAnimators(object());
}

std::optional<SpriteAsset> TileEffectChangeTexture::GetResourceImage(const std::string& spriteName) {
    return WallpaperPicture(spriteName);
}

namespace {

const SpriteAsset* At(const std::vector<SpriteAsset>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

void TileEffectChangeTexture::Enter(host::Object& tempTransform, int count, int index) {
    Resolve();
    ItemTileChange* item = tempTransform.Get<ItemTileChange>();
    currItemAnim = item ? item->ref<ItemTileChange>() : host::Ref<ItemTileChange>();
    if (!item || item->selectImage == -1) return;
    const int style = item->selectImage;
    auto paint = [&](const SpriteAsset* picture) {
        if (!picture) return;
        for (const auto& s : spriteArray)
            if (s) {
                picture->ApplyTo(*s);
                s->sortingOrder = count;
            }
        if (mask) {
            mask->frontSortingOrder = count;
            mask->backSortingOrder = count - 1;
        }
    };
    if (item->isWallPaper) {
        if (index < 0 || index >= static_cast<int>(item->changeSpriteArray.size())) return;
        paint(At(item->changeSpriteArray[static_cast<std::size_t>(index)].changeSprite, style));
        return;
    }
    if (item->changeTextureImageArray1.empty()) return;
    paint(At(item->changeTextureImageArray1, style));
    if (item->changeTextureMeshArray1.empty()) return;
    if (const SpriteAsset* texture = At(item->changeTextureMeshArray1, style))
        for (const auto& m : meshRenderer1)
            if (m) m->material.SetMainTexture({texture->picture, texture->placeholder * texture->color, texture->label, texture->shape});
}

void TileEffectChangeTexture::OnFrame() {
    if (isAnimFinishSend) return;
    if (!AnimatorsPlayedThrough(childrenAni)) return;
    isFinish = true;
    isAnimFinishSend = true;
    host::Object* parent = object().parent();
    ItemTileChange* item = parent ? parent->Get<ItemTileChange>() : nullptr;
    if (!item && currItemAnim) {
        // Moved away from the floor that laid it: the floor is told all the same, or its build waits.
        DebugUtils::ContentError(object().Path(), "a floor effect that is no longer under its floor");
        item = currItemAnim.get();
    }
    if (item) item->FinishOneAni();
}

}  // namespace fh
