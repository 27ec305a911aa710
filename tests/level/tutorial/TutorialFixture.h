/*
 * Builds a running tutorial manager for each test and gives it a private data folder, so records
 * written by one test cannot reach another. Set-up points the resources and the data folder at
 * their places before the manager is created, then runs a frame; teardown puts the shared resource
 * root back and deletes the folder. In between, tests read the overlay on show, the user record
 * and the captured log lines through the helpers.
 */
#pragma once
// The tutorial manager as start-up makes it, under an interface canvas named "UI", with the game's
// overlays and a throw-away data folder.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/data/UserDataManager.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageConfig.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/templates.h"
#include "level/tutorial/OverlayQueries.h"
#include "level/tutorial/TutorialManager.h"

class TutorialTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(ResourcesRoot());
        // Process id plus test name keeps runs in parallel from sharing a folder.
        dir =
            std::filesystem::temp_directory_path() / ("fh_tutorial_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        host::DataFolder::Set(dir.string());
        fh::UserDataManager::ResetForTests();
        if (!fh::LanguageConfig::Loaded()) fh::LanguageConfig::Load();
        fh::DebugUtils::DebugMode = true;
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
        ui = &engine().CreateObject("UI");
        ui->Add<host::Canvas>().sortingOrder = 100;
        host::Object* made = host::Instantiate("Prefabs/UI/Tutorials/TutorialManager", ui);
        ASSERT_NE(made, nullptr);
        Step();
    }
    void TearDown() override {
        CoreTest::TearDown();
        fh::UserDataManager::ResetForTests();
        host::Resources::SetRoot(oldRoot);
        // With an error code, remove_all does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A derived fixture can override this to use other resources; SetUp calls it, so the override
    // is already in effect.
    virtual std::string ResourcesRoot() const { return FH_RESOURCES_DIR; }

    // Converts seconds to frames at 64 a second, rounded to the nearest: 0.12 s gives 7.68 + 0.5,
    // cut to 8.
    static int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }
    fh::TutorialManager& manager() { return *fh::TutorialManager::Instance(); }
    fh::UserData& data() { return fh::UserDataManager::Instance().GetService(); }
    // The record as a later start finds it on disk.
    fh::UserData& Reloaded() {
        fh::UserDataManager::ResetForTests();
        return data();
    }
    static std::string ShownName() { return ShownOverlayName(); }
    // Overlays still under the manager once this frame's destroys are done.
    std::size_t Overlays() {
        // Counting costs one frame, which matters to a test that measures time.
        Step();
        return manager().object().ChildCount();
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir;
    std::string oldRoot;
    host::Object* ui = nullptr;
    std::vector<std::string> lines;
};
