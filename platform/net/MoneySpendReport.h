#pragma once
// The report of a purchase's spend, posted to the money-spend address; a report that is not
// acknowledged waits in "/MoneySpend.txt" for the resend at the next start.
#include <string>

#include "host/routine.h"

namespace fh {

class MoneySpendReport final {
public:
    MoneySpendReport() = delete;

    // "FernhallowAnalyticsAndroid,<version digits>,<highest unlocked level - 1>,<money>".
    static std::string ReportText(int money);
    // The version name's parts joined, without empty parts and without the "0" parts before the
    // first other part: 1.0.3 gives "103", 0.9.0 "90", 1.10 "110", 0.0.7 "7".
    static std::string VersionDigits(const std::string& version);
    // The routine: posts ReportText(money) as the field "data"; queues it on a transport error or
    // any reply but exactly "success" (and when no address is configured).
    static host::Routine Send(int money);
    // Adds a report to "/MoneySpend.txt".
    static void SendAnalyticsDataFailSave(const std::string& savaData);
};

}  // namespace fh
