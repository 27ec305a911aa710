#pragma once
// A renderer's material: named textures, named colours, and a texture offset and scale per texture
// name. Every renderer holds its own copy, so changing one renderer's material changes no other.
// Drawing shows the whole main texture; the offset and scale are kept for the effects that move them.
//
// Template settings:
//   "material": { "name": "Weave",
//                 "textures": { "_MainTex": { "picture": "Sprites/Castle/Weave", "color": "#a05a40",
//                                             "label": "Weave", "shape": "box" } },
//                 "colors":   { "_Color": "#ffffffff", "_TintColor": [1, 1, 1, 0.5] },
//                 "offsets":  { "_MainTex": [0, 0] },
//                 "scales":   { "_MainTex": [1, 1] } }
// A texture may also be given as its picture's path alone ("_MainTex": "Sprites/Castle/Weave").
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/draw_list.h"
#include "host/math.h"

namespace host {

// A texture as a material holds it: a picture by name, and the placeholder drawn while the picture
// is not shipped (its fill, label and shape). The placeholder fill never tints a real picture.
struct Texture {
    std::string picture;  // resource path without extension; empty: no texture
    Color placeholder = Color::White();
    std::string label;
    PlaceholderShape shape = PlaceholderShape::Box;
    bool operator==(const Texture&) const = default;
};

class Material {
public:
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kTintColor = "_TintColor";

    std::string name;

    void SetTexture(const std::string& property, Texture texture) { textures_[property] = std::move(texture); }
    // Null when the material has no texture of that name.
    const Texture* GetTexture(const std::string& property) const;
    Texture mainTexture() const;
    void SetMainTexture(Texture texture) { SetTexture(kMainTex, std::move(texture)); }

    void SetColor(const std::string& property, Color c) { colors_[property] = c; }
    bool HasColor(const std::string& property) const { return colors_.count(property) > 0; }
    // White for a colour the material does not have.
    Color GetColor(const std::string& property) const;

    void SetTextureOffset(const std::string& property, Vec2 offset) { offsets_[property] = offset; }
    Vec2 GetTextureOffset(const std::string& property) const;  // (0, 0) unless set
    void SetTextureScale(const std::string& property, Vec2 scale) { scales_[property] = scale; }
    Vec2 GetTextureScale(const std::string& property) const;  // (1, 1) unless set

    // What the material multiplies its texture by when drawn: "_Color" times "_TintColor".
    Color Tint() const;

    // Reads the settings above; a member of the wrong shape is reported with `where` and skipped.
    static Material FromJson(const nlohmann::json& settings, const std::string& where);

private:
    std::map<std::string, Texture> textures_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vec2> offsets_;
    std::map<std::string, Vec2> scales_;
};

}  // namespace host
