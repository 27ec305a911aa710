// The remote switches: their defaults, one set per run, and how the configuration text sets them.
#include <gtest/gtest.h>

#include <optional>

#include "EngineFixture.h"
#include "platform/sdk/RemoteGameConfig.h"

using fh::RemoteGameConfig;

namespace {

class RemoteGameConfigTest : public EngineTest {
protected:
    // The caller gets a reference to the component on its new object, valid only as long as that
    // object exists.
    RemoteGameConfig& Make(const char* name = "Config") { return engine().CreateObject(name).Add<RemoteGameConfig>(); }
};

TEST_F(RemoteGameConfigTest, StartsWithTheDefaultsAndBecomesTheInstance) {
    RemoteGameConfig& c = Make();
    EXPECT_EQ(RemoteGameConfig::Instance.get(), &c);
    EXPECT_FALSE(c.BONUS);
    EXPECT_EQ(c.PACK, 70);
    EXPECT_FALSE(c.BANNER);
    EXPECT_FALSE(c.No_Ads);
    EXPECT_FALSE(c.Show_Ad);
    EXPECT_TRUE(c.object().survivesSceneSwitch());
}

// The first instance wins. The test keeps a `host::Ref` to the second object, which turns false
// once the object is gone, whereas a plain reference would dangle after the step.
TEST_F(RemoteGameConfigTest, ASecondOneRemovesItsOwnObject) {
    RemoteGameConfig& first = Make("First");
    host::Ref<host::Object> second = Make("Second").object().ref();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(RemoteGameConfig::Instance.get(), &first);
}

TEST_F(RemoteGameConfigTest, TheInstanceOutlivesASceneSwitch) {
    RemoteGameConfig& c = Make();
    engine().NewScene("Other");
    Step();
    EXPECT_EQ(RemoteGameConfig::Instance.get(), &c);
}

TEST_F(RemoteGameConfigTest, AfterStartTheDesktopAnswerLeavesTheDefaults) {
    RemoteGameConfig& c = Make();
    c.PACK = 5;  // would be reset only by a text with "pack"
    Step(16);    // past the 0.1 s wait
    EXPECT_EQ(c.PACK, 5);
    EXPECT_FALSE(c.BONUS);
}

struct ConfigCase {
    const char* name;
    const char* text;
    bool bonus;
    int pack;
    bool banner;
    bool noAds;
    bool showAd;
};

// Runs on a new component for each row, so a switch that a text does not name shows its default.
class ConfigTextTest : public RemoteGameConfigTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigTextTest, SetsTheSwitchesItNames) {
    const ConfigCase& k = GetParam();
    RemoteGameConfig& c = Make();
    c.OnGetConfig(k.text);
    EXPECT_EQ(c.BONUS, k.bonus);
    EXPECT_EQ(c.PACK, k.pack);
    EXPECT_EQ(c.BANNER, k.banner);
    EXPECT_EQ(c.No_Ads, k.noAds);
    EXPECT_EQ(c.Show_Ad, k.showAd);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigTextTest,
    ::testing::Values(
        ConfigCase{"Empty", "", false, 70, false, false, false},
        ConfigCase{"EmptyObject", "{}", false, 70, false, false, false},
        ConfigCase{"PackZero", R"({"pack":0})", false, 0, false, false, false},
        ConfigCase{"BonusTwo", R"({"bonus":2})", true, 70, false, false, false},
        ConfigCase{"AllOn", R"({"bonus":1,"pack":12,"banner":1,"no_ads":3,"show_ad":1})", true, 12, true, true, true},
        ConfigCase{"ZeroAndNegativeAreOff", R"({"bonus":0,"banner":-1,"pack":-4})", false, -4, false, false, false},
        ConfigCase{"NonNumericReadsAsZero", R"({"pack":"many","show_ad":"yes","no_ads":true})", false, 0, false,
                   false, false},
        ConfigCase{"FractionsAreCut", R"({"pack":12.9,"bonus":0.5})", false, 12, false, false, false},
        ConfigCase{"HugePackIsBounded", R"({"pack":99999999999})", false, 2147483647, false, false, false},
        ConfigCase{"UnknownMembersAreIgnored", R"({"other":1,"banner":1})", false, 70, true, false, false},
        ConfigCase{"NotJson", "{bonus:1", false, 70, false, false, false},
        ConfigCase{"NotAnObject", "[1,2]", false, 70, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A later text changes just the members it names; it does not first return the others to their
// defaults.
TEST_F(RemoteGameConfigTest, AbsentMembersKeepEarlierValues) {
    RemoteGameConfig& c = Make();
    c.OnGetConfig(R"({"bonus":1,"pack":3})");
    c.OnGetConfig(R"({"banner":1})");
    EXPECT_TRUE(c.BONUS);
    EXPECT_EQ(c.PACK, 3);
    EXPECT_TRUE(c.BANNER);
}

// Unlike `OnGetConfig`, which applies each text, this handler ignores further calls, so the second
// `pack` does not arrive.
TEST_F(RemoteGameConfigTest, TheInitSuccessHandlerReadsOnlyOnce) {
    RemoteGameConfig& c = Make();
    c.OnInitSuccess(R"({"pack":1})");
    c.OnInitSuccess(R"({"pack":2})");
    EXPECT_EQ(c.PACK, 1);
}

}  // namespace
