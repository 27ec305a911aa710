#include "core/save/FileIOHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <vector>

#include "core/debug/DebugUtils.h"
#include "core/save/SaveFormat.h"

namespace fh {

namespace {

enum class FileKind { UserData, VersionInfo, Unknown };

FileKind KindOf(const std::string& filePath) {
    std::string name = std::filesystem::path(filePath).filename().string();
    if (name.ends_with(".bak")) name.resize(name.size() - 4);
    if (name == "GameData.dat") return FileKind::UserData;
    if (name == "VersionData.dat") return FileKind::VersionInfo;
    return FileKind::Unknown;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string FolderOf(const std::string& filePath) {
    std::string folder = std::filesystem::path(filePath).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a whole file and flushes it to disk; empty on success.
std::string WriteDurably(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Errno(("cannot create " + path).c_str());
    std::string error;
    if (!WriteAll(fd, data, size)) {
        error = Errno(("cannot write " + path).c_str());
    } else if (::fsync(fd) != 0) {
        error = Errno(("cannot flush " + path).c_str());
    }
    if (::close(fd) != 0 && error.empty()) error = Errno(("cannot close " + path).c_str());
    return error;
}

std::string ReadAll(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Errno("cannot open the file");
    std::string error;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = Errno("cannot query the file");
    } else if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        error = "the file is " + std::to_string(st.st_size) + " bytes, more than a save can be";
    } else {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = Errno("cannot read the file");
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
    }
    ::close(fd);
    return error;
}

std::string SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno(("cannot open the folder " + folder).c_str());
    std::string error;
    if (::fsync(fd) != 0) error = Errno(("cannot flush the folder " + folder).c_str());
    ::close(fd);
    return error;
}

// Keeps the current file as "<name>.bak": a second name for the same content, put in place by a
// rename so that an older backup is replaced only by a complete one.
std::string KeepBackup(const std::string& filePath) {
    const std::string backup = FileIOHelper::BackupPath(filePath);
    const std::string staged = backup + ".tmp";
    ::unlink(staged.c_str());
    if (::link(filePath.c_str(), staged.c_str()) != 0) {
        // A file system without hard links: copy instead.
        std::vector<std::uint8_t> content;
        if (std::string error = ReadAll(filePath, FileIOHelper::kMaxFileSize, content); !error.empty()) {
            return "cannot copy the previous file: " + error;
        }
        if (std::string error = WriteDurably(staged, content.data(), content.size()); !error.empty()) {
            ::unlink(staged.c_str());
            return error;
        }
    }
    if (::rename(staged.c_str(), backup.c_str()) != 0) {
        std::string error = Errno(("cannot rename " + staged + " to " + backup).c_str());
        ::unlink(staged.c_str());
        return error;
    }
    // When the backup already was this very file (a save stopped before its rename), the rename does
    // nothing and leaves the staged name behind.
    ::unlink(staged.c_str());
    return {};
}

std::string UtcStamp(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return std::to_string(unixSeconds);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

// Renames without ever replacing an existing file; false with errno EEXIST when the name is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a new link fails the same way on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

FileIOHelper& FileIOHelper::Instance() {
    static FileIOHelper instance;
    return instance;
}

SaveStatus FileIOHelper::InitDesEnc(const std::string& key) {
    auto cipher = std::make_shared<const DesEncryption>(key);
    if (!cipher->IsUsable()) {
        desEncrypt.reset();
        cipherError_ = "no cipher: " + cipher->Error();
        return SaveStatus::Fail(cipherError_);
    }
    desEncrypt = std::move(cipher);
    cipherError_.clear();
    return {};
}

SaveStatus FileIOHelper::Fail(const std::string& filePath, const std::string& what) const {
    DebugUtils::ContentError(filePath, what);
    return SaveStatus::Fail(what);
}

std::optional<PreparedSave> FileIOHelper::PrepareSave(const std::string& filePath, const UserData& userData,
                                                      std::string& error) {
    DebugUtils::Log(DebugType::IO, "Save encrypted user data to file: " + filePath);
    if (KindOf(filePath) != FileKind::UserData) {
        error = "only \"GameData.dat\" holds the save record";
        return std::nullopt;
    }
    return Prepare(filePath, userData, {}, error);
}

std::optional<PreparedSave> FileIOHelper::PrepareSave(const std::string& filePath, const VersionInfo& versionInfo,
                                                      std::string& error) {
    DebugUtils::Log(DebugType::IO, "Save encrypted user data to file: " + filePath);
    if (KindOf(filePath) != FileKind::VersionInfo) {
        error = "only \"VersionData.dat\" holds the version mark";
        return std::nullopt;
    }
    try {
        return Prepare(filePath, std::nullopt, SerializeVersionInfo(versionInfo), error);
    } catch (const std::exception& e) {
        error = std::string("saving failed: ") + e.what();
        return std::nullopt;
    }
}

std::optional<PreparedSave> FileIOHelper::Prepare(const std::string& filePath, std::optional<UserData> record,
                                                  std::vector<std::uint8_t> plain, std::string& error) {
    const SaveCrashPoint crashPoint = crashPoint_;
    crashPoint_ = SaveCrashPoint::None;
    if (!desEncrypt) {
        error = cipherError_;
        return std::nullopt;
    }
    return PreparedSave{filePath, std::move(record), std::move(plain), desEncrypt, crashPoint};
}

SaveStatus FileIOHelper::SaveFile(const std::string& filePath, const UserData& userData) {
    std::string error;
    auto save = PrepareSave(filePath, userData, error);
    return Save(save, filePath, error);
}

SaveStatus FileIOHelper::SaveFile(const std::string& filePath, const VersionInfo& versionInfo) {
    std::string error;
    auto save = PrepareSave(filePath, versionInfo, error);
    return Save(save, filePath, error);
}

SaveStatus FileIOHelper::Save(const std::optional<PreparedSave>& save, const std::string& filePath,
                              const std::string& error) {
    if (!save) return Fail(filePath, error);
    WriteResult r = WritePrepared(*save);
    for (const std::string& note : r.notes) DebugUtils::ContentError(filePath, note);
    if (r.simulatedCrash) return SaveStatus::Fail(r.error);
    if (!r.ok()) return Fail(filePath, r.error);
    DebugUtils::Log(DebugType::IO, "Save complete size: " + std::to_string(r.bytes));
    return {};
}

WriteResult FileIOHelper::WritePrepared(const PreparedSave& save) {
    WriteResult result;
    const std::string& filePath = save.filePath;
    std::vector<std::uint8_t> serialised;
    if (save.record) {
        try {
            serialised = SerializeUserData(*save.record);
        } catch (const std::exception& e) {
            result.error = std::string("saving failed: ") + e.what();
            return result;
        }
    }
    CipherResult cipher = save.cipher->Encrypt(save.record ? serialised : save.plain);
    if (!cipher.ok()) {
        result.error = cipher.error;
        return result;
    }
    const std::string temp = TempPath(filePath);
    if (std::string error = WriteDurably(temp, cipher.bytes.data(), cipher.bytes.size()); !error.empty()) {
        ::unlink(temp.c_str());
        result.error = error + "; nothing was replaced";
        return result;
    }
    if (save.crashPoint == SaveCrashPoint::AfterTempFile) {
        result.error = "stopped after the temporary file (crash test)";
        result.simulatedCrash = true;
        return result;
    }
    struct stat st {};
    if (::stat(filePath.c_str(), &st) == 0) {
        // Without a backup the save still goes ahead: the new content matters more than the old.
        if (std::string error = KeepBackup(filePath); !error.empty()) result.notes.push_back(error);
    }
    if (save.crashPoint == SaveCrashPoint::BeforeRename) {
        result.error = "stopped before the rename (crash test)";
        result.simulatedCrash = true;
        return result;
    }
    if (::rename(temp.c_str(), filePath.c_str()) != 0) {
        std::string error = Errno(("cannot rename " + temp + " over the file").c_str());
        ::unlink(temp.c_str());
        result.error = error + "; nothing was replaced";
        return result;
    }
    // The file is in place; a folder that cannot be flushed only weakens the guarantee against power loss.
    if (std::string error = SyncFolder(FolderOf(filePath)); !error.empty()) result.notes.push_back(error);
    result.bytes = cipher.bytes.size();
    return result;
}

ReadFileResult FileIOHelper::ReadFile(const std::string& filePath) const {
    ReadFileResult result;
    auto fail = [&](const std::string& what) {
        DebugUtils::ContentError(filePath, what);
        result.record.reset();
        result.error = what;
        return result;
    };
    try {
        const FileKind kind = KindOf(filePath);
        if (kind == FileKind::Unknown) return fail("not a save file name (\"GameData.dat\" or \"VersionData.dat\")");
        if (!desEncrypt) return fail(cipherError_);
        std::vector<std::uint8_t> bytes;
        if (std::string error = ReadAll(filePath, kMaxFileSize, bytes); !error.empty()) return fail(error);
        CipherResult plain = desEncrypt->Decrypt(bytes);
        if (!plain.ok()) return fail(plain.error);
        if (kind == FileKind::UserData) {
            UserData data = UserData::Blank();
            if (SaveStatus s = DeserializeUserData(plain.bytes, data); !s) return fail(s.error());
            result.record.emplace(std::in_place_type<UserData>, std::move(data));
        } else {
            VersionInfo info = VersionInfo::Blank();
            if (SaveStatus s = DeserializeVersionInfo(plain.bytes, info); !s) return fail(s.error());
            result.record.emplace(std::in_place_type<VersionInfo>, info);
        }
        return result;
    } catch (const std::exception& e) {
        return fail(std::string("reading failed: ") + e.what());
    }
}

SetAsideResult FileIOHelper::SetAsideUnreadable(const std::string& filePath, std::int64_t unixSeconds) const {
    SetAsideResult result;
    const std::string base = filePath + ".bad-" + UtcStamp(unixSeconds);
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (RenameNoReplace(filePath, candidate)) {
            if (std::string error = SyncFolder(FolderOf(filePath)); !error.empty())
                DebugUtils::ContentError(filePath, error);
            result.newPath = candidate;
            return result;
        }
        if (errno != EEXIST) {
            result.error = Errno(("cannot set the file aside as " + candidate).c_str());
            DebugUtils::ContentError(filePath, result.error);
            return result;
        }
    }
    result.error = "cannot set the file aside: too many files set aside at " + base;
    DebugUtils::ContentError(filePath, result.error);
    return result;
}

}  // namespace fh
