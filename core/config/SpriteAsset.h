#pragma once
// A picture as the configuration tables hand it out: what a sprite or an interface image needs to
// show it (the picture, or the placeholder drawn while the picture is not shipped).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/components.h"

namespace fh {

struct SpriteAsset {
    std::string picture;  // resource path without extension
    host::Color color = host::Color::White();        // the tint (a picture's), or the fill
    host::Color placeholder = host::Color::White();  // the placeholder's own look, tinted by color
    host::Vec2 size{1, 1};
    host::PlaceholderShape shape = host::PlaceholderShape::RoundBox;
    std::string label;   // placeholder label
    std::string source;  // the template or picture it was taken from

    // A picture loaded directly by its path.
    static SpriteAsset FromPicture(const std::string& picturePath);
    // The sprite of a template: the first Sprite in its tree (depth-first). Reports a missing or
    // malformed template, or one without a sprite, and gives nothing.
    static std::optional<SpriteAsset> FromTemplate(const std::string& templatePath);
    static std::optional<SpriteAsset> FromTemplateJson(const nlohmann::json& root, const std::string& templatePath);
    // The picture described by a Sprite's settings; settings that do not read are reported as `what`
    // of `source` and give nothing.
    static std::optional<SpriteAsset> FromSpriteSettings(const nlohmann::json& settings, const std::string& source,
                                                         const std::string& what);

    // What a sprite shows now.
    static SpriteAsset FromSprite(const host::Sprite& sprite);

    // Puts the picture on a sprite or an image; sorting and placement stay the caller's.
    void ApplyTo(host::Sprite& sprite) const;
    void ApplyTo(host::UiImage& image) const;
};

}  // namespace fh
