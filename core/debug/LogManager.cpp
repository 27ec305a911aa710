/*
 * Builds tagged messages, fills in their numbered arguments and hands the text to DebugUtils. The
 * tagged calls all go through Log, which runs Init on first use and drops the message if that
 * fails. Disabling the manager stops both setup and output, while turning the console off stops
 * only the output.
 */
#include "core/debug/LogManager.h"

#include <cctype>

#include "host/engine.h"

namespace fh {

void LogManager::Init() {
    if (!_enabled || _instance) return;
    std::lock_guard<std::mutex> g(_locker);
    if (_instance) return;
    try {
        // The log manager's object lives across scenes once the engine runs.
        if (host::Engine::Running()) {
            auto& e = host::Engine::Get();
            auto& o = e.CreateObject("[ LOG MANAGER ]");
            e.KeepAcrossScenes(o);
        }
        // Set last, so an exception above leaves it false and the next Log tries the setup again.
        _instance = true;
    } catch (const std::exception& ex) {
        DebugUtils::LogError(DebugType::Other, std::string("Error on initing LogManager:") + ex.what());
    }
}

// Works in one pass, so braces inside an inserted argument are not read as placeholders. With the
// argument "a", "{{{0}}}" becomes "{a}". On false, out may hold a partial result.
bool LogManager::FormatIndexed(const std::string& f, const Args& args, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '{') {
            if (i + 1 < f.size() && f[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) {
                index = index * 10 + static_cast<std::size_t>(f[j] - '0');
                digits = true;
                // The cap stops a long run of digits from overflowing the index.
                if (index > 1000000) return false;
                ++j;
            }
            if (!digits || j >= f.size() || f[j] != '}' || index >= args.size()) return false;
            out += args[index];
            i = j;
        } else if (c == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

void LogManager::Log(const std::string& message, const Args* arguments, LogType) {
    if (!_enabled) return;
    if (!_instance) Init();
    if (!_instance) return;
    // The cut comes before formatting: the limit covers tag and format, arguments can make the
    // result longer, and a placeholder cut in half makes the format bad.
    std::string text = message.size() > kMaxLength ? message.substr(0, kMaxLength) : message;
    if (!_logToConsole) return;
    if (arguments) {
        std::string formatted;
        if (FormatIndexed(text, *arguments, formatted)) text = std::move(formatted);
        else text = "(bad log format) " + text;
    }
    DebugUtils::Log(DebugType::Other, text);
}

void LogManager::Debug(const std::string& tag, const std::string& m, const Args* a) { Log(tag + " " + m, a, LogType::Log); }
void LogManager::Error(const std::string& tag, const std::string& m, const Args* a) { Log(tag + " " + m, a, LogType::Error); }
void LogManager::Warning(const std::string& tag, const std::string& m, const Args* a) { Log(tag + " " + m, a, LogType::Warning); }

void LogManager::ResetForTests() {
    _enabled = true;
    _logToConsole = true;
    _instance = false;
}

}  // namespace fh
