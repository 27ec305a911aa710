// The castle's and the cat's names as the name server receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "NetFixture.h"
#include "core/lang/LanguageConfig.h"
#include "platform/net/MyServerManager.h"

namespace {

// Stores names in the save record, asks MyServerManager to send them and reads what a TestServer
// received. SetUp adds the manager to an engine object and points the two addresses at separate
// paths, so a request tells by its path which name it carries. Where a name must stay unsent, the
// tests step some frames and expect no arrival.
class NamesTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        names = &engine().CreateObject("SDK").Add<fh::MyServerManager>();
        fh::NetworkConfig::AnalyticsCastltNameDataAddress = server.Url("/castle");
        fh::NetworkConfig::AnalyticsCatNameDataAddress = server.Url("/cat");
    }
    // Constructed with the fixture, so its Url is ready when SetUp runs.
    TestServer server;
    fh::MyServerManager* names = nullptr;
};

TEST_F(NamesTest, APlayerTypedNameArrivesAsTypedWhateverItHolds) {
    EXPECT_EQ(fh::MyServerManager::Instance(), names);
    const std::string castle = "Ivy & Moss = 100% {0} caf\xC3\xA9";
    const std::string cat = "Sir %s%n|Whiskers";
    Record().castleName = castle;
    Record().catName = cat;
    names->SendCastleNameData();
    names->SendCatNameData();
    ASSERT_TRUE(StepUntil([&] { return server.Arrived().size() == 2; }));
    ASSERT_TRUE(StepUntil([&] { return Logged("SendNameDataIEnumerator success"); }));
    auto arrived = server.Arrived();
    // The two requests may arrive in either order; by path "/castle" comes before "/cat", as 's'
    // sorts before 't'.
    std::sort(arrived.begin(), arrived.end(), [](auto& a, auto& b) { return a.path < b.path; });
    EXPECT_EQ(arrived[0].path, "/castle");
    EXPECT_EQ(arrived[0].Field("data"), "FernhallowAnalyticsAndroid|" + castle);
    EXPECT_EQ(arrived[1].path, "/cat");
    EXPECT_EQ(arrived[1].Field("data"), "FernhallowAnalyticsAndroid|" + cat);
    EXPECT_EQ(arrived[0].body.find(' '), std::string::npos);
}

TEST_F(NamesTest, ADefaultNameIsNotSent) {
    Record().castleName = fh::LanguageConfig::GetString("RenameDlg_CastlesDefaultName");
    Record().catName = fh::LanguageConfig::GetString("RenameDlg_CatDefaultName");
    names->SendCastleNameData();
    names->SendCatNameData();
    // A skipped send gives nothing to wait for, so ten frames give a wrongly started one time to
    // arrive.
    Step(10);
    EXPECT_TRUE(server.Arrived().empty());
}

TEST_F(NamesTest, WithoutAnAddressANameIsNotSent) {
    fh::NetworkConfig::AnalyticsCastltNameDataAddress.clear();
    Record().castleName = "Hollyhock";
    names->SendCastleNameData();
    Step(10);
    EXPECT_TRUE(server.Arrived().empty());
    EXPECT_TRUE(Logged("no server address is configured"));
}

}  // namespace
