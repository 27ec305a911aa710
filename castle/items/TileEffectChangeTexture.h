#pragma once
// The script of a floor restyle's cell effect: it shows the chosen style's picture in the effect's
// sprites at the order it is given (its mask, when it has one, acting on that order), gives its mesh
// parts the style's texture, and tells the item once every animator of the effect has played its
// state to the end.
//
// Template settings: "meshRenderer1", "spriteArray" (paths below the effect of mesh parts and
// sprites), "mask" (the path of a SpriteMask).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/SpriteAsset.h"
#include "host/object.h"

namespace host {
class Animator;
class MeshRenderer;
class Sprite;
class SpriteMask;
}  // namespace host

namespace fh {

class ItemTileChange;

class TileEffectChangeTexture : public host::Behaviour {
public:
    std::vector<host::Ref<host::MeshRenderer>> meshRenderer1;
    std::vector<host::Ref<host::Sprite>> spriteArray;
    host::Ref<host::SpriteMask> mask;
    std::vector<host::Ref<host::Animator>> childrenAni;
    bool isAnimFinishSend = false;
    bool isFinish = false;
    host::Ref<ItemTileChange> currItemAnim;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;

    // Binds the effect to the item on `tempTransform` and paints it in the item's style for group
    // `index`, at sorting order `count`.
    void Enter(host::Object& tempTransform, int count, int index);
    // The picture "Wallpaper/Antechamber/" + name, when there is one.
    static std::optional<SpriteAsset> GetResourceImage(const std::string& spriteName);

private:
    void Resolve();
    bool resolved_ = false;
    std::vector<std::string> meshPaths_, spritePaths_;
    std::string maskPath_;
};

// The picture "Wallpaper/Antechamber/" + name: a PNG, or a template's sprite; none without either.
std::optional<SpriteAsset> WallpaperPicture(const std::string& spriteName);
// Every animator has played its state through (an animator with no state plays nothing).
bool AnimatorsPlayedThrough(const std::vector<host::Ref<host::Animator>>& animators);
// The active animators at and below the object.
std::vector<host::Ref<host::Animator>> ActiveAnimators(const host::Object& o);

}  // namespace fh
