#pragma once
// Developer logging by category, the crash-report hook and the debug-mode assertions.
#include <functional>
#include <stdexcept>
#include <string>

namespace host {
class Object;
}

namespace fh {

enum class DebugType { Battle = 0, Effect = 1, NetWork = 2, Plot = 3, IO = 4, UI = 5, SDK = 6, Other = 7 };

// The kinds of the platform log, with their numbers.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class DebugAssertFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DebugUtils final {
public:
    DebugUtils() = delete;

    // The debug switch: on from process start until Init sets it from the developer switch.
    static bool DebugMode;
    static bool isCanSend;

    // Sets up logging; called first thing when start-up wakes, with the start-up object (which gets
    // the on-screen window when the developer switch asks for it). Without an object there is no
    // on-screen window. Registers the crash reporter as the platform-log listener and as the
    // engine's exception sink, and adds the report throttle to the frame loop's general list.
    static void Init(host::Object& go);
    static void Init();
    static void Release() {}

    // Print only while DebugMode is on, and only for UI, NetWork and Other.
    static void Log(DebugType type, const std::string& message);
    static void LogWarning(DebugType type, const std::string& message);
    // Many callers log their error lines here; it deliberately prints nothing.
    static void LogError(DebugType type, const std::string& message);
    // Always printed as an error line: the category's name, " : " and the text.
    static void LogErrorAlways(DebugType type, const std::string& text);
    // While DebugMode is on and cond is false: throws DebugAssertFailed.
    static void Assert(bool cond, const std::string& message);

    // Content and file errors: always on stderr with the file's path, whatever the debug switch says.
    static void ContentError(const std::string& path, const std::string& what);

    // Sends every platform-log line to the listener (the crash reporter); exceptions caught by the
    // frame loop, routines and handlers arrive here with LogType::Exception.
    static void PlatformLog(LogType type, const std::string& message, const std::string& stackTrace = {});
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
    static void SetListener(Listener listener);

    // Where printed lines go (stdout by default); tests capture them.
    using Sink = std::function<void(LogType type, const std::string& line)>;
    static void SetSink(Sink sink);

    static const char* Prefix(DebugType type);  // nullptr for the categories that never print
    static const char* Name(DebugType type);
    static const char* Name(LogType type);  // "Error", "Assert", "Warning", "Log", "Exception"

    // The platform-log listener. Errors and exceptions go to the on-screen window; an exception
    // becomes a crash report when reports are on, the device is online and none was sent in the
    // last 30 s of frames. Called on any thread: off the main thread the line is queued and handled
    // on the main thread a frame later, since reports read the save record and the scene.
    static void ProcessExceptionReport(const std::string& message, const std::string& stackTrace, LogType type);
    // Posts an entry to the on-screen window; an empty stack trace is replaced by the current one.
    static void LogOnScreen(const std::string& message, LogType type, const std::string& stackTrace);
    // A report sent on purpose (the purchase flow); never throttled.
    static void ProcessExceptionReportCustom(const std::string& message);

    // Report texts. `time` is formatted by TimeText.
    static std::string PlayerSummary();  // 14 lines, or "Error" without a save record
    static std::string CrashReportText(const std::string& time, const std::string& message,
                                       const std::string& stackTrace, LogType type, const std::string& summary);
    static std::string CustomReportText(const std::string& time, const std::string& message,
                                        const std::string& summary);
    static std::string ScreenEntryText(const std::string& time, const std::string& message,
                                       const std::string& stackTrace, LogType type);
    // Local seconds (seconds since 1970 shifted to local time) as "yyyy-MM-dd HH:mm:ss,fff".
    static std::string TimeText(double localSeconds);
    static std::string NowText();  // from the game clock
    static std::string CurrentStackTrace();

    // Hands lines logged on other threads to the listener; the throttle job calls it every frame.
    static void DrainPending();
    static bool OnMainThread();
    static void ResetForTests();
};

}  // namespace fh
