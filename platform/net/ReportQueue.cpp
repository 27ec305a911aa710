#include "platform/net/ReportQueue.h"

#include <fstream>
#include <sstream>

#include "core/debug/DebugUtils.h"
#include "core/save/SaveWriter.h"
#include "host/platform.h"
#include "host/resources.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"

namespace fh {

std::string ReportQueue::Path(const char* file) { return host::DataFolder::Path() + file; }

std::string ReportQueue::Read(const char* file) {
    const std::string path = Path(file);
    // What was handed to the writer is read back, not the file before it.
    SaveWriter::Instance().WaitForFile(path);
    return host::ReadFile(path).value_or("");
}

namespace {

// The outcome of a removal that found the front changed: nothing was written, on purpose.
constexpr const char* kKeptWhole = "the queue changed while it was sent; it is kept whole";

// The three changes of a queue file, as they run on the writer thread: read what is there now,
// write the new text whole.
SaveWriter::Outcome Replace(const std::string& path, const std::string& text) {
    SaveWriter::Outcome o;
    std::string error;
    if (!host::WriteFileAtomic(path, text, &error)) o.error = error;
    return o;
}

SaveWriter::Outcome AppendNow(const std::string& path, const std::string& file, const std::string& report) {
    const std::string old = host::ReadFile(path).value_or("");
    std::string text = ReportQueue::IsEmpty(old) ? report : old + "|" + report;
    std::size_t dropped = 0;
    while (text.size() > ReportQueue::MaxBytes) {
        std::size_t bar = text.find('|');
        ++dropped;
        if (bar == std::string::npos) {
            text.clear();  // one report alone is too long to keep
            break;
        }
        text.erase(0, bar + 1);
    }
    SaveWriter::Outcome o = Replace(path, text);
    if (dropped > 0)
        o.notes.push_back("report queue " + file + " is full: dropped the " + std::to_string(dropped) + " oldest reports");
    return o;
}

SaveWriter::Outcome RemoveSentNow(const std::string& path, const std::string& file, const std::string& sent) {
    const std::string now = host::ReadFile(path).value_or("");
    if (now.compare(0, sent.size(), sent) != 0) {
        // The front changed while the reply was awaited (the size cap dropped reports): keep it all,
        // a report sent twice is better than one lost.
        SaveWriter::Outcome o;
        o.notes.push_back("report queue " + file + " changed while it was sent; it is kept whole");
        o.error = kKeptWhole;
        return o;
    }
    std::string rest = now.substr(sent.size());
    if (!rest.empty() && rest.front() == '|') rest.erase(0, 1);
    return Replace(path, rest);
}

// Hands a change over; inside a frame it answers at once, elsewhere once it is written.
bool HandOver(const std::string& path, bool replaces, SaveWriter::Write write) {
    SaveWriter::Ticket t = SaveWriter::Instance().Post(path, replaces, std::move(write), [path](const SaveWriter::Outcome& o) {
        for (const std::string& note : o.notes) DebugUtils::LogWarning(DebugType::NetWork, note);
        if (!o.error.empty() && o.error != kKeptWhole)
            DebugUtils::ContentError(path, "the report queue could not be replaced (" + o.error + "); it is left as it was");
    });
    return InsideFrame() || SaveWriter::Instance().Wait(t);
}

}  // namespace

bool ReportQueue::Write(const char* file, const std::string& text) {
    const std::string path = Path(file);
    return HandOver(path, true, [path, text] { return Replace(path, text); });
}

bool ReportQueue::Append(const char* file, const std::string& report) {
    const std::string path = Path(file);
    return HandOver(path, false, [path, name = std::string(file), report] { return AppendNow(path, name, report); });
}

bool ReportQueue::RemoveSent(const char* file, const std::string& sent) {
    const std::string path = Path(file);
    return HandOver(path, false, [path, name = std::string(file), sent] { return RemoveSentNow(path, name, sent); });
}

// cppcheck-suppress passedByValue ; a routine keeps its own copy past the call
host::Routine ReportQueue::Resend(const char* file, std::string address, std::string what) {
    const std::string sent = Read(file);
    if (IsEmpty(sent)) co_return;
    if (address.empty()) {
        DebugUtils::LogWarning(DebugType::NetWork, "no server address is configured for the " + what +
                                                       " reports; " + file + " is kept");
        co_return;
    }
    auto post = FormPost::Start(address, {{"data", sent}});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    if (post->Ok()) {
        DebugUtils::Log(DebugType::Other, post->Body());
        if (post->Body() == Acknowledged) RemoveSent(file, sent);
        else
            DebugUtils::LogWarning(DebugType::NetWork, "resending the " + what + " reports failed: the reply was not \"" +
                                                           Acknowledged + "\"; " + file + " is kept");
    } else {
        DebugUtils::LogError(DebugType::NetWork, "   |      " + post->Error() + "    Analytics|    ");
        DebugUtils::LogWarning(DebugType::NetWork,
                               "resending the " + what + " reports failed: " + post->Error() + "; " + file + " is kept");
    }
    if (auto response = post->Header("response")) DebugUtils::Log(DebugType::Other, *response);
    co_return;
}

host::Routine ReportQueue::ResendAll(host::Behaviour& owner) {
    host::RoutineHandle level = owner.StartRoutine(Resend(LevelFile, NetworkConfig::AnalyticsDataAddress, "level"));
    host::Until levelDone = host::WaitFor(level);
    co_await levelDone;
    host::RoutineHandle money =
        owner.StartRoutine(Resend(MoneyFile, NetworkConfig::AnalyticsMoneySpendAddress, "money-spend"));
    host::Until moneyDone = host::WaitFor(money);
    co_await moneyDone;
    DebugUtils::Log(DebugType::Other, "SendServerNoSaveData success.");
}

}  // namespace fh
