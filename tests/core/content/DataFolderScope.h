/*
 * Creates a temporary directory, registers it as the host's data folder, and deletes it with its
 * contents when the scope ends.
 */
#pragma once
// A throw-away data folder for one test, with its "Level" and "Lua" folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/platform.h"

class DataFolderScope {
public:
    DataFolderScope() {
        // Process id and test name keep parallel test processes apart. A test must be running,
        // because current_test_info() is null otherwise.
        dir_ =
            std::filesystem::temp_directory_path() / ("fh_content_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Level");
        std::filesystem::create_directories(dir_ / "Lua");
        host::DataFolder::Set(dir_.string());
    }
    ~DataFolderScope() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would delete the same directory a second time.
    DataFolderScope(const DataFolderScope&) = delete;
    DataFolderScope& operator=(const DataFolderScope&) = delete;

    // Writes `rel` (relative to the data folder) byte for byte.
    void Write(const std::string& rel, const std::string& bytes) const {
        auto full = dir_ / rel;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes can be read back
        // at once.
        std::ofstream(full, std::ios::binary) << bytes;
    }
    std::string Path(const std::string& rel = "") const { return rel.empty() ? dir_.string() : (dir_ / rel).string(); }

private:
    std::filesystem::path dir_;
};
