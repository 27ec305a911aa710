/*
 * Turns JSON trees into live objects with behaviours, which are made by name from a shared
 * registry of factories. Building and waking are two separate steps: TemplateBuilder::Build
 * creates the objects and attaches their components while they are marked as building, then
 * FinishAll lowers the marks and wakes the active roots. InstantiateJson does this for one tree
 * and InstantiateScene for a list of roots. The JSON readers here fall back to a given value when
 * a setting is missing or has the wrong form, and LoadTemplate keeps parsed documents for reuse.
 */
#include "host/templates.h"

#include <iostream>
#include <map>
#include <unordered_map>

#include "host/engine.h"
#include "host/resources.h"

namespace host {

// The map is made at the first call, so a type can be registered from another file's static
// initialiser, whatever order those run in. Being ordered, it also lists the type names sorted.
static std::map<std::string, BehaviourFactory>& Registry() {
    static std::map<std::string, BehaviourFactory> r;
    return r;
}

bool RegisterBehaviourType(const std::string& name, BehaviourFactory factory) {
    // Registering a name again replaces the earlier factory.
    Registry()[name] = std::move(factory);
    return true;
}

bool IsBehaviourTypeRegistered(const std::string& name) { return Registry().count(name) > 0; }

std::vector<std::string> RegisteredBehaviourTypes() {
    std::vector<std::string> out;
    for (auto& [k, v] : Registry()) out.push_back(k);
    return out;
}

// Gives null for an unknown name, which the caller must check. A factory must return an object, as
// its type name is set on it at once.
std::unique_ptr<Behaviour> CreateBehaviour(const std::string& name) {
    auto it = Registry().find(name);
    if (it == Registry().end()) return nullptr;
    auto b = it->second();
    b->SetTypeName(name);
    return b;
}

// Falls back for each number on its own, so a short array is allowed: a position of [3, 4] becomes
// {3, 4, f.z}.
static float Num(const nlohmann::json& a, std::size_t i, float fallback) {
    return i < a.size() && a[i].is_number() ? a[i].get<float>() : fallback;
}

Vec3 JsonVec3(const nlohmann::json& j, const char* key, Vec3 f) {
    // The key has to be checked first: [] on a const JSON object must not be given a missing key.
    if (!j.is_object() || !j.contains(key)) return f;
    const auto& a = j[key];
    if (!a.is_array()) return f;
    return {Num(a, 0, f.x), Num(a, 1, f.y), Num(a, 2, f.z)};
}

Vec2 JsonVec2(const nlohmann::json& j, const char* key, Vec2 f) {
    if (!j.is_object() || !j.contains(key)) return f;
    const auto& a = j[key];
    if (!a.is_array()) return f;
    return {Num(a, 0, f.x), Num(a, 1, f.y)};
}

Color JsonColor(const nlohmann::json& j, const char* key, Color f) {
    if (!j.is_object() || !j.contains(key)) return f;
    const auto& a = j[key];
    if (a.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = a.get<std::string>();
        if (s.size() >= 7 && s[0] == '#') {
            // Reads two hex digits as 0 to 1: "#ff8000" gives 1, about 0.502, 0 and, having no
            // fourth pair, alpha 1. When stoi finds no digits it throws, and the whole colour
            // falls back.
            auto hex = [&](std::size_t p) { return std::stoi(s.substr(p, 2), nullptr, 16) / 255.0f; };
            try {
                return {hex(1), hex(3), hex(5), s.size() >= 9 ? hex(7) : 1.0f};
            } catch (...) {
                return f;
            }
        }
        return f;
    }
    if (!a.is_array()) return f;
    return {Num(a, 0, f.r), Num(a, 1, f.g), Num(a, 2, f.b), Num(a, 3, f.a)};
}

// Searches depth first, a node's own components before its children. The result points into the
// given tree, so it lasts only as long as that tree stays alive and unchanged.
const nlohmann::json* FirstSpriteSettings(const nlohmann::json& node) {
    if (!node.is_object()) return nullptr;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (const auto& comp : *c)
            if (comp.is_object() && comp.value("type", std::string()) == "Sprite") return &comp;
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (const auto& child : *ch)
            if (const nlohmann::json* s = FirstSpriteSettings(child)) return s;
    return nullptr;
}

PlaceholderShape JsonShape(const nlohmann::json& j, const char* key, PlaceholderShape fallback) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return fallback;
    const std::string v = j[key].get<std::string>();
    if (v == "box") return PlaceholderShape::Box;
    if (v == "round") return PlaceholderShape::RoundBox;
    if (v == "circle") return PlaceholderShape::Circle;
    if (v == "diamond") return PlaceholderShape::Diamond;
    return fallback;
}

std::vector<std::string> ValidateTemplate(const nlohmann::json& node, const std::string& src) {
    std::vector<std::string> errors;
    // A std::function, so that the lambda can call itself. It gathers errors instead of stopping
    // at the first, and names each place by its path: a child "Handle" of the root "Door" is
    // reported as "Door/Handle".
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& n,
                                                                               const std::string& where) {
        if (!n.is_object()) {
            errors.push_back(src + ": " + where + ": a node must be an object");
            return;
        }
        std::string name = n.value("name", "");
        std::string here = where.empty() ? name : where + "/" + name;
        if (n.contains("components")) {
            if (!n["components"].is_array()) errors.push_back(src + ": " + here + ": components must be a list");
            else
                for (auto& c : n["components"]) {
                    std::string type = c.is_object() ? c.value("type", "") : "";
                    if (type.empty()) errors.push_back(src + ": " + here + ": a component without a type");
                    else if (!IsBehaviourTypeRegistered(type))
                        errors.push_back(src + ": " + here + ": unknown component type \"" + type + "\"");
                }
        }
        if (n.contains("children")) {
            if (!n["children"].is_array()) errors.push_back(src + ": " + here + ": children must be a list");
            else
                for (auto& c : n["children"]) walk(c, here);
        }
    };
    walk(node, "");
    return errors;
}

