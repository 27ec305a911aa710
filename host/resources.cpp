/*
 * Finds content by path under one root folder and reads, writes, appends and sets aside files for
 * the rest of the host. A lookup checks the path, tries the known extensions in turn and hands the
 * first file found to ReadFile, which opens it through OpenRegularFile, as AppendFile does.
 * WriteFileAtomic instead makes its own temporary file and renames it. The root and its generation
 * counter are the only state kept between calls, and SetRoot changes both together. Low-level
 * failures are worded from errno, so the message is built before another system call can change
 * it.
 */
#include "host/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

namespace host {

namespace fs = std::filesystem;

#ifndef FH_RESOURCES_DIR
#define FH_RESOURCES_DIR "Resources"
#endif

// The root is worked out on the first call and then kept: a later change of the environment
// variable has no effect, only SetRoot does. A variable set to nothing counts as unset.
static std::string& RootRef() {
    static std::string root = [] {
        if (const char* env = std::getenv("FERNHALLOW_RESOURCES"); env && *env) return std::string(env);
        return std::string(FH_RESOURCES_DIR);
    }();
    return root;
}

static std::uint64_t& RootGenerationRef() {
    static std::uint64_t generation = 0;
    return generation;
}

const std::string& Resources::Root() { return RootRef(); }
void Resources::SetRoot(const std::string& root) {
    RootRef() = root;
    // Goes up even when the new root equals the old one, so comparing generations also catches a
    // root set again to the same folder.
    ++RootGenerationRef();
}
std::uint64_t Resources::RootGeneration() { return RootGenerationRef(); }

// Refuses an empty path, an absolute one, and one with a part that is exactly "..". For "a/../b"
// the first part is "a", then start becomes 2 and the part up to the slash at 4 is "..", so the
// answer is false. "a..b" passes, being a single longer part.
static bool SafeRelative(const std::string& path) {
    // Content paths come from content files: keep them inside the content root. Every part between
    // slashes is looked at (start-up asks this some two thousand times: no path objects are made).
    if (path.empty() || path[0] == '/') return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (path.compare(start, end - start, "..") == 0) return false;
        // Reached after the last part was compared, so "a/.." is refused as well.
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> Resources::LocateWith(const std::string& path, const std::string& ext) {
    if (!SafeRelative(path)) return std::nullopt;
    // The extension is added, never swapped in: a dot already in the name stays part of it.
    std::string full = Root() + "/" + path + ext;
    std::error_code ec;
    // With the error code given, a missing file answers false instead of throwing.
    if (fs::is_regular_file(full, ec)) return full;
    return std::nullopt;
}

std::optional<std::string> Resources::Locate(const std::string& path) {
    // The first match wins: where both Level_1.json and Level_1.txt exist, the .txt is not reached
    // from here.
    for (const char* ext : {".json", ".txt", ".xml", ".bytes"})
        if (auto p = LocateWith(path, ext)) return p;
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto full = Locate(path);
    if (!full) return std::nullopt;
    return ReadFile(*full);
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
    auto full = Locate(path);
    if (!full) {
        std::cerr << "content: " << Root() << "/" << path << ": not found\n";
        return std::nullopt;
    }
    auto text = ReadFile(*full);
    if (!text) {
        std::cerr << "content: " << *full << ": cannot be read\n";
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text, an empty file included, comes
    // back as a discarded value.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        // Parse again with exceptions on, only to name the place of the error.
        try {
            auto again = nlohmann::json::parse(*text);
            (void)again;
        } catch (const std::exception& e) {
            std::cerr << "content: " << *full << ": not valid JSON: " << e.what() << "\n";
        }
        return std::nullopt;
    }
    return j;
}

std::vector<std::string> Resources::List(const std::string& folder) {
    std::vector<std::string> out;
    if (!SafeRelative(folder)) return out;
    std::error_code ec;
    // A folder that cannot be opened sets the error code and gives an iterator already at its end,
    // so the list is empty.
    for (auto& e : fs::directory_iterator(Root() + "/" + folder, ec)) {
        if (!e.is_regular_file()) continue;
        // Only the last extension goes: "a.b.json" is listed as "a.b". Files of every extension
        // are taken, also those Locate does not try.
        auto name = e.path().stem().string();
        out.push_back(folder + "/" + name);
    }
    std::sort(out.begin(), out.end());
    // Two files that differ only in extension give the same path. Sorting put them side by side,
    // which unique needs.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- data files ----

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// The reason goes to the caller when it asks for it, else to stderr: every refusal is told once.
bool Refuse(const std::string& path, const std::string& what, std::string* error) {
    if (error)
        *error = what;
    else
        std::cerr << "file: " << path << ": " << what << "\n";
    // Always false, so that a caller can report and fail in one statement.
    return false;
}

// One write may take only part of the data: if 4 of 10 bytes go, the next round starts 4 bytes on
// with 6 left. A write interrupted by a signal is tried again.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, or the loop could turn for ever without progress.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Second 0 gives "19700101-000000". A time whose year does not fit the calendar structure falls
// back to the plain number, so there is still a usable name.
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
    // Only "not supported here" goes on to the link; any other failure, EEXIST among them, returns
    // with errno intact for SetAsideFile to read.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a new link fails the same way on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

int OpenRegularFile(const std::string& fullPath, int flags, std::string* error, int mode) {
    // Cleared first, because -1 with an empty error is how callers recognise a missing file.
    if (error) error->clear();
    // Look before opening, so that nothing but a file is ever opened; the check after the open
    // catches a swap in between.
    struct stat st {};
    // A failed stat is let through: with O_CREAT the file may not exist yet, and the open below
    // decides.
    if (::stat(fullPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Refuse(fullPath, std::string("not a regular file (") + KindOf(st.st_mode) + "); it is not opened", error);
        return -1;
    }
    // Non-blocking, so that a FIFO put in place meanwhile cannot hold the open.
    const int fd = ::open(fullPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == ENOENT) return -1;
        // What a non-blocking open for writing gives on a FIFO that nobody reads.
        if (errno == ENXIO) {
            Refuse(fullPath, "not a regular file (a FIFO or a device); it is not opened", error);
        } else {
            Refuse(fullPath, Errno("cannot be opened"), error);
        }
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string what = S_ISREG(st.st_mode)
                                     ? Errno("cannot be queried")
                                     : std::string("not a regular file (") + KindOf(st.st_mode) + "); it is not opened";
        ::close(fd);
        Refuse(fullPath, what, error);
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    // The flag was wanted for the open alone. The caller gets a blocking descriptor and has to
    // close it.
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> ReadFile(const std::string& fullPath, std::string* error, std::size_t limit) {
    const int fd = OpenRegularFile(fullPath, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    std::string out;
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        Refuse(fullPath, Errno("cannot be queried"), error);
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        // The size is tested before any memory is taken for the contents.
        Refuse(fullPath,
               "is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(limit) +
                   " it may have; it is not read",
               error);
    } else {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        ok = true;
        // A file that grows while it is read is cut at the size it had; one that shrinks ends early.
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = Refuse(fullPath, Errno("cannot be read"), error);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Drops the unread tail: if the file had 100 bytes and ended after 60, the result has 60
        // and no padding of zeros.
        out.resize(got);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return out;
}

// Unlike the other helpers, this one prints nothing when `error` is null, and its messages already
// carry the path.
bool WriteFileAtomic(const std::string& fullPath, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = fullPath + ": " + what;
        return false;
    };
    std::error_code ec;
    fs::path target(fullPath);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary name is ours alone (the data folder is locked to one game): whatever is left
    // there, a FIFO included, goes, and a new file is made in its place.
    const std::string tmp = fullPath + ".tmp";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Errno("cannot create the temporary file " + tmp));
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("write failed");
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("fsync failed");
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return fail(Errno("rename failed"));
    }
    return true;
}

bool AppendFile(const std::string& fullPath, const std::string& bytes, std::size_t maxBytes, std::string* error) {
    std::error_code ec;
    fs::path target(fullPath);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    auto open = [&]() {
        const int fd = OpenRegularFile(fullPath, O_WRONLY | O_APPEND | O_CREAT, error);
        // Even with O_CREAT the open reports a missing file when the parent folder is missing;
        // that leaves the error empty, so a reason is put in here.
        if (fd < 0 && error && error->empty()) *error = "cannot be made";
        return fd;
    };
    int fd = open();
    if (fd < 0) return false;
    struct stat st {};
    // With a limit of 100, a file of 90 bytes takes 10 more in place, but 20 more would make 110
    // and moves it first. An empty file is never moved.
    if (maxBytes > 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) + bytes.size() > maxBytes) {
        ::close(fd);
        const std::string older = fullPath + ".1";
        if (std::rename(fullPath.c_str(), older.c_str()) != 0)
            return Refuse(fullPath, Errno("cannot be moved to " + older), error);
        // The rename freed the name, so this open makes a new, empty file.
        fd = open();
        if (fd < 0) return false;
    }
    const bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // close stands first in the condition, so the descriptor is released after a failed write too,
    // and an error that only shows at closing also fails the append.
    if (::close(fd) != 0 || !ok) return Refuse(fullPath, Errno("cannot be written"), error);
    return true;
}

SetAsideResult SetAsideFile(const std::string& fullPath, std::int64_t unixSeconds) {
    SetAsideResult result;
    const std::string base = fullPath + ".bad-" + UtcStamp(unixSeconds);
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (RenameNoReplace(fullPath, candidate)) {
            result.newPath = candidate;
            return result;
        }
        // Only a taken name is worth another try with the next suffix; any other error ends the
        // search.
        if (errno != EEXIST) {
            result.error = Errno("cannot set the file aside as " + candidate);
            return result;
        }
    }
    result.error = "cannot set the file aside: too many files set aside at " + base;
    return result;
}

}  // namespace host
