#pragma once
// Developer logging by category, the crash-report hook and the debug-mode assertions.
#include <functional>
#include <stdexcept>
#include <string>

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

    static void Init();  // set up logging; called first thing when start-up wakes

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
};

}  // namespace fh
