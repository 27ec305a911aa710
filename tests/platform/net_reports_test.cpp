// The uploads as a server sees them: the error-log form, the level report line, the queue files
// and their resend at start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetFixture.h"
#include "core/events/GlobalVariables.h"
#include "level/controller/GameLogic.h"
#include "platform/net/MoneySpendReport.h"
#include "platform/social/FacebookUtilities.h"

namespace {

using fh::ReportQueue;

// Runs the report routines against a TestServer and checks both ends of a report: the "data" field
// the server received and the text left in the queue file. A test sets an address in
// NetworkConfig, starts a routine, steps frames until its handle is Done and then compares. An
// acknowledged report leaves nothing in the queue, while one that failed or had no address is
// found there and goes out again through ReportQueue.
class ReportsTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        fh::GlobalVariables::ResetForTests();
        owner = &engine().CreateObject("Uploads").Add<Owner>();
    }
    // A plain behaviour to own the resend routines.
    struct Owner : host::Behaviour {};

    // A level controller with a known attempt: level 25, 1830 coins, 7 scrolls,
    // 312 seconds, a plain win with 4 moves left.
    fh::GameLogic& KnownAttempt() {
        auto& logic = engine().CreateObject("GameLogic").Add<fh::GameLogic>();
        // This frame comes before the assignments, so that whatever the new component sets up in
        // it cannot overwrite the values below.
        Step();
        Record().level = 25;
        Record().coin = 1830;
        Record().scrollNum = 7;
        Record().boosterPurchaseData.fill(0);
        logic.boosterUsageData.fill(0);
        logic.target = {0, 0, 0, 0};
        logic.stepCount = 4;
        fh::GlobalVariables::UseAddStep = false;
        // The report carries the attempt's duration, so the start is placed 312 seconds before the
        // present on the same clock.
        fh::GlobalVariables::LevelStartTime = fh::GameLogic::AnalyticsNowSeconds() - 312;
        return logic;
    }
    // Starts the report as a routine of the controller itself; the caller must step the engine
    // until the returned handle is Done before it looks at the server or the queue.
    host::RoutineHandle Report(fh::GameLogic& logic, int finishIndex) {
        return logic.StartRoutine(logic.SendAnalyticsData(finishIndex));
    }
    Owner* owner = nullptr;
};

TEST_F(ReportsTest, TheErrorLogFormArrivesWithItsFieldsPercentEncoded) {
    TestServer server;
    fh::NetworkConfig::errorLogHost = "127.0.0.1";
    fh::NetworkConfig::errorLogPort = server.port();
    engine().CreateObject("Social").Add<fh::FacebookUtilities>();
    const std::string report = "crash at a b&c=d\nstack: caf\xC3\xA9 \xE2\x9C\x93";
    fh::FacebookUtilities::SendBugInfo(report);
    // The server has the request before the client has handled the reply, so the wait covers the
    // success line in the log as well as the arrival.
    ASSERT_TRUE(StepUntil([&] { return !server.Arrived().empty() && Logged("commit bugs success."); }));
    const ArrivedRequest r = server.Arrived().front();
    EXPECT_EQ(r.path, "/log/upload_error_log_v2.php");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Field("data"), report);
    EXPECT_EQ(r.Field("platform"), "Android");
    EXPECT_EQ(r.Field("version"), "1012");
    // Nothing of the text shows raw in the body: spaces, '&', '=' and non-ASCII bytes are escaped.
    EXPECT_EQ(r.body.find(' '), std::string::npos);
    EXPECT_EQ(r.body.find("b&c"), std::string::npos);
    EXPECT_EQ(r.body.find("c=d"), std::string::npos);
    // These are, in order, the space, '&', '=', the two UTF-8 bytes of the accented e and the
    // three bytes of the check mark. Finding them escaped complements the checks above that the
    // raw forms are absent.
    for (const char* escaped : {"%20", "%26", "%3D", "%C3%A9", "%E2%9C%93"})
        EXPECT_NE(r.body.find(escaped), std::string::npos) << escaped;
    EXPECT_TRUE(Logged("Send Finish!"));
}

TEST_F(ReportsTest, ANewErrorReportReplacesOneStillOnItsWay) {
    TestServer server;
    fh::NetworkConfig::errorLogHost = "127.0.0.1";
    fh::NetworkConfig::errorLogPort = server.port();
    engine().CreateObject("Social").Add<fh::FacebookUtilities>();
    fh::FacebookUtilities::SendBugInfo("first");
    fh::FacebookUtilities::SendBugInfo("second");
    ASSERT_TRUE(StepUntil([&] { return Logged("commit bugs success."); }));
    // Both reports were started without a frame between them, and a single arrival shows that the
    // first was dropped and not merely overtaken.
    ASSERT_EQ(server.Arrived().size(), 1u);
    EXPECT_EQ(server.Arrived()[0].Field("data"), "second");
    EXPECT_EQ(fh::FacebookUtilities::SentBugInfo().back(), "second");
}

