#pragma once
// The social and cloud helper in its inert form: nothing logs in, nothing reaches a server.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/debug/DebugUtils.h"

namespace fh {

class UserData;

class FacebookUtilities final {
public:
    FacebookUtilities() = delete;
    // The helper exists only once start-up attaches it; nothing logs in on a desktop.
    static inline bool exists = false;
    static bool CheckFacebookLogin() { return false; }
    static void SaveAllData(const UserData&) {}
    static void SubmitCurrentLevel(int) {}

    // Hands a crash or custom report to the error-log upload. Until the upload is built the texts
    // stay in memory (the last kKeptBugInfo of them) and one line says a report was made.
    static constexpr std::size_t kKeptBugInfo = 16;
    static void SendBugInfo(const std::string& text) {
        {
            std::lock_guard<std::mutex> g(bugLock_);
            bugInfo_.push_back(text);
            while (bugInfo_.size() > kKeptBugInfo) bugInfo_.pop_front();
        }
        DebugUtils::PlatformLog(LogType::Log, "Bug report ready for upload (" + std::to_string(text.size()) + " bytes)");
    }
    // The kept report texts, oldest first.
    static std::vector<std::string> SentBugInfo() {
        std::lock_guard<std::mutex> g(bugLock_);
        return {bugInfo_.begin(), bugInfo_.end()};
    }
    static void ClearBugInfo() {
        std::lock_guard<std::mutex> g(bugLock_);
        bugInfo_.clear();
    }

private:
    static inline std::mutex bugLock_;
    static inline std::deque<std::string> bugInfo_;
};

}  // namespace fh
