#pragma once
// A selectable item whose build plays its animator with an effect object shown: after the confirm
// and the delay the animator and the effect start, the chosen style shows, and once the animator's
// state has played the effect hides and the style stays.
//
// Template settings: "effectAnimator" (path below the item of the object whose Animator plays the
// build), "effect" (path below the item of the object shown while it plays; optional).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemSelectVariant.h"

namespace fh {

class ItemFixedSelected : public ItemSelectVariant {
public:
    host::Ref<host::Animator> effectAnimator;
    host::Ref<host::Object> effect;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    host::Routine WaitForChangeImage() override;

protected:
    host::Routine PlaySelectEffect(int style) override;

private:
    std::string animatorPath_, effectPath_;
};

}  // namespace fh
