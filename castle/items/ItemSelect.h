#pragma once
// A castle item whose build asks the player for a style. When a cutscene builds it, it starts the
// build step (the camera, the style picker), waits for the confirm, lets the action's character
// part begin, waits the build delay, lays one copy of its effect over each sprite part of the chosen
// style, waits for the first copy's report, shows the style and reports the build. In the picker a
// style is previewed with a soft blink (and, with isShake, the style's own animation on a click);
// outside cutscenes a long press restyles it with no effect and no report.
//
// Its effect template must carry a ChangeTexture; each style object carries a sprite of its own.
// Placeholders carry their look in a sprite's colour, so "white" is a sprite's colour as authored.
#include <vector>

#include "castle/items/ItemAnim.h"
#include "host/math.h"
#include "host/tween.h"

namespace fh {

class ItemSelect : public ItemAnim {
public:
    static constexpr float kBlinkTime = 0.6f;   // one way of the preview's blink
    static constexpr float kBlinkShade = 0.8f;  // the blink's far end, times the rest colour

    bool isBuildFinish = false;  // the build step has confirmed the style
    host::TweenPtr selectShowTweener;  // the running preview blink

    void OnWake() override;
    void PlayEffect(float roleAnimWaitEffectTime) override;
    host::Routine WaitForChangeImage() override;
    void ShowImage(int index) override;
    void SelectShowImage(int index, bool notShowSelectAnim) override;
    void FinishBuild() override;

private:
    host::Routine DressEffect(int style);
    void StopBlink();
    host::Sprite* StyleSprite(int index) const;
    host::Color RestColor(int index) const;

    std::vector<host::Color> restColors_;
};

}  // namespace fh
