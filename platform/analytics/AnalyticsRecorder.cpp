#include "platform/analytics/AnalyticsRecorder.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/platform.h"
#include "host/resources.h"

namespace fh {

static void Append(const nlohmann::json& line) {
    const std::string path = host::DataFolder::File("analytics.log");
    std::string error;
    // Attribute texts may hold anything (player names): bad UTF-8 is replaced, never thrown.
    if (host::AppendFile(path, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        return;
    static std::atomic<bool> told{false};  // once, not at every event
    if (!told.exchange(true)) DebugUtils::ContentError(path, error + "; the analytics events are not recorded");
}

void AnalyticsRecorder::Start(const std::string& appKey, const std::string& channel) {
    Append(nlohmann::json{{"start", {{"appKey", appKey}, {"channel", channel}}}});
}

void AnalyticsRecorder::Event(const std::string& name, const Attributes& attributes) {
    Append(nlohmann::json{{"event", name}, {"attributes", attributes}});
}

void AnalyticsRecorder::Event(const std::string& name, const Attributes& attributes, long long number) {
    Append(nlohmann::json{{"event", name}, {"attributes", attributes}, {"number", number}});
}

void AnalyticsRecorder::Pay(double cash, int source, double coins) {
    Append(nlohmann::json{{"pay", {{"cash", cash}, {"source", source}, {"coins", coins}}}});
}

void AnalyticsRecorder::Buy(const std::string& item, int amount, double price) {
    Append(nlohmann::json{{"buy", {{"item", item}, {"amount", amount}, {"price", price}}}});
}

void AnalyticsRecorder::Use(const std::string& item, int amount, double price) {
    Append(nlohmann::json{{"use", {{"item", item}, {"amount", amount}, {"price", price}}}});
}

void AnalyticsRecorder::FailLevel(const std::string& level) { Append(nlohmann::json{{"failLevel", level}}); }

void AnalyticsRecorder::SetUserLevel(int level) { Append(nlohmann::json{{"setUserLevel", level}}); }

}  // namespace fh
