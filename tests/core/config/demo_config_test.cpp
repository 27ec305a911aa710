/*
 * Checks how DemoConfig is read from JSON and written back. Whatever is wrong with the input,
 * loading has to return a usable record, with the built-in value for each member it could not
 * take, and report the problem on stderr. CaptureErrors() runs each load and returns that text,
 * and ScratchResources stands in for the content folder where a test needs a missing or broken
 * file.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/config/DemoConfig.h"
#include "core/config/ResourceRoot.h"

using fh::DemoConfig;

namespace {

// Runs f and returns what it wrote to stderr. gtest allows one capture at a time, so f must not
// start its own.
std::string CaptureErrors(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// Ties the content file to the code: a default changed in only one of the two places fails here.
TEST(DemoConfig, TheCommittedRecordIsCompleteAndEqualsTheBuiltInValues) {
    DemoConfig loaded;
    const std::string err = CaptureErrors([&] { loaded = DemoConfig::Load(); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(loaded, DemoConfig{});
}

TEST(DemoConfig, AMissingFileIsReportedAndGivesTheBuiltInValues) {
    ScratchResources res;
    DemoConfig loaded;
    // Set to another value first, so that the comparison below proves the record was replaced.
    loaded.AreaBombNum = 99;
    const std::string err = CaptureErrors([&] { loaded = DemoConfig::Load("Config/GameConfig/DemoConfig"); });
    EXPECT_NE(err.find("Config/GameConfig/DemoConfig"), std::string::npos) << err;
    EXPECT_EQ(loaded, DemoConfig{});
}

TEST(DemoConfig, AMalformedFileIsReportedWithItsPathAndGivesTheBuiltInValues) {
    ScratchResources res;
    res.Write("Config/GameConfig/DemoConfig.json", "{ \"DropSpeed\": 3.0, ");
    DemoConfig loaded;
    const std::string err = CaptureErrors([&] { loaded = DemoConfig::Load(); });
    // The file exists here, so the report gives its full path under the scratch root.
    EXPECT_NE(err.find(res.Root() + "/Config/GameConfig/DemoConfig.json"), std::string::npos) << err;
    EXPECT_EQ(loaded, DemoConfig{});
}

// FromJson() gets the value directly, with no file. Its second argument is just the name used in
// the report.
TEST(DemoConfig, ARootThatIsNotAnObjectGivesTheBuiltInValues) {
    DemoConfig loaded;
    const std::string err = CaptureErrors([&] {
        loaded = DemoConfig::FromJson(nlohmann::json::array({1, 2}), "demo.json");
    });
    EXPECT_NE(err.find("demo.json"), std::string::npos);
    EXPECT_EQ(loaded, DemoConfig{});
}

TEST(DemoConfig, GoodMembersAreTakenAndBadOnesKeepTheirBuiltInValue) {
    // Starts from a complete record, so only the members changed below can cause a report.
    nlohmann::json j = DemoConfig{}.ToJson();
    j["DropSpeed"] = 11.5;       // good
    j["SaleTime"] = 3600;        // good, 64-bit member
    j["AreaBombNum"] = "five";   // wrong kind
    j["BeeBoomFlySpeed"] = 0.0;  // a divisor must be above 0
    j["normalCoinNum"] = -3;     // no negative coins
    j["BeeBombNum"] = 1.5;       // not a whole number
    j["ComboTime"] = 1e12;       // out of range for an int (and not whole)
    j.erase("hardBookNum");      // missing
    j["DropSped"] = 1;           // misspelt: unknown
    DemoConfig c;
    const std::string err = CaptureErrors([&] { c = DemoConfig::FromJson(j, "demo.json"); });
    const DemoConfig d;
    EXPECT_FLOAT_EQ(c.DropSpeed, 11.5f);
    EXPECT_EQ(c.SaleTime, 3600);
    EXPECT_EQ(c.AreaBombNum, d.AreaBombNum);
    EXPECT_FLOAT_EQ(c.BeeBoomFlySpeed, d.BeeBoomFlySpeed);
    EXPECT_EQ(c.normalCoinNum, d.normalCoinNum);
    EXPECT_EQ(c.BeeBombNum, d.BeeBombNum);
    EXPECT_EQ(c.ComboTime, d.ComboTime);
    EXPECT_EQ(c.hardBookNum, d.hardBookNum);
    // The names are searched with their quotes, which keeps a name from matching inside a longer
    // one.
    for (const char* member : {"\"AreaBombNum\"", "\"BeeBoomFlySpeed\"", "\"normalCoinNum\"", "\"BeeBombNum\"",
                               "\"ComboTime\"", "\"hardBookNum\"", "\"DropSped\""})
        EXPECT_NE(err.find(member), std::string::npos) << member << " not reported in:\n" << err;
    EXPECT_EQ(err.find("\"DropSpeed\""), std::string::npos);
}

TEST(DemoConfig, ToJsonNamesEveryMemberInOrderAndReadsBackTheSame) {
    DemoConfig c;
    c.BankSaleMultiple = 7;
    // Too large for 32 bits, so a member narrowed on the way would not read back the same.
    c.BankSaleTime = 12345678901LL;
    auto j = c.ToJson();
    EXPECT_EQ(j.begin().key(), "DropSpeed");
    // The last key in declaration order. A JSON object that sorts its keys would put this name
    // near the front.
    EXPECT_EQ((--j.end()).key(), "ActvieWatchVideoInTask");
    DemoConfig back;
    // Goes through text and a sorting JSON object, so reading does not depend on the order of the
    // members.
    const std::string err = CaptureErrors([&] { back = DemoConfig::FromJson(nlohmann::json::parse(j.dump()), "x"); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(back, c);
}
