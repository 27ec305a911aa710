#pragma once
// A group piece whose playback replaces its style objects with one copy of its effect template,
// dressed for its style by the copy's SingleChangeTexture; the copy stays as its look until the
// piece shows a style again.
//
// Template settings: "effect" (the template), "changeTextureImageArray1", "changeTextureMeshArray1"
// (one picture per style), "effectPositionOffset" [x, y, z].
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/GroupSingleItem.h"
#include "core/config/SpriteAsset.h"

namespace fh {

class Item_Single_Diff_Effect : public GroupSingleItem {
public:
    std::vector<SpriteAsset> changeTextureImageArray1;
    std::vector<SpriteAsset> changeTextureMeshArray1;
    host::Vec3 effectPositionOffset;

    void Configure(const nlohmann::json& s) override;
    void Enter(int index, bool isSelect) override;
    host::Routine StartPlayEffect() override;

protected:
    bool EffectIsTemplate() const override { return true; }
};

}  // namespace fh
