/*
 * Builds a name-to-picture table from one JSON file and answers lookups in it. Loading reports
 * problems and carries on, so callers get an atlas in every case, possibly with fewer sprites or
 * none.
 */
#include "core/config/SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"

namespace fh {

SpriteAtlas SpriteAtlas::Load(const std::string& resourcePath) {
    SpriteAtlas atlas;
    atlas.path_ = resourcePath;
    auto root = host::Resources::LoadJson(resourcePath);  // reports a missing or malformed file
    if (!root) return atlas;
    // On a root that is not an object, find returns end(), so it can run before the type check
    // below.
    auto sprites = root->find("sprites");
    if (!root->is_object() || sprites == root->end() || !sprites->is_object()) {
        DebugUtils::ContentError(ContentPath(resourcePath), "\"sprites\" must be an object of sprite names");
        return atlas;
    }
    for (const auto& [name, settings] : sprites->items()) {
        const std::string what = "sprite \"" + name + "\"";
        if (!settings.is_object()) {
            DebugUtils::ContentError(ContentPath(resourcePath), what + " must be an object of Sprite settings");
            continue;
        }
        if (auto sprite = SpriteAsset::FromSpriteSettings(settings, resourcePath, what))
            atlas.sprites_.emplace(name, std::move(*sprite));
    }
    return atlas;
}

// The pointer refers to the atlas's own entry, so it must not outlive the atlas.
const SpriteAsset* SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace fh
