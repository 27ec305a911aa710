// The analytics start and the day-pass events, as the recorder writes them to analytics.log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetFixture.h"
#include "core/time/TimeHelper.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/analytics/SdkManager.h"

namespace {

using nlohmann::json;

// Tests here call SdkManager or AnalyticsRecorder, then read analytics.log back and compare whole
// JSON lines. The SDK state and the environment variable both outlive a single test, so they are
// cleared before and after each one; otherwise a key or a start left by one test would change the
// next.
class AnalyticsTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        fh::SdkManager::ResetForTests();
        unsetenv("FERNHALLOW_ANALYTICS_KEY");
    }
    void TearDown() override {
        unsetenv("FERNHALLOW_ANALYTICS_KEY");
        fh::SdkManager::ResetForTests();
        NetTest::TearDown();
    }
    // The lines written since the last Clear.
    std::vector<json> Lines() const {
        // A missing log gives an empty list, because the stream does not open and the loop never
        // runs. A line that is not JSON does not throw: it becomes a discarded value, which still
        // counts towards the size.
        std::vector<json> out;
        std::ifstream in(host::DataFolder::File("analytics.log"));
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
        return out;
    }
    // Removing a log that does not exist is no error, so this can run before anything was written.
    static void Clear() { std::filesystem::remove(host::DataFolder::File("analytics.log")); }
    // A player who first started `seconds` ago, at `level`, with nothing reported yet.
    void FirstStartedAgo(std::int64_t seconds, int level) {
        // The nine flags stand for days 1 to 7, 14 and 30 in that order, so index 0 is day 1. The
        // log is cleared last, so whatever was written up to then stays out of the next Lines().
        Record().FirstDownloadTime = fh::TimeHelper::LocalSeconds() - seconds;
        Record().DayPassLevelSend.assign(9, false);
        Record().level = level;
        Clear();
    }
    // Each day writes two lines. Pair(1, 9) expects DayPassLevel with Day1PassLevel "9", then
    // Day1PassLevel with PassLevel "9" and number 9: text in the attributes, an integer in number.
    static json Pair(int day, int passed) {
        const std::string name = "Day" + std::to_string(day) + "PassLevel";
        return json::array({json{{"event", "DayPassLevel"}, {"attributes", {{name, std::to_string(passed)}}}},
                            json{{"event", name}, {"attributes", {{"PassLevel", std::to_string(passed)}}},
                                 {"number", passed}}});
    }
    // Drops lines without an event member, such as the SDK's start line, so day-pass checks do not
    // depend on it.
    static json Events(const std::vector<json>& lines) {
        json a = json::array();
        for (auto& l : lines)
            if (l.contains("event")) a.push_back(l);
        return a;
    }
};

TEST_F(AnalyticsTest, TheSdkStartsOnceWithTheKeyAndTheChannel) {
    Clear();
    fh::SdkManager::InitSDK();
    // The second call must add no line, which the size check below proves.
    fh::SdkManager::InitSDK();
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (json{{"start", {{"appKey", "e1f43a0429288dfe698a461c"}, {"channel", "GooglePlay"}}}}));
    EXPECT_TRUE(Logged("Init SDK"));
}

TEST_F(AnalyticsTest, TheKeyIsASettingAndABadValueFallsBackToTheDefault) {
    struct Case {
        const char* env;
        const char* key;
    };
    // A value of 24 lowercase hex digits is taken as it is. The same digits with capitals, or only
    // four of them, give the default.
    const Case cases[] = {{"0123456789abcdef01234567", "0123456789abcdef01234567"},
                          {"0123456789ABCDEF01234567", "e1f43a0429288dfe698a461c"},
                          {"0123", "e1f43a0429288dfe698a461c"},
                          {"", "e1f43a0429288dfe698a461c"}};
    for (const Case& c : cases) {
        // The state is not reset between cases, so AppKey has to read the variable afresh on each
        // call; a cached first value would fail the second case.
        setenv("FERNHALLOW_ANALYTICS_KEY", c.env, 1);
        EXPECT_EQ(fh::SdkManager::AppKey(), c.key) << c.env;
    }
}

TEST_F(AnalyticsTest, ADayCountsOnlyOnceItHasFullyPassed) {
    // Exactly 86400 seconds is not yet a passed day; one second more is. The comparison is strict.
    FirstStartedAgo(86400, 10);
    fh::SdkManager::SendDayPassEvents();
    EXPECT_TRUE(Events(Lines()).empty());
    FirstStartedAgo(86401, 10);
    fh::SdkManager::SendDayPassEvents();
    fh::SdkManager::SendDayPassEvents();  // sent once only
    // Level 10 reports 9, the level before the current one.
    EXPECT_EQ(Events(Lines()), Pair(1, 9));
    EXPECT_TRUE(Record().DayPassLevelSend[0]);
    EXPECT_FALSE(Record().DayPassLevelSend[1]);
}

