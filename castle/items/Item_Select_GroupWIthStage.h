#pragma once
// A selecting group item with a second stage: a later build moves every piece from its style to
// the second-stage style (style + 3), so each piece has six style objects. Its previews always
// blink, and its build shows the cover ("hideObject") while the pieces play.
//
// Template setting: "stageTotalWaitTimeArray": [minimum total of the build, wait before the second
// stage's report], in seconds.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/Item_Select_Group.h"

namespace fh {

class Item_Select_GroupWIthStage : public Item_Select_Group {
public:
    std::vector<float> stageTotalWaitTimeArray;

    void Configure(const nlohmann::json& s) override;
    void PlayStageEffect(int stage, float roleAnimWaitEffectTime) override;

protected:
    void HideForBuild() override;
    float BuildTotal() override;
    bool PreviewBlinks(bool) const override { return true; }

private:
    host::Routine SecondStage();
    // A stage build that cannot play: said with the item's path, and reported at once.
    void EndAtOnce(const std::string& why);
};

}  // namespace fh
