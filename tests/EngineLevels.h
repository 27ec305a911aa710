#pragma once
// The shipped content with the levels the engine tests were written against in place of the shipped
// levels (fixtures/levels/engine: a plain nine by nine board, a board with an obstacle in every layer,
// and a board of two areas joined by portals), so those tests keep their layouts whatever the
// level set becomes. Every other folder of the content is a link to the shipped one.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace engine_levels {

class Root {
public:
    Root() {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("fh_engine_levels_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_ / "Levels");
        for (const auto& e : fs::directory_iterator(FH_RESOURCES_DIR)) {
            if (e.path().filename() == "Levels") continue;
            fs::create_symlink(e.path(), dir_ / e.path().filename());
        }
        for (const auto& e : fs::directory_iterator(fs::path(FH_FIXTURES_DIR) / "levels" / "engine"))
            fs::copy_file(e.path(), dir_ / "Levels" / e.path().filename());
    }
    ~Root() {
        // Removes the links, never what they point at.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    std::string Path() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// Made on first use, once a process, and taken down when the process ends.
inline std::string Dir() {
    static const Root root;
    return root.Path();
}

}  // namespace engine_levels
