#pragma once
// The script of a wall restyle's effect, laid on one panel: it shows the group's picture of the
// chosen style (and the group's second picture, when it has one) at the order it is given, flipped
// when the wall asks for it, with its mask and mesh parts at that order, and tells the wall three
// levels above it (holder, group, wall) once its animators have played.
//
// Template settings: those of RestyleEffect, and "spriteArray2" (paths of the sprites that take
// the second picture).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/RestyleEffect.h"

namespace fh {

class ItemChangeWallPaper;

class WallPaperEffectChange : public RestyleEffect {
public:
    std::vector<host::Ref<host::Sprite>> spriteArray2;
    host::Ref<ItemChangeWallPaper> currItemAnim;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // Binds the effect to the wall on `tempTransform` and paints it in the wall's style for group
    // `index`, at sorting order `count`.
    void Enter(host::Object& tempTransform, int count, int index);
    // The picture "Wallpaper/Antechamber/" + name, when there is one.
    static std::optional<SpriteAsset> GetResourceImage(const std::string& spriteName) { return WallpaperPicture(spriteName); }
    // The wall three levels above the object (holder, group, wall), or null.
    static ItemChangeWallPaper* WallAbove(const host::Object& effect);

protected:
    void Played() override;

private:
    void ResolveSecond();
    bool secondResolved_ = false;
    std::vector<std::string> sprite2Paths_;
};

}  // namespace fh
