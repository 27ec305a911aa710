#pragma once
// The script of a wall restyle's effect, laid on one panel: it shows the group's picture of the
// chosen style (and the group's second picture, when it has one) at the order it is given, flipped
// when the wall asks for it, with its mask and mesh parts at that order, and tells the wall three
// levels above it (holder, group, wall) once every animator of the effect has played to the end.
//
// Template settings: "meshRenderer1", "spriteArray", "spriteArray2" (paths below the effect of mesh
// parts and sprites), "mask" (the path of a SpriteMask).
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

class ItemChangeWallPaper;

class WallPaperEffectChange : public host::Behaviour {
public:
    std::vector<host::Ref<host::MeshRenderer>> meshRenderer1;
    std::vector<host::Ref<host::Sprite>> spriteArray;
    std::vector<host::Ref<host::Sprite>> spriteArray2;
    host::Ref<host::SpriteMask> mask;
    std::vector<host::Ref<host::Animator>> childrenAni;
    bool isAnimFinishSend = false;
    bool isFinish = false;
    host::Ref<ItemChangeWallPaper> currItemAnim;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;

    // Binds the effect to the wall on `tempTransform` and paints it in the wall's style for group
    // `index`, at sorting order `count`.
    void Enter(host::Object& tempTransform, int count, int index);
    // The picture "Wallpaper/Antechamber/" + name, when there is one.
    static std::optional<SpriteAsset> GetResourceImage(const std::string& spriteName);
    // The wall three levels above the object (holder, group, wall), or null.
    static ItemChangeWallPaper* WallAbove(const host::Object& effect);

private:
    void Resolve();
    bool resolved_ = false;
    std::vector<std::string> meshPaths_, spritePaths_, sprite2Paths_;
    std::string maskPath_;
};

}  // namespace fh
