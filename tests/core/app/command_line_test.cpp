// The command line of `fernhallow`: the developer aids and their clashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/CommandLine.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"

namespace {

// A space follows each argument, so {"--level", "2"} traces as "--level 2 " and an empty list as
// an empty string.
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    return joined;
}

// Parses with the developer switches as a new run has them, and applies the aids when it parses.
std::optional<fh::CommandLine> ParseAfresh(const std::vector<std::string>& args, std::string& error) {
    // TestConfig is static and outlives a case, so it is reset before parsing; otherwise a level
    // or castle flag from the previous row would still be set. When parsing fails no aid is
    // applied, and the switches stay as the reset left them.
    fh::TestConfig::ResetForTests();
    auto cl = fh::ParseCommandLine(args, error);
    if (cl) fh::ApplyDeveloperAids(*cl);
    return cl;
}

// One command line and the TestConfig state expected after it. In rows with ok false the last
// three fields are not read, because the loop moves on once the error is checked.
struct AidCase {
    std::vector<std::string> args;
    bool ok;
    bool developer;
    int level;
    bool castle;
};

TEST(CommandLine, TheCastleAidEntersTheCastleAndCannotBeGivenWithALevel) {
    // The clash is listed in both orders, so refusing it cannot depend on which option is read
    // first.
    for (const auto& c : {AidCase{{}, true, false, 0, false},
                          AidCase{{"--castle"}, true, true, 0, true},
                          AidCase{{"--level", "2"}, true, true, 2, false},
                          AidCase{{"--castle", "--level", "2"}, false, false, 0, false},
                          AidCase{{"--level", "3", "--castle"}, false, false, 0, false}}) {
        SCOPED_TRACE(Joined(c.args));
        std::string error;
        auto cl = ParseAfresh(c.args, error);
        ASSERT_EQ(cl.has_value(), c.ok) << error;
        if (!cl) {
            EXPECT_NE(error.find("--castle"), std::string::npos);
            continue;
        }
        EXPECT_EQ(fh::TestConfig::active, c.developer);
        EXPECT_EQ(fh::TestConfig::devStartLevel, c.level);
        EXPECT_EQ(fh::TestConfig::devEnterCastle, c.castle);
    }
    // Leaves no developer switches behind for tests that run later in the same process.
    fh::TestConfig::ResetForTests();
    EXPECT_NE(std::string(fh::UsageLine()).find("--castle"), std::string::npos);
}

// Expected parts of a --build value; a stage left out is expected as 0.
struct BuildCase {
    std::vector<std::string> args;
    bool ok;
    int room, item, stage;
};

TEST(CommandLine, TheBuildAidNamesARoomAnItemAndPerhapsAStageAndEntersTheCastle) {
    // "1:12:3" reads as room 1, item 12, stage 3, and "0:0" leaves the stage at 0. Refused are one
    // part, four parts, a negative or non-numeric part, an empty part in front or in the middle,
    // no value, and a --level beside it. Adding --castle is no clash, since the aid enters the
    // castle anyway.
    for (const auto& c : {BuildCase{{"--build", "0:0"}, true, 0, 0, 0}, BuildCase{{"--build", "1:12:3"}, true, 1, 12, 3},
                          BuildCase{{"--build", "2:0:0", "--castle"}, true, 2, 0, 0},
                          BuildCase{{"--build", "0"}, false, 0, 0, 0}, BuildCase{{"--build", "0:1:2:3"}, false, 0, 0, 0},
                          BuildCase{{"--build", "-1:0"}, false, 0, 0, 0}, BuildCase{{"--build", "0:x"}, false, 0, 0, 0},
                          BuildCase{{"--build", "0::1"}, false, 0, 0, 0}, BuildCase{{"--build", ":0"}, false, 0, 0, 0},
                          BuildCase{{"--build"}, false, 0, 0, 0},
                          BuildCase{{"--build", "0:0", "--level", "2"}, false, 0, 0, 0}}) {
        SCOPED_TRACE(Joined(c.args));
        std::string error;
        auto cl = ParseAfresh(c.args, error);
        ASSERT_EQ(cl.has_value(), c.ok) << error;
        if (!cl) {
            EXPECT_NE(error.find("--build"), std::string::npos) << error;
            continue;
        }
        EXPECT_TRUE(fh::TestConfig::active);
        EXPECT_TRUE(fh::TestConfig::devEnterCastle);
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(fh::TestConfig::devBuild.has_value());
        EXPECT_EQ(fh::TestConfig::devBuild->room, c.room);
        EXPECT_EQ(fh::TestConfig::devBuild->item, c.item);
        EXPECT_EQ(fh::TestConfig::devBuild->stage, c.stage);
    }
    fh::TestConfig::ResetForTests();
    EXPECT_FALSE(fh::TestConfig::devBuild.has_value());
    EXPECT_NE(std::string(fh::UsageLine()).find("--build ROOM:ITEM[:STAGE]"), std::string::npos);
}

