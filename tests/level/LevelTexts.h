#pragma once
// Small level texts made to measure: boards of random colours with column paths, split into areas of
// rows from the top down.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace level_texts {

struct BoardShape {
    int width = 5;
    int height = 5;
    int areas = 1;  // equal bands of rows, area 0 at the top
};

inline nlohmann::json Board(const BoardShape& s) {
    nlohmann::json areas = nlohmann::json::array();
    const int rows = s.height / s.areas;
    for (int k = 0; k < s.areas; ++k) {
        const int top = s.height - 1 - k * rows;
        const int bottom = k == s.areas - 1 ? 0 : top - rows + 1;
        areas.push_back({{"index", k}, {"start", {{"x", 0}, {"y", top}}}, {"end", {{"x", s.width - 1}, {"y", bottom}}}});
    }
    nlohmann::json paths = nlohmann::json::array();
    for (int x = 0; x < s.width; ++x) {
        nlohmann::json v = nlohmann::json::array();
        for (int y = s.height - 1; y >= 0; --y) v.push_back({{"x", x}, {"y", y}});
        paths.push_back({{"v", v}});
    }
    return {{"width", s.width},
            {"height", s.height},
            {"areaList", areas},
            {"pathList", paths},
            {"transList", nlohmann::json::array()},
            {"createrList", nlohmann::json::array()},
            {"map", std::vector<int>(static_cast<std::size_t>(s.width * s.height), 0)}};
}

// A level of the given boards; targets default to 10 pieces of colour 1.
inline std::string Level(const std::vector<BoardShape>& boards, std::vector<int> targets = {10}, int hard = 0) {
    nlohmann::json b = nlohmann::json::array();
    for (const BoardShape& s : boards) b.push_back(Board(s));
    return nlohmann::json{{"move", 20},
                          {"hard", hard},
                          {"probabilityList", {1, 1, 1, 1, 1, 0, 0}},
                          {"skillProbabilityList", nlohmann::json::array()},
                          {"targetList", targets},
                          {"boardData", b}}
        .dump();
}

}  // namespace level_texts
