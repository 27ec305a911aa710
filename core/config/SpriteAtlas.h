#pragma once
// A named set of pictures read from one content file, looked up by sprite name:
//   {"sprites": {"Bed_1": {"picture": "Textures/Castle/Bed_1", "color": "#c58b5a", "shape": "roundBox",
//                          "size": [1.2, 0.8], "label": "Bed"}, ...}}
// Each entry holds the settings of a Sprite. A missing or malformed file is reported and gives an
// empty atlas; a bad entry is reported and left out.
#include <map>
#include <string>

#include "core/config/SpriteAsset.h"

namespace fh {

class SpriteAtlas final {
public:
    static SpriteAtlas Load(const std::string& resourcePath);

    // The picture of that name; null when the atlas has none.
    const SpriteAsset* GetSprite(const std::string& name) const;
    std::size_t spriteCount() const { return sprites_.size(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::map<std::string, SpriteAsset> sprites_;
};

}  // namespace fh
