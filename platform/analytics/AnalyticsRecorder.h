#pragma once
// Analytics events as JSON lines in "analytics.log" in the data folder.
#include <map>
#include <string>

namespace fh {

class AnalyticsRecorder final {
public:
    AnalyticsRecorder() = delete;
    static void Event(const std::string& name, const std::map<std::string, std::string>& attributes = {});
    static void SetUserLevel(int level);
};

}  // namespace fh
