/*
 * Keeps one stored time answer and the real time at which it was stored, and derives the current
 * time, week texts and countdowns from that pair. StartGetData queues the caller and then answers
 * from the stored value, from the local clock when offline, or through the GetData routine, which
 * polls a request once a frame. Each path ends in ProcessCallbacks, which empties the queue. The
 * response and timeFetchedData must change together, or the derived time jumps.
 */
#include "platform/server/TimeInfo.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/templates.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"

namespace fh::Utils {

HOST_REGISTER_BEHAVIOUR(TimeInfo);

namespace {

// Adapts a FormPost to the Request interface. It shares ownership, so the GET stays alive as long
// as the routine polling it holds the request.
class HttpRequest final : public TimeInfo::Request {
public:
    explicit HttpRequest(std::shared_ptr<FormPost> get) : get_(std::move(get)) {}
    bool Done() const override { return get_->Done(); }
    std::string Error() const override { return get_->Error(); }
    std::string Body() const override { return get_->Body(); }

private:
    std::shared_ptr<FormPost> get_;
};

}  // namespace

TimeInfo::Transport TimeInfo::HttpTransport() {
    return [](const std::string& url, const Headers& headers) -> std::shared_ptr<const Request> {
        return std::make_shared<HttpRequest>(FormPost::StartGet(url, headers));
    };
}

// A function-local static, built on first use, so SetTransport works however early it is called.
TimeInfo::Transport& TimeInfo::transport_() {
    static Transport t = HttpTransport();
    return t;
}

double TimeInfo::SinceStart() { return host::Time().realTime; }

// A missing member, or one of the wrong type, leaves the field at its present value.
void TimeInfo::Configure(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    if (auto it = settings.find("webServiceUrl"); it != settings.end() && it->is_string())
        webServiceUrl = it->get<std::string>();
    if (auto it = settings.find("online"); it != settings.end() && it->is_boolean()) online = it->get<bool>();
}

void TimeInfo::OnWake() {
    // Nothing leaves the machine unless a server is configured: the default settings are offline.
    if (!NetworkConfig::TimeServerAddress.empty()) {
        webServiceUrl = NetworkConfig::TimeServerAddress;
        online = true;
    }
    // The address and the online flag must be set before this call, because StartGetData reads the
    // flag at once to choose between server and local clock.
    StartGetData(true, [](const std::optional<Response>&) {});
    if (!object().parent()) host::Engine::Get().KeepAcrossScenes(object());
}

// The callback is queued before any branch, so all paths answer through the same list; an empty
// one is accepted and not queued. Without forceRenew a stored answer is enough. With it, the
// offline path reads the local clock again, and the online path starts a request unless one is
// already running.
void TimeInfo::StartGetData(bool forceRenew, Callback callback) {
    if (callback) waitingCallbacks.push_back(std::move(callback));
    if (!forceRenew && response) {
        ProcessCallbacks(response);
        return;
    }
    if (!online) {
        response = Response{0, Data{DateTime::LocalNow()}};
        timeFetchedData = SinceStart();
        ProcessCallbacks(response);
        return;
    }
    if (!isWaitingResponse) {
        isWaitingResponse = true;  // set at once, so a second caller in the same frame waits on this request
        StartRoutine(GetData());
    }
}

void TimeInfo::ProcessCallbacks(const std::optional<Response>& answer) {
    // A copy: a callback may ask again and so change the stored answer.
    const std::optional<Response> given = answer;
    while (!waitingCallbacks.empty()) {
        // Taken off the list before the call, so the callback may push new entries safely; this
        // loop then runs those too, with the same answer.
        Callback cb = std::move(waitingCallbacks.back());
        waitingCallbacks.pop_back();
        cb(given);
    }
}

std::optional<TimeInfo::Response> TimeInfo::ReadAnswer(const std::string& body, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing inside the routine.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) {
        error = "the reply is not JSON";
        return std::nullopt;
    }
    if (!j.is_object() || !j.contains("code")) {
        error = "the reply has no member \"code\"";
        return std::nullopt;
    }
    const auto& code = j["code"];
    // The bound comes before the cast to int below, since converting a double outside int's range
    // is undefined.
    if (!code.is_number() || !std::isfinite(code.get<double>()) || std::fabs(code.get<double>()) > 2147483647.0) {
        error = "the member \"code\" is not a whole number";
        return std::nullopt;
    }
    auto data = j.find("data");
    if (data == j.end() || !data->is_object() || !data->contains("dateTime") || !(*data)["dateTime"].is_string()) {
        error = "the reply has no text member \"dateTime\" in \"data\"";
        return std::nullopt;
    }
    auto when = DateTime::Parse((*data)["dateTime"].get<std::string>());
    if (!when) {
        error = "the member \"dateTime\" is not a date and time";
        return std::nullopt;
    }
    return Response{static_cast<int>(code.get<double>()), Data{*when}};
}

