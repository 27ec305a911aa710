#pragma once
// A group piece whose playback drops the sprite parts of its style into place one after another,
// each fading in from clear as it falls 0.3 back to its place; or, with isPlayAnim, switches the
// animated pieces of the style on one after another.
//
// Template settings: "perWaitTime" (between two parts; 0 means 1 s), "isPlayAnim".
#include <nlohmann/json_fwd.hpp>

#include "castle/items/GroupSingleItem.h"

namespace fh {

class GroupSingleTweenItem : public GroupSingleItem {
public:
    static constexpr float kDrop = 0.3f;      // how far above its place a part starts
    static constexpr float kDropTime = 0.5f;  // and how long it takes to settle, opaque

    float perWaitTime = 0;
    bool isPlayAnim = false;

    void Configure(const nlohmann::json& s) override;
    host::Routine StartPlayEffect() override;

private:
    float Interval() const { return perWaitTime == 0 ? 1.0f : perWaitTime; }
};

}  // namespace fh
