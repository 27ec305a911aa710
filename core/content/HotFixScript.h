#pragma once
// Content from the player's data folder that can change after release: level override files, read
// before the built-in level of the same number, and the Lua environment for scripts kept there.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/content/LuaSandbox.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class HotFixScript final : public SceneSingleton<HotFixScript> {
public:
    // Sets the instance; a root object carrying it is kept across scene switches.
    void OnWake() override;
    // Makes the Lua environment over <data folder>/Lua and runs the start-up chunk.
    void OnStart() override;
    // Releases the environment.
    void OnDestroy() override;

    // The override of level `level`: the JSON of <data folder>/Level/level_<level>.txt, or nothing
    // when there is no such file (the normal case) or it is empty, unreadable or not a JSON object;
    // those three are logged with the file's path. Callers use the built-in level when it is nothing.
    static std::optional<nlohmann::json> LoadLevelData(int level);
    static std::string LevelDataPath(int level);
    static std::string LuaFolder();

    static constexpr std::size_t kMaxLevelFileBytes = 4u << 20;

    std::unique_ptr<LuaSandbox> luaEnv;
};

}  // namespace fh