TEST_F(AnalyticsTest, APlayerBackAfterAMonthGetsEveryDayInOrder) {
    FirstStartedAgo(31LL * 86400, 2);  // level 2 and level 1 both report a pass level of 1
    fh::SdkManager::SendDayPassEvents();
    json expected = json::array();
    for (int day : {1, 2, 3, 4, 5, 6, 7, 14, 30})
        for (auto& e : Pair(day, 1)) expected.push_back(e);
    EXPECT_EQ(Events(Lines()), expected);
    EXPECT_EQ(Record().DayPassLevelSend, std::vector<bool>(9, true));

    // 172801 seconds is just past two days, so days 1 and 2 are sent and day 3 is not. The helper
    // has reset the flags, so the days sent above are due again.
    FirstStartedAgo(2LL * 86400 + 1, 1);
    fh::SdkManager::SendDayPassEvents();
    json two = Pair(1, 1);
    for (auto& e : Pair(2, 1)) two.push_back(e);
    EXPECT_EQ(Events(Lines()), two);
}

TEST_F(AnalyticsTest, NoDayPassEventsWithoutAFirstStartTime) {
    for (std::int64_t first : {-1LL, 0LL}) {
        FirstStartedAgo(40LL * 86400, 10);
        // Overwrites the time the helper has just set. Zero and negative values both count as no
        // start time; taken as real times they would make every day overdue.
        Record().FirstDownloadTime = first;
        fh::SdkManager::SendDayPassEvents();
        EXPECT_TRUE(Events(Lines()).empty()) << first;
    }
}

TEST_F(AnalyticsTest, EventsAreBoundByCoinsAndScrolls) {
    struct Case {
        int coins, scrolls;
        bool allowed;
    };
    // Both limits are exclusive and both must hold: 4999999 coins with 999 scrolls is the largest
    // pair allowed, and reaching either limit alone is enough to refuse.
    const Case cases[] = {{4999999, 999, true}, {5000000, 0, false}, {0, 1000, false}, {0, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(fh::SdkManager::InEventBounds(c.coins, c.scrolls), c.allowed) << c.coins << " " << c.scrolls;
        Record().coin = c.coins;
        Record().scrollNum = c.scrolls;
        // The overload without arguments takes its numbers from the record, so it must agree with
        // the explicit one.
        EXPECT_EQ(fh::SdkManager::InEventBounds(), c.allowed);
    }
}

// ---- the size of the log ----

std::string FileText(const std::string& path) {
    // Binary mode keeps the bytes as they are, so sizes and contents compare exactly.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AnalyticsTest, ALogAboutToPassOneMebibyteIsMovedAsideAndBegunAnew) {
    using fh::AnalyticsRecorder;
    const std::string log = host::DataFolder::File("analytics.log"), older = log + ".1";
    // The exact bytes one event adds, newline included. The cases below measure the free room
    // against this length.
    const std::string probe = json{{"event", "Probe"}, {"attributes", json::object()}}.dump() + "\n";
    struct Case {
        std::size_t room;  // bytes left below the limit before the event
        bool movedAside;
    };
    // An event that ends exactly on the limit still fits. With one byte less room, or none, the
    // full log is moved aside first.
    const Case cases[] = {{probe.size(), false}, {probe.size() - 1, true}, {0, true}};
    for (const Case& c : cases) {
        std::filesystem::create_directories(host::DataFolder::Path());
        // Both files are rewritten for each case. The temporary stream closes at the end of the
        // statement, so the bytes are on disk before the event is logged. A move must replace this
        // older file.
        std::ofstream(older, std::ios::binary) << "an older log\n";
        const std::string before(AnalyticsRecorder::kMaxLogBytes - c.room, 'x');
        std::ofstream(log, std::ios::binary) << before;

        AnalyticsRecorder::Event("Probe");
        if (c.movedAside) {
            EXPECT_EQ(FileText(older), before) << c.room;
            EXPECT_EQ(FileText(log), probe) << c.room;
        } else {
            EXPECT_EQ(FileText(older), "an older log\n") << c.room;
            EXPECT_EQ(FileText(log), before + probe) << c.room;
        }
        EXPECT_LE(std::filesystem::file_size(log), AnalyticsRecorder::kMaxLogBytes) << c.room;
    }
    EXPECT_EQ(AnalyticsRecorder::kMaxLogBytes, 1u << 20);

    // The fresh log takes the next events as before.
    AnalyticsRecorder::Event("Probe");
    // The last case left one probe line in the fresh log, so a second event makes two.
    EXPECT_EQ(FileText(log), probe + probe);
}

TEST_F(AnalyticsTest, AnythingButAFileInThePlaceOfTheLogIsLeftAloneWithoutWaiting) {
    const std::string log = host::DataFolder::File("analytics.log");
    Clear();  // a new record has already logged its first event
    std::filesystem::create_directories(host::DataFolder::Path());
    // mkfifo fails if the name is taken, which is why the log had to be removed first.
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    fh::AnalyticsRecorder::Event("Probe");  // would wait for a reader if it opened the pipe
    EXPECT_TRUE(std::filesystem::is_fifo(log));
    std::filesystem::remove(log);
    // The same check with a directory, which must neither be replaced nor receive a file.
    std::filesystem::create_directory(log);
    fh::AnalyticsRecorder::Event("Probe");
    EXPECT_TRUE(std::filesystem::is_directory(log));
    EXPECT_TRUE(std::filesystem::is_empty(log));
}

}  // namespace
