#include "platform/analytics/AnalyticsRecorder.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "host/platform.h"

namespace fh {

static void Append(const nlohmann::json& line) {
    std::ofstream out(host::DataFolder::File("analytics.log"), std::ios::app);
    // Attribute texts may hold anything (player names): bad UTF-8 is replaced, never thrown.
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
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
