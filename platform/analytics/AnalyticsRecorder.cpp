/*
 * Writes analytics events to a local log, one JSON object per line. Each public method builds an
 * object whose key names the kind of record and passes it to Append, which writes it to the data
 * folder. A failed write loses that record and never reaches the caller.
 */
#include "platform/analytics/AnalyticsRecorder.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/platform.h"
#include "host/resources.h"

namespace fh {

// Line breaks inside texts are escaped by dump, so a record always stays on one line.
static void Append(const nlohmann::json& line) {
    // Attribute texts may hold anything (player names): bad UTF-8 is replaced, never thrown.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::string path = host::DataFolder::File(AnalyticsRecorder::kLogFile);
    std::string error;
    if (host::AppendFile(path, text, AnalyticsRecorder::kMaxLogBytes, &error)) return;
    // Once per run: a log that cannot be written would otherwise repeat the line at every event.
    static std::atomic<bool> reported{false};
    // exchange returns the previous value, so of several threads failing together just one goes on
    // to report.
    if (reported.exchange(true)) return;
    // Drops a leading path, which ContentError is given separately: "a.log: disk full" for path
    // "a.log" becomes "disk full", the 2 skipping the colon and space.
    const std::string what = error.rfind(path + ": ", 0) == 0 ? error.substr(path.size() + 2) : error;
    DebugUtils::ContentError(path, what + "; analytics events are not recorded");
}

void AnalyticsRecorder::Start(const std::string& appKey, const std::string& channel) {
    Append(nlohmann::json{{"start", {{"appKey", appKey}, {"channel", channel}}}});
}

void AnalyticsRecorder::Event(const std::string& name, const Attributes& attributes) {
    Append(nlohmann::json{{"event", name}, {"attributes", attributes}});
}

// The number sits beside the attributes, not among them, so it cannot clash with an attribute's
// name.
void AnalyticsRecorder::Event(const std::string& name, const Attributes& attributes, long long number) {
    Append(nlohmann::json{{"event", name}, {"attributes", attributes}, {"number", number}});
}

// Pay(6, 2, 60) writes {"pay":{"cash":6.0,"coins":60.0,"source":2}}: keys come out sorted, and a
// cash or coins value that is not finite becomes null.
void AnalyticsRecorder::Pay(double cash, int source, double coins) {
    Append(nlohmann::json{{"pay", {{"cash", cash}, {"source", source}, {"coins", coins}}}});
}

void AnalyticsRecorder::Buy(const std::string& item, int amount, double price) {
    Append(nlohmann::json{{"buy", {{"item", item}, {"amount", amount}, {"price", price}}}});
}

// Same shape as Buy; only the outer key tells the two apart.
void AnalyticsRecorder::Use(const std::string& item, int amount, double price) {
    Append(nlohmann::json{{"use", {{"item", item}, {"amount", amount}, {"price", price}}}});
}

void AnalyticsRecorder::FailLevel(const std::string& level) { Append(nlohmann::json{{"failLevel", level}}); }

// Written as a bare number, 12, where FailLevel writes its level as a quoted text, "12".
void AnalyticsRecorder::SetUserLevel(int level) { Append(nlohmann::json{{"setUserLevel", level}}); }

}  // namespace fh
