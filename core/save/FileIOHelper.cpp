/*
 * Saves and loads the two record files, each recognised by its file name. A save has two halves:
 * PrepareSave gathers the record, the shared cipher and any pending crash point into a
 * PreparedSave, and the static WritePrepared serialises, enciphers and puts the file in place
 * without using the singleton. SaveFile runs both in turn and logs the outcome. ReadFile goes the
 * other way: it reads, deciphers, then deserialises by kind. InitDesEnc must have succeeded first,
 * otherwise saves and reads report the text kept in cipherError_.
 */
#include "core/save/FileIOHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "core/debug/DebugUtils.h"
#include "core/save/SaveFormat.h"
#include "host/resources.h"

namespace fh {

namespace {

enum class FileKind { UserData, VersionInfo, Unknown };

FileKind KindOf(const std::string& filePath) {
    std::string name = std::filesystem::path(filePath).filename().string();
    // "GameData.dat.bak" is judged as "GameData.dat", so a backup can be read like the file
    // itself. A ".tmp" name stays Unknown.
    if (name.ends_with(".bak")) name.resize(name.size() - 4);
    if (name == "GameData.dat") return FileKind::UserData;
    if (name == "VersionData.dat") return FileKind::VersionInfo;
    return FileKind::Unknown;
}

// Reads errno, so it has to be called right after the failed call and before any clean-up such as
// unlink, which may change errno.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string FolderOf(const std::string& filePath) {
    std::string folder = std::filesystem::path(filePath).parent_path().string();
    // A bare file name has no parent path; "." gives SyncFolder a folder it can open.
    return folder.empty() ? "." : folder;
}

// write may take only part of the data, so the loop moves on by what was taken, and a call
// interrupted by a signal is repeated. On false, errno still tells the cause.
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

// Writes a whole new file under one of our temporary names and flushes it to disk; empty on success.
// Whatever was left under the name (a FIFO included) goes first: the folder is locked to one game.
std::string WriteDurably(const std::string& path, const std::uint8_t* data, std::size_t size) {
    ::unlink(path.c_str());
    // O_EXCL makes the open fail if the name has come back since the unlink, so the data never
    // goes into a file that someone else made.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Errno(("cannot create " + path).c_str());
    std::string error;
    if (!WriteAll(fd, data, size)) {
        error = Errno(("cannot write " + path).c_str());
    } else if (::fsync(fd) != 0) {
        error = Errno(("cannot flush " + path).c_str());
    }
    // The descriptor is closed on every path, but a close error is reported only when nothing
    // failed before it, so the first cause is kept.
    if (::close(fd) != 0 && error.empty()) error = Errno(("cannot close " + path).c_str());
    return error;
}

std::string ReadAll(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out) {
    // Through the host's helper, which opens regular files only.
    std::string error;
    const std::optional<std::string> text = host::ReadFile(path, &error, limit);
    // No text and no error message means that the file is missing, which gets its own wording
    // here.
    if (!text) return error.empty() ? std::string("cannot open the file: it does not exist") : error;
    out.assign(text->begin(), text->end());
    return {};
}

// A rename changes the folder, not the file, so it is sure to survive a power loss only once the
// folder itself is flushed.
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
    // The link leaves the current file under its own name throughout, so there is no moment at
    // which the save is missing.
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

}  // namespace

FileIOHelper& FileIOHelper::Instance() {
    static FileIOHelper instance;
    return instance;
}

SaveStatus FileIOHelper::InitDesEnc(const std::string& key) {
    // Built aside and then swapped in. A PreparedSave made earlier holds its own shared pointer
    // and is still written with the cipher it was given.
    auto cipher = std::make_shared<const DesEncryption>(key);
    if (!cipher->IsUsable()) {
        // A refused key also drops a cipher that worked before; the reason is kept for the saves
        // and reads that follow.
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
    // Only copies the record; serialising it is left to WritePrepared, which may run on another
    // thread.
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
        // The version mark is serialised at once, so its exceptions are caught here rather than in
        // WritePrepared.
        return Prepare(filePath, std::nullopt, SerializeVersionInfo(versionInfo), error);
    } catch (const std::exception& e) {
        error = std::string("saving failed: ") + e.what();
        return std::nullopt;
    }
}

