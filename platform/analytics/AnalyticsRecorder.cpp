#include "platform/analytics/AnalyticsRecorder.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "host/platform.h"

namespace fh {

static void Append(const nlohmann::json& line) {
    std::ofstream out(host::DataFolder::File("analytics.log"), std::ios::app);
    if (out) out << line.dump() << "\n";
}

void AnalyticsRecorder::Event(const std::string& name, const std::map<std::string, std::string>& attributes) {
    nlohmann::json j{{"event", name}, {"attributes", attributes}};
    Append(j);
}

void AnalyticsRecorder::SetUserLevel(int level) { Append(nlohmann::json{{"setUserLevel", level}}); }

}  // namespace fh
