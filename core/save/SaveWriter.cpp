#include "core/save/SaveWriter.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "host/engine.h"
#include "host/main_thread.h"

namespace fh {

struct SaveWriterStatus {
    bool done = false;
    bool ok = false;
};

namespace {

struct Job {
    std::string file;
    bool replaces = false;
    SaveWriter::Write write;
    SaveWriter::Report report;
    // This write's ticket and those of the older writes it took the place of.
    std::vector<std::shared_ptr<SaveWriterStatus>> tickets;
};

struct Finished {
    SaveWriter::Outcome outcome;
    SaveWriter::Report report;
};

}  // namespace

struct SaveWriter::State {
    pid_t pid = ::getpid();
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::vector<Job> held;  // handed over inside a Batch
    int batches = 0;
    std::string running;  // the file being written, while one is
    bool busy = false;
    bool stopping = false;
    std::vector<Finished> finished;  // waiting to be logged on the main thread
    bool hold = false;               // tests: start nothing until someone waits
    std::thread thread;

    State() : thread([this] { Run(); }) {}

    void Run() {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [this] { return stopping || (!queue.empty() && !hold); });
            if (queue.empty()) return;  // stopping, and everything was written
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            running = job.file;
            guard.unlock();
            Outcome outcome;
            try {
                outcome = job.write();
            } catch (const std::exception& e) {
                outcome.error = e.what();
            } catch (...) {
                outcome.error = "unknown error";
            }
            guard.lock();
            busy = false;
            running.clear();
            for (auto& t : job.tickets) {
                t->done = true;
                t->ok = outcome.error.empty();
            }
            const bool worthALine = !outcome.error.empty() || !outcome.notes.empty();
            if (worthALine && job.report) finished.push_back({std::move(outcome), std::move(job.report)});
            changed.notify_all();
            // While the process ends nobody takes tasks any more: what is left is logged by no one.
            if (worthALine && !stopping) {
                guard.unlock();
                // Logged at the start of the next frame (or earlier, by whoever waits).
                host::MainThread::Post([] { SaveWriter::Instance().ReportFinished(); });
                guard.lock();
            }
        }
    }

    // Puts a job in line; lock held.
    void Enqueue(Job job) {
        if (job.replaces)
            for (auto it = queue.begin(); it != queue.end(); ++it)
                if (it->replaces && it->file == job.file) {
                    // The newest content wins; whoever waits for the older write waits for this one.
                    for (auto& t : it->tickets) job.tickets.push_back(std::move(t));
                    queue.erase(it);
                    break;
                }
        queue.push_back(std::move(job));
    }

    bool Idle() const { return queue.empty() && held.empty() && !busy; }

    // A write of the file waits or runs. Lock held.
    bool Has(const std::string& file) const {
        if (running == file) return true;
        auto of = [&](const Job& j) { return j.file == file; };
        return std::any_of(queue.begin(), queue.end(), of) || std::any_of(held.begin(), held.end(), of);
    }

    // Someone waits: what a batch holds goes now (nobody waits for a batch to end), and so does
    // what a test held back. Lock held.
    void Release() {
        for (Job& j : held) Enqueue(std::move(j));
        held.clear();
        hold = false;
        changed.notify_all();
    }
};

SaveWriter& SaveWriter::Instance() {
    static SaveWriter writer;
    return writer;
}

SaveWriter::SaveWriter() = default;

SaveWriter::~SaveWriter() {
    // The process ends: what was handed over is written first.
    if (!state_ || state_->pid != ::getpid()) return;
    {
        std::lock_guard guard(state_->lock);
        state_->Release();
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->thread.join();
    delete state_;
    state_ = nullptr;
}

SaveWriter::State& SaveWriter::Current() {
    // A forked child has no writer thread: it gets one of its own (the parent's state is left alone).
    if (!state_ || state_->pid != ::getpid()) state_ = new State();
    return *state_;
}

SaveWriter::Ticket SaveWriter::Post(const std::string& file, bool replaces, Write write, Report report) {
    ReportFinished();
    if (host::Engine::Running() && hookedEngine_ != &host::Engine::Get()) {
        hookedEngine_ = &host::Engine::Get();
        host::Engine::Get().AddStopHook([] {
            SaveWriter& w = SaveWriter::Instance();
            w.hookedEngine_ = nullptr;
            w.Flush();
        });
    }
    State& s = Current();
    Ticket ticket{std::make_shared<SaveWriterStatus>()};
    Job job{file, replaces, std::move(write), std::move(report), {ticket.status}};
    {
        std::lock_guard guard(s.lock);
        if (s.batches > 0) {
            if (replaces)
                for (auto it = s.held.begin(); it != s.held.end(); ++it)
                    if (it->replaces && it->file == file) {
                        for (auto& t : it->tickets) job.tickets.push_back(std::move(t));
                        s.held.erase(it);
                        break;
                    }
            s.held.push_back(std::move(job));
            return ticket;
        }
        s.Enqueue(std::move(job));
    }
    s.changed.notify_all();
    return ticket;
}

SaveWriter::Batch::Batch() {
    State& s = SaveWriter::Instance().Current();
    std::lock_guard guard(s.lock);
    ++s.batches;
}

SaveWriter::Batch::~Batch() {
    State& s = SaveWriter::Instance().Current();
    {
        std::lock_guard guard(s.lock);
        if (--s.batches > 0) return;
        for (Job& j : s.held) s.Enqueue(std::move(j));
        s.held.clear();
    }
    s.changed.notify_all();
}

bool SaveWriter::Wait(const Ticket& ticket) {
    if (!ticket.status) return false;
    State& s = Current();
    bool ok;
    {
        std::unique_lock guard(s.lock);
        s.Release();
        s.changed.wait(guard, [&] { return ticket.status->done; });
        ok = ticket.status->ok;
    }
    ReportFinished();
    return ok;
}

bool SaveWriter::Flush() {
    State& s = Current();
    {
        std::unique_lock guard(s.lock);
        s.Release();
        s.changed.wait(guard, [&] { return s.Idle(); });
    }
    bool ok = true;
    {
        std::lock_guard guard(s.lock);
        for (const Finished& f : s.finished) ok = ok && f.outcome.error.empty();
    }
    ReportFinished();
    return ok;
}

void SaveWriter::WaitForFile(const std::string& file) {
    State& s = Current();
    std::unique_lock guard(s.lock);
    if (!s.Has(file)) return;
    s.Release();
    s.changed.wait(guard, [&] { return !s.Has(file); });
}

bool SaveWriter::Pending(const std::string& file) const {
    if (!state_ || state_->pid != ::getpid()) return false;
    std::lock_guard guard(state_->lock);
    return state_->Has(file);
}

void SaveWriter::ReportFinished() {
    if (!state_ || state_->pid != ::getpid()) return;
    std::vector<Finished> done;
    {
        std::lock_guard guard(state_->lock);
        done.swap(state_->finished);
    }
    for (Finished& f : done)
        if (f.report) f.report(f.outcome);
}

void SaveWriter::HoldForTest() {
    State& s = Current();
    std::lock_guard guard(s.lock);
    s.hold = true;
}

bool InsideFrame() { return host::Engine::Running() && host::Engine::Get().InFrame(); }

}  // namespace fh
