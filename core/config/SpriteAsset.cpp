/*
 * Converts between sprite settings, live sprites and the plain picture record used by the tables.
 * A template is loaded, its first sprite's settings are found, and those are read through a
 * temporary host sprite whose look is then copied; ApplyTo goes the other way. Failures on the
 * template path return nothing.
 */
#include "core/config/SpriteAsset.h"

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

namespace {

// "Textures/Castle/Bed_1" gives "Bed_1"; a path without a slash is returned whole.
std::string LastPart(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SpriteAsset SpriteAsset::FromPicture(const std::string& picturePath) {
    SpriteAsset a;
    a.picture = picturePath;
    a.label = LastPart(picturePath);
    a.source = picturePath;
    return a;
}

std::optional<SpriteAsset> SpriteAsset::FromSpriteSettings(const nlohmann::json& settings, const std::string& source,
                                                           const std::string& what) {
    // Configuring a throwaway sprite keeps the settings format in one place. It signals bad
    // settings by throwing, which is turned into a report here so that one bad entry doesn't stop
    // the caller.
    host::Sprite sprite;
    try {
        sprite.Configure(settings);
    } catch (const std::exception& e) {
        DebugUtils::ContentError(ContentPath(source), what + " is malformed: " + e.what());
        return std::nullopt;
    }
    SpriteAsset a = FromSprite(sprite);
    // The label falls back from the settings' own label to the last part of the picture path, then
    // to that of the source.
    if (a.label.empty()) a.label = LastPart(sprite.picture.empty() ? source : sprite.picture);
    a.source = source;
    return a;
}

// Leaves source empty, since a live sprite doesn't tell where its look came from;
// FromSpriteSettings fills it in afterwards.
SpriteAsset SpriteAsset::FromSprite(const host::Sprite& sprite) {
    SpriteAsset a;
    a.picture = sprite.picture;
    a.color = sprite.color;
    a.placeholder = sprite.placeholder;
    a.size = sprite.size;
    a.shape = sprite.shape;
    a.label = sprite.label;
    return a;
}

std::optional<SpriteAsset> SpriteAsset::FromTemplateJson(const nlohmann::json& root, const std::string& templatePath) {
    const nlohmann::json* settings = host::FirstSpriteSettings(root);
    if (!settings) {
        DebugUtils::ContentError(ContentPath(templatePath), "the template has no Sprite to take the picture from");
        return std::nullopt;
    }
    return FromSpriteSettings(*settings, templatePath, "the Sprite's settings");
}

std::optional<SpriteAsset> SpriteAsset::FromTemplate(const std::string& templatePath) {
    auto j = host::LoadTemplate(templatePath);  // reports a missing or malformed file
    if (!j) return std::nullopt;
    return FromTemplateJson(*j, templatePath);
}

void SpriteAsset::ApplyTo(host::Sprite& sprite) const {
    sprite.picture = picture;
    sprite.color = color;
    sprite.placeholder = placeholder;
    sprite.size = size;
    sprite.shape = shape;
    sprite.label = label;
}

// Unlike the sprite overload, this doesn't pass on size, so the image keeps the one it has.
void SpriteAsset::ApplyTo(host::UiImage& image) const {
    image.picture = picture;
    // An image has no tint apart from its fill: the look and the tint together.
    image.color = color * placeholder;
    image.shape = shape;
    image.label = label;
}

}  // namespace fh
