/*
 * Holds material properties in maps keyed by name and fills them from JSON settings. The getters
 * never insert an entry: an unset colour, offset or scale yields a neutral value, and an unset
 * texture yields null or an empty Texture. FromJson passes each table through EachNamed, which
 * reports a malformed table, while the callbacks report a bad entry and skip it, so one mistake
 * does not lose the others.
 */
#include "host/material.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "host/templates.h"

namespace host {

// The pointer refers into the map: adding other textures leaves it valid, but setting the same
// property changes what it points to.
const Texture* Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : &it->second;
}

Texture Material::mainTexture() const {
    const Texture* t = GetTexture(kMainTex);
    return t ? *t : Texture{};
}

Color Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::White() : it->second;
}

Vec2 Material::GetTextureOffset(const std::string& property) const {
    auto it = offsets_.find(property);
    return it == offsets_.end() ? Vec2{0, 0} : it->second;
}

Vec2 Material::GetTextureScale(const std::string& property) const {
    auto it = scales_.find(property);
    return it == scales_.end() ? Vec2{1, 1} : it->second;
}

// An unset factor counts as white, so a "_Color" alpha of 0.5 without a "_TintColor" gives 0.5 * 1
// = 0.5.
Color Material::Tint() const {
    const Color a = GetColor(kColor), b = GetColor(kTintColor);
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

namespace {

// Each member of a named table, or a report when the table is not an object.
template <class F>
void EachNamed(const nlohmann::json& s, const char* table, const std::string& where, F&& read) {
    // A missing table is normal and passes silently.
    auto it = s.find(table);
    if (it == s.end()) return;
    if (!it->is_object()) {
        std::cerr << "material: " << where << ": \"" << table << "\" must map property names to values\n";
        return;
    }
    for (auto& [property, value] : it->items()) read(property, value);
}

// The size is checked before the elements, because indexing a const array past its end is
// undefined.
bool IsPair(const nlohmann::json& v) { return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number(); }

}  // namespace

// Null settings give an empty material without a report; other non-objects are reported first.
Material Material::FromJson(const nlohmann::json& s, const std::string& where) {
    Material m;
    if (!s.is_object()) {
        if (!s.is_null()) std::cerr << "material: " << where << ": a material is an object\n";
        return m;
    }
    if (auto n = s.find("name"); n != s.end() && n->is_string()) m.name = n->get<std::string>();
    EachNamed(s, "textures", where, [&](const std::string& property, const nlohmann::json& v) {
        Texture t;
        if (v.is_string()) {
            t.picture = v.get<std::string>();
        } else if (v.is_object()) {
            // An object without a picture is still stored, so GetTexture finds it and its
            // placeholder values are kept.
            if (auto p = v.find("picture"); p != v.end() && p->is_string()) t.picture = p->get<std::string>();
            if (auto l = v.find("label"); l != v.end() && l->is_string()) t.label = l->get<std::string>();
            t.placeholder = JsonColor(v, "color", t.placeholder);
            t.shape = JsonShape(v, "shape", t.shape);
        } else {
            std::cerr << "material: " << where << ": texture \"" << property << "\" is a picture path or an object\n";
            return;
        }
        m.SetTexture(property, std::move(t));
    });
    EachNamed(s, "colors", where, [&](const std::string& property, const nlohmann::json& v) {
        // JsonColor looks a colour up by member name, so the bare value is wrapped in an object
        // under "c".
        const nlohmann::json one{{"c", v}};
        if (!v.is_string() && !v.is_array()) {
            std::cerr << "material: " << where << ": colour \"" << property << "\" is \"#rrggbb[aa]\" or [r, g, b, a]\n";
            return;
        }
        m.SetColor(property, JsonColor(one, "c", Color::White()));
    });
    for (const char* table : {"offsets", "scales"}) {
        // Both tables hold [x, y] pairs and share one loop; the first letter tells them apart.
        const bool offsets = table[0] == 'o';
        EachNamed(s, table, where, [&](const std::string& property, const nlohmann::json& v) {
            if (!IsPair(v)) {
                std::cerr << "material: " << where << ": " << (offsets ? "offset" : "scale") << " \"" << property
                          << "\" must be [x, y]\n";
                return;
            }
            const Vec2 p{v[0].get<float>(), v[1].get<float>()};
            offsets ? m.SetTextureOffset(property, p) : m.SetTextureScale(property, p);
        });
    }
    return m;
}

}  // namespace host
