#pragma once
// Input as the game sees it in one frame: pointers (mouse and touch), keys, wheel and pinch.
// The back-end fills it once per frame before anything else runs; tests fill it by hand.
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/math.h"

namespace host {

enum class Key : std::uint16_t {
    None = 0, Escape, Return, Space, Backspace, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// A key by the name written on it: "A".."Z", "0".."9", "F1".."F12", "Escape", "Return", "Space",
// "Backspace", "Tab", "Left", "Right", "Up", "Down" (letters and names in any case); None otherwise.
Key KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen. A finger lifted in this frame is still listed, as Ended or Canceled.
struct Touch {
    int fingerId = 0;         // small, reused once the finger is lifted
    Vec2 position;            // canvas pixels, origin lower-left, y up
    TouchPhase phase = TouchPhase::Began;
};

struct PointerState {
    bool down = false;        // held now
    bool wentDown = false;    // pressed in this frame
    bool wentUp = false;      // released in this frame
    Vec2 position;            // canvas pixels, origin lower-left, y up
};

struct InputState {
    PointerState pointer;                 // the primary pointer (mouse or first touch)
    // Fingers, in the order they touched; the first also drives `pointer` on a touch screen.
    std::vector<Touch> touches;
    bool touchSupported = false;          // a touch device is present
    bool multiTouchEnabled = true;        // off: fingers after the first are not reported
    std::array<bool, static_cast<std::size_t>(Key::Count)> held{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> wentDown{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> wentUp{};
    float wheel = 0;                      // wheel steps this frame, positive away from the user
    float pinch = 0;                      // pinch scale change this frame (0 = none)
    std::string typedText;                // text typed this frame (UTF-8)
    bool quitRequested = false;           // the window was closed
    bool focusLost = false;               // the window lost the focus in this frame

    bool KeyDown(Key k) const { return wentDown[static_cast<std::size_t>(k)]; }
    bool KeyUp(Key k) const { return wentUp[static_cast<std::size_t>(k)]; }
    bool KeyHeld(Key k) const { return held[static_cast<std::size_t>(k)]; }

    // Clears the per-frame flags, keeping what is held.
    void BeginFrame() {
        pointer.wentDown = pointer.wentUp = false;
        focusLost = false;
        std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
        for (Touch& t : touches) t.phase = TouchPhase::Stationary;
        wentDown.fill(false);
        wentUp.fill(false);
        wheel = 0;
        pinch = 0;
        typedText.clear();
    }
    void PressKey(Key k) { wentDown[static_cast<std::size_t>(k)] = true; held[static_cast<std::size_t>(k)] = true; }
    void ReleaseKey(Key k) { wentUp[static_cast<std::size_t>(k)] = true; held[static_cast<std::size_t>(k)] = false; }
    void PointerDown(Vec2 p) { pointer.down = pointer.wentDown = true; pointer.position = p; }
    void PointerUp(Vec2 p) { pointer.down = false; pointer.wentUp = true; pointer.position = p; }
    void PointerMove(Vec2 p) { pointer.position = p; }
    // Fingers (the back-end, or a test). A finger put down while multi-touch is off and another
    // finger is down is not reported, nor are its moves and lift.
    void TouchDown(int fingerId, Vec2 p) {
        if (FindTouch(fingerId)) return;
        if (!multiTouchEnabled && std::any_of(touches.begin(), touches.end(), [](const Touch& t) { return Down(t); }))
            return;
        touches.push_back({fingerId, p, TouchPhase::Began});
    }
    void TouchMove(int fingerId, Vec2 p) {
        Touch* t = FindTouch(fingerId);
        if (!t || !Down(*t)) return;
        if (t->phase != TouchPhase::Began && !(t->position == p)) t->phase = TouchPhase::Moved;
        t->position = p;
    }
    void TouchUp(int fingerId, Vec2 p, bool canceled = false) {
        Touch* t = FindTouch(fingerId);
        if (!t || !Down(*t)) return;
        t->position = p;
        t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    }
    Touch* FindTouch(int fingerId) {
        for (Touch& t : touches)
            if (t.fingerId == fingerId) return &t;
        return nullptr;
    }
    static bool Down(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }
};

}  // namespace host