TEST(FormEncoding, EveryCharacterOutsideTheUnreservedSetIsEscaped) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Escaping works on bytes, so the accented e, C3 A9 in UTF-8, becomes two escapes. A newline
    // gets a leading zero, %0A. The fourth case holds the characters that must pass unchanged.
    const Case cases[] = {{"a b", "a%20b"}, {"&=+%", "%26%3D%2B%25"}, {"caf\xC3\xA9", "caf%C3%A9"},
                          {"-._~AZaz09", "-._~AZaz09"}, {"x\ny|z", "x%0Ay%7Cz"}};
    for (const Case& c : cases) EXPECT_EQ(fh::FormPost::PercentEncode(c.text), c.encoded) << c.text;
    // Keys are escaped like values, and an empty value still keeps its '=': the pair "v" and ""
    // gives "v=".
    EXPECT_EQ(fh::FormPost::EncodeForm({{"da ta", "1&2"}, {"v", ""}}), "da%20ta=1%262&v=");
}

TEST_F(ReportsTest, AnErrorReportIsNotSentWithoutAnAddressOrWithAVersionThatIsNotDigits) {
    TestServer server;
    engine().CreateObject("Social").Add<fh::FacebookUtilities>();
    fh::FacebookUtilities::SendBugInfo("no host configured");
    EXPECT_TRUE(Logged("no server address is configured for error reports"));
    fh::NetworkConfig::errorLogHost = "127.0.0.1";
    fh::NetworkConfig::errorLogPort = server.port();
    // The first version has a part that is a letter. The second is only digits and dots, but its
    // parts joined make 999999999999, more than a 32-bit int can hold. Neither may lead to a
    // request.
    for (const char* version : {"1.0.b", "99.99999.99999"}) {
        host::Device::Mutable().versionName = version;
        fh::FacebookUtilities::SendBugInfo("bad version");
    }
    Step(5);
    EXPECT_TRUE(server.Arrived().empty());
    EXPECT_TRUE(Logged("is not digits and dots"));
}

TEST_F(ReportsTest, TheLevelReportLineListsTheAttemptInOrder) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url("/level");
    fh::GameLogic& logic = KnownAttempt();
    auto h = Report(logic, 1);
    ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
    ASSERT_EQ(server.Arrived().size(), 1u);
    EXPECT_EQ(server.Arrived()[0].path, "/level");
    // After the tag come level 25, version 1012, 1830 coins, 7 scrolls and 312 seconds, then a 1
    // and the three flags 0,1,0. The two groups of twelve zeros are the booster usage and purchase
    // counters, written without separators. Four targets and the 4 moves left end the line.
    EXPECT_EQ(server.Arrived()[0].Field("data"),
              "FernhallowAnalyticsAndroid,25,1012,1830,7,312,1,0,1,0,000000000000,000000000000,0,0,0,0,4");
    EXPECT_TRUE(ReportQueue::IsEmpty(Queue(ReportQueue::LevelFile)));
    EXPECT_TRUE(Logged("SendAnalyticsData success."));
}

TEST_F(ReportsTest, TheFlagsCountersAndTargetsFollowTheAttempt) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url();
    fh::GameLogic& logic = KnownAttempt();
    // The last counter has two digits on purpose: the counters are joined as they are, without
    // padding, so this group becomes 1020000000012, thirteen characters for twelve counters.
    logic.boosterUsageData = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 12};
    Record().boosterPurchaseData = {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    logic.target = {5, 0, 2, 0};
    logic.stepCount = 0;
    struct Case {
        int finishIndex;
        bool useAddStep;
        const char* flags;  // positions 8 to 10
    };
    // A plain win (index 1) sets the middle flag, but a win with UseAddStep moves the mark to the
    // last one. Index 2 gives that same pattern without added steps, and index 3 sets the first
    // flag.
    const Case cases[] = {{1, false, "0,1,0"}, {1, true, "0,0,1"}, {2, false, "0,0,1"}, {3, false, "1,0,0"}};
    std::size_t n = 0;
    for (const Case& c : cases) {
        fh::GlobalVariables::UseAddStep = c.useAddStep;
        // The counters must be filled again for each case, because the report sent in the round
        // before has set them to 0.
        logic.boosterUsageData = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 12};
        Record().boosterPurchaseData = {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
        auto h = Report(logic, c.finishIndex);
        ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
        ASSERT_EQ(server.Arrived().size(), ++n);
        EXPECT_EQ(server.Arrived().back().Field("data"),
                  std::string("FernhallowAnalyticsAndroid,25,1012,1830,7,312,1,") + c.flags +
                      ",1020000000012,000003000000,5,0,2,0,0")
            << c.finishIndex;
        // The counters went into this report and start again from 0.
        EXPECT_EQ(logic.boosterUsageData, (std::array<int, 12>{}));
        EXPECT_EQ(Record().boosterPurchaseData, (std::array<std::int32_t, 12>{}));
    }
}

