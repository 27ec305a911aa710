/*
 * Resolves names found in settings and turns each failure into a content error plus a neutral
 * result, so the caller can go on. The lookups that take a behaviour use it for the search and for
 * the place named in the report; the list readers work on plain JSON and are told the place as
 * text. A list entry that cannot be read still fills its slot, so an index in the settings is the
 * same index in the result.
 */
#include "castle/scene/SceneRefs.h"

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

// For an owner of type RoomManager the member reads "RoomManager.items[2]"; without a type name
// the dot is dropped too.
void ReportBadSetting(const host::Behaviour& owner, const std::string& member, const std::string& what) {
    const host::Object& o = owner.object();
    const std::string scene = o.scene() ? o.scene()->name() : std::string("(no scene)");
    const std::string type = owner.TypeName().empty() ? std::string() : owner.TypeName() + ".";
    DebugUtils::ContentError(scene, o.Path() + ": " + type + member + ": " + what);
}

// The owner's own subtree is searched first, so when a path exists both there and in the scene,
// the one below wins.
host::Object* SettingObject(const host::Behaviour& owner, const std::string& member, const std::string& path,
                            bool alsoInScene) {
    if (path.empty()) return nullptr;
    if (host::Object* below = owner.object().Find(path)) return below;
    if (alsoInScene && host::Engine::Running())
        if (host::Object* o = host::Engine::Get().Find(path)) return o;
    ReportBadSetting(owner, member, "no object \"" + path + "\"" + (alsoInScene ? "" : " below it"));
    return nullptr;
}

// The list a setting holds; null when it is not there, reported when it is no list.
static const nlohmann::json* ListSetting(const nlohmann::json& s, const char* key, const std::string& where,
                                         const char* ofWhat) {
    if (!s.is_object()) return nullptr;
    auto it = s.find(key);
    if (it == s.end() || it->is_null()) return nullptr;
    // The result points into s, so it holds only while the caller keeps s alive and unchanged.
    if (it->is_array()) return &*it;
    DebugUtils::ContentError(where, std::string(key) + ": a list of " + ofWhat + " is expected");
    return nullptr;
}

// ["a", null, 5] gives "a", "", "" with one report, for the 5; the null is a deliberate gap.
std::vector<std::string> PathList(const nlohmann::json& s, const char* key, const std::string& where) {
    std::vector<std::string> out;
    const nlohmann::json* list = ListSetting(s, key, where, "paths");
    if (!list) return out;
    for (const auto& e : *list) {
        if (e.is_string()) out.push_back(e.get<std::string>());
        else {
            if (!e.is_null()) DebugUtils::ContentError(where, std::string(key) + ": an entry is not a path");
            out.emplace_back();
        }
    }
    return out;
}

// Takes the list itself, not the settings around it; key serves only the messages.
std::vector<host::Vec3> Vec3List(const nlohmann::json& list, const char* key, const std::string& where) {
    std::vector<host::Vec3> out;
    if (list.is_null()) return out;
    if (!list.is_array()) {
        DebugUtils::ContentError(where, std::string(key) + ": not a list of [x, y, z]");
        return out;
    }
    for (const auto& e : list) {
        // The size test comes before the indexing, which must not reach past the end of a const
        // array. One bad number rejects the whole entry: [1, 2, "3"] becomes (0, 0, 0), not (1, 2,
        // 0).
        const bool reads = e.is_array() && e.size() == 3 && e[0].is_number() && e[1].is_number() && e[2].is_number();
        if (!reads) DebugUtils::ContentError(where, std::string(key) + ": an entry is not [x, y, z]");
        out.push_back(reads ? host::Vec3{e[0].get<float>(), e[1].get<float>(), e[2].get<float>()} : host::Vec3{});
    }
    return out;
}

std::shared_ptr<const nlohmann::json> SettingTemplate(const host::Behaviour& owner, const std::string& member,
                                                      const std::string& path) {
    if (path.empty()) return nullptr;
    // Tested before loading, so that a missing file and an unreadable one get different messages.
    if (!host::Resources::Exists(path)) {
        ReportBadSetting(owner, member, "no template \"" + path + "\"");
        return nullptr;
    }
    // Parsed once for every item that names it; a malformed file is reported with its path.
    auto doc = host::LoadTemplate(path);
    if (!doc || !doc->is_object()) {
        ReportBadSetting(owner, member, "the template \"" + path + "\" cannot be read");
        return nullptr;
    }
    return doc;
}

std::vector<SpriteAsset> PictureList(const nlohmann::json& s, const char* key, const std::string& where) {
    std::vector<SpriteAsset> out;
    const nlohmann::json* list = ListSetting(s, key, where, "pictures");
    if (!list) return out;
    for (const auto& e : *list) {
        // Each pass adds exactly one picture, so the size so far is also the index of the entry
        // being read.
        const std::string what = std::string(key) + "[" + std::to_string(out.size()) + "]";
        if (e.is_string()) {
            out.push_back(SpriteAsset::FromPicture(e.get<std::string>()));
        } else if (e.is_object()) {
            auto asset = SpriteAsset::FromSpriteSettings(e, where, what);
            out.push_back(asset ? *asset : SpriteAsset{});
        } else {
            DebugUtils::ContentError(where, what + ": a picture path or Sprite settings is expected");
            out.emplace_back();
        }
    }
    return out;
}

}  // namespace fh
