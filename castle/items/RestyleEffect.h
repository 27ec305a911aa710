#pragma once
// What the floor's and the wall's effect scripts share: the parts they paint (mesh parts, sprites,
// a mask), the animators that tell when the effect has played, and the one report to its item once
// every animator has played its state to the end (an effect without animators has played at once).
//
// Template settings: "meshRenderer1", "spriteArray" (paths below the effect of mesh parts and
// sprites), "mask" (the path of a SpriteMask).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/SpriteAsset.h"
#include "host/material.h"
#include "host/object.h"

namespace host {
class Animator;
class MeshRenderer;
class Sprite;
class SpriteMask;
}  // namespace host

namespace fh {

class RestyleEffect : public host::Behaviour {
public:
    std::vector<host::Ref<host::MeshRenderer>> meshRenderer1;
    std::vector<host::Ref<host::Sprite>> spriteArray;
    host::Ref<host::SpriteMask> mask;
    std::vector<host::Ref<host::Animator>> childrenAni;
    bool isAnimFinishSend = false;
    bool isFinish = false;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;

protected:
    void Resolve();
    // The mask, when there is one, acts on the sprites at `count`.
    void MaskOrder(int count);
    // Tells the item the effect has played; called once.
    virtual void Played() = 0;

private:
    bool resolved_ = false;
    std::vector<std::string> meshPaths_, spritePaths_;
    std::string maskPath_;
};

// The picture "Wallpaper/Antechamber/" + name: a PNG, or a template's sprite; none without either.
std::optional<SpriteAsset> WallpaperPicture(const std::string& spriteName);
// A mesh part's texture showing the picture (its placeholder look included).
host::Texture MeshTexture(const SpriteAsset& picture);
// The entry at `i`, or null.
const SpriteAsset* PictureAt(const std::vector<SpriteAsset>& list, int i);

// The effects a build laid, each true once it has played. Marks the first that has not; true when
// it was the last of the list.
bool MarkFirstOpen(std::vector<bool>& played);
// Every effect laid has played (true for none).
bool NoneOpen(const std::vector<bool>& played);

}  // namespace fh
