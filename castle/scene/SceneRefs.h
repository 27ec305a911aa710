#pragma once
// Reading what a castle behaviour's settings name: objects by path, templates by resource path,
// pictures. A name that leads nowhere is reported with the scene, the object and the member, and is
// treated as not set.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/SpriteAsset.h"
#include "host/math.h"
#include "host/object.h"

namespace fh {

// "content error: <scene>: <object path>: <member>: <what>" on stderr.
void ReportBadSetting(const host::Behaviour& owner, const std::string& member, const std::string& what);

// The object `path` names below the owner's object, or with `alsoInScene` a scene path when there
// is none below. An empty path names nothing and is not reported.
host::Object* SettingObject(const host::Behaviour& owner, const std::string& member, const std::string& path,
                            bool alsoInScene = false);

// The component of type T on the object `path` names; reported as `kind` when the object lacks it.
template <class T>
T* SettingComponent(const host::Behaviour& owner, const std::string& member, const std::string& path,
                    const char* kind, bool alsoInScene = false) {
    host::Object* o = SettingObject(owner, member, path, alsoInScene);
    if (!o) return nullptr;
    if (T* t = o->Get<T>()) return t;
    ReportBadSetting(owner, member, "\"" + path + "\" has no " + kind);
    return nullptr;
}

// The components of type T on the objects a list of paths names, in order; a place that leads to
// none keeps an empty handle (reported as `member[i]` when it names something).
template <class T>
std::vector<host::Ref<T>> SettingComponents(const host::Behaviour& owner, const char* member,
                                            const std::vector<std::string>& paths, const char* kind) {
    std::vector<host::Ref<T>> out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        T* t = SettingComponent<T>(owner, std::string(member) + "[" + std::to_string(i) + "]", paths[i], kind);
        out.push_back(t ? t->template ref<T>() : host::Ref<T>());
    }
    return out;
}

// A list of paths: strings in order, with "" for a null or empty entry (a place that keeps its
// number). Anything else in the list is reported by the caller's member name and becomes "".
std::vector<std::string> PathList(const nlohmann::json& settings, const char* key, const std::string& where);

// The template a resource path names, parsed once; nothing (reported) when it is missing or malformed.
std::shared_ptr<const nlohmann::json> SettingTemplate(const host::Behaviour& owner, const std::string& member,
                                                      const std::string& path);

// Pictures: a list of picture paths or of Sprite settings ({"picture", "color", "label", ...}). An
// entry that does not read keeps its place with an empty picture, reported.
std::vector<SpriteAsset> PictureList(const nlohmann::json& settings, const char* key, const std::string& where);

// A list of [x, y, z] entries; an entry that does not read is reported and keeps its place as (0, 0, 0).
std::vector<host::Vec3> Vec3List(const nlohmann::json& list, const char* key, const std::string& where);

}  // namespace fh
