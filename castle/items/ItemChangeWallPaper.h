#pragma once
// A castle wall covering restyled panel by panel. Its direct children are groups; every sprite of a
// group shows the group's picture of the style, and each sprite lies on a holder one level below
// its group (item, group, holder). When a cutscene builds it, the player picks a style in the build
// step; then an effect is laid on every panel, one after another and group after group, showing
// the new picture at the panel's depth, and once they have played the walls take the chosen style.
// In the picker the previewed panels pulse. Its cover (hideObject) shows while the defaults do.
//
// Nothing waits for good: a group without panels counts as played, and an effect copy without its
// script counts as played when it is laid (said on stderr as a content error).
//
// Template settings (besides those of ItemAnim), one entry per group, in child order:
// "effectArray" (effect template paths), "changeSpriteArray" ([{"changeSprite": [default, style 0,
// style 1, style 2]}, ...]), "changeSpriteArray1" (optional second pictures, [{"changeSprite":
// [style 0, style 1, style 2]}, ...]), "positionOffsetArray" ([[x, y, z], ...], an effect's place on
// its holder); and "singleEffectWaitTime", "delayTime" (seconds), "isLinkShow", "isFlip".
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemAnim.h"
#include "core/config/SpriteAsset.h"
#include "host/tween.h"

namespace fh {

struct ChangeWallSpriteArray {
    std::vector<SpriteAsset> changeSprite;
};

class ItemChangeWallPaper : public ItemAnim {
public:
    static constexpr float kPulseTime = 0.6f;   // one way of the preview's pulse
    static constexpr float kPulseShade = 0.8f;  // its far end

    // Settings, in declaration order.
    std::vector<std::string> effectArray;
    std::vector<ChangeWallSpriteArray> changeSpriteArray;
    std::vector<ChangeWallSpriteArray> changeSpriteArray1;
    std::vector<host::Vec3> positionOffsetArray;
    float singleEffectWaitTime = 0;
    bool isLinkShow = false;
    bool isFlip = false;
    float delayTime = 0;
    // State.
    std::vector<bool> animFinishCondition;
    bool isBuildFinish = false;
    std::vector<host::Ref<host::Object>> creatEffectArray;
    std::vector<host::TweenPtr> selectShowTweener;

    void Configure(const nlohmann::json& s) override;

    // The virtual operations, in slot order.
    void OnWake() override;
    void DealItemUnlock() override;
    void PlayEffect(float roleAnimWaitEffectTime) override;
    void ShowImage(int index) override;
    void SelectShowImage(int index, bool notShowSelectAnim) override;
    void FinishBuild() override;

    // An effect has played: marks the first open entry; the last one marked sets isAnimFinish.
    void FinishOneAni();
    // The active panels of group `group` (direct child), in order; laid effects are no panels.
    std::vector<host::Sprite*> GroupSprites(std::size_t group) const;
    // Group `group`'s picture in `slot` of its first list (0 the default, style + 1); null without one.
    const SpriteAsset* GroupPicture(std::size_t group, int slot) const;

private:
    void ResolveWall();
    void KillPulses();
    // Every panel of every group to its picture of `slot`; colours white unless `keepColours`.
    void PaintGroups(int slot, bool keepColours);
    host::Routine BuildRoutine(float delay);
    host::Routine EffectRoutine();
    bool AllPlayed() const;

    bool wallResolved_ = false;
    std::vector<std::shared_ptr<const nlohmann::json>> effectTemplates_;
};

}  // namespace fh
