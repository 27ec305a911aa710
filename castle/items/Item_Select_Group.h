#pragma once
// A group item that asks for a style: the picker's previews and its confirm enter every piece with
// the style (blinking once the player clicks one), and the build, after the confirm, the character
// part and the delay, starts the pieces one interval apart.
#include "castle/items/ItemGroup.h"

namespace fh {

class Item_Select_Group : public ItemGroup {
public:
    bool isBuildFinish = false;  // the build step has confirmed the style

    void OnWake() override;
    void PlayEffect(float roleAnimWaitEffectTime) override;
    void ShowImage(int index) override;
    void SelectShowImage(int index, bool notShowSelectAnim) override;
    void FinishBuild() override;

protected:
    void HideForBuild() override;
    // The minimum time from the first piece's start to the report.
    virtual float BuildTotal() { return totalWaitTime; }
    // Whether a preview blinks the pieces.
    virtual bool PreviewBlinks(bool notShowSelectAnim) const { return !notShowSelectAnim; }
};

}  // namespace fh
