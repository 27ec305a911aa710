#pragma once
// A castle item that grows in stages over several cutscenes: each build names a stage (0..2), and
// the item switches to that stage's image (image stage + 1) and lays a dressed effect copy over
// each of its pieces, which stay as its look; the stage becomes the item's saved style.
//
// Template settings: "effectObjArray1" (stage 0: entry 1 for the piece at child index 1, entry 0
// for the others), "effectObjArray2", "effectObjArray3" (stages 1 and 2: entry 0 for every piece),
// template paths each carrying a ChangeTexture; "positionOffset": one {"offset": [[x, y, z], ...]}
// per stage, an offset per piece.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemAnim.h"

namespace fh {

class ItemStageAnim : public ItemAnim {
public:
    struct PositionOffsetArray {
        std::vector<host::Vec3> offset;
    };

    std::vector<std::string> effectObjArray1;
    std::vector<std::string> effectObjArray2;
    std::vector<std::string> effectObjArray3;
    std::vector<PositionOffsetArray> positionOffset;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void DealItemUnlock() override;
    host::Routine WaitForChangeImage() override;
    void ShowImage(int index) override;
    void PlayStageEffect(int stage, float roleAnimWaitEffectTime) override;

private:
    host::Routine StageBuild(int stage, float delay);
    // The template of piece `piece` of `stage` and its path; null when the lists have none.
    const std::shared_ptr<const nlohmann::json>& Template(int stage, int piece, std::string& path) const;
    // Why that stage cannot be built; "" when it can.
    std::string WhyNot(int stage) const;

    std::vector<std::vector<std::shared_ptr<const nlohmann::json>>> templates_;  // per stage
};

}  // namespace fh
