#pragma once
// A group item built without a style choice: after the character part and the delay its pieces
// play in turn, half a second apart by default, each in its own current style.
#include "castle/items/ItemGroup.h"

namespace fh {

class Item_group : public ItemGroup {
public:
    Item_group() { itemPerWaitTime = 0.5f; }
    void PlayEffect(float roleAnimWaitEffectTime) override;

private:
    host::Routine Build(float delay);
};

}  // namespace fh
