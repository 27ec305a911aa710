/*
 * Checks how TimeInfo obtains, keeps and advances the current time, and the date helpers it stands
 * on. The first fixture swaps the HTTP transport for a lambda that records each request and leaves
 * it pending until Answer fills it in and steps frames, so a test decides when and how a reply
 * comes. The second fixture writes a settings file, loads it and lets the real transport talk to a
 * test server. Settings have to be in place before a TimeInfo wakes, because waking already starts
 * a fetch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "NetFixture.h"
#include "platform/server/DateTime.h"
#include "platform/server/TimeInfo.h"

namespace {

using fh::Utils::DateTime;
using fh::Utils::TimeInfo;
using fh::Utils::TimeSpan;


// A request the test answers by hand.
struct FakeRequest final : TimeInfo::Request {
    // Starts false, so a new request stays pending over any number of frames until a test sets it.
    bool done = false;
    std::string error, body;
    bool Done() const override { return done; }
    std::string Error() const override { return error; }
    std::string Body() const override { return body; }
};

class TimeInfoTest : public CoreTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the next lines need its engine and clock.
        CoreTest::SetUp();
        // Local Wednesday 2026-03-11 10:00:00 in a zone two hours ahead.
        engine().clock().SetLocalOffset(7200);
        engine().clock().SetNowUtc(host::Clock::FromCivil({2026, 3, 11, 8, 0, 0, 0}));
        fh::DebugUtils::SetListener([this](const std::string& m, const std::string&, fh::LogType) { logs.push_back(m); });
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
        // The transport hands TimeInfo a const view of the same object the fixture keeps in
        // requests, which is how Answer can change a request that is already in flight.
        TimeInfo::SetTransport([this](const std::string& url, const TimeInfo::Headers& headers) {
            urls.push_back(url);
            lastHeaders = headers;
            auto r = std::make_shared<FakeRequest>();
            requests.push_back(r);
            return std::shared_ptr<const TimeInfo::Request>(r);
        });
    }
    // The transport is static and its lambda captures this fixture, so it has to be replaced
    // before the fixture is gone.
    void TearDown() override {
        TimeInfo::SetTransport(TimeInfo::HttpTransport());  // the game's again
        TimeInfo::SetInstance(nullptr);
        CoreTest::TearDown();
    }
    // A TimeInfo that wakes with the given settings.
    TimeInfo& Make(const nlohmann::json& settings) {
        host::Object& o = engine().CreateObject("Time");
        // The component is added while its object is inactive, so it does not wake yet. Configure
        // then runs first, and SetActive(true) wakes it with the settings in place.
        o.SetActive(false);
        TimeInfo& t = o.Add<TimeInfo>();
        t.Configure(settings);
        o.SetActive(true);
        return t;
    }
    // The address is only text to compare: the recording transport receives it and opens no
    // connection.
    TimeInfo& MakeOnline() { return Make({{"online", true}, {"webServiceUrl", "http://127.0.0.1:9/time"}}); }
    static DateTime LocalNow() { return DateTime::LocalNow(); }
    // Completes the newest request. The reply is filled in before done is set, and the two frames
    // let TimeInfo notice it and run the callbacks. The assertion on an empty list leaves this
    // helper, not the calling test.
    void Answer(const std::string& body, const std::string& error = "") {
        ASSERT_FALSE(requests.empty());
        requests.back()->body = body;
        requests.back()->error = error;
        requests.back()->done = true;
        Step(2);
    }
    // Builds the reply shape TimeInfo reads, for example
    // {"code":7,"data":{"dateTime":"2030-01-02T03:04:05"}}.
    static std::string Body(int code, const std::string& when) {
        return nlohmann::json{{"code", code}, {"data", {{"dateTime", when}}}}.dump();
    }
    // Matches a part of a line, since the logged lines can carry more text, such as a parser's
    // message, around the part a test knows.
    bool Logged(const std::string& text) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    std::vector<std::string> logs;
    std::vector<std::string> urls;
    TimeInfo::Headers lastHeaders;
    // In sending order, so the size is the number of requests and back() is the one still open.
    std::vector<std::shared_ptr<FakeRequest>> requests;
};

TEST_F(TimeInfoTest, OfflineEveryCallerIsAnsweredAtOnceWithTheLocalTime) {
    TimeInfo& t = Make(nlohmann::json::object());
    EXPECT_FALSE(t.online);
    std::vector<std::optional<TimeInfo::Response>> got;
    // The callback has run by the time StartGetData returns; no frame is stepped here. The flag
    // asks for a fresh answer, and offline both values end the same way.
    t.StartGetData(false, [&](const std::optional<TimeInfo::Response>& r) { got.push_back(r); });
    t.StartGetData(true, [&](const std::optional<TimeInfo::Response>& r) { got.push_back(r); });
    ASSERT_EQ(got.size(), 2u);
    for (auto& r : got) {
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->code, 0);
        // Exact equality holds only while the clock stands still between the answer and the check,
        // so no Step may come between them.
        EXPECT_EQ(r->data.dateTime, LocalNow());
    }
    EXPECT_TRUE(urls.empty()) << "no request is sent";
    // A local answer fills response but does not count as fetched data; that flag is for a
    // server's reply.
    EXPECT_FALSE(t.IsDataFetched);
    EXPECT_EQ(t.GetCurrentDateTime(), LocalNow());
    EXPECT_TRUE(t.waitingCallbacks.empty());
}

TEST_F(TimeInfoTest, TheInstanceIsMadeOnAKeptObjectWhenFirstAskedFor) {
    TimeInfo* t = TimeInfo::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->object().survivesSceneSwitch());
    // No frame has been stepped, so the answer was stored during the waking itself, as happens
    // when TimeInfo is offline. An online fetch would still be pending here.
    EXPECT_TRUE(t->response.has_value()) << "it fetches when it wakes";
    EXPECT_EQ(TimeInfo::Instance(), t);
    EXPECT_EQ(t->Version(), 1);
}

TEST_F(TimeInfoTest, CallersWaitingOnOneRequestAreAnsweredLastFirst) {
    TimeInfo& t = MakeOnline();
    ASSERT_EQ(urls.size(), 1u) << "waking sends the request";
    // The ran value is the current time in seconds. It can be computed again after the sending
    // because the clock has not moved since.
    EXPECT_EQ(urls[0], "http://127.0.0.1:9/time?platform=0&version=1&ran=" + std::to_string(t.GetCurrentTotalSeconds()));
    EXPECT_EQ(lastHeaders, (TimeInfo::Headers{{"Content-Type", "application/json"}}));
    EXPECT_TRUE(t.isWaitingResponse);
    std::vector<std::string> order;
    t.StartGetData(false, [&](const std::optional<TimeInfo::Response>& r) { order.push_back(r ? "first" : "first-none"); });
    // Even a caller that wants a fresh answer joins the open request instead of sending a second
    // one.
    t.StartGetData(true, [&](const std::optional<TimeInfo::Response>& r) { order.push_back(r ? "second" : "second-none"); });
    EXPECT_EQ(urls.size(), 1u) << "one request at a time";
    Step(3);
    EXPECT_TRUE(order.empty());
    Answer(Body(7, "2030-01-02T03:04:05"));
    // The waiting callbacks are run from the newest to the oldest, so code that depends on the
    // order must expect the last caller first.
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    ASSERT_TRUE(t.response.has_value());
    EXPECT_EQ(t.response->code, 7);
    EXPECT_EQ(t.response->data.dateTime, DateTime::FromCivil(2030, 1, 2, 3, 4, 5));
    EXPECT_TRUE(t.IsDataFetched);
    EXPECT_FALSE(t.isWaitingResponse);

    // A stored answer serves callers at once without a new request.
    bool served = false;
    // With false a stored answer is good enough and is passed on before the call returns. The test
    // of r comes first because the optional is empty after a failure.
    t.StartGetData(false, [&](const std::optional<TimeInfo::Response>& r) { served = r && r->code == 7; });
    EXPECT_TRUE(served);
    EXPECT_EQ(urls.size(), 1u);
}

TEST_F(TimeInfoTest, TheStoredTimeRunsOnAndAnAnswerThatIsNotLaterIsIgnored) {
    TimeInfo& t = MakeOnline();
    Answer(Body(0, "2030-01-02T03:04:05"));
    // The real time at which the answer was stored. The current time is the stored time plus the
    // real time passed since then.
    const double storedAt = t.timeFetchedData;
    Step(64);
    const double passed = host::Time().realTime - storedAt;
    EXPECT_GT(passed, 0.5);
    EXPECT_EQ(t.GetCurrentDateTime(), DateTime::FromCivil(2030, 1, 2, 3, 4, 5).AddSeconds(passed));

    // An equal time and an earlier one: a reply has to be strictly later than the stored one to
    // replace it. The replies carry code 1, so a stored code of 0 shows that they were dropped.
    for (const char* when : {"2030-01-02T03:04:05", "2029-12-31T00:00:00"}) {
        // True forces a new request although an answer is stored. A null callback is allowed.
        t.StartGetData(true, nullptr);
        Answer(Body(1, when));
        EXPECT_EQ(t.response->code, 0) << when;
        // The time of storing must stay as well; moving it without the answer would set the
        // running time back.
        EXPECT_EQ(t.timeFetchedData, storedAt) << when;
    }
    // The logs have not been cleared since the start, so this also shows that storing the very
    // first answer does not count as a renewal.
    EXPECT_FALSE(Logged("TimeInfo renew data"));

    t.StartGetData(true, nullptr);
    // One second after the stored 03:04:05 is enough. More than 64 frames have passed, so the
    // running time is already beyond 03:04:06: the comparison is with the time as stored, not with
    // the running time.
    Answer(Body(2, "2030-01-02T03:04:06"));
    EXPECT_EQ(t.response->code, 2);
    EXPECT_GT(t.timeFetchedData, storedAt);
    EXPECT_TRUE(Logged("TimeInfo renew data"));
}

TEST_F(TimeInfoTest, BadRepliesAnswerNothingAndKeepTheStoredAnswer) {
    struct Case {
        std::string body, error;
        const char* log;
    };
    // In order: text that is not JSON, no code, a code that is not a number, a date that cannot be
    // read, no data, an array instead of an object, and an error from the transport. The dates
    // that can be read are later than the stored one, so a reply accepted by mistake would replace
    // it.
    const Case cases[] = {
        {"not json", "", "TimeInfo request data error: "},
        {R"({"data":{"dateTime":"2031-01-01T00:00:00"}})", "", "TimeInfo request data error: "},
        {R"({"code":"x","data":{"dateTime":"2031-01-01T00:00:00"}})", "", "TimeInfo request data error: "},
        {R"({"code":0,"data":{"dateTime":"yesterday"}})", "", "TimeInfo request data error: "},
        {R"({"code":0})", "", "TimeInfo request data error: "},
        {"[1,2]", "", "TimeInfo request data error: "},
        {"", "HTTP 500", "TimeInfo get data error: HTTP 500 ||| isDone: True"},
    };
    TimeInfo& t = MakeOnline();
    Answer(Body(3, "2030-01-02T03:04:05"));
    for (const Case& c : cases) {
        // Without this a message from an earlier case could satisfy the check for this one.
        logs.clear();
        int calls = 0;
        bool gotNothing = false;
        // True is needed here, since with false the stored answer would be served and no request
        // sent.
        t.StartGetData(true, [&](const std::optional<TimeInfo::Response>& r) {
            ++calls;
            gotNothing = !r.has_value();
        });
        Answer(c.body, c.error);
        // A failed request still owes its callers one call, with an empty optional.
        EXPECT_EQ(calls, 1) << c.body;
        EXPECT_TRUE(gotNothing) << c.body;
        EXPECT_TRUE(Logged(c.log)) << c.body;
        EXPECT_EQ(t.response->code, 3) << c.body;
        // The flag has to drop after a failure too, or the next case could not send its request.
        EXPECT_FALSE(t.isWaitingResponse);
    }
}

TEST_F(TimeInfoTest, ARequestThatNeverEndsTimesOutAfterTenSeconds) {
    TimeInfo& t = MakeOnline();
    bool answered = false, gotNothing = false;
    t.StartGetData(false, [&](const std::optional<TimeInfo::Response>& r) {
        answered = true;
        gotNothing = !r;
    });
    // Nine seconds at 64 frames a second, still within the limit. The next 128 frames bring the
    // total to eleven seconds, past it. The count starts at the waking, which sent the request
    // this caller joined.
    Step(64 * 9);
    EXPECT_FALSE(answered);
    Step(64 * 2);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(gotNothing);
    EXPECT_TRUE(Logged("TimeInfo Error: Timeout 10s"));
    EXPECT_TRUE(Logged("||| isDone: False"));
    EXPECT_FALSE(t.response.has_value());
    EXPECT_FALSE(t.isWaitingResponse);
}

TEST_F(TimeInfoTest, WithoutAnHttpClientAnOnlineRequestFailsAtOnce) {
    // Set before the TimeInfo is made, because waking sends a request through whatever transport
    // is set then.
    TimeInfo::SetTransport(nullptr);
    // Stays empty if the callback does not run, which keeps "not called" apart from "called with
    // an answer".
    std::optional<bool> gotNothing;
    TimeInfo& t = MakeOnline();
    t.StartGetData(true, [&](const std::optional<TimeInfo::Response>& r) { gotNothing = !r; });
    ASSERT_TRUE(gotNothing.has_value());
    EXPECT_TRUE(*gotNothing);
    EXPECT_TRUE(Logged("TimeInfo get data error: "));
    EXPECT_FALSE(t.isWaitingResponse);
    EXPECT_EQ(t.GetCurrentDateTime(), LocalNow()) << "without an answer the local time";
}

TEST_F(TimeInfoTest, TotalSecondsRoundToTheNearestSecond) {
    TimeInfo& t = Make(nlohmann::json::object());
    // The clock moves from 10:00:00 to 10:00:00.6, so rounding gives 10:00:01 where cutting off
    // would give 10:00:00.
    engine().clock().AdvanceNow(0.6);
    t.StartGetData(true, nullptr);  // a fresh local answer
    const double local = LocalNow().UnixSeconds();
    EXPECT_EQ(t.GetCurrentTotalSeconds(), static_cast<std::int64_t>(std::llround(local)));
    EXPECT_EQ(t.GetCurrentTotalMilliseconds(), static_cast<std::int64_t>(std::llround(local * 1000)));
    // 86461 seconds are one day, one minute and one second after the start of 1970. The clock's
    // two-hour offset is not added.
    EXPECT_EQ(TimeInfo::GetTotalSecondsDateTime(86400 + 61), DateTime::FromCivil(1970, 1, 2, 0, 1, 1));
}

TEST_F(TimeInfoTest, TheTournamentEndsAtTheLastSecondOfSunday) {
    TimeInfo& t = Make(nlohmann::json::object());
    struct Case {
        DateTime at;
        int days, hours, minutes, seconds;
    };
    // The time left runs to Sunday 23:59:59. From Wednesday 12:30:15 it is four days to Sunday
    // 12:30:15 and another 11:29:44 to the end. One second after the end, on Monday at midnight, a
    // new week begins with a second less than seven days.
    const Case cases[] = {
        {DateTime::FromCivil(2026, 3, 15, 23, 59, 59), 0, 0, 0, 0},  // Sunday
        {DateTime::FromCivil(2026, 3, 16, 0, 0, 0), 6, 23, 59, 59},  // Monday
        {DateTime::FromCivil(2026, 3, 15, 0, 0, 0), 0, 23, 59, 59},
        {DateTime::FromCivil(2026, 3, 11, 12, 30, 15), 4, 11, 29, 44},  // Wednesday
    };
    for (const Case& c : cases) {
        // The answer is planted directly and marked as fetched now, so no elapsed time is added to
        // the case's time.
        t.response = TimeInfo::Response{0, {c.at}};
        t.timeFetchedData = host::Time().realTime;
        const TimeSpan left = t.GetTournamentTimeleft();
        // No case expects -1, so a part that is not written shows up.
        int d = -1, h = -1, m = -1, s = -1;
        TimeInfo::CountDownTimer(left, d, h, m, s);
        EXPECT_EQ((std::vector<int>{d, h, m, s}), (std::vector<int>{c.days, c.hours, c.minutes, c.seconds})) << c.at.ToString();
        // The same span in seconds: for the Wednesday row ((4 * 24 + 11) * 60 + 29) * 60 + 44 =
        // 386984.
        EXPECT_DOUBLE_EQ(t.GetTournamentTimeleftInSecond(), ((c.days * 24.0 + c.hours) * 60 + c.minutes) * 60 + c.seconds);
    }
}

TEST(CountDownTimer, ThePartsOfASpan) {
    // 50 hours are two days and two hours, so the hour part is 2 and not 50.
    const TimeSpan span = std::chrono::hours(50) + std::chrono::minutes(7) + std::chrono::seconds(9);
    int d = 0, h = 0, m = 0, s = 0;
    TimeInfo::CountDownTimer(span, d, h, m, s);
    EXPECT_EQ((std::vector<int>{d, h, m, s}), (std::vector<int>{2, 2, 7, 9}));
    h = m = s = 0;
    TimeInfo::CountDownTimer(span, h, m, s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{2, 7, 9})) << "days are dropped";
    m = s = 0;
    // The shortest form drops the hours as well: the minutes are 7, not 50 * 60 + 7.
    TimeInfo::CountDownTimer(span, m, s);
    EXPECT_EQ((std::vector<int>{m, s}), (std::vector<int>{7, 9}));
}

TEST(WeekRangeText, EveryDayOfAWeekGivesItsMondayAndSunday) {
    struct Case {
        int y, m, d;
        const char* text;
    };
    // The text is the Monday's day and month, the Sunday's day and month, then one year, the
    // Sunday's: 30 12, 05 01, 2025. The first seven rows are the seven days of that week, across
    // the new year; the last row crosses a leap day.
    const Case cases[] = {
        {2024, 12, 30, "301205012025"}, {2024, 12, 31, "301205012025"}, {2025, 1, 1, "301205012025"},
        {2025, 1, 2, "301205012025"},   {2025, 1, 3, "301205012025"},   {2025, 1, 4, "301205012025"},
        {2025, 1, 5, "301205012025"},   {2026, 3, 11, "090315032026"},  {2024, 2, 29, "260203032024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeInfo::GetWeekRangeString(DateTime::FromCivil(c.y, c.m, c.d, 13, 0, 0)), c.text)
            << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(TimeInfoTest, TheCurrentAndPreviousWeekTexts) {
    TimeInfo& t = Make(nlohmann::json::object());  // local Wednesday 2026-03-11
    EXPECT_EQ(t.GetCurrentWeekRangeString(), "090315032026");
    // Seven days before Wednesday the 11th is the 4th, whose week runs from Monday the 2nd to
    // Sunday the 8th.
    EXPECT_EQ(t.GetPreviousWeekRangeString(), "020308032026");
}

TEST(DateTimeText, ReadsTheUsualFormsAndRefusesTheRest) {
    const DateTime noon = DateTime::FromCivil(2030, 1, 2, 12, 0, 0);
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Either date separator works, but not both in one text. The seconds may be left out, spaces
    // around the text are ignored, and a date alone means midnight. Days are checked against the
    // month and year, hour 24 is refused, and so is anything left over after the time.
    const Case cases[] = {
        {"2030-01-02T12:00:00", noon},
        {"2030/01/02 12:00:00", noon},
        {" 2030-01-02 12:00 ", noon},
        {"2030-01-02T12:00:00.5", noon.AddSeconds(0.5)},
        {"2030-01-02", DateTime::FromCivil(2030, 1, 2)},
        {"2024-02-29T00:00:00", DateTime::FromCivil(2024, 2, 29)},
        {"2030-02-29T00:00:00", std::nullopt},
        {"2030-13-01T00:00:00", std::nullopt},
        {"2030-01-02T24:00:00", std::nullopt},
        {"2030-01-02T12:00:00junk", std::nullopt},
        {"2030-01/02", std::nullopt},
        {"", std::nullopt},
        {"12:00:00", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTime::Parse(c.text), c.expected) << c.text;
}

TEST_F(TimeInfoTest, AZoneInTheTextBecomesLocalTime) {
    // The clock's zone is two hours ahead.
    EXPECT_EQ(DateTime::Parse("2030-01-02T10:00:00Z"), DateTime::FromCivil(2030, 1, 2, 12, 0, 0));
    // 10:00 at +05:00 is 05:00 UTC, and two hours ahead of that is 07:00.
    EXPECT_EQ(DateTime::Parse("2030-01-02T10:00:00+05:00"), DateTime::FromCivil(2030, 1, 2, 7, 0, 0));
    // A negative offset is added to reach UTC: 11:30, then 13:30 local.
    EXPECT_EQ(DateTime::Parse("2030-01-02T10:00:00-01:30"), DateTime::FromCivil(2030, 1, 2, 13, 30, 0));
    EXPECT_EQ(DateTime::Parse("2030-01-02T10:00:00+5"), std::nullopt);
}

// Days count from Sunday as 0, so Monday is 1 and Thursday, the first day of 1970, is 4. The last
// check covers a date before 1970.
TEST(DateTimeParts, DayOfWeekAndDate) {
    const std::pair<DateTime, int> cases[] = {
        {DateTime::FromCivil(1970, 1, 1), 4}, {DateTime::FromCivil(2026, 3, 15, 23, 59, 59), 0},
        {DateTime::FromCivil(2026, 3, 16), 1}, {DateTime::FromCivil(2000, 2, 29, 6), 2},
    };
    for (auto [at, dow] : cases) EXPECT_EQ(at.DayOfWeek(), dow) << at.ToString();
    EXPECT_EQ(DateTime::FromCivil(2026, 3, 15, 23, 59, 59).Date(), DateTime::FromCivil(2026, 3, 15));
    EXPECT_EQ(DateTime::FromCivil(1960, 5, 6, 7, 8, 9).ToString(), "1960-05-06T07:08:09");
}

// ---- against a real time server ----

class TimeServerTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // With no offset, local time and UTC are the same here.
        engine().clock().SetLocalOffset(0);
    }
    void TearDown() override {
        TimeInfo::SetInstance(nullptr);
        NetTest::TearDown();
    }
    void Settings(const std::string& text) {
        std::filesystem::create_directories(host::DataFolder::Path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Load reads it.
        std::ofstream(host::DataFolder::File("network.json")) << text;
        fh::NetworkConfig::Load();
    }
    void ServerAt(const std::string& url) {
        Settings(nlohmann::json{{"TimeServerAddress", url}}.dump());
    }
    // Made the way the game makes it: on first ask; it wakes and asks at once.
    TimeInfo& Ask() {
        // The first call makes the instance, whose waking sends the request. StartGetData then
        // joins it, or is answered at once when offline.
        TimeInfo* t = TimeInfo::Instance();
        t->StartGetData(false, [this](const std::optional<TimeInfo::Response>& r) {
            ++answers;
            last = r;
        });
        return *t;
    }

    // Tells a failed answer from none yet, since last is empty in both cases.
    int answers = 0;
    std::optional<TimeInfo::Response> last;
};

TEST_F(TimeServerTest, AConfiguredServerIsAskedOverHttpAndItsTimeRunsOn) {
    TestServer server;
    server.Reply(R"({"code":0,"data":{"dateTime":"2031-05-06T07:08:09"}})");
    ServerAt(server.Url("/time.php"));
    // Read before Ask, because stepping frames until the reply comes moves the clock on from the
    // moment of sending.
    const std::int64_t sentAt = static_cast<std::int64_t>(host::Time().NowLocalSeconds());
    TimeInfo& t = Ask();
    EXPECT_TRUE(t.online);
    ASSERT_TRUE(StepUntil([&] { return answers > 0; }));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->code, 0);
    EXPECT_EQ(last->data.dateTime, DateTime::FromCivil(2031, 5, 6, 7, 8, 9));
    EXPECT_TRUE(t.IsDataFetched);

    const auto arrived = server.Arrived();
    ASSERT_EQ(arrived.size(), 1u) << "one request for the waking and the caller";
    EXPECT_EQ(arrived[0].path, "/time.php");
    EXPECT_EQ(arrived[0].contentType, "application/json");
    EXPECT_EQ(arrived[0].query, (std::map<std::string, std::string>{
                                    {"platform", "0"}, {"version", "1"}, {"ran", std::to_string(sentAt)}}));

    Step(64);  // a second of real time later the server's clock has moved on with ours
    EXPECT_EQ(t.GetCurrentDateTime(),
              DateTime::FromCivil(2031, 5, 6, 7, 8, 9).AddSeconds(host::Time().realTime - t.timeFetchedData));
    // Makes sure the equality above was checked with real time elapsed, not with a difference near
    // zero.
    EXPECT_GT(host::Time().realTime - t.timeFetchedData, 0.9);
}

TEST_F(TimeServerTest, AServerThatCannotBeReachedAnswersNothingAndTheLocalTimeServes) {
    std::string url;
    {
        // A server that really ran supplies the address, and leaving the block stops it, so the
        // request fails instead of being answered.
        TestServer gone;
        url = gone.Url("/time.php");
    }  // stopped: nothing listens there now
    ServerAt(url);
    TimeInfo& t = Ask();
    ASSERT_TRUE(StepUntil([&] { return answers > 0; }));
    EXPECT_FALSE(last.has_value());
    EXPECT_FALSE(t.IsDataFetched);
    EXPECT_FALSE(t.isWaitingResponse);
    EXPECT_TRUE(Logged("TimeInfo get data error: ")) << "the transport's error is logged";
    EXPECT_EQ(t.GetCurrentDateTime(), DateTime::LocalNow());
}

TEST_F(TimeServerTest, WithoutAConfiguredServerNothingLeavesTheMachine) {
    // The empty text means that no settings file is written in that pass; the second pass writes
    // one with an empty address. Both have to end offline.
    for (const char* settings : {"", R"({"TimeServerAddress":""})"}) {
        TimeInfo::SetInstance(nullptr);
        if (*settings) Settings(settings);
        // Compared with the count afterwards instead of with zero, so a request left running from
        // before does not matter.
        const std::size_t runningBefore = fh::FormPost::Running();
        answers = 0;
        TimeInfo& t = Ask();
        EXPECT_FALSE(t.online) << settings;
        EXPECT_EQ(fh::FormPost::Running(), runningBefore) << settings;
        EXPECT_EQ(answers, 1) << "answered at once";
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->data.dateTime, DateTime::LocalNow());
    }
}

}  // namespace
