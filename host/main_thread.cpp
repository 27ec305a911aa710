/*
 * Keeps a mutex-guarded task queue that Post fills and Drain empties, together with the main
 * thread's identity. Reset or the first IsCurrent call fixes that identity, and Run uses it to
 * choose between calling a task at once and queueing it.
 */
#include "host/main_thread.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/engine.h"

namespace host {
namespace {

std::mutex g_lock;
std::vector<std::function<void()>> g_tasks;
std::thread::id g_main;
bool g_mainKnown = false;

}  // namespace

bool MainThread::IsCurrent() {
    std::lock_guard lock(g_lock);
    if (!g_mainKnown) {
        g_main = std::this_thread::get_id();
        g_mainKnown = true;
    }
    return g_main == std::this_thread::get_id();
}

void MainThread::Post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(g_lock);
    g_tasks.push_back(std::move(task));
}

void MainThread::Run(std::function<void()> task) {
    if (!task) return;
    // IsCurrent has released g_lock by the time the task runs, so the task may itself call Post.
    if (IsCurrent()) task();
    else Post(std::move(task));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_lock);
        // Tasks run from the swapped-out batch without the lock; g_lock is not recursive, so a
        // task that posts would otherwise deadlock.
        batch.swap(g_tasks);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& ex) {
            if (Engine::Running()) Engine::Get().ReportException(ex.what(), "main-thread task");
        } catch (...) {
            if (Engine::Running()) Engine::Get().ReportException("unknown exception", "main-thread task");
        }
    }
}

void MainThread::Reset() {
    std::lock_guard lock(g_lock);
    g_tasks.clear();
    g_main = std::this_thread::get_id();
    g_mainKnown = true;
}

}  // namespace host
