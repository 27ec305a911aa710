/*
 * Plays a group piece by hiding its original image and style objects and laying one copy of the
 * effect template where the chosen style stood. The copy's SingleChangeTexture, when it has one,
 * is then entered with this piece to dress it.
 */
#include "castle/items/Item_Single_Diff_Effect.h"

#include <nlohmann/json.hpp>

#include "castle/items/GroupSingleSelectAnimation.h"
#include "castle/items/SingleChangeTexture.h"
#include "castle/scene/SceneRefs.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Item_Single_Diff_Effect);

void Item_Single_Diff_Effect::Configure(const nlohmann::json& s) {
    GroupSingleItem::Configure(s);
    const std::string where = object().Path();
    changeTextureImageArray1 = PictureList(s, "changeTextureImageArray1", where);
    changeTextureMeshArray1 = PictureList(s, "changeTextureMeshArray1", where);
    effectPositionOffset = host::JsonVec3(s, "effectPositionOffset", effectPositionOffset);
}

void Item_Single_Diff_Effect::Enter(int index, bool isSelect) {
    Resolve();
    EnterWithoutAnimator(*this, index, isSelect);
}

// The hidden style object still supplies the place and scale: a style at (1, 2, 0) with an offset
// of (0, 0.5, 0) puts the copy at (1, 2.5, 0). If the style or the template is missing, the piece
// stays hidden and the setting at fault is reported.
host::Routine Item_Single_Diff_Effect::StartPlayEffect() {
    if (originalImage) originalImage->SetActive(false);
    HideStyles();
    host::Object* image = Style(selectImage);
    host::Object* copy = image && effectTemplate ? host::InstantiateJson(*effectTemplate, &object(), effectPath()) : nullptr;
    if (copy) {
        copy->SetLocalPosition(image->localPosition() + effectPositionOffset);
        copy->SetLocalScale(image->localScale());
        effectClone = copy->ref();
        if (auto* dress = copy->Get<SingleChangeTexture>()) dress->Enter(object(), false);
        else ReportBadSetting(*this, "effect", "the template has no SingleChangeTexture: the copy is not dressed");
    } else {
        ReportBadSetting(*this, image ? "effect" : "imageArray",
                         image ? "no effect template to lay" : "no style object for style " + std::to_string(selectImage));
    }
    co_await host::NextFrame();
    co_return;
}

}  // namespace fh
