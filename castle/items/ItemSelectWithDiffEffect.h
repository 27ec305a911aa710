#pragma once
// A selectable item whose build lays one effect copy of the chosen style's own template, dressed
// for that style, over the style's place. With isImageAfterEffectShow the style shows once the copy
// reports; without it the copy stays as the item's look until the next preview or show.
// With isSpecialLocateAnim each style object sits under a parent of its own that carries the
// style's animator, and a clicked preview plays that one.
//
// Template settings: "effectArray" (one template path per style, each carrying a ChangeTexture),
// "positionOffset" (one [x, y, z] per style), "isSpecialLocateAnim".
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemSelectVariant.h"

namespace fh {

class ItemSelectWithDiffEffect : public ItemSelectVariant {
public:
    std::vector<std::string> effectArray;
    std::vector<host::Vec3> positionOffset;
    bool isSpecialLocateAnim = false;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

protected:
    host::Routine PlaySelectEffect(int style) override;
    bool KeepsEffectCopy() const override { return false; }
    void PlayStyleAnim(int index) override;

private:
    std::vector<std::shared_ptr<const nlohmann::json>> templates_;
};

}  // namespace fh
