#pragma once
// The script on a group piece's effect template that dresses the copy in the piece's style from the
// piece's first sprite and mesh lists. It never reports: the piece's group does.
#include "castle/items/ChangeTexture.h"

namespace fh {

class Item_Single_Diff_Effect;

class SingleChangeTexture : public ChangeTexture {
public:
    host::Ref<Item_Single_Diff_Effect> currSingleItemAnim;

    void OnFrame() override {}
    // Takes the piece on `tempTransform` and dresses the copy; `isFinishSend` is ignored.
    void Enter(host::Object& tempTransform, bool isFinishSend) override;
};

}  // namespace fh
