// The developer aids of the command line turn the developer switches on for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/CommandLine.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"

namespace {

TEST(CommandLineTest, EnteringALevelMakesItTheStartLevelOfTheRun) {
    struct Case {
        std::vector<std::string> args;
        bool active;
        int devStartLevel, startLevel;
    };
    const std::vector<Case> cases = {
        {{"--headless"}, false, 0, 37},
        {{"--level", "12"}, true, 12, 12},
        {{"--autoplay"}, true, 0, 37},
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
        fh::UserDataManager::Instance().GetService().level = 3;
        EXPECT_EQ(fh::UserDataManager::Instance().GetProgress(), c.active ? c.startLevel : 3);
    }
    fh::TestConfig::ResetForTests();
    fh::UserDataManager::ResetForTests();
}

}  // namespace
