#pragma once
// What the selectable items that blink every sprite of a style share: the build through the picker
// (the build step, the confirm, the character part, the delay, then the item's own effect), the
// preview that blinks each sprite part of the style (with isShake, a click plays the style's own
// animation), and showing a style. Each item plays its own effect and reports the build itself.
//
// Placeholders carry their look in a sprite's colour, so "white" is a sprite's colour as authored.
#include <utility>
#include <vector>

#include "castle/items/ItemAnim.h"
#include "host/math.h"
#include "host/tween.h"

namespace host {
class Animator;
}

namespace fh {

// The selectable items' preview blink: to this shade of the rest colour and back, without end.
inline constexpr float kSelectBlinkTime = 0.6f;
inline constexpr float kSelectBlinkShade = 0.8f;

// Reports the running build part's end to the cutscene's build handler.
void ReportItemBuild();

// The sprite parts of `o`: its own sprite and those below it, in hierarchy order.
std::vector<host::Sprite*> SpriteParts(const host::Object& o, bool includeHidden);

// The length of the animator's current state, read now; 0 and a content error on `item` without one.
float StateLength(const host::Behaviour& item, host::Animator* animator, const char* member);

class ItemSelectVariant : public ItemAnim {
public:
    bool isBuildFinish = false;  // the build step has confirmed the style
    std::vector<host::TweenPtr> selectShowTweener;  // the running preview blinks, one per sprite part

    void OnWake() override;
    void PlayEffect(float roleAnimWaitEffectTime) override;
    void ShowImage(int index) override;
    void SelectShowImage(int index, bool notShowSelectAnim) override;
    void FinishBuild() override;

protected:
    // The item's own effect for the confirmed style, ending with the report.
    virtual host::Routine PlaySelectEffect(int style) = 0;
    // Whether showing a style keeps the effect copy and the blinks of a -1 show (the animated
    // items), or also switches on the other styles' parents and drops the copy (the dressed one).
    virtual bool KeepsEffectCopy() const { return true; }
    // A clicked preview with isShake plays the style's own animation.
    virtual void PlayStyleAnim(int index);
    host::Object* Style(int index) const;
    void StopBlinks();

private:
    host::Color RestColor(const host::Sprite* sprite) const;
    std::vector<std::pair<host::Ref<host::Sprite>, host::Color>> restColors_;
};

}  // namespace fh