TEST_F(ReportsTest, OnlyTheExactReplySuccessAcknowledgesAReport) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url();
    fh::GameLogic& logic = KnownAttempt();
    for (const char* reply : {"success", "success ", "Success", "fail"}) {
        // A file holding one space counts as empty, so a failed report replaces the space and does
        // not join it with a bar. After "success" the space is still there, which shows that the
        // file was not touched.
        WriteQueue(ReportQueue::LevelFile, " ");
        server.Reply(reply);
        auto h = Report(logic, 1);
        ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
        const std::string sent = server.Arrived().back().Field("data");
        EXPECT_EQ(Queue(ReportQueue::LevelFile), std::string(reply) == "success" ? " " : sent) << reply;
    }
}

TEST_F(ReportsTest, ABoundOrTheRegionKeepsTheLevelReportFromBeingSent) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url();
    fh::GameLogic& logic = KnownAttempt();
    struct Case {
        const char* region;
        int coins;
        int scrolls;
        bool sent;
    };
    // Both bounds are inclusive: 5000000 coins with 1000 scrolls is sent, while one more of either
    // is not, and neither is a negative balance. The region "China" stops a report whose balances
    // are fine.
    const Case cases[] = {{"China", 1830, 7, false},          {"United States", 5000001, 7, false},
                          {"United States", 1830, 1001, false}, {"United States", -1, 7, false},
                          {"United States", 1830, -1, false},   {"United States", 5000000, 1000, true}};
    std::size_t expected = 0;
    for (const Case& c : cases) {
        host::Device::Mutable().region = c.region;
        Record().coin = c.coins;
        Record().scrollNum = c.scrolls;
        // The counters are refilled with 2 so that the check below can tell a report that was
        // sent, which resets them to 0, from one that was held back.
        logic.boosterUsageData.fill(2);
        auto h = Report(logic, 1);
        ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
        if (c.sent) ++expected;
        EXPECT_EQ(server.Arrived().size(), expected) << c.region << " " << c.coins << " " << c.scrolls;
        // A report that is not sent leaves the counters alone.
        EXPECT_EQ(logic.boosterUsageData[0], c.sent ? 0 : 2);
    }
    // A report held back by a bound or the region is dropped, not queued for a later start.
    EXPECT_TRUE(ReportQueue::IsEmpty(Queue(ReportQueue::LevelFile)));
}

TEST_F(ReportsTest, AnAttemptLongerThanThirtyHoursResetsTheCountersButSendsNothing) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url();
    fh::GameLogic& logic = KnownAttempt();
    logic.boosterUsageData.fill(1);
    // Thirty hours are 108000 seconds, so this attempt is one second over the limit. Unlike a
    // report stopped by the balances or the region, this one still clears the counters.
    fh::GlobalVariables::LevelStartTime = fh::GameLogic::AnalyticsNowSeconds() - 108001;
    auto h = Report(logic, 1);
    ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
    EXPECT_TRUE(server.Arrived().empty());
    EXPECT_EQ(logic.boosterUsageData, (std::array<int, 12>{}));
}

TEST_F(ReportsTest, WithoutAnAddressNothingIsSentAndTheReportsAreQueued) {
    TestServer server;
    fh::GameLogic& logic = KnownAttempt();
    auto level = Report(logic, 2);
    auto money = owner->StartRoutine(fh::MoneySpendReport::Send(499));
    // Without an address there is no reply to wait for, so both routines have to finish within ten
    // frames.
    ASSERT_TRUE(StepUntil([&] { return level.Done() && money.Done(); }, 10));
    EXPECT_TRUE(server.Arrived().empty());
    // KnownAttempt leaves the booster counters at 0, so a line built now equals the queued one
    // even if the report has reset them in between.
    EXPECT_EQ(Queue(ReportQueue::LevelFile), logic.AnalyticsDataLine(2, 312));
    EXPECT_EQ(Queue(ReportQueue::MoneyFile), fh::MoneySpendReport::ReportText(499));
    EXPECT_TRUE(Logged("no server address is configured"));
}

