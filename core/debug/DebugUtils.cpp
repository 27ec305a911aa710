/*
 * Carries log lines from the game to the console or a sink, the on-screen window and the crash
 * reports. PlatformLog prints a line through Emit and then calls the listener, which Init sets to
 * ProcessExceptionReport. Lines that reach the report functions on other threads wait in a bounded
 * queue until the frame job calls DrainPending. That job also reopens isCanSend, which a sent
 * crash report closes. Init must run on the main thread, because it records the calling thread as
 * such.
 */
#include "core/debug/DebugUtils.h"

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "core/config/SystemLanguage.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugToScreen.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/platform.h"
#include "platform/social/FacebookUtilities.h"

namespace fh {

bool DebugUtils::DebugMode = true;
bool DebugUtils::isCanSend = true;

namespace {
// A local static is made on first use, so logging works even from other files' static
// initializers, whatever their order.
std::mutex& SinkLock() {
    static std::mutex m;
    return m;
}
DebugUtils::Sink& SinkRef() {
    static DebugUtils::Sink sink;
    return sink;
}
DebugUtils::Listener& ListenerRef() {
    static DebugUtils::Listener l;
    return l;
}
void Emit(LogType type, const std::string& line) {
    DebugUtils::Sink sink;
    {
        std::lock_guard<std::mutex> g(SinkLock());
        // Copied under the lock and called after it is released: the mutex is not recursive, so a
        // sink that logs or calls SetSink would otherwise deadlock.
        sink = SinkRef();
    }
    if (sink) sink(type, line);
    else if (type == LogType::Error || type == LogType::Exception) std::cerr << line << "\n";
    // Information lines reach the console only in debug mode: a release run stays quiet.
    else if (DebugUtils::DebugMode) std::cout << line << "\n";
}
}  // namespace

const char* DebugUtils::Prefix(DebugType type) {
    switch (type) {
        case DebugType::UI: return " UI : ";
        case DebugType::NetWork: return " NetWork : ";
        case DebugType::Other: return " Other : ";
        // Log and LogWarning take nullptr as "do not print this category".
        default: return nullptr;
    }
}

const char* DebugUtils::Name(DebugType type) {
    switch (type) {
        case DebugType::Battle: return "Battle";
        case DebugType::Effect: return "Effect";
        case DebugType::NetWork: return "NetWork";
        case DebugType::Plot: return "Plot";
        case DebugType::IO: return "IO";
        case DebugType::UI: return "UI";
        case DebugType::SDK: return "SDK";
        case DebugType::Other: return "Other";
    }
    return "Other";
}

namespace {

// The thread that runs the game; statics are made on it, and Init takes it again.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

// Lines logged on other threads, waiting for the main thread. Bounded: a thread that logs errors in
// a loop must not eat the memory before the next frame.
constexpr std::size_t kMaxPending = 256;
// One entry for either report function: custom picks ProcessExceptionReportCustom, which uses the
// message alone.
struct PendingLine {
    bool custom;
    std::string message, stackTrace;
    LogType type;
};
std::mutex g_pendingLock;
std::deque<PendingLine> g_pending;
std::size_t g_pendingDropped = 0;

// The frame loop that carries the throttle job, so a second Init does not add another.
host::Ref<UpdateManager> g_jobLoop;

void Queue(PendingLine line) {
    std::lock_guard<std::mutex> g(g_pendingLock);
    // When full, the new line is dropped and the older ones stay, so the first errors of a burst
    // survive. The count is reported by DrainPending.
    if (g_pending.size() >= kMaxPending) {
        ++g_pendingDropped;
        return;
    }
    g_pending.push_back(std::move(line));
}

bool Online() { return host::Device::Info().reachability != host::Reachability::NotReachable; }

bool MentionsMopub(std::string text) {
    // The parameter is a copy, so lowering it leaves the caller's text alone. unsigned char
    // matters: tolower on a negative char is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("mopub") != std::string::npos;
}

const char* Flag(bool on) { return on ? "True" : "False"; }

void InitCommon(host::Object* go) {
    // Set before the listener is installed, since the listener compares threads to decide between
    // handling and queueing.
    g_mainThread = std::this_thread::get_id();
    // 1. every platform-log line, whatever thread logs it
    DebugUtils::SetListener([](const std::string& message, const std::string& stackTrace, LogType type) {
        DebugUtils::ProcessExceptionReport(message, stackTrace, type);
    });
    // What the engine's safe forms catch (behaviour calls, routines, jobs, handlers) is an exception.
    if (host::Engine::Running())
        host::Engine::Get().SetExceptionSink([](const std::string& what, const std::string& where) {
            DebugUtils::PlatformLog(LogType::Exception, what, where);
        });
    // 2.
    DebugUtils::DebugMode = TestConfig::isEnableDebug;
    DebugUtils::PlatformLog(LogType::Log, DebugUtils::DebugMode ? "Debug mode is on" : "Debug mode is off");
    // 3. the throttle; the same job hands over lines from other threads
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) {
        DebugUtils::PlatformLog(LogType::Warning, "Diagnostics: no frame loop yet; crash reports are not throttled");
    } else if (g_jobLoop.get() != loop) {
        // Remembers which loop has the job; a different loop after this one gets its own.
        g_jobLoop = loop->ref<UpdateManager>();
        const bool throttle = TestConfig::isCommitBugToServer;
        // Shared, so that copies of the action count on the same timer.
        auto counter = std::make_shared<float>(0.0f);
        loop->AddNormalUpdateToManager(MakeAction([counter, throttle](float dt) {
            // Runs before the throttle check, so queued lines are handled even when reports are
            // switched off.
            DebugUtils::DrainPending();
            if (throttle && !DebugUtils::isCanSend) {
                *counter += dt;
                // Time adds up only while sending is closed, and must exceed 30: with dt = 0.5, 60
                // frames give exactly 30 and the 61st reopens it.
                if (*counter > 30.0f) {
                    DebugUtils::isCanSend = true;
                    *counter = 0;
                }
            }
            return false;
        }));
    }
    // 4.
    if (TestConfig::isShowBugWindow && go) DebugToScreen::Init(*go);
}

}  // namespace

