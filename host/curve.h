#pragma once
// An animation curve: keys of (time, value) with optional in and out slopes, evaluated by cubic
// Hermite segments. Before the first key it holds the first value, after the last the last one.
// A key without slopes takes the slope through its neighbours (one-sided at the ends), so a few
// keys make a smooth curve.
//
// As template data: a list of keys, each [time, value] or
//   { "time": 0, "value": 1, "inTangent": 0, "outTangent": 0 }.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace host {

class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
    };

    AnimationCurve() = default;
    // Keys in any order; they are sorted by time. Keys without slopes get the automatic ones.
    static AnimationCurve FromPoints(std::vector<std::pair<float, float>> points);
    static AnimationCurve FromKeys(std::vector<Key> keys);
    // Reads the list above; a malformed key is reported with `where` and skipped.
    static AnimationCurve FromJson(const nlohmann::json& keys, const std::string& where);

    float Evaluate(float time) const;
    bool empty() const { return keys_.empty(); }
    const std::vector<Key>& keys() const { return keys_; }
    float StartTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0 : keys_.back().time; }
    // The curve as a tween easing over [0, 1] (t mapped onto the curve's own time span).
    std::function<float(float)> AsEasing() const;

private:
    std::vector<Key> keys_;
};

}  // namespace host
