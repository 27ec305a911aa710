/*
 * Passes a style on to all pieces of a group for previews, and starts the pieces from the callback
 * of the select sequence once a build gets that far.
 */
#include "castle/items/Item_Select_Group.h"

#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Item_Select_Group);

void Item_Select_Group::OnWake() {
    ItemGroup::OnWake();
    buileType = BuildType::Select;
}

void Item_Select_Group::PlayEffect(float roleAnimWaitEffectTime) {
    StartRoutine(SelectBuildSequence(roleAnimWaitEffectTime, isBuildFinish,
                                     [this](int) { StartRoutine(PlayChildren(BuildTotal())); }));
}

void Item_Select_Group::HideForBuild() {
    for (auto& piece : groupItems)
        if (piece) piece->HideImage();
}

void Item_Select_Group::ShowImage(int index) { EnterChildren(index, false); }

// Unlike ShowImage this also records the style in selectImage, so a preview changes the group's
// current choice.
void Item_Select_Group::SelectShowImage(int index, bool notShowSelectAnim) {
    EnterChildren(index, PreviewBlinks(notShowSelectAnim));
    selectImage = index;
}

void Item_Select_Group::FinishBuild() { isBuildFinish = true; }

}  // namespace fh