void DebugUtils::Init(host::Object& go) { InitCommon(&go); }
void DebugUtils::Init() { InitCommon(nullptr); }

bool DebugUtils::OnMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }

const char* DebugUtils::Name(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

std::string DebugUtils::TimeText(double localSeconds) {
    host::Clock::Civil c = host::Clock::ToCivil(localSeconds);
    // Fields are padded with zeros, so 7 milliseconds end the text as ",007".
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02},{:03}", c.year, c.month, c.day, c.hour, c.minute, c.second,
                       c.millisecond);
}

std::string DebugUtils::NowText() {
    if (host::Engine::Running()) return TimeText(host::Engine::Get().clock().NowLocalSeconds());
    host::Clock wall;  // no engine (start-up or shutdown): the wall clock
    return TimeText(wall.NowLocalSeconds());
}

std::string DebugUtils::CurrentStackTrace() {
    void* frames[48];
    // At most 48 frames are taken. A count of 1 or less holds no caller, and the result is empty.
    int n = backtrace(frames, 48);
    std::string out;
    if (n <= 1) return out;
    char** names = backtrace_symbols(frames, n);
    if (!names) return out;
    // Frame 0 is this function.
    for (int i = 1; i < n; ++i) {
        out += names[i];
        if (i + 1 < n) out += '\n';
    }
    // backtrace_symbols allocates one block for the array and its strings, so one free releases
    // everything; freeing single names would be an error.
    std::free(names);
    return out;
}

std::string DebugUtils::PlayerSummary() {
    // This runs while another failure is being reported, so an exception here becomes the text
    // "Error" instead of escaping into the reporter.
    try {
        UserDataManager& m = UserDataManager::Instance();
        // Only a record already held: a report never loads the save.
        if (!m.HasRecord()) return "Error";
        const UserData& d = m.GetService();
        const char* language = SystemLanguageName(d.language);
        std::string scene = host::Engine::Running() ? host::Engine::Get().activeScene().name() : std::string();
        return fmt::format(
            "level : {}\nPlot : {} - {}\nFaceBookID : {}\nDevice : {}\nLanguage : {}\nSceneName : {}\nMoneySpend : {}\n"
            "Gold : {}\nScroll : {}\nIsLogon : {}\nFirstDownloadVersion : {}\nlastVersion : {}\nnowVersion : {}",
            d.level, d.LastFinishTaskStage, d.LastFinishTaskID, d.facebookId, host::Device::Info().model,
            language ? std::string(language) : std::to_string(static_cast<int>(d.language)), scene, d.moneySpend,
            d.coin, d.scrollNum, Flag(FacebookUtilities::CheckFacebookLogin()), d.FirstDownloadVersion, d.lastVersion,
            d.nowVersion);
    } catch (...) {
        return "Error";
    }
}

std::string DebugUtils::CrashReportText(const std::string& time, const std::string& message,
                                        const std::string& stackTrace, LogType type, const std::string& summary) {
    return "[" + std::string(Name(type)) + "]:" + time + ":" + message + "\n" + stackTrace + "\n" + summary + "\n";
}

std::string DebugUtils::CustomReportText(const std::string& time, const std::string& message,
                                         const std::string& summary) {
    return time + ":" + message + "\n" + summary + "\n";
}

std::string DebugUtils::ScreenEntryText(const std::string& time, const std::string& message,
                                        const std::string& stackTrace, LogType type) {
    // Unlike the crash report it has no player summary, and a quote, a line break and a quote
    // separate message from trace.
    return "[" + std::string(Name(type)) + "]:" + time + ":" + message + "'\n'" + stackTrace;
}

