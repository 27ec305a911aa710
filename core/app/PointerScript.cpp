/*
 * Turns a text script into pointer, key and wheel input that is fed to the engine frame by frame.
 * Parse splits the text into steps, checks them and sorts them by frame, and it gives up at the
 * first step that does not read. Install takes the sorted list and registers a frame-start hook
 * that walks it once from front to back, so it relies on the order Parse produced.
 */
#include "core/app/PointerScript.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "host/draw_list.h"
#include "host/engine.h"

namespace fh {

namespace {

// Any single character of `by` separates, and empty pieces are dropped, so "3:up;; 9:up" split at
// spaces and semicolons gives two pieces.
std::vector<std::string> Split(const std::string& s, const char* by) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= s.size()) {
        const std::size_t at = s.find_first_of(by, from);
        const std::string piece = s.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!piece.empty()) out.push_back(piece);
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// The number must use up the whole string: "12x", an empty string and a value too large for int
// are refused, while "-3" is read.
bool Whole(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool Place(const std::string& s, host::Vec2& out) {
    const std::size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    int x = 0, y = 0;
    if (!Whole(s.substr(0, comma), x) || !Whole(s.substr(comma + 1), y)) return false;
    if (x < 0 || y < 0 || x > host::kCanvasWidth || y > host::kCanvasHeight) return false;
    // The script measures Y from the top and the engine from the bottom, so on a canvas 1280 high
    // a Y of 100 becomes 1180.
    out = {static_cast<float>(x), static_cast<float>(host::kCanvasHeight - y)};
    return true;
}

}  // namespace

std::optional<std::vector<PointerStep>> PointerScript::Parse(const std::string& script, std::string& error) {
    std::vector<PointerStep> steps;
    for (const std::string& text : Split(script, " ;\t\n")) {
        const auto parts = Split(text, ":");
        PointerStep step;
        // The count is tested first, since parts[0] and parts[1] exist only when it holds.
        bool ok = (parts.size() == 2 || parts.size() == 3) && Whole(parts[0], step.frame) && step.frame >= 1;
        const bool keyed = ok && parts.size() == 3 && parts[1] == "key";
        const bool wheel = ok && parts.size() == 3 && parts[1] == "wheel";
        if (keyed) {
            step.kind = PointerStep::Kind::Key;
            step.key = host::KeyFromName(parts[2]);
            ok = step.key != host::Key::None;
        } else if (wheel) {
            step.kind = PointerStep::Kind::Wheel;
            ok = Whole(parts[2], step.notches) && step.notches != 0;
        } else {
            if (ok && parts[1] == "down") step.kind = PointerStep::Kind::Down;
            else if (ok && parts[1] == "move") step.kind = PointerStep::Kind::Move;
            else if (ok && parts[1] == "up") step.kind = PointerStep::Kind::Up;
            else ok = false;
            // One assignment sets both flags, so an "up" with an unreadable place is refused
            // instead of being taken as one without a place.
            if (ok && parts.size() == 3) ok = step.at = Place(parts[2], step.point);
            // Down and move need a place; only up may leave it out.
            if (ok && !step.at && step.kind != PointerStep::Kind::Up) ok = false;
        }
        if (!ok) {
            error = "the pointer step \"" + text + "\" is not FRAME:down:X,Y, FRAME:move:X,Y, FRAME:up[:X,Y], "
                    "FRAME:key:KEY or FRAME:wheel:N (FRAME from 1, X 0-720 and Y 0-1280 from the top-left, KEY "
                    "a key's name such as U or Escape, N notches other than 0)";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    if (steps.empty()) {
        error = "the pointer script has no step";
        return std::nullopt;
    }
    // Stability matters for steps that share a frame: a down written before an up must still come
    // first.
    std::stable_sort(steps.begin(), steps.end(), [](const PointerStep& a, const PointerStep& b) { return a.frame < b.frame; });
    return steps;
}

void PointerScript::Install(host::Engine& engine, std::vector<PointerStep> steps) {
    // The list, the position in it and the held keys outlive this call, so they are shared with
    // the hook, which keeps them from frame to frame.
    auto left = std::make_shared<std::vector<PointerStep>>(std::move(steps));
    auto next = std::make_shared<std::size_t>(0);
    auto held = std::make_shared<std::vector<host::Key>>();  // keys to let go of this frame
    engine.AddFrameStartHook([left, next, held] {
        auto& e = host::Engine::Get();
        auto& in = e.input();
        const auto frame = e.clock().frameCount;
        // Last frame's keys go up before new steps run, so a key pressed again in this frame gets
        // a release first.
        for (host::Key k : *held) in.ReleaseKey(k);
        held->clear();
        // Steps whose frame has already passed are played too, so none is lost if the hook first
        // runs late.
        for (; *next < left->size() && static_cast<std::uint64_t>((*left)[*next].frame) <= frame; ++*next) {
            const PointerStep& s = (*left)[*next];
            const host::Vec2 at = s.at ? s.point : in.pointer.position;
            switch (s.kind) {
                case PointerStep::Kind::Down: in.PointerDown(at); break;
                case PointerStep::Kind::Move: in.PointerMove(at); break;
                case PointerStep::Kind::Up: in.PointerUp(at); break;
                case PointerStep::Kind::Key:
                    in.PressKey(s.key);
                    held->push_back(s.key);
                    break;
                // Notches add up: steps of 2 and -1 in one frame turn the wheel by 1.
                case PointerStep::Kind::Wheel: in.wheel += static_cast<float>(s.notches); break;
            }
        }
    });
}

}  // namespace fh
