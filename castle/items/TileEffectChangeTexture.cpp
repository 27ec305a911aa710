/*
 * Dresses a floor or wallpaper effect in its item's chosen style and tells the item when the
 * effect has played. Enter finds the parts if needed, remembers the item and paints; the base
 * class's frame check later calls Played. With no item or no chosen style nothing is painted, but
 * the report still comes.
 */
#include "castle/items/TileEffectChangeTexture.h"

#include "castle/items/ItemTileChange.h"
#include "core/debug/DebugUtils.h"
#include "host/components.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TileEffectChangeTexture);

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
                // Sprites and mask get the same order, so the mask keeps acting on these sprites;
                // without a picture neither is touched.
                s->sortingOrder = count;
            }
        MaskOrder(count);
    };
    if (item->isWallPaper) {
        // For wallpaper, index picks the part and style the picture within that part; an index out
        // of range paints nothing.
        if (index < 0 || index >= static_cast<int>(item->changeSpriteArray.size())) return;
        paint(PictureAt(item->changeSpriteArray[static_cast<std::size_t>(index)].changeSprite, style));
        return;
    }
    if (item->changeTextureImageArray1.empty()) return;
    paint(PictureAt(item->changeTextureImageArray1, style));
    if (item->changeTextureMeshArray1.empty()) return;
    if (const SpriteAsset* texture = PictureAt(item->changeTextureMeshArray1, style))
        for (const auto& m : meshRenderer1)
            if (m) m->material.SetMainTexture(MeshTexture(*texture));
}

void TileEffectChangeTexture::Played() {
    // The parent is asked first, and the item remembered by Enter serves only when the parent has
    // none.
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
