#pragma once
// Re-sorts the bed's blanket while a character lies in it: drawn well in front once she has lain
// down, and back just above the bed once she is up. Setting: "purpleBedSprite", a scene path.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"

namespace host {
class Sprite;
}

namespace fh {

class SortingLayerManager final : public SceneSingleton<SortingLayerManager> {
public:
    host::Ref<host::Sprite> purpleBedSprite;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // 1 s later: the rule's order with offset 200 at the bed's own place (a character lies down).
    void ChangePurpleBedSortingLayer();
    // 1.5 s later: the order of the sprite on the bed's parent, plus 1 (she gets up).
    void RecoverPurpleBedSortingLayer();

private:
    host::Routine ChangeLater();
    host::Routine RecoverLater();
    std::string purpleBedSpritePath_;
};

}  // namespace fh