void DebugUtils::ProcessExceptionReport(const std::string& message, const std::string& stackTrace, LogType type) {
    if (type != LogType::Error && type != LogType::Exception) return;
    // Handled later by DrainPending, so the time in the report is that of the draining.
    if (!OnMainThread()) {
        Queue({false, message, stackTrace, type});
        return;
    }
    LogOnScreen(message, type, stackTrace);
    // The window above has already received the line; these conditions hold back only the report.
    if (!TestConfig::isCommitBugToServer || !Online() || type != LogType::Exception || !isCanSend) return;
    std::string text = CrashReportText(NowText(), message, stackTrace, type, PlayerSummary());
    // Crashes inside the ad SDK are not ours to fix; they do not use up the wait either.
    if (MentionsMopub(text)) return;
    // Closed before sending, so an exception logged during SendBugInfo on this thread cannot start
    // another report.
    isCanSend = false;
    FacebookUtilities::SendBugInfo(text);
}

void DebugUtils::LogOnScreen(const std::string& message, LogType type, const std::string& stackTrace) {
    // Checked before the stack trace is taken, which is costly and would be thrown away.
    if (message.empty() || !DebugToScreen::Accepting()) return;
    std::string trace = stackTrace.empty() ? CurrentStackTrace() : stackTrace;
    DebugToScreen::PostException(ScreenEntryText(NowText(), message, trace, type));
}

void DebugUtils::ProcessExceptionReportCustom(const std::string& message) {
    if (!OnMainThread()) {
        Queue({true, message, {}, LogType::Log});
        return;
    }
    // isCanSend is neither read nor changed, so a custom report passes during the wait and does
    // not lengthen it.
    if (!TestConfig::isCommitBugToServer || !Online()) return;
    std::string text = CustomReportText(NowText(), message, PlayerSummary());
    if (!MentionsMopub(text)) FacebookUtilities::SendBugInfo(text);
}

void DebugUtils::DrainPending() {
    // On another thread, the handlers would put each line straight back in the queue.
    if (!OnMainThread()) return;
    std::deque<PendingLine> lines;
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> g(g_pendingLock);
        // Swapping empties the queue under a short lock. The lines are handled without it, so
        // other threads can keep queueing, and what they add waits for the next call.
        lines.swap(g_pending);
        std::swap(dropped, g_pendingDropped);
    }
    for (auto& l : lines) {
        if (l.custom) ProcessExceptionReportCustom(l.message);
        else ProcessExceptionReport(l.message, l.stackTrace, l.type);
    }
    // With 300 lines queued since the last call, 256 are handled and this reports 44. As a
    // warning, it is ignored by ProcessExceptionReport.
    if (dropped > 0)
        PlatformLog(LogType::Warning, "Diagnostics: " + std::to_string(dropped) + " lines from other threads were dropped");
}

void DebugUtils::ResetForTests() {
    isCanSend = true;
    g_mainThread = std::this_thread::get_id();
    // Forgetting the loop lets the next Init add the job again. The listener, the sink and
    // DebugMode keep their values.
    g_jobLoop.reset();
    std::lock_guard<std::mutex> g(g_pendingLock);
    g_pending.clear();
    g_pendingDropped = 0;
}

void DebugUtils::Log(DebugType type, const std::string& message) {
    const char* prefix = Prefix(type);
    if (!DebugMode || !prefix) return;
    // The prefix brings its own spaces: UI with "open" gives " UI : open".
    PlatformLog(LogType::Log, std::string(prefix) + message);
}

void DebugUtils::LogWarning(DebugType type, const std::string& message) {
    const char* prefix = Prefix(type);
    if (!DebugMode || !prefix) return;
    PlatformLog(LogType::Warning, std::string(prefix) + message);
}

void DebugUtils::LogError(DebugType, const std::string&) {}

void DebugUtils::LogErrorAlways(DebugType type, const std::string& text) {
    // Uses Name, which has a text for every category, so Battle or IO lines are printed too, as in
    // "IO : text".
    PlatformLog(LogType::Error, std::string(Name(type)) + " : " + text);
}

void DebugUtils::Assert(bool cond, const std::string& message) {
    // With DebugMode off a false condition passes silently and the caller goes on, so callers
    // cannot rely on this to stop.
    if (DebugMode && !cond) throw DebugAssertFailed(message);
}

void DebugUtils::ContentError(const std::string& path, const std::string& what) {
    // Bypasses Emit and the listener, so these lines reach neither a sink, the window nor a
    // report.
    std::cerr << "content error: " << path << ": " << what << "\n";
}

void DebugUtils::PlatformLog(LogType type, const std::string& message, const std::string& stackTrace) {
    // Printed first, so the line is out even if the listener throws.
    Emit(type, message);
    Listener l;
    {
        std::lock_guard<std::mutex> g(SinkLock());
        // Copied for the same reason as the sink in Emit: the listener may log again, which takes
        // this lock.
        l = ListenerRef();
    }
    if (l) l(message, stackTrace, type);
}

void DebugUtils::SetListener(Listener listener) {
    std::lock_guard<std::mutex> g(SinkLock());
    // An empty listener turns reporting off. A call that already copied the old one may still
    // finish with it.
    ListenerRef() = std::move(listener);
}

void DebugUtils::SetSink(Sink sink) {
    std::lock_guard<std::mutex> g(SinkLock());
    // An empty sink brings back console output.
    SinkRef() = std::move(sink);
}

}  // namespace fh
