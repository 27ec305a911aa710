#pragma once
// The queue files of unacknowledged reports in the data folder: reports joined by "|". A file that
// is missing, empty or a single space counts as empty. Files are replaced whole (temporary file and
// rename), and each is kept within MaxBytes by dropping its oldest reports.
#include <cstddef>
#include <string>

#include "host/object.h"
#include "host/routine.h"

namespace fh {

class ReportQueue final {
public:
    ReportQueue() = delete;

    static constexpr const char* LevelFile = "/levelData.txt";
    static constexpr const char* MoneyFile = "/MoneySpend.txt";
    static constexpr std::size_t MaxBytes = 256 * 1024;

    // The only reply that acknowledges a report.
    static constexpr const char* Acknowledged = "success";

    // The file's path in the data folder.
    static std::string Path(const char* file);
    // The file's text; empty when it is missing or unreadable.
    static std::string Read(const char* file);
    static bool IsEmpty(const std::string& text) { return text.empty() || text == " "; }

    // Adds a report: old text + "|" + report, or the report alone when the file counts as empty.
    // The oldest reports are dropped (and that is logged) while the text is longer than MaxBytes.
    static bool Append(const char* file, const std::string& report);
    // After `sent` (a snapshot of the file) was acknowledged: removes it from the front of the file,
    // keeping whatever was added meanwhile.
    static bool RemoveSent(const char* file, const std::string& sent);
    // Replaces the file's text (temporary file, then rename); false (logged with the path) on failure.
    static bool Write(const char* file, const std::string& text);

    // Resends one queue file as the form field "data" and empties what was sent on the reply
    // "success". `what` names the queue in the log.
    static host::Routine Resend(const char* file, std::string address, std::string what);
    // The level queue, then the money-spend queue, each resent by a routine of `owner`; logs
    // "SendServerNoSaveData success." at the end.
    static host::Routine ResendAll(host::Behaviour& owner);
};

}  // namespace fh