TEST_F(ReportsTest, TheResendSendsTheLevelQueueThenTheMoneyQueue) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url("/level");
    fh::NetworkConfig::AnalyticsMoneySpendAddress = server.Url("/money");
    WriteQueue(ReportQueue::LevelFile, "L1|L2");
    WriteQueue(ReportQueue::MoneyFile, "M1");
    // ResendAll handles the files one after the other. A whole file goes out as one request, with
    // its reports still joined by bars, so the two level reports here make one arrival.
    auto h = owner->StartRoutine(ReportQueue::ResendAll(*owner));
    ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
    const auto arrived = server.Arrived();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[0].path, "/level");
    EXPECT_EQ(arrived[0].Field("data"), "L1|L2");
    EXPECT_EQ(arrived[1].path, "/money");
    EXPECT_EQ(arrived[1].Field("data"), "M1");
    EXPECT_EQ(Queue(ReportQueue::LevelFile), "");
    EXPECT_EQ(Queue(ReportQueue::MoneyFile), "");
    EXPECT_TRUE(Logged("SendServerNoSaveData success."));
}

TEST_F(ReportsTest, AnEmptyLevelQueueIsSkippedAndTheMoneyQueueStillGoes) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url("/level");
    fh::NetworkConfig::AnalyticsMoneySpendAddress = server.Url("/money");
    // Both forms of an empty file, no bytes and a single space, must not produce a level request.
    for (const char* level : {"", " "}) {
        WriteQueue(ReportQueue::LevelFile, level);
        WriteQueue(ReportQueue::MoneyFile, "M1|M2");
        auto h = owner->StartRoutine(ReportQueue::ResendAll(*owner));
        ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
        EXPECT_EQ(server.Arrived().back().path, "/money");
        EXPECT_EQ(Queue(ReportQueue::MoneyFile), "");
    }
    // Two rounds gave two arrivals, so the money queue was sent once in each and no level request
    // came in.
    EXPECT_EQ(server.Arrived().size(), 2u);
}

TEST_F(ReportsTest, AQueueIsKeptWhileTheServerIsDownAndResentWhenItIsUp) {
    int port = 0;
    {
        // Leaving this scope frees the port again, which makes the address built from it point at
        // a place where nobody listens.
        TestServer probe;  // finds a free port, then closes it
        port = probe.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/level";
    fh::NetworkConfig::AnalyticsDataAddress = url;
    fh::GameLogic& logic = KnownAttempt();
    auto h = Report(logic, 2);
    ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
    const std::string line = Queue(ReportQueue::LevelFile);
    ASSERT_FALSE(ReportQueue::IsEmpty(line));
    EXPECT_TRUE(Logged("the level report failed"));

    auto down = owner->StartRoutine(ReportQueue::ResendAll(*owner));
    ASSERT_TRUE(StepUntil([&] { return down.Done(); }));
    // A resend that fails must leave the file byte for byte as it was, or the report would be lost
    // or doubled at the next try.
    EXPECT_EQ(Queue(ReportQueue::LevelFile), line);
    EXPECT_TRUE(Logged("resending the level reports failed"));

    // The server now takes the very port the address already names, so the same queue can be sent
    // without a change to the configuration.
    TestServer server(port);
    ASSERT_EQ(server.port(), port);
    auto up = owner->StartRoutine(ReportQueue::ResendAll(*owner));
    ASSERT_TRUE(StepUntil([&] { return up.Done(); }));
    ASSERT_EQ(server.Arrived().size(), 1u);
    EXPECT_EQ(server.Arrived()[0].Field("data"), line);
    EXPECT_EQ(Queue(ReportQueue::LevelFile), "");
}

TEST_F(ReportsTest, AReportQueuedWhileTheResendAwaitsItsReplyIsKept) {
    TestServer server;
    fh::NetworkConfig::AnalyticsDataAddress = server.Url();
    WriteQueue(ReportQueue::LevelFile, "old1|old2");
    // Hold keeps the reply back after the request has arrived. That opens the gap in which another
    // report can be added to the file being resent.
    server.Hold();
    auto h = owner->StartRoutine(ReportQueue::Resend(ReportQueue::LevelFile, server.Url(), "level"));
    ASSERT_TRUE(StepUntil([&] { return !server.Arrived().empty(); }));
    fh::GameLogic::SendAnalyticsDataFailSave("new1");
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
    EXPECT_EQ(server.Arrived()[0].Field("data"), "old1|old2");
    // The reply acknowledges only the text that was sent. Clearing the whole file at this point
    // would lose "new1", which was added after "old1|old2" had gone out.
    EXPECT_EQ(Queue(ReportQueue::LevelFile), "new1");
}

TEST_F(ReportsTest, AQueueFileKeepsItsNewestReportsWithinItsCap) {
    // With its number in front, a report takes 1001 to 1003 bytes, so 300 of them come to about
    // 301 KB with their bars.
    const std::string filler(1000, 'x');
    const int total = 300;
    for (int i = 0; i < total; ++i) fh::GameLogic::SendAnalyticsDataFailSave(std::to_string(i) + filler);
    const std::string text = Queue(ReportQueue::LevelFile);
    EXPECT_LE(text.size(), ReportQueue::MaxBytes);
    // Whole reports, the newest ones, in order, as many as fit.
    std::vector<std::string> kept;
    std::stringstream in(text);
    for (std::string r; std::getline(in, r, '|');) kept.push_back(r);
    ASSERT_FALSE(kept.empty());
    // Since the oldest reports go first, the number dropped is also the number of the first one
    // kept: with 250 left, the list has to start at report 50.
    const int first = total - static_cast<int>(kept.size());
    // Makes sure the cap was reached; without a dropped report the checks below would prove
    // little.
    EXPECT_GT(first, 0);
    for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k], std::to_string(first + static_cast<int>(k)) + filler);
    // A dropped report would need its filler, up to three digits and a bar, which is at most 4
    // bytes beyond the filler; 5 leaves one byte of slack.
    EXPECT_GT(text.size() + filler.size() + 5, ReportQueue::MaxBytes);  // no more room for one
    EXPECT_TRUE(Logged("oldest reports"));
}

