/*
 * Turns step strings into lists of entries and plays them on an object as a coroutine.
 * ParseAnimSteps splits the text into steps and entries, and ParseEntry yields either an entry or
 * the reason for leaving it out. PlayAnimSteps starts each step's tweens without waiting for them
 * one by one, and holds the next step back with a closing wait. ItemStepTime works out a step's
 * length separately, by its own rule.
 */
#include "castle/items/StepAnimation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/debug/DebugUtils.h"
#include "host/object_tweens.h"

namespace fh {

namespace {

// Splits at `by`, leaving out the empty parts.
std::vector<std::string_view> Parts(std::string_view text, char by) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    // When the text is used up, from becomes size + 1 and ends the loop; "a;;b" gives "a" and "b".
    while (from <= text.size()) {
        std::size_t to = text.find(by, from);
        if (to == std::string_view::npos) to = text.size();
        if (to > from) out.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal number with blanks around it allowed; "+" and "-" signs; nothing else.
std::optional<float> Number(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is removed by hand; the check after it
    // keeps "+-2" from passing as -2.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be used up, so "1.5x" fails; "inf" and "nan" do parse, and are turned
    // away by the finite check.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A parsed entry, or the reason it is malformed.
struct Parsed {
    std::optional<StepEntry> entry;
    std::string problem;
};

Parsed ParseEntry(std::string_view e) {
    StepEntry out;
    // Reading the first character relies on the caller: entries are never empty and start with S,
    // M, R or D, which is why the last case below can be taken as Rotate.
    if (e.front() == 'D') {
        out.kind = StepEntry::Kind::Pause;
        const auto t = Number(e.substr(1));
        if (!t) return {std::nullopt, "the pause is no number"};
        if (*t < 0) return {std::nullopt, "a negative time"};
        out.time = *t;
        return {out, {}};
    }
    out.kind = e.front() == 'S' ? StepEntry::Kind::Scale : e.front() == 'M' ? StepEntry::Kind::Move : StepEntry::Kind::Rotate;
    const std::size_t open = e.find('(');
    const std::size_t close = open == std::string_view::npos ? open : e.find(')', open + 1);
    // The last test rejects a closing bracket ahead of the opening one, as in "S)(1,1,1)1".
    if (open == std::string_view::npos || close == std::string_view::npos || e.find(')') < open)
        return {std::nullopt, "no (x,y,z) in brackets"};
    std::vector<std::string_view> numbers;
    std::string_view inside = e.substr(open + 1, close - open - 1);
    // Parts is not used here because it drops empty pieces: "1,,2,3" would pass as 1, 2, 3,
    // whereas here the empty second piece is reported as no number.
    for (std::size_t from = 0;;) {
        const std::size_t comma = inside.find(',', from);
        numbers.push_back(inside.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (numbers.size() < 3) return {std::nullopt, "fewer than three numbers in the brackets"};
    float v[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto n = Number(numbers[static_cast<std::size_t>(i)]);
        if (!n) return {std::nullopt, "\"" + std::string(numbers[static_cast<std::size_t>(i)]) + "\" is no number"};
        v[i] = *n;
    }
    out.vector = {v[0], v[1], v[2]};
    std::string_view rest = e.substr(close + 1);
    // Cuts at a further bracket, so "S(1,1,1)0.5)x" has the time 0.5.
    rest = rest.substr(0, rest.find(')'));
    const auto t = Number(rest);
    if (!t) return {std::nullopt, "the time is no number"};
    if (*t < 0) return {std::nullopt, "a negative time"};
    out.time = *t;
    return {out, {}};
}

}  // namespace

std::vector<AnimStep> ParseAnimSteps(const std::string& text, const std::string& where) {
    std::vector<AnimStep> steps;
    for (std::string_view stepText : Parts(text, ';')) {
        AnimStep step;
        for (std::string_view e : Parts(stepText, '|')) {
            const char kind = e.front();
            if (kind != 'S' && kind != 'M' && kind != 'R' && kind != 'D') continue;
            Parsed p = ParseEntry(e);
            if (p.entry) step.push_back(*p.entry);
            else DebugUtils::ContentError(where, "animation step \"" + std::string(e) + "\" left out: " + p.problem);
        }
        if (!step.empty()) steps.push_back(std::move(step));
    }
    return steps;
}

float ItemStepTime(const AnimStep& step) {
    float t = 0;
    // For S 0.5, D 0.3, M 0.2 the time goes 0.5, 0.8, 0.8: the pause adds to it, and the shorter
    // tween does not raise it.
    for (const StepEntry& e : step) t = e.kind == StepEntry::Kind::Pause ? t + e.time : std::max(t, e.time);
    return t;
}

// The steps are taken by value so that the coroutine owns them; the loops below hold references
// into them across each wait.
host::Routine PlayAnimSteps(host::Ref<host::Object> target, std::vector<AnimStep> steps, StepPlayback how) {
    co_await host::NextFrame();
    // The target may go during a wait or a callback, so it is checked again after each; an early
    // end skips onEnd.
    if (!target) co_return;
    if (how.onBegin) how.onBegin();
    if (!target) co_return;
    // Both bases are taken once for the whole run, so steps do not build on each other: two steps
    // of S(2,2,2) end at twice the base scale, not four times.
    const host::Vec3 scaleBase = how.scaleBase ? *how.scaleBase : target->localScale();
    const host::Vec3 moveBase = how.moveBase ? *how.moveBase : target->position();
    for (const AnimStep& step : steps) {
        float longest = 0, cumulative = 0;
        for (const StepEntry& e : step) {
            if (e.kind == StepEntry::Kind::Pause) {
                // A pause counts only when longer than the wait so far: after a tween of 0.5, a
                // pause of 0.3 leaves 0.5, while one of 0.7 makes 1.2.
                if (e.time > cumulative) cumulative += e.time;
                if (e.time > 0) co_await host::Seconds(e.time);
                if (!target) co_return;
                continue;
            }
            longest = std::max(longest, e.time);
            cumulative = std::max(cumulative, e.time);
            if (e.kind == StepEntry::Kind::Scale) host::TweenScale(*target, scaleBase.Scaled(e.vector), e.time);
            else if (e.kind == StepEntry::Kind::Move) host::TweenMove(*target, moveBase + e.vector, e.time);
            else host::TweenRotate(*target, e.vector, e.time);
        }
        // This wait comes on top of the pauses already waited out above: S 0.5 then D 0.3 takes
        // 0.3 + 0.5 = 0.8 seconds with either Longest or Cumulative.
        const float wait = how.closing == StepPlayback::Closing::Longest ? longest
                           : how.closing == StepPlayback::Closing::Fixed ? how.fixedWait
                                                                          : cumulative;
        if (wait > 0) co_await host::Seconds(wait);
        if (!target) co_return;
    }
    if (how.onEnd) how.onEnd();
    co_return;
}

std::vector<host::Object*> ActiveTransforms(host::Object& root) {
    std::vector<host::Object*> out;
    auto walk = [&out](auto& self, host::Object& o) -> void {
        // An inactive object cuts off its whole branch, so an inactive root gives an empty list.
        if (!o.activeInHierarchy()) return;
        out.push_back(&o);
        for (const auto& c : o.children()) self(self, *c);
    };
    walk(walk, root);
    return out;
}

}  // namespace fh
