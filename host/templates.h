#pragma once
// Templates (object trees in JSON) and the registry of behaviour types they name.
//
// A template node:
//   { "name": "Panel", "active": true, "tag": "", "layer": 0,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//     "components": [ { "type": "Sprite", ...settings... } ],
//     "children": [ ...nodes... ] }
// A scene file is { "name": "CastleScene", "objects": [ ...nodes... ] }.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/draw_list.h"
#include "host/object.h"

namespace host {

using BehaviourFactory = std::function<std::unique_ptr<Behaviour>()>;

// Registers a behaviour type under its name; answers true so it can run from a static initialiser.
bool RegisterBehaviourType(const std::string& name, BehaviourFactory factory);
std::unique_ptr<Behaviour> CreateBehaviour(const std::string& name);
bool IsBehaviourTypeRegistered(const std::string& name);
std::vector<std::string> RegisteredBehaviourTypes();

// Builds a template from Resources ("Prefabs/Dialogs/ShopDlg") under parent (null: a root of the
// active scene). The whole tree is built, then woken top-down. Null (logged) when the template is
// missing or malformed.
Object* Instantiate(const std::string& templatePath, Object* parent = nullptr);
// A template or scene file of Resources, parsed the first time it is asked for and kept (for the
// content root in use); null (logged, and asked again next time) when it is missing or malformed.
std::shared_ptr<const nlohmann::json> LoadTemplate(const std::string& path);
Object* InstantiateJson(const nlohmann::json& node, Object* parent, const std::string& sourceName);
// Builds every root of a scene first, then wakes them in order, so a behaviour that looks up other
// objects of its scene when it wakes finds them all.
std::vector<Object*> InstantiateScene(const nlohmann::json& objects, const std::string& sourceName);

// Checks a template without building it: unknown behaviour types, malformed nodes. Empty when fine.
std::vector<std::string> ValidateTemplate(const nlohmann::json& node, const std::string& sourceName);

// The settings of the first Sprite in a template tree (depth-first, node before its children);
// null when there is none.
const nlohmann::json* FirstSpriteSettings(const nlohmann::json& node);

// Reading helpers for Configure.
Vec3 JsonVec3(const nlohmann::json& j, const char* key, Vec3 fallback);
Vec2 JsonVec2(const nlohmann::json& j, const char* key, Vec2 fallback);
Color JsonColor(const nlohmann::json& j, const char* key, Color fallback);
// "box", "round", "circle" or "diamond"; anything else gives the fallback.
PlaceholderShape JsonShape(const nlohmann::json& j, const char* key, PlaceholderShape fallback);

}  // namespace host

#define HOST_REGISTER_BEHAVIOUR(T) \
    static const bool host_registered_##T = ::host::RegisterBehaviourType(#T, [] { return std::make_unique<T>(); })
