#pragma once
// A group piece whose playback lays a copy of its effect template on every sprite part of its style,
// one part after another; each part stops drawing when its copy arrives. When the last copy has
// played, the style shows again and that copy goes, its part drawing itself again; the other copies
// stay in place of their parts.
//
// Template settings: "effect" (the template; its Animator times the end), "perWaitTime".
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/GroupSingleItem.h"

namespace fh {

class GroupSIngleAnim : public GroupSingleItem {
public:
    std::vector<host::Ref<host::Object>> effectArray;  // the copies of the last playback
    float perWaitTime = 0;

    void Configure(const nlohmann::json& s) override;
    host::Routine StartPlayEffect() override;

protected:
    bool EffectIsTemplate() const override { return true; }
};

}  // namespace fh
