#pragma once
// The one thread that writes the game's files: the save and the report queues. A frame hands over a
// write that is ready to run (its bytes already made on the main thread) and goes on; the thread
// runs the writes one after another in the order they were handed over. Of several writes that
// replace one file and still wait, only the newest runs. What went wrong is logged on the main
// thread: at the start of the next frame, at the next hand-over or when someone waits.
//
// Outside the frame loop (start-up before the first frame, a pause or quit sent after it, tests)
// there is no frame to keep short: the callers there wait for their writes (see Wait). When the
// engine stops, everything handed over is written first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fh {

class SaveWriter final {
public:
    // What a write did: an error (empty when it succeeded) and things worth a line in the log.
    struct Outcome {
        std::string error;
        std::vector<std::string> notes;
    };
    // Runs on the writer thread: it must not touch the game's state or log.
    using Write = std::function<Outcome()>;
    // Runs on the main thread with the outcome when the write went wrong or has notes.
    using Report = std::function<void(const Outcome&)>;

    // Lets a caller wait for its write (or the newer write of the same file that took its place).
    struct Ticket {
        std::shared_ptr<struct SaveWriterStatus> status;
    };

    static SaveWriter& Instance();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;
    ~SaveWriter();

    // Hands a write of `file` (its full path) over. `replaces`: the write replaces the whole file, so
    // a waiting earlier write that replaces the same file is dropped; otherwise (an append) every
    // write runs.
    Ticket Post(const std::string& file, bool replaces, Write write, Report report);
    // Blocks until the ticket's write ran; logs what finished. True when it succeeded.
    bool Wait(const Ticket& ticket);
    // Blocks until every write handed over so far ran; logs what finished. True when all succeeded.
    bool Flush();
    // Blocks until no write of `file` is waiting or running (a read of the file sees what was written).
    void WaitForFile(const std::string& file);
    // Logs the writes finished so far (main thread).
    void ReportFinished();
    // True when a write of `file` waits or runs.
    bool Pending(const std::string& file) const;

    // Writes handed over while a Batch lives go to the thread together, as one hand-over.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Tests: the thread starts no write until someone waits (Wait, Flush, WaitForFile), so a write
    // can be caught in flight.
    void HoldForTest();

private:
    SaveWriter();
    struct State;
    State& Current();
    State* state_ = nullptr;
    const void* hookedEngine_ = nullptr;  // the engine whose end waits for the writes
};

// True while the engine runs a frame: a write asked then is handed over and not waited for.
bool InsideFrame();

}  // namespace fh