Object* TemplateBuilder::Build(const nlohmann::json& n, Object* parent, const std::string& src, std::vector<Object*>& built) {
    Engine& e = Engine::Get();
    Object& o = e.CreateObject(n.value("name", std::string("Object")), parent);
    o.building_ = true;
    // Listed before any further setting is read, so that if one of them throws, FinishAll still
    // lowers this object's building mark.
    built.push_back(&o);
    o.tag = n.value("tag", std::string());
    o.layer = n.value("layer", 0);
    o.SetLocalPosition(JsonVec3(n, "position", {}));
    o.SetLocalEulerAngles(JsonVec3(n, "rotation", {}));
    o.SetLocalScale(JsonVec3(n, "scale", Vec3::One()));
    if (n.contains("components") && n["components"].is_array()) {
        for (auto& c : n["components"]) {
            // An entry that is not an object reads as an empty type. A type the registry does not
            // know is reported and skipped, and the rest of the object is still built.
            std::string type = c.is_object() ? c.value("type", "") : "";
            auto b = CreateBehaviour(type);
            if (!b) {
                std::cerr << "template: " << src << ": " << o.Path() << ": unknown component type \"" << type << "\"\n";
                continue;
            }
            bool enabled = c.value("enabled", true);
            Behaviour& ref = o.Attach(std::move(b), &c);
            if (!enabled) ref.SetEnabled(false);
        }
    }
    if (n.contains("children") && n["children"].is_array())
        for (auto& c : n["children"])
            if (c.is_object()) Build(c, &o, src, built);
    // Inactive flag last, so building does not run disable calls.
    o.SetActiveSelfWhileBuilding(n.value("active", true));
    return &o;
}

// The root is null when the build threw: the marks are still lowered, but nothing is woken.
void TemplateBuilder::Finish(std::vector<Object*>& built, Object* root) {
    std::vector<Object*> roots;
    if (root) roots.push_back(root);
    FinishAll(built, roots);
}

void TemplateBuilder::FinishAll(std::vector<Object*>& built, const std::vector<Object*>& roots) {
    // All marks come down before the first wake, so code run by a wake finds no object of this
    // batch still marked as building.
    for (Object* o : built) o->building_ = false;
    // A root may have been moved or destroyed by an earlier root's wake: wake what is still there.
    std::vector<Ref<Object>> refs;
    // All refs are taken before any wake, while each raw pointer is still valid; afterwards a
    // destroyed root shows as an empty ref.
    for (Object* r : roots) refs.push_back(r->ref());
    for (auto& r : refs)
        if (r && r->activeInHierarchy()) r->WakeTree();
}

Object* InstantiateJson(const nlohmann::json& node, Object* parent, const std::string& src) {
    if (!node.is_object()) {
        std::cerr << "template: " << src << ": the root must be an object\n";
        return nullptr;
    }
    std::vector<Object*> built;
    Object* root = nullptr;
    try {
        root = TemplateBuilder::Build(node, parent, src, built);
    } catch (const std::exception& ex) {
        std::cerr << "template: " << src << ": " << ex.what() << "\n";
    }
    TemplateBuilder::Finish(built, root);
    return root;
}

std::vector<Object*> InstantiateScene(const nlohmann::json& objects, const std::string& src) {
    std::vector<Object*> roots, built;
    if (!objects.is_array()) return roots;
    for (auto& node : objects) {
        if (!node.is_object()) {
            std::cerr << "scene: " << src << ": a root must be an object\n";
            continue;
        }
        // Caught for each root, so one that throws is reported and left out of the result while
        // the others are still built. Waking waits until the whole list is done, so a root can
        // find those listed after it.
        try {
            roots.push_back(TemplateBuilder::Build(node, nullptr, src, built));
        } catch (const std::exception& ex) {
            std::cerr << "scene: " << src << ": " << ex.what() << "\n";
        }
    }
    TemplateBuilder::FinishAll(built, roots);
    return roots;
}

std::shared_ptr<const nlohmann::json> LoadTemplate(const std::string& path) {
    struct Cache {
        std::uint64_t generation = 0;
        std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> docs;
    };
    static Cache cache;
    // A changed root generation means the same path may now lead to another file, so every kept
    // document is dropped. Callers that still hold one keep it alive through their shared_ptr.
    if (cache.generation != Resources::RootGeneration()) {
        cache.docs.clear();
        cache.generation = Resources::RootGeneration();
    }
    if (auto it = cache.docs.find(path); it != cache.docs.end()) return it->second;
    auto doc = Resources::LoadJson(path);
    // A failed load is not kept, so the next call tries again.
    if (!doc) return nullptr;
    auto kept = std::make_shared<const nlohmann::json>(std::move(*doc));
    cache.docs.emplace(path, kept);
    return kept;
}

Object* Instantiate(const std::string& path, Object* parent) {
    // Built from the kept parse: every copy is made from the same tree.
    auto doc = LoadTemplate(path);
    if (!doc) return nullptr;
    return InstantiateJson(*doc, parent, path);
}

}  // namespace host
