#pragma once
// A selectable item whose build plays one animation: after the confirm and the delay the chosen
// style shows while the item's build animator plays its state once, then the style stays.
//
// Template setting: "effectAnimator", the path below the item of the object whose Animator plays
// the build (switched off until then).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemSelectVariant.h"

namespace fh {

class ItemSelectSingleAnim : public ItemSelectVariant {
public:
    host::Ref<host::Animator> effectAnimator;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

protected:
    host::Routine PlaySelectEffect(int style) override;

private:
    std::string animatorPath_;
};

}  // namespace fh
