#pragma once
// The analytics SDK's calls, recorded as JSON lines in "analytics.log" in the data folder: the start,
// every event with its attributes, and the pay, buy, use, fail-level and user-level calls. A log
// about to pass kMaxLogBytes is moved to "analytics.log.1" (one older log is kept) and begun anew.
#include <cstddef>
#include <map>
#include <string>

namespace fh {

class AnalyticsRecorder final {
public:
    AnalyticsRecorder() = delete;
    using Attributes = std::map<std::string, std::string>;
    static constexpr const char* kLogFile = "analytics.log";
    static constexpr std::size_t kMaxLogBytes = std::size_t{1} << 20;
    // {"start":{"appKey":..,"channel":..}}
    static void Start(const std::string& appKey, const std::string& channel);
    // {"event":..,"attributes":{..}}
    static void Event(const std::string& name, const Attributes& attributes = {});
    // {"event":..,"attributes":{..},"number":n}
    static void Event(const std::string& name, const Attributes& attributes, long long number);
    // {"pay":{"cash":..,"source":..,"coins":..}}
    static void Pay(double cash, int source, double coins);
    // {"buy":{"item":..,"amount":..,"price":..}}
    static void Buy(const std::string& item, int amount, double price);
    // {"use":{"item":..,"amount":..,"price":..}}
    static void Use(const std::string& item, int amount, double price);
    // {"failLevel":"12"}
    static void FailLevel(const std::string& level);
    // {"setUserLevel":1}
    static void SetUserLevel(int level);
};

}  // namespace fh
