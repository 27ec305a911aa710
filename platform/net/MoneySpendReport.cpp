/*
 * Builds the one-line report of a purchase, posts it, and hands it to ReportQueue when delivery is
 * not confirmed. Send builds the text before it first waits, so a queued report carries the same
 * level and amount as the posted one.
 */
#include "platform/net/MoneySpendReport.h"

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"
#include "platform/net/ReportQueue.h"

namespace fh {

std::string MoneySpendReport::VersionDigits(const std::string& version) {
    std::string out;
    std::size_t start = 0;
    // The "<=" allows a last pass for the part after the final dot. For "0.9.0" the first "0" is
    // skipped while out is empty, "9" is added, and the last "0" is kept, giving "90".
    while (start <= version.size()) {
        std::size_t dot = version.find('.', start);
        if (dot == std::string::npos) dot = version.size();
        const std::string part = version.substr(start, dot - start);
        if (!part.empty() && !(out.empty() && part == "0")) out += part;
        start = dot + 1;
    }
    return out;
}

std::string MoneySpendReport::ReportText(int money) {
    // At level 13, version 1.0.3 and money 500, the text ends in "103,12,500".
    const int passed = UserDataManager::Instance().GetLevel() - 1;
    return "FernhallowAnalyticsAndroid," + VersionDigits(UserDataManager::AppVersionText()) + "," +
           std::to_string(passed) + "," + std::to_string(money);
}

void MoneySpendReport::SendAnalyticsDataFailSave(const std::string& savaData) {
    ReportQueue::Append(ReportQueue::MoneyFile, savaData);
}

host::Routine MoneySpendReport::Send(int money) {
    const std::string report = ReportText(money);
    const std::string address = NetworkConfig::AnalyticsMoneySpendAddress;
    if (address.empty()) {
        DebugUtils::LogWarning(DebugType::NetWork,
                               "no server address is configured for the money-spend reports; the report is queued");
        SendAnalyticsDataFailSave(report);
        co_return;
    }
    auto post = FormPost::Start(address, {{"data", report}});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    // The match is exact: even "success" with a trailing line break queues the report.
    if (post->Ok() && post->Body() == ReportQueue::Acknowledged) co_return;
    DebugUtils::LogWarning(DebugType::NetWork, "the money-spend report failed (" +
                                                   (post->Ok() ? std::string("the reply was not \"success\"") : post->Error()) +
                                                   "); it is queued");
    SendAnalyticsDataFailSave(report);
}

}  // namespace fh
