#include "core/debug/DebugUtils.h"

#include <iostream>
#include <map>
#include <mutex>

#include "core/config/TestConfig.h"

namespace fh {

bool DebugUtils::DebugMode = true;
bool DebugUtils::isCanSend = true;

namespace {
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
        sink = SinkRef();
    }
    if (sink) sink(type, line);
    else if (type == LogType::Error || type == LogType::Exception) std::cerr << line << "\n";
    else std::cout << line << "\n";
}
}  // namespace

const char* DebugUtils::Prefix(DebugType type) {
    switch (type) {
        case DebugType::UI: return " UI : ";
        case DebugType::NetWork: return " NetWork : ";
        case DebugType::Other: return " Other : ";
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

void DebugUtils::Init() {
    DebugMode = TestConfig::isEnableDebug;
    PlatformLog(LogType::Log, DebugMode ? "Debug mode is on" : "Debug mode is off");
}

void DebugUtils::Log(DebugType type, const std::string& message) {
    const char* prefix = Prefix(type);
    if (!DebugMode || !prefix) return;
    PlatformLog(LogType::Log, std::string(prefix) + message);
}

void DebugUtils::LogWarning(DebugType type, const std::string& message) {
    const char* prefix = Prefix(type);
    if (!DebugMode || !prefix) return;
    PlatformLog(LogType::Warning, std::string(prefix) + message);
}

void DebugUtils::LogError(DebugType, const std::string&) {}

void DebugUtils::LogErrorAlways(DebugType type, const std::string& text) {
    PlatformLog(LogType::Error, std::string(Name(type)) + " : " + text);
}

void DebugUtils::Assert(bool cond, const std::string& message) {
    if (DebugMode && !cond) throw DebugAssertFailed(message);
}

void DebugUtils::ContentError(const std::string& path, const std::string& what) {
    std::cerr << "content error: " << path << ": " << what << "\n";
}

void DebugUtils::PlatformLog(LogType type, const std::string& message, const std::string& stackTrace) {
    Emit(type, message);
    Listener l;
    {
        std::lock_guard<std::mutex> g(SinkLock());
        l = ListenerRef();
    }
    if (l) l(message, stackTrace, type);
}

void DebugUtils::SetListener(Listener listener) {
    std::lock_guard<std::mutex> g(SinkLock());
    ListenerRef() = std::move(listener);
}

void DebugUtils::SetSink(Sink sink) {
    std::lock_guard<std::mutex> g(SinkLock());
    SinkRef() = std::move(sink);
}

}  // namespace fh
