/*
 * Points the global resource root at a fresh temporary folder for as long as the object lives,
 * then puts the old root back.
 */
#pragma once
// A throw-away content root for one test: files written into it are what Resources finds.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/resources.h"

class ScratchResources {
public:
    // The old root is saved before SetRoot() replaces it, since the destructor needs it.
    ScratchResources() : previous_(host::Resources::Root()) {
        dir_ = std::filesystem::temp_directory_path() /
               ("fh_res_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        host::Resources::SetRoot(dir_.string());
    }
    // The root is restored before the folder goes. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    ~ScratchResources() {
        host::Resources::SetRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would remove the same folder and restore the root a second time.
    ScratchResources(const ScratchResources&) = delete;
    ScratchResources& operator=(const ScratchResources&) = delete;

    // Writes Resources-relative `path` (with its extension).
    void Write(const std::string& path, const std::string& text) const {
        auto full = dir_ / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    std::string Root() const { return dir_.string(); }

private:
    // Together with the process id, this gives each object its own folder.
    static inline int counter_ = 0;
    std::string previous_;
    std::filesystem::path dir_;
};
