/*
 * Gives one test a private folder tree and points the process-wide data folder and resource root
 * into it while a LevelScope lives. A test writes level texts with BuiltIn (under res/Levels) or
 * Override (under data/Level), then runs the code that loads them. The destructor puts the former
 * resource root back and deletes the tree.
 */
#pragma once
// A throw-away data folder and content root for one test, and the fixture texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/events/GlobalVariables.h"
#include "host/platform.h"
#include "host/resources.h"

// A file that can't be opened yields an empty string, not an error.
inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(FH_FIXTURES_DIR) + "/levels/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LevelScope {
public:
    // Must be built inside a running test, whose name goes into the path. The old root is read
    // before the body replaces it.
    LevelScope() : oldRoot_(host::Resources::Root()) {
        dir_ = std::filesystem::temp_directory_path() /
               ("fh_level_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id and test name may have left.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data" / "Level");
        std::filesystem::create_directories(dir_ / "res" / "Levels");
        // The board template the level controller builds its boards from.
        std::filesystem::create_directories(dir_ / "res" / "Prefabs" / "GameScene");
        std::filesystem::copy_file(std::filesystem::path(FH_RESOURCES_DIR) / "Prefabs" / "GameScene" / "Game.json",
                                   dir_ / "res" / "Prefabs" / "GameScene" / "Game.json");
        host::DataFolder::Set((dir_ / "data").string());
        host::Resources::SetRoot((dir_ / "res").string());
        fh::GlobalVariables::probabilityList.reset();
    }
    ~LevelScope() {
        host::Resources::SetRoot(oldRoot_);
        fh::GlobalVariables::probabilityList.reset();
        // With an error code, a failed removal can't throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;

    // The temporary stream closes at the end of the statement, so the file is complete on return;
    // a second call for the same level replaces the text.
    void BuiltIn(int level, const std::string& text) const {
        std::ofstream(dir_ / "res" / "Levels" / ("Level_" + std::to_string(level) + ".json"), std::ios::binary) << text;
    }
    void Override(int level, const std::string& text) const {
        std::ofstream(dir_ / "data" / "Level" / ("level_" + std::to_string(level) + ".txt"), std::ios::binary)
            << text;
    }
    std::string BuiltInPath(int level) const {
        return (dir_ / "res" / "Levels" / ("Level_" + std::to_string(level) + ".json")).string();
    }
    std::string OverridePath(int level) const {
        return (dir_ / "data" / "Level" / ("level_" + std::to_string(level) + ".txt")).string();
    }

private:
    std::filesystem::path dir_;
    std::string oldRoot_;
};