TEST(CommandLineTest, EnteringALevelMakesItTheStartLevelOfTheRun) {
    struct Case {
        std::vector<std::string> args;
        bool active;
        int devStartLevel, startLevel;
    };
    // devStartLevel follows --level alone, while startLevel also follows --progress. With neither
    // given startLevel is 37; "--level 12" sets both to 12; with "--level 2 --progress 1" the run
    // enters level 2 but its startLevel is 1.
    const std::vector<Case> cases = {
        {{"--headless"}, false, 0, 37},
        {{"--level", "12"}, true, 12, 12},
        {{"--autoplay"}, true, 0, 37},
        {{"--progress", "14"}, true, 0, 14},
        {{"--level", "2", "--progress", "1"}, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        fh::TestConfig::ResetForTests();
        std::string error;
        const auto cl = fh::ParseCommandLine(c.args, error);
        ASSERT_TRUE(cl.has_value()) << error;
        fh::ApplyDeveloperAids(*cl);
        EXPECT_EQ(fh::TestConfig::active, c.active);
        EXPECT_EQ(fh::TestConfig::devStartLevel, c.devStartLevel);
        EXPECT_EQ(fh::TestConfig::startLevel, c.startLevel);
        // The progress a developer run shows is the level entered.
        fh::UserDataManager::ResetForTests();
        // The saved level 3 matches no startLevel in the table, so the result shows which source
        // GetProgress used: the record in a plain run, startLevel in a developer run.
        fh::UserDataManager::Instance().GetService().level = 3;
        EXPECT_EQ(fh::UserDataManager::Instance().GetProgress(), c.active ? c.startLevel : 3);
    }
    fh::TestConfig::ResetForTests();
    fh::UserDataManager::ResetForTests();
}

TEST(CommandLine, ThePointerAidReadsItsStepsInFrameOrder) {
    std::string error;
    // The steps are written as frames 5, 9, 7, with a space and a semicolon between them, and must
    // come back as 5, 7, 9.
    auto cl = ParseAfresh({"--pointer", "5:down:100,200 9:up; 7:move:110,1280"}, error);
    ASSERT_TRUE(cl.has_value()) << error;
    EXPECT_TRUE(fh::TestConfig::active);
    EXPECT_FALSE(fh::TestConfig::devEnterCastle);
    using K = fh::PointerStep::Kind;
    // Canvas pixels from the lower-left, as the game counts them.
    const std::vector<fh::PointerStep> want = {{5, K::Down, true, {100, 1080}}, {7, K::Move, true, {110, 0}}, {9, K::Up, false, {}}};
    // The script counts y from the top and the parsed step from the bottom of a 1280-pixel canvas:
    // 200 becomes 1080, and 1280 becomes 0. The up step has no place, so its flag is false.
    EXPECT_EQ(cl->pointer, want);
    // Keys and the wheel, by name and notches.
    cl = ParseAfresh({"--pointer", "300:key:u 12:wheel:-60 13:key:Escape"}, error);
    ASSERT_TRUE(cl.has_value()) << error;
    // Fatal, so that the indexing below stays in range. The key at frame 300 was written first and
    // has to come last.
    ASSERT_EQ(cl->pointer.size(), 3u);
    EXPECT_EQ(cl->pointer[0].kind, K::Wheel);
    EXPECT_EQ(cl->pointer[0].notches, -60);
    EXPECT_EQ(cl->pointer[1].kind, K::Key);
    EXPECT_EQ(cl->pointer[1].key, host::Key::Escape);
    EXPECT_EQ(cl->pointer[2].key, host::Key::U);
    EXPECT_EQ(cl->pointer[2].frame, 300);
    // Refused are frame 0, a frame that is no number, an unknown kind, a missing or half-given
    // place, a place off the canvas (x 721, y -1), an empty script, a key without a known name,
    // and a wheel turn that is zero, missing or not a number.
    for (const char* bad : {"0:down:1,1", "3:down", "3:jump:1,1", "3:down:721,0", "3:move:1,-1", "x:up", "3:up:1", "",
                            "3:key", "3:key:Hyper", "3:key:F13", "3:wheel:0", "3:wheel:x", "3:wheel"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseAfresh({"--pointer", bad}, error).has_value());
        EXPECT_NE(error.find("--pointer"), std::string::npos) << error;
    }
    EXPECT_NE(std::string(fh::UsageLine()).find("--pointer SCRIPT"), std::string::npos);
    fh::TestConfig::ResetForTests();
}

}  // namespace
