/*
 * Checks the level files that can replace a level's data, placed as Level/level_<number>.txt in
 * the data folder. Each test writes a file through DataFolderScope and then asks
 * HotFixScript::LoadLevelData for that number. An absent file is normal and leaves stderr quiet,
 * whereas a file that cannot be used also gives no data but is named on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "core/content/HotFixScript.h"
#include "core/debug/DebugUtils.h"

namespace {

using fh::HotFixScript;

class LevelOverrideTest : public ::testing::Test {
protected:
    // A sink set by a test captures that test's local variables by reference, so it must be gone
    // before the next test logs.
    void TearDown() override { fh::DebugUtils::SetSink(nullptr); }
    DataFolderScope data;
};

TEST_F(LevelOverrideTest, AnOverrideFileIsReadForItsLevelOnly) {
    data.Write("Level/level_12.txt", R"({"move": 18, "hard": 1, "targetList": [0, 12]})");
    auto level12 = HotFixScript::LoadLevelData(12);
    ASSERT_TRUE(level12.has_value());
    EXPECT_EQ(level12->at("move"), 18);
    EXPECT_EQ(level12->at("targetList"), nlohmann::json::array({0, 12}));
    EXPECT_EQ(HotFixScript::LevelDataPath(12), data.Path("Level/level_12.txt"));

    // No file for 13: nothing, and the lookup is only a developer line.
    std::vector<std::string> lines;
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HotFixScript::LoadLevelData(13).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(data.Path("Level/level_13.txt")), std::string::npos);
}

TEST_F(LevelOverrideTest, AChangedOverrideIsReadAfresh) {
    data.Write("Level/level_5.txt", R"({"move": 18})");
    ASSERT_TRUE(HotFixScript::LoadLevelData(5).has_value());
    // Same path, new content: a result cached by level number would still answer 18.
    data.Write("Level/level_5.txt", R"({"move": 21})");
    auto again = HotFixScript::LoadLevelData(5);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->at("move"), 21);
}

TEST_F(LevelOverrideTest, ABadOverrideGivesNothingAndNamesItsFile) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"blank", " \r\n\t\n", "empty"},
        {"cut short", R"({"move": 18, "boardData": [)", "not JSON"},
        {"not JSON at all", "move=18", "not JSON"},
        {"an array", "[1, 2, 3]", "must be a JSON object"},
        {"a number", "42", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.Write("Level/level_7.txt", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(HotFixScript::LoadLevelData(7).has_value());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(data.Path("Level/level_7.txt")), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

TEST_F(LevelOverrideTest, AFolderInPlaceOfTheFileIsReported) {
    // Creates a directory under the file's name. The path exists but cannot be read as a file, so
    // it must not pass for a missing override.
    std::filesystem::create_directories(data.Path("Level/level_3.txt"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HotFixScript::LoadLevelData(3).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(data.Path("Level/level_3.txt")), std::string::npos);
}

TEST_F(LevelOverrideTest, AByteOrderMarkIsAccepted) {
    // The first three bytes are the UTF-8 byte order mark, which must be skipped before parsing.
    data.Write("Level/level_4.txt", "\xEF\xBB\xBF{\"move\": 9}");
    auto level = HotFixScript::LoadLevelData(4);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->at("move"), 9);
}

}  // namespace