TEST_F(ReportsTest, AddingToAQueueJoinsWithABarOrReplacesAnEmptyFile) {
    struct Case {
        const char* before;
        const char* after;
    };
    // A null "before" stands for a file that does not exist. It is removed at the start of each
    // round, since the round before leaves one behind.
    const Case cases[] = {{nullptr, "R"}, {"", "R"}, {" ", "R"}, {"A", "A|R"}, {"A|B", "A|B|R"}};
    for (const Case& c : cases) {
        std::filesystem::remove(ReportQueue::Path(ReportQueue::MoneyFile));
        if (c.before) WriteQueue(ReportQueue::MoneyFile, c.before);
        fh::MoneySpendReport::SendAnalyticsDataFailSave("R");
        EXPECT_EQ(Queue(ReportQueue::MoneyFile), c.after) << (c.before ? c.before : "(missing)");
    }
}

TEST_F(ReportsTest, TheMoneySpendReportNamesVersionPassedLevelAndMoney) {
    TestServer server;
    fh::NetworkConfig::AnalyticsMoneySpendAddress = server.Url("/money");
    Record().level = 12;
    host::Device::Mutable().versionName = "1.0.3";
    // The level in the report is the last one passed, so a record at level 12 gives 11, and
    // version 1.0.3 is written as 103.
    EXPECT_EQ(fh::MoneySpendReport::ReportText(5), "FernhallowAnalyticsAndroid,103,11,5");
    // The capital S of the second reply makes it a refusal, so the same report must then be found
    // in the queue.
    for (const char* reply : {"success", "Success"}) {
        std::filesystem::remove(ReportQueue::Path(ReportQueue::MoneyFile));
        server.Reply(reply);
        auto h = owner->StartRoutine(fh::MoneySpendReport::Send(5));
        ASSERT_TRUE(StepUntil([&] { return h.Done(); }));
        EXPECT_EQ(server.Arrived().back().Field("data"), "FernhallowAnalyticsAndroid,103,11,5");
        EXPECT_EQ(Queue(ReportQueue::MoneyFile), std::string(reply) == "success" ? "" : "FernhallowAnalyticsAndroid,103,11,5");
    }
}

TEST(VersionDigits, PartsAreJoinedWithoutLeadingZeroParts) {
    struct Case {
        const char* version;
        const char* digits;
    };
    // Zeros are dropped only until the first part that is not 0: "0.9.0" gives 90, with its last
    // part kept, and "0.0.7" gives 7. An empty part adds nothing, so "2..5" gives 25.
    const Case cases[] = {{"1.0.3", "103"}, {"0.9.0", "90"}, {"1.10", "110"}, {"0.0.7", "7"},
                          {"1.0.12", "1012"}, {"0.9.1", "91"}, {"2..5", "25"}};
    for (const Case& c : cases) EXPECT_EQ(fh::MoneySpendReport::VersionDigits(c.version), c.digits) << c.version;
}

}  // namespace
