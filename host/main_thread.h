#pragma once
// Handing work to the main thread. Other threads (an SDK calling back, a download finishing) post
// tasks here; the engine runs them at the very start of the next frame, in the order posted.
#include <functional>

namespace host {

class MainThread final {
public:
    MainThread() = delete;
    // The thread that started the engine; before any engine, the first thread that asks.
    static bool IsCurrent();
    // Safe from any thread. A task that throws is reported and the rest still run.
    static void Post(std::function<void()> task);
    // Runs the task now when called on the main thread, else posts it.
    static void Run(std::function<void()> task);
    // Engine: runs every task posted so far (tasks they post wait for the next frame).
    static void Drain();
    // Engine: the calling thread becomes the main thread; pending tasks are dropped.
    static void Reset();
};

}  // namespace host
