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

// What writing a save did: an error (empty on success) and lines worth logging.
struct WriteResult {
    std::string error;
    std::vector<std::string> notes;
    bool simulatedCrash = false;  // stopped at a crash point (tests): nothing is logged for it
    std::size_t bytes = 0;        // the length of the file written
    bool ok() const { return error.empty(); }
};

// A save made ready on the main thread: a copy of the record (or its bytes) and the cipher it is to
// be enciphered with. Writing it touches nothing else, so it can be done on another thread.
struct PreparedSave {
    std::string filePath;
    std::optional<UserData> record;    // serialised by the write
    std::vector<std::uint8_t> plain;   // when there is no record: the bytes to encipher
    std::shared_ptr<const DesEncryption> cipher;
    SaveCrashPoint crashPoint = SaveCrashPoint::None;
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

    // SaveFile in two halves: the record copied now (no disk work; logs its first line), and the
    // write, which serialises, enciphers and replaces the file exactly as SaveFile does and logs
    // nothing.
    std::optional<PreparedSave> PrepareSave(const std::string& filePath, const UserData& userData, std::string& error);
    std::optional<PreparedSave> PrepareSave(const std::string& filePath, const VersionInfo& versionInfo,
                                            std::string& error);
    static WriteResult WritePrepared(const PreparedSave& save);

    // Moves an unreadable file aside as "<name>.bad-<yyyyMMdd-HHmmss UTC>", adding "-1", "-2", ...
    // rather than replacing a file set aside before.
    SetAsideResult SetAsideUnreadable(const std::string& filePath, std::int64_t unixSeconds) const;

    static std::string BackupPath(const std::string& filePath) { return filePath + ".bak"; }
    static std::string TempPath(const std::string& filePath) { return filePath + ".tmp"; }

    // The next SaveFile stops at this point and reports a failure, leaving the files as a crash would.
    void SetCrashPointForTest(SaveCrashPoint point) { crashPoint_ = point; }

private:
    FileIOHelper() = default;
    std::optional<PreparedSave> Prepare(const std::string& filePath, std::optional<UserData> record,
                                        std::vector<std::uint8_t> plain, std::string& error);
    SaveStatus Save(const std::optional<PreparedSave>& save, const std::string& filePath, const std::string& error);
    SaveStatus Fail(const std::string& filePath, const std::string& what) const;

    std::shared_ptr<const DesEncryption> desEncrypt;
    std::string cipherError_ = "no cipher: InitDesEnc was not called";
    SaveCrashPoint crashPoint_ = SaveCrashPoint::None;
};

}  // namespace fh
