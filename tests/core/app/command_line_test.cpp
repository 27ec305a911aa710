// The command line of `fernhallow`: the developer aids and their clashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/CommandLine.h"
#include "core/config/TestConfig.h"

namespace {

struct AidCase {
    std::vector<std::string> args;
    bool ok;
    bool developer;
    int level;
    bool castle;
};

TEST(CommandLine, TheCastleAidEntersTheCastleAndCannotBeGivenWithALevel) {
    for (const auto& c : {AidCase{{}, true, false, 0, false},
                          AidCase{{"--castle"}, true, true, 0, true},
                          AidCase{{"--level", "2"}, true, true, 2, false},
                          AidCase{{"--castle", "--level", "2"}, false, false, 0, false},
                          AidCase{{"--level", "3", "--castle"}, false, false, 0, false}}) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        fh::TestConfig::ResetForTests();
        std::string error;
        auto cl = fh::ParseCommandLine(c.args, error);
        ASSERT_EQ(cl.has_value(), c.ok) << error;
        if (!cl) {
            EXPECT_NE(error.find("--castle"), std::string::npos);
            continue;
        }
        fh::ApplyDeveloperAids(*cl);
        EXPECT_EQ(fh::TestConfig::active, c.developer);
        EXPECT_EQ(fh::TestConfig::devStartLevel, c.level);
        EXPECT_EQ(fh::TestConfig::devEnterCastle, c.castle);
    }
    fh::TestConfig::ResetForTests();
    EXPECT_NE(std::string(fh::UsageLine()).find("--castle"), std::string::npos);
}

}  // namespace
