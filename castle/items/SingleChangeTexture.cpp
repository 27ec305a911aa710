/*
 * Copies a group piece's style onto its effect copy, sprites first and then mesh parts. Enter does
 * all the work in one call, and OnFrame is empty so the inherited report never runs.
 */
#include "castle/items/SingleChangeTexture.h"

#include "castle/items/Item_Single_Diff_Effect.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SingleChangeTexture);

void SingleChangeTexture::Enter(host::Object& tempTransform, bool) {
    Resolve();
    auto* piece = tempTransform.Get<Item_Single_Diff_Effect>();
    currSingleItemAnim = piece ? piece->ref<Item_Single_Diff_Effect>() : host::Ref<Item_Single_Diff_Effect>();
    if (!piece) return;
    const int s = piece->selectImage;
    if (s == -1 || piece->changeTextureImageArray1.empty()) return;
    Dress(childrenSprite1, StyleOf(piece->changeTextureImageArray1, s));
    // Mesh parts are dressed only for a piece that has sprite pictures too, since an empty sprite
    // list has already returned.
    if (piece->changeTextureMeshArray1.empty()) return;
    Dress(meshRenderer1, StyleOf(piece->changeTextureMeshArray1, s));
}

}  // namespace fh
