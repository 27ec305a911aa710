#include "host/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace fs = std::filesystem;

#ifndef FH_RESOURCES_DIR
#define FH_RESOURCES_DIR "Resources"
#endif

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
    ++RootGenerationRef();
}
std::uint64_t Resources::RootGeneration() { return RootGenerationRef(); }

static bool SafeRelative(const std::string& path) {
    // Content paths come from content files: keep them inside the content root.
    if (path.empty() || path[0] == '/') return false;
    for (fs::path part : fs::path(path))
        if (part == "..") return false;
    return true;
}

std::optional<std::string> Resources::LocateWith(const std::string& path, const std::string& ext) {
    if (!SafeRelative(path)) return std::nullopt;
    std::string full = Root() + "/" + path + ext;
    std::error_code ec;
    if (fs::is_regular_file(full, ec)) return full;
    return std::nullopt;
}

std::optional<std::string> Resources::Locate(const std::string& path) {
    for (const char* ext : {".json", ".txt", ".xml", ".bytes"})
        if (auto p = LocateWith(path, ext)) return p;
    return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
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
    for (auto& e : fs::directory_iterator(Root() + "/" + folder, ec)) {
        if (!e.is_regular_file()) continue;
        auto name = e.path().stem().string();
        out.push_back(folder + "/" + name);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool WriteFileAtomic(const std::string& fullPath, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = fullPath + ": " + what;
        return false;
    };
    std::error_code ec;
    fs::path target(fullPath);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string tmp = fullPath + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create temporary file");
    std::size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail("write failed");
        }
        off += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("fsync failed");
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return fail("rename failed");
    }
    return true;
}

}  // namespace host
