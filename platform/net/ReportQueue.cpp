#include "platform/net/ReportQueue.h"

#include <fstream>
#include <sstream>

#include "core/debug/DebugUtils.h"
#include "host/platform.h"
#include "host/resources.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"

namespace fh {

std::string ReportQueue::Path(const char* file) { return host::DataFolder::Path() + file; }

std::string ReportQueue::Read(const char* file) { return host::ReadFile(Path(file)).value_or(""); }

bool ReportQueue::Write(const char* file, const std::string& text) {
    const std::string path = Path(file);
    std::string error;
    if (!host::WriteFileAtomic(path, text, &error)) {
        DebugUtils::ContentError(path, "the report queue could not be replaced (" + error + "); it is left as it was");
        return false;
    }
    return true;
}

bool ReportQueue::Append(const char* file, const std::string& report) {
    const std::string old = Read(file);
    std::string text = IsEmpty(old) ? report : old + "|" + report;
    std::size_t dropped = 0;
    while (text.size() > MaxBytes) {
        std::size_t bar = text.find('|');
        ++dropped;
        if (bar == std::string::npos) {
            text.clear();  // one report alone is too long to keep
            break;
        }
        text.erase(0, bar + 1);
    }
    if (dropped > 0)
        DebugUtils::LogWarning(DebugType::NetWork, std::string("report queue ") + file + " is full: dropped the " +
                                                       std::to_string(dropped) + " oldest reports");
    return Write(file, text);
}

bool ReportQueue::RemoveSent(const char* file, const std::string& sent) {
    const std::string now = Read(file);
    if (now.compare(0, sent.size(), sent) != 0) {
        // The front changed while the reply was awaited (the size cap dropped reports): keep it all,
        // a report sent twice is better than one lost.
        DebugUtils::LogWarning(DebugType::NetWork, std::string("report queue ") + file +
                                                       " changed while it was sent; it is kept whole");
        return false;
    }
    std::string rest = now.substr(sent.size());
    if (!rest.empty() && rest.front() == '|') rest.erase(0, 1);
    return Write(file, rest);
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
