#pragma once
// Content lookup by path without extension under Resources/ ("Levels/Level_1" -> Resources/Levels/Level_1.json).
// Extensions are tried in the order .json, .txt, .xml, .bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

class Resources final {
public:
    Resources() = delete;
    // The content root: $FERNHALLOW_RESOURCES when set, else the folder the build was made from.
    static const std::string& Root();
    static void SetRoot(const std::string& root);  // tests
    // Changes with every SetRoot: what was kept from the files of the last root is read anew.
    static std::uint64_t RootGeneration();
    // Full file path of a resource, or nothing when no extension matches.
    static std::optional<std::string> Locate(const std::string& path);
    // Full path of a resource with a given extension (pictures: ".png"), or nothing.
    static std::optional<std::string> LocateWith(const std::string& path, const std::string& ext);
    static bool Exists(const std::string& path) { return Locate(path).has_value(); }
    // The text of a resource; nothing when it does not exist (nothing is logged: callers decide).
    static std::optional<std::string> LoadText(const std::string& path);
    // Parses a JSON resource; on a missing or malformed file logs the path and the reason to
    // stderr and answers nothing.
    static std::optional<nlohmann::json> LoadJson(const std::string& path);
    // Resource paths (without extension) of the files directly in a folder, sorted.
    static std::vector<std::string> List(const std::string& folder);
};

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& fullPath);
// Writes a whole file atomically: a temporary file in the same folder, flushed, renamed over.
bool WriteFileAtomic(const std::string& fullPath, const std::string& bytes, std::string* error = nullptr);

}  // namespace host