std::optional<PreparedSave> FileIOHelper::Prepare(const std::string& filePath, std::optional<UserData> record,
                                                  std::vector<std::uint8_t> plain, std::string& error) {
    // Taken and cleared before the cipher is checked, so a crash point is used up even when there
    // is no cipher. A save refused for its file name does not get this far and leaves the point
    // set.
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
    // Skips the error log for a simulated crash; notes gathered before the stop have already been
    // logged.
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
    // The temporary file lies beside its target because rename cannot cross file systems.
    const std::string temp = TempPath(filePath);
    if (std::string error = WriteDurably(temp, cipher.bytes.data(), cipher.bytes.size()); !error.empty()) {
        ::unlink(temp.c_str());
        result.error = error + "; nothing was replaced";
        return result;
    }
    // The temporary file is left lying, as after a real crash; the next save removes it in
    // WriteDurably.
    if (save.crashPoint == SaveCrashPoint::AfterTempFile) {
        result.error = "stopped after the temporary file (crash test)";
        result.simulatedCrash = true;
        return result;
    }
    struct stat st {};
    // On a first save there is no file yet, stat fails and the backup step is skipped.
    if (::stat(filePath.c_str(), &st) == 0) {
        // Without a backup the save still goes ahead: the new content matters more than the old.
        if (!S_ISREG(st.st_mode)) {
            result.notes.push_back("not a regular file: no backup is kept of it");
        } else if (std::string error = KeepBackup(filePath); !error.empty()) {
            result.notes.push_back(error);
        }
    }
    // By now "<name>.bak" normally names the same content as the current file, the state in which
    // the next KeepBackup meets a rename that does nothing.
    if (save.crashPoint == SaveCrashPoint::BeforeRename) {
        result.error = "stopped before the rename (crash test)";
        result.simulatedCrash = true;
        return result;
    }
    if (::rename(temp.c_str(), filePath.c_str()) != 0) {
        // The message is built before the unlink so that it reports the errno of the rename.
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
    // Every failure leaves through here: it is logged with the path and any record is dropped, so
    // ok() is false. Notes already gathered stay in the result but are not logged.
    auto fail = [&](const std::string& what) {
        DebugUtils::ContentError(filePath, what);
        result.record.reset();
        result.error = what;
        return result;
    };
    try {
        const FileKind kind = KindOf(filePath);
        // Refused before the disk is touched, since the kind decides how the deciphered bytes are
        // to be read.
        if (kind == FileKind::Unknown) return fail("not a save file name (\"GameData.dat\" or \"VersionData.dat\")");
        if (!desEncrypt) return fail(cipherError_);
        std::vector<std::uint8_t> bytes;
        if (std::string error = ReadAll(filePath, kMaxFileSize, bytes); !error.empty()) return fail(error);
        CipherResult plain = desEncrypt->Decrypt(bytes);
        if (!plain.ok()) return fail(plain.error);
        if (kind == FileKind::UserData) {
            UserData data = UserData::Blank();
            if (SaveStatus s = DeserializeUserData(plain.bytes, data, &result.notes); !s) return fail(s.error());
            result.record.emplace(std::in_place_type<UserData>, std::move(data));
        } else {
            VersionInfo info = VersionInfo::Blank();
            if (SaveStatus s = DeserializeVersionInfo(plain.bytes, info, &result.notes); !s) return fail(s.error());
            result.record.emplace(std::in_place_type<VersionInfo>, info);
        }
        for (const std::string& note : result.notes) DebugUtils::ContentError(filePath, note);
        return result;
    } catch (const std::exception& e) {
        return fail(std::string("reading failed: ") + e.what());
    }
}

SetAsideResult FileIOHelper::SetAsideUnreadable(const std::string& filePath, std::int64_t unixSeconds) const {
    SetAsideResult result = host::SetAsideFile(filePath, unixSeconds);
    if (!result.ok()) {
        DebugUtils::ContentError(filePath, result.error);
    } else if (std::string error = SyncFolder(FolderOf(filePath)); !error.empty()) {
        // The file has already been moved, so a folder that cannot be flushed is only logged and
        // the result stays a success.
        DebugUtils::ContentError(filePath, error);
    }
    return result;
}

}  // namespace fh
