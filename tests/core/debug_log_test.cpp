/*
 * Checks which log calls put out a line and what that line looks like. The fixture swaps the sink
 * of DebugUtils for one that collects lines, and the tests compare that list with the expected
 * text. Lines from LogManager arrive in the same list under the category Other, so one fixture
 * serves both classes. The debug mode and the manager's switches are static, so their values
 * matter from one call to the next.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/debug/LogManager.h"
#include "core/debug/LogTags.h"

namespace {

using fh::DebugType;
using fh::DebugUtils;

class LogTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The manager's switches outlast a test: the last test here leaves console output off,
        // which would silence the others.
        fh::LogManager::ResetForTests();
        // The sink holds a pointer to this fixture, so it may be called only while the fixture
        // lives.
        DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    }
    std::vector<std::string> lines;
};

TEST_F(LogTest, OnlyThreeCategoriesPrintAndOnlyInDebugMode) {
    DebugUtils::DebugMode = false;
    for (int c = 0; c <= 7; ++c) DebugUtils::Log(static_cast<DebugType>(c), "x");
    EXPECT_TRUE(lines.empty());
    DebugUtils::DebugMode = true;
    for (int c = 0; c <= 7; ++c) DebugUtils::Log(static_cast<DebugType>(c), "m" + std::to_string(c));
    // The numbers 0 to 7 are cast to categories; just 2, 5 and 7 get through, and their lines
    // begin with a space.
    EXPECT_EQ(lines, (std::vector<std::string>{" NetWork : m2", " UI : m5", " Other : m7"}));
}

TEST_F(LogTest, InitTakesTheSwitchFromTheDeveloperSetting) {
    EXPECT_TRUE(DebugUtils::DebugMode);  // on until Init
    fh::TestConfig::isEnableDebug = false;
    DebugUtils::Init();
    EXPECT_FALSE(DebugUtils::DebugMode);
    // Drops whatever was collected up to now, so the check below sees the output of the next call
    // alone.
    lines.clear();
    DebugUtils::Log(DebugType::UI, "hidden");
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogTest, LogErrorWithTextPrintsNothingButTheAlwaysFormPrintsTheCategory) {
    DebugUtils::LogError(DebugType::Other, "quiet");
    EXPECT_TRUE(lines.empty());
    DebugUtils::DebugMode = false;
    DebugUtils::LogErrorAlways(DebugType::Battle, "loud");
    // Battle is a category that Log does not print, and debug mode is off, yet the line comes out.
    // This form has no leading space.
    EXPECT_EQ(lines, (std::vector<std::string>{"Battle : loud"}));
}

TEST_F(LogTest, AssertThrowsOnlyInDebugMode) {
    DebugUtils::DebugMode = true;
    EXPECT_THROW(DebugUtils::Assert(false, "no"), fh::DebugAssertFailed);
    EXPECT_NO_THROW(DebugUtils::Assert(true, "yes"));
    DebugUtils::DebugMode = false;
    EXPECT_NO_THROW(DebugUtils::Assert(false, "no"));
}

TEST_F(LogTest, TaggedLinesAreCutTo5000Characters) {
    std::string message(6000, 'x');
    fh::LogManager::Debug(fh::LogTags::IO, message);
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = std::string(" Other : ") + "[ I/O ] ";
    // The limit covers the tag and the message but not the category. The tag "[ I/O ] " takes 8 of
    // the 5000 characters, which leaves 4992 of the 6000 x's.
    ASSERT_EQ(lines[0].size(), std::string(" Other : ").size() + 5000);
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
}

struct FormatCase {
    const char* message;
    std::vector<std::string> args;
    const char* expected;
};

class LogFormatTest : public LogTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LogFormatTest, MessageIsAFormatWhenArgumentsAreGiven) {
    const auto& c = GetParam();
    // A non-null pointer makes the message a format even when the list is empty, so "{{literal}}"
    // loses its doubled braces. A null pointer leaves the text as it is, as the next test shows.
    fh::LogManager::Log(c.message, &c.args, fh::LogType::Log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(" Other : ") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LogFormatTest,
    ::testing::Values(FormatCase{"save {0} of {1}", {"a", "b"}, "save a of b"},
                      FormatCase{"{{literal}}", {}, "{literal}"},
                      // A bad format (index past the arguments, or a lone brace) is logged as text.
                      FormatCase{"braces {0} {1}", {}, "(bad log format) braces {0} {1}"},
                      FormatCase{"json {\"a\":1}", {}, "(bad log format) json {\"a\":1}"}));

TEST_F(LogTest, WithoutArgumentsTheMessageIsPlainText) {
    fh::LogManager::Log("plain {0}", nullptr, fh::LogType::Log);
    EXPECT_EQ(lines, (std::vector<std::string>{" Other : plain {0}"}));
}

TEST_F(LogTest, DisabledManagerPrintsNothing) {
    fh::LogManager::SetEnabled(false);
    fh::LogManager::Debug("t", "m");
    fh::LogManager::SetEnabled(true);
    // The manager is enabled again first, so this call tests the console switch on its own.
    fh::LogManager::SetLogToConsole(false);
    fh::LogManager::Debug("t", "m");
    EXPECT_TRUE(lines.empty());
}

}  // namespace
