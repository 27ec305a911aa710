#pragma once
// Content lookup by path without extension under Resources/ ("Levels/Level_1" -> Resources/Levels/Level_1.json).
// Extensions are tried in the order .json, .txt, .xml, .bytes.
#include <cstddef>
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

// The file helpers every data file is read and written through. They open regular files only: a
// FIFO, a device or a folder in a file's place would block the game or never end, so it is refused.
// A refusal or a failure is told once: in `error` when the caller passes one (the caller then
// reports it), else on stderr with the path. A missing file is not a failure and is not reported.

inline constexpr std::size_t kMaxFileBytes = 64u << 20;  // far beyond any data or content file

// Opens `fullPath` with the open(2) `flags` when it is a regular file; -1 otherwise, with the reason
// in `error` (left empty when the file does not exist). Never blocks on what it refuses.
int OpenRegularFile(const std::string& fullPath, int flags, std::string* error = nullptr, int mode = 0644);
// Reads a whole regular file of at most `limit` bytes; nothing when it is missing or cannot be used,
// with the reason in `error` (empty when the file does not exist).
std::optional<std::string> ReadFile(const std::string& fullPath, std::string* error = nullptr,
                                    std::size_t limit = kMaxFileBytes);
// Writes a whole file atomically: a temporary file in the same folder, flushed, renamed over.
bool WriteFileAtomic(const std::string& fullPath, const std::string& bytes, std::string* error = nullptr);
// Appends to a regular file, made when missing. With `maxBytes` above 0, a file the append would take
// past it is first moved to fullPath + ".1", replacing an older one, so each of the two stays within
// the limit (a single append larger than the limit goes alone into a fresh file).
bool AppendFile(const std::string& fullPath, const std::string& bytes, std::size_t maxBytes = 0,
                std::string* error = nullptr);

// Moves a file that cannot be used out of the way as "<name>.bad-<yyyyMMdd-HHmmss UTC>", adding "-1",
// "-2", ... rather than replacing one set aside before. Empty `newPath` and the reason in `error` on failure.
struct SetAsideResult {
    std::string newPath;
    std::string error;
    bool ok() const { return error.empty(); }
};
SetAsideResult SetAsideFile(const std::string& fullPath, std::int64_t unixSeconds);

}  // namespace host
