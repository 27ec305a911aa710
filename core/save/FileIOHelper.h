#pragma once
// Turns the save records into enciphered files and back. A save replaces its file atomically: the new
// content goes to "<name>.tmp" in the same folder and is flushed to disk, the previous file is kept as
// "<name>.bak", and only then is the new file renamed over the old one, so a crash or a full disk
// never leaves a broken save behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/save/DesEncryption.h"
#include "core/save/SaveStatus.h"
#include "core/save/UserData.h"
#include "host/resources.h"

namespace fh {

// Where a save can be stopped as if the process died there (for tests).
enum class SaveCrashPoint { None, AfterTempFile, BeforeRename };

using SaveRecord = std::variant<UserData, VersionInfo>;

struct ReadFileResult {
    std::optional<SaveRecord> record;  // UserData for "GameData.dat", VersionInfo for "VersionData.dat"
    std::string error;                 // what is wrong, when there is no record
    std::vector<std::string> notes;    // members read other than they stood (logged with the path)
    bool ok() const { return record.has_value(); }
};

using SetAsideResult = host::SetAsideResult;

class FileIOHelper final {
public:
    static constexpr std::size_t kMaxFileSize = 16u << 20;  // far beyond any real save

    static FileIOHelper& Instance();
    FileIOHelper(const FileIOHelper&) = delete;
    FileIOHelper& operator=(const FileIOHelper&) = delete;

    // Replaces the cipher; must come before SaveFile and ReadFile. A refused key leaves no cipher.
    SaveStatus InitDesEnc(const std::string& key);

    // The file name says which record a file holds ("GameData.dat" or "VersionData.dat", also with
    // ".bak"); a record of the other kind is refused. On failure the old file is untouched.
    SaveStatus SaveFile(const std::string& filePath, const UserData& userData);
    SaveStatus SaveFile(const std::string& filePath, const VersionInfo& versionInfo);

    ReadFileResult ReadFile(const std::string& filePath) const;

    // Moves an unreadable file aside as "<name>.bad-<yyyyMMdd-HHmmss UTC>", adding "-1", "-2", ...
    // rather than replacing a file set aside before.
    SetAsideResult SetAsideUnreadable(const std::string& filePath, std::int64_t unixSeconds) const;

    static std::string BackupPath(const std::string& filePath) { return filePath + ".bak"; }
    static std::string TempPath(const std::string& filePath) { return filePath + ".tmp"; }

    // The next SaveFile stops at this point and reports a failure, leaving the files as a crash would.
    void SetCrashPointForTest(SaveCrashPoint point) { crashPoint_ = point; }

private:
    FileIOHelper() = default;
    SaveStatus Save(const std::string& filePath, const std::vector<std::uint8_t>& plain);
    SaveStatus Fail(const std::string& filePath, const std::string& what) const;

    std::unique_ptr<DesEncryption> desEncrypt;
    std::string cipherError_ = "no cipher: InitDesEnc was not called";
    SaveCrashPoint crashPoint_ = SaveCrashPoint::None;
};

}  // namespace fh
