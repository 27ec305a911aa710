#pragma once
// The names of the analytics events written to a data folder's log, in order.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> AnalyticsEventNames(const std::filesystem::path& dataDir) {
    std::vector<std::string> names;
    std::ifstream in(dataDir / "analytics.log");
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("\"event\":\"");
        if (at == std::string::npos) continue;
        const auto from = at + 9;
        names.push_back(line.substr(from, line.find('"', from) - from));
    }
    return names;
}
