#pragma once
// The server's time, with the week and countdown texts built on it. Offline (the default) it is
// the game clock's local time. Made when something first asks for the instance; nothing does yet.
//
// Scene settings: "webServiceUrl" (the time server, none by default) and "online" (false). A time
// server named in network.json (NetworkConfig::TimeServerAddress) takes their place when the
// component wakes: it asks that server. Requests are HTTP GETs unless a test sets another transport.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/routine.h"
#include "platform/sdk/UtilsSingleton.h"
#include "platform/server/DateTime.h"
#include "platform/server/TimeSpan.h"

namespace fh::Utils {

class TimeInfo final : public Singleton<TimeInfo> {
public:
    struct Data {
        DateTime dateTime;
    };
    struct Response {
        int code = 0;
        Data data;
    };
    // Called with the stored answer, or with nothing when a request failed.
    using Callback = std::function<void(const std::optional<Response>&)>;

    // One GET as the HTTP layer runs it, polled here once a frame.
    class Request {
    public:
        virtual ~Request() = default;
        virtual bool Done() const = 0;
        // Empty: a reply arrived and its status is fine.
        virtual std::string Error() const = 0;
        virtual std::string Body() const = 0;
    };
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // Starts a GET; nullptr when none can be started. An empty transport fails every request at once.
    using Transport = std::function<std::shared_ptr<const Request>(const std::string& url, const Headers& headers)>;
    static void SetTransport(Transport transport) { transport_() = std::move(transport); }
    // The game's transport (the default): GETs through the HTTP layer of the uploads.
    static Transport HttpTransport();

    static constexpr double TimeoutSeconds = 10;

    std::string webServiceUrl;
    bool online = false;
    std::optional<Response> response;
    double timeFetchedData = 0;
    double timeStartFetchData = 0;
    bool isWaitingResponse = false;
    bool IsDataFetched = false;
    std::vector<Callback> waitingCallbacks;

    int Version() const { return version; }

    void Configure(const nlohmann::json& settings) override;
    void OnWake() override;

    void StartGetData(bool forceRenew, Callback callback);
    // Pops every waiting callback, the last pushed first, and calls it with `answer`.
    void ProcessCallbacks(const std::optional<Response>& answer);
    host::Routine GetData();

    // The stored answer's time moved on by the real time since it was stored; the local time
    // without one.
    DateTime GetCurrentDateTime() const;
    std::int64_t GetCurrentTotalSeconds() const;
    std::int64_t GetCurrentTotalMilliseconds() const;
    static DateTime GetTotalSecondsDateTime(std::int64_t seconds);

    // "ddMMddMMyyyy": the Monday and Sunday of the date's week, then the Sunday's year.
    static std::string GetWeekRangeString(DateTime date);
    std::string GetCurrentWeekRangeString() const;
    std::string GetPreviousWeekRangeString() const;
    // Until 23:59:59 of the Sunday that ends the current week.
    TimeSpan GetTournamentTimeleft() const;
    double GetTournamentTimeleftInSecond() const;

    static void CountDownTimer(TimeSpan span, int& days, int& hours, int& minutes, int& seconds);
    static void CountDownTimer(TimeSpan span, int& hours, int& minutes, int& seconds);
    static void CountDownTimer(TimeSpan span, int& minutes, int& seconds);

private:
    static Transport& transport_();
    static double SinceStart();
    // Reads a reply body; an error text when it is not an answer.
    static std::optional<Response> ReadAnswer(const std::string& body, std::string& error);

    int version = 1;
};

}  // namespace fh::Utils