// Runs one request from start to callbacks. Failures of any kind, whether no transport, a timeout,
// an HTTP error or an unreadable reply, give the callbacks nothing and leave the stored answer as
// it was.
host::Routine TimeInfo::GetData() {
    // The last parameter works before the first answer too, because the current time then falls
    // back to the local clock.
    const std::string url = fmt::format("{}?platform={}&version={}&ran={}", webServiceUrl, 0, version, GetCurrentTotalSeconds());
    isWaitingResponse = true;
    timeStartFetchData = SinceStart();
    DebugUtils::PlatformLog(LogType::Log, "TimeInfo start get data: " + url);
    std::shared_ptr<const Request> request;
    // An empty transport leaves the request null, which skips the wait and ends in the "no HTTP
    // client" branch.
    if (auto& transport = transport_()) request = transport(url, {{"Content-Type", "application/json"}});

    // Real frame time: a paused game (time scale 0) still times out.
    double waited = 0;
    while (request && !request->Done()) {
        co_await host::NextFrame{};
        waited += host::Time().unscaledDeltaTime;
        // With frames of 0.25 s the loop gives up after 40 of them.
        if (waited >= TimeoutSeconds) {
            DebugUtils::PlatformLog(LogType::Log, "TimeInfo Error: Timeout 10s");
            break;
        }
    }

    // Asked again after the loop, so a reply that arrives in the very frame that reaches the limit
    // still counts.
    const bool done = request && request->Done();
    const std::string error = !request ? "no HTTP client" : (done ? request->Error() : "timed out");
    if (request) DebugUtils::PlatformLog(LogType::Log, request->Body());
    if (done && error.empty()) {
        std::string readError;
        if (auto answer = ReadAnswer(request->Body(), readError)) {
            // Only a later time replaces a stored one. Otherwise the old answer and its
            // timeFetchedData both stay, and the callbacks receive that old answer.
            if (!response) {
                response = answer;
                timeFetchedData = SinceStart();
            } else if (response->data.dateTime < answer->data.dateTime) {
                DebugUtils::PlatformLog(LogType::Log, "TimeInfo renew data");
                response = answer;
                timeFetchedData = SinceStart();
            }
            DebugUtils::PlatformLog(LogType::Log, fmt::format("TimeInfo data: code {} dateTime {}", response->code,
                                                              response->data.dateTime.ToString()));
            IsDataFetched = true;
            ProcessCallbacks(response);
        } else {
            DebugUtils::PlatformLog(LogType::Log, "TimeInfo request data error: " + readError);
            ProcessCallbacks(std::nullopt);
        }
    } else {
        DebugUtils::PlatformLog(LogType::Log,
                                fmt::format("TimeInfo get data error: {0} ||| isDone: {1}", error, done ? "True" : "False"));
        ProcessCallbacks(std::nullopt);
    }
    // Cleared after the callbacks, so one that asks for a renewal is served by the loop still
    // running instead of starting a second request.
    isWaitingResponse = false;
}

DateTime TimeInfo::GetCurrentDateTime() const {
    if (!response) return DateTime::LocalNow();
    // An answer of 12:00:00 stored at 50 s of real time reads as 12:00:30 when the real time is 80
    // s.
    return response->data.dateTime.AddSeconds(SinceStart() - timeFetchedData);
}

std::int64_t TimeInfo::GetCurrentTotalSeconds() const {
    return static_cast<std::int64_t>(std::llround(GetCurrentDateTime().UnixSeconds()));
}

std::int64_t TimeInfo::GetCurrentTotalMilliseconds() const {
    return static_cast<std::int64_t>(std::llround(GetCurrentDateTime().UnixSeconds() * 1000.0));
}

// Turns a count from GetCurrentTotalSeconds back into a date and time; 86400 gives midnight of the
// second day of 1970.
DateTime TimeInfo::GetTotalSecondsDateTime(std::int64_t seconds) {
    return {DateTime::kUnixEpochTicks + seconds * kTicksPerSecond};
}

std::string TimeInfo::GetWeekRangeString(DateTime date) {
    const int dow = date.DayOfWeek();
    // Weeks start on Monday, but Sunday is day 0 and must go back six days to its own week's
    // Monday. Wednesday, day 3, goes back two: Wednesday 15 May gives 13 to 19 May, so the text
    // begins "13051905".
    const DateTime start = date.AddDays(dow == 0 ? -6 : -(dow - 1));
    const DateTime end = start.AddDays(6);
    const auto s = start.Civil(), e = end.Civil();
    return fmt::format("{:02}{:02}{:02}{:02}{}", s.day, s.month, e.day, e.month, e.year);
}

std::string TimeInfo::GetCurrentWeekRangeString() const { return GetWeekRangeString(GetCurrentDateTime()); }

std::string TimeInfo::GetPreviousWeekRangeString() const {
    // Seven days back is the same weekday one week earlier, so the range is the whole previous
    // week from whichever day it is asked.
    return GetWeekRangeString(GetCurrentDateTime().AddDays(-7));
}

TimeSpan TimeInfo::GetTournamentTimeleft() const {
    const DateTime now = GetCurrentDateTime();
    // Monday gives 6 and Wednesday 4. The remainder turns Sunday's 7 into 0, so on a Sunday the
    // end is that same day.
    const int toSunday = (7 - now.DayOfWeek()) % 7;
    const DateTime end = now.Date().AddDays(toSunday).AddSeconds(86399);
    return end - now;
}

double TimeInfo::GetTournamentTimeleftInSecond() const { return TotalSeconds(GetTournamentTimeleft()); }

// Each overload fills its largest part and passes the span on to the next shorter one. 90061
// seconds give 1 day, 1 hour, 1 minute and 1 second. The parts are remainders, so the overload
// without days shows 25 hours as 1.
void TimeInfo::CountDownTimer(TimeSpan span, int& days, int& hours, int& minutes, int& seconds) {
    days = SpanDays(span);
    CountDownTimer(span, hours, minutes, seconds);
}

void TimeInfo::CountDownTimer(TimeSpan span, int& hours, int& minutes, int& seconds) {
    hours = SpanHours(span);
    CountDownTimer(span, minutes, seconds);
}

void TimeInfo::CountDownTimer(TimeSpan span, int& minutes, int& seconds) {
    minutes = SpanMinutes(span);
    seconds = SpanSeconds(span);
}

}  // namespace fh::Utils
