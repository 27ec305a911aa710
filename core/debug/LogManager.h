#pragma once
// Tagged logging that forwards to DebugUtils (category Other).
#include <mutex>
#include <string>
#include <vector>

#include "core/debug/DebugUtils.h"

namespace fh {

class LogManager final {
public:
    LogManager() = delete;
    using Args = std::vector<std::string>;
    static constexpr std::size_t kMaxLength = 5000;

    static bool Enabled() { return _enabled; }
    static void SetEnabled(bool on) { _enabled = on; }
    static bool LogToConsole() { return _logToConsole; }
    static void SetLogToConsole(bool on) { _logToConsole = on; }

    static void Init();
    // When `arguments` is given (even empty) the message is a format filled with them ("{0}", "{1}"...);
    // a bad format is logged as plain text rather than failing.
    static void Log(const std::string& message, const Args* arguments, LogType kind);
    static void Debug(const std::string& tag, const std::string& message, const Args* arguments = nullptr);
    static void Error(const std::string& tag, const std::string& message, const Args* arguments = nullptr);
    static void Warning(const std::string& tag, const std::string& message, const Args* arguments = nullptr);
    static void EnableNativeLogs() { Init(); }
    static void SetAutoSaveInterval(int /*interval_ms*/) { Init(); }

    // Fills "{0}".."{n}" with the arguments; "{{" and "}}" are literal braces. False on a bad format.
    static bool FormatIndexed(const std::string& format, const Args& args, std::string& out);
    static void ResetForTests();

private:
    static inline bool _enabled = true;
    static inline bool _logToConsole = true;
    static inline bool _instance = false;
    static inline std::mutex _locker;
};

}  // namespace fh
