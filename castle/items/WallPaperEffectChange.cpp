/*
 * Paints a wall panel's effect in the style chosen on its wall and reports to that wall when the
 * effect has played. Enter binds currItemAnim and fills the sprites, mask and mesh parts; Played
 * later looks the wall up by its place in the hierarchy and falls back on currItemAnim. Both Enter
 * and OnWake resolve the second sprite set, and a flag keeps that to one pass, so either may come
 * first.
 */
#include "castle/items/WallPaperEffectChange.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemChangeWallPaper.h"
#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "host/components.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(WallPaperEffectChange);

void WallPaperEffectChange::Configure(const nlohmann::json& s) {
    RestyleEffect::Configure(s);
    sprite2Paths_ = PathList(s, "spriteArray2", object().Path());
}

void WallPaperEffectChange::ResolveSecond() {
    if (secondResolved_) return;
    secondResolved_ = true;
    spriteArray2 = SettingComponents<host::Sprite>(*this, "spriteArray2", sprite2Paths_, "Sprite");
}

void WallPaperEffectChange::OnWake() {
    RestyleEffect::OnWake();
    ResolveSecond();
}

ItemChangeWallPaper* WallPaperEffectChange::WallAbove(const host::Object& effect) {
    const host::Object* o = &effect;
    // Stops early when the chain of parents is shorter than three, which then gives null.
    for (int up = 0; up < 3 && o; ++up) o = o->parent();
    return o ? o->Get<ItemChangeWallPaper>() : nullptr;
}

namespace {

// With no picture the sprite keeps the one it has, but its order and flip are still set.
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
    ResolveSecond();
    ItemChangeWallPaper* item = tempTransform.Get<ItemChangeWallPaper>();
    currItemAnim = item ? item->ref<ItemChangeWallPaper>() : host::Ref<ItemChangeWallPaper>();
    // currItemAnim is bound before this check, so Played can still fall back on the wall when
    // nothing was painted.
    if (!item || item->selectImage == -1 || index < 0) return;
    const int style = item->selectImage;
    const auto group = static_cast<std::size_t>(index);
    if (group < item->changeSpriteArray.size()) {
        if (auto* own = object().Get<host::SortingGroup>()) own->sortingOrder = count;
        // This list is read one place further on than the others: with selectImage 2 these sprites
        // ask for picture 3, while the mesh texture and the second sprites ask for picture 2.
        Paint(spriteArray, PictureAt(item->changeSpriteArray[group].changeSprite, style + 1), count, item->isFlip);
        MaskOrder(count);
        const SpriteAsset* texture = PictureAt(item->changeTextureMeshArray1, style);
        for (const auto& m : meshRenderer1) {
            if (!m) continue;
            // A mesh part without a sorting group of its own takes the order itself.
            if (auto* g = m->object().Get<host::SortingGroup>()) g->sortingOrder = count;
            else m->sortingOrder = count;
            if (texture) m->material.SetMainTexture(MeshTexture(*texture));
        }
    }
    // A group with no second pictures leaves spriteArray2 untouched, its order and flip included.
    if (group < item->changeSpriteArray1.size() && !item->changeSpriteArray1[group].changeSprite.empty())
        Paint(spriteArray2, PictureAt(item->changeSpriteArray1[group].changeSprite, style), count, item->isFlip);
}

void WallPaperEffectChange::Played() {
    ItemChangeWallPaper* wall = WallAbove(object());
    if (!wall) {
        // The wall is told all the same when it is known, or its build would wait for good.
        DebugUtils::ContentError(object().Path(), "a wall effect with no ItemChangeWallPaper three levels above it");
        wall = currItemAnim.get();
    }
    if (wall) wall->FinishOneAni();
}

}  // namespace fh
