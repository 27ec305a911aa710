/*
 * Runs a short seeded soak on authored levels 1 to 3 and turns each fault it reports into a test
 * failure.
 */
#include <gtest/gtest.h>

#include "EngineLevels.h"
#include "CoreFixture.h"
#include "Soak.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "match3/ProcessTool.h"

namespace {

// A short seeded run of the soak program on every authored level.
class SoakTest : public CoreTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The resource root is shared, so the old one is kept for TearDown.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(engine_levels::Dir());
        fh::GlobalVariables::probabilityList.reset();
    }
    void TearDown() override {
        host::Resources::SetRoot(oldRoot);
        CoreTest::TearDown();
    }
    std::string oldRoot;
};

TEST_P(SoakTest, RandomSwapsLeaveASoundStillBoard) {
    soak::Options o;
    o.swaps = 25;
    // Fixed per level, so a failing run can be repeated.
    o.seed = 20261227u + static_cast<unsigned>(GetParam());
    const soak::Result r = soak::Run(GetParam(), o);
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    // Catches a run that stopped early without reporting a fault.
    EXPECT_EQ(r.swaps, o.swaps);
}

INSTANTIATE_TEST_SUITE_P(Levels, SoakTest, ::testing::Values(1, 2, 3));

}  // namespace
