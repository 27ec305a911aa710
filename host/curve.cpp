/*
 * Turns authored keys into a curve and evaluates it. FromPoints and FromJson gather keys with a
 * parallel list telling which ones brought slopes; Build sorts both together, AutoSlopes fills in
 * what was not given, and FromKeys stores the result. Evaluate relies on that ascending time order
 * for its binary search. A curve without keys evaluates to 0.
 */
#include "host/curve.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

namespace host {

namespace {

// Needs keys sorted by time, since the neighbours by index must be the neighbours in time. Keys
// (0, 0), (1, 2), (2, 2) get slopes 2, 1 and 0: the ends use their one neighbour, the middle one
// (2 - 0) / (2 - 0). Neighbours at the same time give slope 0 instead of a division by zero.
void AutoSlopes(std::vector<AnimationCurve::Key>& k, const std::vector<bool>& given) {
    const std::size_t n = k.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (given[i]) continue;
        float slope = 0;
        if (n > 1) {
            const std::size_t a = i == 0 ? 0 : i - 1, b = i + 1 == n ? n - 1 : i + 1;
            const float dt = k[b].time - k[a].time;
            slope = dt > 0 ? (k[b].value - k[a].value) / dt : 0;
        }
        k[i].inTangent = k[i].outTangent = slope;
    }
}

// Sorts indexes rather than keys, so that each key keeps its own flag in `given`. The sort is
// stable: keys at the same time keep their authored order, which makes a step.
AnimationCurve Build(std::vector<AnimationCurve::Key> keys, std::vector<bool> given) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].time < keys[b].time; });
    std::vector<AnimationCurve::Key> sorted;
    std::vector<bool> sortedGiven;
    for (std::size_t i : order) {
        sorted.push_back(keys[i]);
        sortedGiven.push_back(given[i]);
    }
    AutoSlopes(sorted, sortedGiven);
    return AnimationCurve::FromKeys(std::move(sorted));
}

// A missing, non-numeric or non-finite entry gives nullopt, so the caller treats all three alike.
std::optional<float> Finite(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const float v = it->get<float>();
    return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

}  // namespace

AnimationCurve AnimationCurve::FromKeys(std::vector<Key> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    AnimationCurve c;
    c.keys_ = std::move(keys);
    return c;
}

AnimationCurve AnimationCurve::FromPoints(std::vector<std::pair<float, float>> points) {
    std::vector<Key> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    return Build(std::move(keys), std::vector<bool>(points.size(), false));
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& j, const std::string& where) {
    std::vector<Key> keys;
    std::vector<bool> given;
    if (!j.is_array()) {
        std::cerr << "curve: " << where << ": a curve is a list of keys\n";
        return {};
    }
    for (const auto& k : j) {
        if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) {
            const float t = k[0].get<float>(), v = k[1].get<float>();
            if (std::isfinite(t) && std::isfinite(v)) {
                keys.push_back({t, v, 0, 0});
                given.push_back(false);
                continue;
            }
        } else if (k.is_object()) {
            const auto t = Finite(k, "time"), v = Finite(k, "value");
            const auto in = Finite(k, "inTangent"), out = Finite(k, "outTangent");
            if (t && v) {
                // One slope given alone serves for both sides, and the key then counts as given,
                // so AutoSlopes leaves it as it is.
                keys.push_back({*t, *v, in.value_or(out.value_or(0)), out.value_or(in.value_or(0))});
                given.push_back(in || out);
                continue;
            }
        }
        std::cerr << "curve: " << where << ": a key is [time, value] or {\"time\", \"value\"[, slopes]}\n";
    }
    return Build(std::move(keys), std::move(given));
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    // Written as a negation so that a NaN time also ends here and does not reach the search.
    if (!(t > keys_.front().time)) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The first key later than t. The two tests above put t inside the span, so it exists and has
    // a key before it.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Key& k) { return x < k.time; });
    const Key& b = *hi;
    const Key& a = *(hi - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Slopes are per unit of time, while s runs from 0 to 1 over the segment, hence the factor dt
    // on both tangents.
    const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

// An empty curve gives an empty function, which the caller must test before calling. The lambda
// holds its own copy, so it may outlive this curve. With keys from time 2 to 6, t = 0.5 reads the
// curve at 4.
std::function<float(float)> AnimationCurve::AsEasing() const {
    if (keys_.empty()) return {};
    AnimationCurve copy = *this;
    return [copy](float t) {
        const float span = copy.EndTime() - copy.StartTime();
        return copy.Evaluate(copy.StartTime() + t * span);
    };
}

}  // namespace host
