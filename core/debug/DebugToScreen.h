#pragma once
// The on-screen debug window: errors and exceptions of the platform log as a scrolling list, drawn
// by the immediate-mode layer. At most one, on the start-up object, and only when the developer
// switch asks for it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"

namespace fh {

// A list of texts that any thread may append to; the window reads a copy.
class ConcurrentTextList final {
public:
    // Appends " i = <entries before it> <text>".
    void AddNumbered(const std::string& text);
    std::vector<std::string> Snapshot() const;
    std::size_t Count() const;
    bool Empty() const { return Count() == 0; }
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<std::string> items_;
};

class DebugToScreen final : public host::Behaviour {
public:
    static inline bool banShowOnScreen = false;
    static inline std::atomic<bool> isPause{false};
    static inline ConcurrentTextList msgList;
    static inline host::Ref<DebugToScreen> instance;

    // Window rectangle and scroll on the canvas, top-left origin, y down (the layer's space).
    host::Rect windowRect;
    host::Vec2 scrollPosition;
    int fontSize = 30;
    float h = 1, w = 1;

    // Adds the window to the object, once.
    static void Init(host::Object& go);
    // Keeps the entry when the window is switched on and not paused. Any thread.
    static void PostException(const std::string& message);
    // Would PostException keep an entry now?
    static bool Accepting();
    void RegisterHandler() {}
    void DebugLogCallback(const std::vector<std::uint8_t>&) {}

    // The window's buttons: "Clear" and "Close" both empty the list, "Pause" stops and resumes it.
    void Clear() { msgList.Clear(); }
    void Close() { msgList.Clear(); }
    void TogglePause() { isPause = !isPause; }

    void OnWake() override;
    void OnInterface() override;
    void OnDestroy() override;

    static void ResetForTests();

private:
    bool scrollApplied_ = false;
};

}  // namespace fh
