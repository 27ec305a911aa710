// GETs of the HTTP layer: the request headers they carry, and headers that are refused.
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"

namespace {

// Starts GETs with fh::FormPost::StartGet against a TestServer and compares the request that
// arrived with the one asked for. A request moves on while StepUntil runs frames, so its Ok, Error
// and Body are read once Done is true. A header that cannot be sent ends the request inside
// StartGet, with no frame needed.
class HttpGetTest : public NetTest {};

TEST_F(HttpGetTest, AGetCarriesItsQueryAndItsRequestHeaders) {
    TestServer server;
    server.Reply("{\"ok\":true}");
    auto get = fh::FormPost::StartGet(server.Url("/probe?a=1&b=x%20y"),
                                      {{"Content-Type", "application/json"}, {"X-Probe", "two words"}});
    ASSERT_TRUE(StepUntil([&] { return get->Done(); }));
    ASSERT_TRUE(get->Ok()) << get->Error();
    EXPECT_EQ(get->Body(), "{\"ok\":true}");
    const auto arrived = server.Arrived();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].path, "/probe");
    EXPECT_EQ(arrived[0].query, (std::map<std::string, std::string>{{"a", "1"}, {"b", "x y"}}));
    EXPECT_EQ(arrived[0].contentType, "application/json");
    EXPECT_EQ(arrived[0].Header("x-probe"), "two words");
    EXPECT_EQ(arrived[0].body, "");
}

TEST_F(HttpGetTest, AHeaderThatWouldBreakTheRequestIsRefusedAndNothingIsSent) {
    TestServer server;
    // The last value carries a NUL and needs its explicit length of 3, since the bare literal
    // would stop at the NUL and become the valid value "a".
    const fh::FormPost::Headers bad[] = {
        {{"X-Probe", "a\r\nX-Injected: 1"}}, {{"X-Probe", "a\nb"}}, {{"X-Bad Name", "a"}},
        {{"X-Probe:", "a"}},                 {{"", "a"}},           {{"X-Probe", std::string("a\0b", 3)}},
    };
    for (const auto& headers : bad) {
        auto get = fh::FormPost::StartGet(server.Url("/probe"), headers);
        EXPECT_TRUE(get->Done()) << "refused at once";
        EXPECT_FALSE(get->Ok());
        EXPECT_NE(get->Error().find("cannot be sent"), std::string::npos) << get->Error();
    }
    EXPECT_EQ(fh::FormPost::Running(), 0u);
    // A good request afterwards is the first to arrive.
    auto get = fh::FormPost::StartGet(server.Url("/probe"), {{"X-Probe", "fine"}});
    ASSERT_TRUE(StepUntil([&] { return get->Done(); }));
    EXPECT_TRUE(get->Ok()) << get->Error();
    const auto arrived = server.Arrived();
    // One arrival in total shows that none of the six refused requests came in late.
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].Header("X-Probe"), "fine");
}

}  // namespace
