#pragma once
// The script of a floor restyle's cell effect: it shows the chosen style's picture in the effect's
// sprites at the order it is given (its mask, when it has one, acting on that order), gives its mesh
// parts the style's texture, and tells the floor on its parent once its animators have played.
//
// Template settings: those of RestyleEffect.
#include <optional>
#include <string>

#include "castle/items/RestyleEffect.h"

namespace fh {

class ItemTileChange;

class TileEffectChangeTexture : public RestyleEffect {
public:
    host::Ref<ItemTileChange> currItemAnim;

    // Binds the effect to the item on `tempTransform` and paints it in the item's style for group
    // `index`, at sorting order `count`.
    void Enter(host::Object& tempTransform, int count, int index);
    // The picture "Wallpaper/Antechamber/" + name, when there is one.
    static std::optional<SpriteAsset> GetResourceImage(const std::string& spriteName) { return WallpaperPicture(spriteName); }

protected:
    void Played() override;
};

}  // namespace fh
