/*
 * Polls the effect's animators each frame and calls Played() once when none is still running; the
 * free functions look up style pictures and tick off played effects. Configure only stores paths,
 * which Resolve turns into components once, on wake or when a derived script asks first. OnStart
 * collects the animators that OnFrame checks; with an empty list the first frame reports.
 */
#include "castle/items/RestyleEffect.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/resources.h"
#include "host/sprite_mask.h"
#include "host/ui_settings.h"

namespace fh {

void RestyleEffect::Configure(const nlohmann::json& s) {
    const std::string where = object().Path();
    meshPaths_ = PathList(s, "meshRenderer1", where);
    spritePaths_ = PathList(s, "spriteArray", where);
    maskPath_ = host::SettingOr(s, "mask", maskPath_);
}

void RestyleEffect::Resolve() {
    if (resolved_) return;
    // Set before the lookups, so they run once even when they find nothing.
    resolved_ = true;
    meshRenderer1 = SettingComponents<host::MeshRenderer>(*this, "meshRenderer1", meshPaths_, "MeshRenderer");
    spriteArray = SettingComponents<host::Sprite>(*this, "spriteArray", spritePaths_, "Sprite");
    if (auto* m = SettingComponent<host::SpriteMask>(*this, "mask", maskPath_, "SpriteMask")) mask = m->ref<host::SpriteMask>();
}

void RestyleEffect::OnWake() { Resolve(); }

void RestyleEffect::OnStart() {
    isAnimFinishSend = false;
    isFinish = false;
    std::vector<host::Animator*> found;
    object().GetAllInChildren<host::Animator>(found);
    childrenAni.clear();
    for (auto* a : found) childrenAni.push_back(a->ref<host::Animator>());
}

void RestyleEffect::OnFrame() {
    if (isAnimFinishSend) return;
    // An animator with no state plays nothing, so it does not hold the report back.
    for (const auto& a : childrenAni)
        if (a && !a->CurrentState().empty() && a->NormalizedTime() < 1) return;
    isFinish = true;
    isAnimFinishSend = true;
    Played();
}

void RestyleEffect::MaskOrder(int count) {
    if (!mask) return;
    // The mask spans one order: count 5 gives front 5 and back 4.
    mask->frontSortingOrder = count;
    mask->backSortingOrder = count - 1;
}

std::optional<SpriteAsset> WallpaperPicture(const std::string& spriteName) {
    if (spriteName.empty()) return std::nullopt;
    const std::string path = "Wallpaper/Antechamber/" + spriteName;
    // A PNG wins over a template of the same name.
    if (host::Resources::LocateWith(path, ".png")) return SpriteAsset::FromPicture(path);
    if (host::Resources::Exists(path)) return SpriteAsset::FromTemplate(path);
    return std::nullopt;
}

host::Texture MeshTexture(const SpriteAsset& picture) {
    return {picture.picture, picture.placeholder * picture.color, picture.label, picture.shape};
}

const SpriteAsset* PictureAt(const std::vector<SpriteAsset>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)] : nullptr;
}

bool MarkFirstOpen(std::vector<bool>& played) {
    auto open = std::find(played.begin(), played.end(), false);
    // Nothing open, which includes an empty list, answers false, so the answer for the last effect
    // comes only once.
    if (open == played.end()) return false;
    *open = true;
    // Compares positions, which works because entries are ticked from the front: {true, false,
    // false} answers false, and the next call, marking the third, answers true.
    return open + 1 == played.end();
}

bool NoneOpen(const std::vector<bool>& played) { return std::find(played.begin(), played.end(), false) == played.end(); }

}  // namespace fh
