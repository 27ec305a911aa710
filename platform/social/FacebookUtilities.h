#pragma once
// The social and cloud helper in its inert form: nothing logs in, nothing reaches a server.
#include <string>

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
};

}  // namespace fh
