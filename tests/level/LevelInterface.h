#pragma once
// A level interface of the least parts the rules and the level end reach: the skill meter, the
// target row and the coin counter's grid.
#include <nlohmann/json.hpp>

#include "host/templates.h"
#include "level/ui/GameSceneUIManager.h"

inline fh::GameSceneUIManager* MakeLevelInterface(host::Object* parent) {
    const nlohmann::json node = {
        {"name", "LevelUI"},
        {"components", {{{"type", "GameSceneUIManager"}, {"SkillRoot", "SkillRoot"}, {"Grid", "Grid"}, {"GoldGrid", "GoldGrid"}}}},
        {"children", {{{"name", "SkillRoot"}}, {{"name", "Grid"}}, {{"name", "GoldGrid"}, {"active", false}}}}};
    host::Object* o = host::InstantiateJson(node, parent, "test interface");
    return o ? o->Get<fh::GameSceneUIManager>() : nullptr;
}
