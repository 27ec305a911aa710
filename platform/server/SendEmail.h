#pragma once
// A picture of the game for a report mail.
#include <string>

namespace fh {

class SendEmail final {
public:
    SendEmail() = delete;
    static constexpr const char* FileName = "screen.png";
    // Saves the window's picture as "screen.png" in the data folder; `info` is not used.
    static void SendEmails(const std::string& info);
};

}  // namespace fh
