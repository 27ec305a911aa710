/*
 * Owns the Lua environment for the life of the scene singleton and reads level override files.
 * LoadLevelData is static and uses no instance state, so it does not depend on the environment. It
 * passes a file through existence, size, blank, syntax and object checks in turn, and the first
 * one that fails yields nothing.
 */
#include "core/content/HotFixScript.h"

#include <filesystem>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(HotFixScript);

void HotFixScript::OnWake() {
    SceneSingleton::OnWake();
    // Only a root object is handed over; one with a parent is left to its parent's lifetime.
    if (!object().parent()) host::Engine::Get().KeepAcrossScenes(object());
}

void HotFixScript::OnStart() {
    luaEnv = std::make_unique<LuaSandbox>(LuaFolder());
    luaEnv->DoString("print('asdfasdf1')", "chunk");
}

void HotFixScript::OnDestroy() {
    luaEnv.reset();
    SceneSingleton::OnDestroy();
}

std::string HotFixScript::LevelDataPath(int level) {
    return host::DataFolder::Path() + "/Level/level_" + std::to_string(level) + ".txt";
}

std::string HotFixScript::LuaFolder() { return host::DataFolder::Path() + "/Lua"; }

std::optional<nlohmann::json> HotFixScript::LoadLevelData(int level) {
    const std::string path = LevelDataPath(level);
    // With an error code, exists() does not throw; a failed lookup gives false and counts as no
    // override.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        DebugUtils::Log(DebugType::Other, "no level override " + path);
        return std::nullopt;
    }
    // Regular files only, and not too large: the host's helper says which when it refuses.
    std::string error;
    // The limit is 4 MiB (4u << 20 bytes). The file can also vanish after the exists() check, in
    // which case `error` may be empty.
    auto text = host::ReadFile(path, &error, kMaxLevelFileBytes);
    if (!text) {
        DebugUtils::ContentError(path, "the level override cannot be used: " +
                                           (error.empty() ? std::string("it is gone") : error) +
                                           "; the built-in level is used");
        return std::nullopt;
    }
    // Empty counts as missing, but it is also what an interrupted copy leaves, so say so.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        DebugUtils::ContentError(path, "the level override is empty; the built-in level is used");
        return std::nullopt;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(*text);
    } catch (const std::exception& ex) {
        DebugUtils::ContentError(
            path, std::string("the level override is not JSON (") + ex.what() + "); the built-in level is used");
        return std::nullopt;
    }
    // Valid JSON can still be a list or a bare number, such as 5.
    if (!root.is_object()) {
        DebugUtils::ContentError(path, "the level override must be a JSON object; the built-in level is used");
        return std::nullopt;
    }
    return root;
}

}  // namespace fh
