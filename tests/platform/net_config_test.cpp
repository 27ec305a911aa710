// The server addresses read from network.json: empty unless configured, a bad member reported.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "NetFixture.h"

namespace {

class NetworkConfigTest : public NetTest {
protected:
    // Replaces any earlier network.json. The folder is created first because a stream cannot
    // create it, and the temporary stream closes here, so a following Load sees the full text.
    void Settings(const std::string& text) {
        std::filesystem::create_directories(host::DataFolder::Path());
        std::ofstream(host::DataFolder::File("network.json")) << text;
    }
};

TEST_F(NetworkConfigTest, NothingIsConfiguredWithoutTheFile) {
    fh::NetworkConfig::Load();
    EXPECT_EQ(fh::NetworkConfig::AnalyticsDataAddress, "");
    EXPECT_EQ(fh::NetworkConfig::AnalyticsMoneySpendAddress, "");
    // Without a host the whole address is empty, although the port has its default of 8000.
    EXPECT_EQ(fh::NetworkConfig::ErrorLogAddress(), "");
    EXPECT_EQ(fh::NetworkConfig::errorLogPort, 8000);
    EXPECT_EQ(fh::NetworkConfig::TimeServerAddress, "");
}

TEST_F(NetworkConfigTest, TheFileSetsTheAddressesAndTheErrorLogServer) {
    Settings(R"({"AnalyticsDataAddress":"http://h/level","AnalyticsCatNameDataAddress":"http://h/cat",
                 "errorLogHost":"logs.local","errorLogPort":8123})");
    fh::NetworkConfig::Load();
    EXPECT_EQ(fh::NetworkConfig::AnalyticsDataAddress, "http://h/level");
    EXPECT_EQ(fh::NetworkConfig::AnalyticsCatNameDataAddress, "http://h/cat");
    // A member the file leaves out stays empty and does not disturb the others.
    EXPECT_EQ(fh::NetworkConfig::AnalyticsMoneySpendAddress, "");
    // Built from the host, the port and a fixed path, unlike the other addresses, which are taken
    // as written.
    EXPECT_EQ(fh::NetworkConfig::ErrorLogAddress(), "http://logs.local:8123/log/upload_error_log_v2.php");
}

TEST_F(NetworkConfigTest, ABadFileOrMemberIsReportedAndKeepsTheDefault) {
    struct Case {
        const char* text;
        const char* reported;  // part of the error line
    };
    // In turn: text that does not parse, a number where a string belongs, a port above 65535, and
    // a port given as a string.
    const Case cases[] = {{"{not json", "not a JSON object"},
                          {R"({"AnalyticsDataAddress":5})", "AnalyticsDataAddress"},
                          {R"({"errorLogHost":"h","errorLogPort":70000})", "errorLogPort"},
                          {R"({"errorLogHost":"h","errorLogPort":"80"})", "errorLogPort"}};
    for (const Case& c : cases) {
        // Clears what the previous case loaded, so the default checks below speak for this case
        // alone.
        fh::NetworkConfig::ResetForTests();
        Settings(c.text);
        ::testing::internal::CaptureStderr();
        fh::NetworkConfig::Load();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The error must name the file by its full path as well as the bad member, so that a user
        // can find both.
        EXPECT_NE(err.find(host::DataFolder::File("network.json")), std::string::npos) << c.text;
        EXPECT_NE(err.find(c.reported), std::string::npos) << c.text;
        EXPECT_EQ(fh::NetworkConfig::AnalyticsDataAddress, "");
        EXPECT_EQ(fh::NetworkConfig::errorLogPort, 8000);
    }
}

}  // namespace
