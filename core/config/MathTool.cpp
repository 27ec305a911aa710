/*
 * Reads a position out of text and draws a key by weight. Position text loses its brackets, is cut
 * at commas, and its first three parts are trimmed and converted one by one; the first part that
 * fails is reported and ends the read, so a half-read vector is not returned.
 */
#include "core/config/MathTool.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"

namespace fh {

namespace {

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// from_chars skips no blanks and takes no leading plus, so both are removed first. The whole part
// must be used up: "1.5x" stops at the x and is refused. "inf" and "nan" do parse, hence the
// finite check.
std::optional<float> ReadDecimal(const std::string& part) {
    std::string t = Trim(part);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    float v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void Report(const std::string& source, const std::string& what) {
    DebugUtils::ContentError(source.empty() ? std::string("position text") : source, what);
}

}  // namespace

std::optional<host::Vec3> MathTool::GetVec3ByString(const std::string& str, const std::string& source) {
    std::string s;
    s.reserve(str.size());
    for (char c : str)
        if (c != '(' && c != ')') s += c;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto comma = s.find(',', start);
        // Empty parts are kept: "1,,3" gives "1", "" and "3", and the empty one then fails as a
        // number.
        parts.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 3) {
        Report(source, "\"" + str + "\" is not a position: three numbers are needed");
        return std::nullopt;
    }
    float v[3];
    for (int i = 0; i < 3; ++i) {
        auto d = ReadDecimal(parts[i]);
        if (!d) {
            Report(source, "\"" + str + "\" is not a position: \"" + Trim(parts[i]) + "\" is not a number");
            return std::nullopt;
        }
        v[i] = *d;
    }
    return host::Vec3{v[0], v[1], v[2]};
}

std::string MathTool::GetRandomKeyFromWeightDict(const std::map<std::string, int>& dict) {
    std::int64_t total = 0;
    for (const auto& [key, weight] : dict)
        if (weight > 0) total += weight;
    if (total <= 0) return "None";
    // With weights a=2 and b=3 the draw is 1 to 5: 1 and 2 give a, 3 to 5 give b. Starting at 0
    // would favour the first key.
    std::uniform_int_distribution<std::int64_t> pick(1, total);
    const std::int64_t r = pick(host::Engine::Get().rng().Engine());
    std::int64_t running = 0;
    for (const auto& [key, weight] : dict) {
        // Must skip the same keys the total left out, or the running sum would no longer match the
        // drawn range.
        if (weight <= 0) continue;
        running += weight;
        if (running >= r) return key;
    }
    return "None";
}

}  // namespace fh
