// The per-level report: one line per finished attempt, posted to the level-report address and kept in
// "/levelData.txt" when the server does not acknowledge it.
#include <cstdint>
#include <string>

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/time/TimeHelper.h"
#include "host/platform.h"
#include "level/controller/GameLogic.h"
#include "platform/net/FormPost.h"
#include "platform/net/MoneySpendReport.h"
#include "platform/net/NetworkConfig.h"
#include "platform/net/ReportQueue.h"

namespace fh {

namespace {

constexpr int kMaxCoins = 5000000;
constexpr int kMaxScrolls = 1000;
constexpr int kMaxDuration = 108000;  // 30 hours: anything longer is a clock that moved

// Joins the counters in order with no separator, so 0, 2, 1 gives "021" and a whole array takes up
// one field of the line.
template <class Counters>
std::string Digits(const Counters& counters) {
    std::string out;
    for (auto n : counters) out += std::to_string(n);
    return out;
}

}  // namespace

int GameLogic::AnalyticsNowSeconds() {
    // The high bits are dropped on purpose: only differences of two readings are used.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TimeHelper::LocalSeconds()));
}

void GameLogic::StartAnalyticsIEnumerator(int finishIndex, bool saveRecord) {
    StartRoutine(SendAnalyticsData(finishIndex, saveRecord));
}

void GameLogic::SendAnalyticsDataFailSave(const std::string& savaData) {
    ReportQueue::Append(ReportQueue::LevelFile, savaData);
}

std::string GameLogic::AnalyticsDataLine(int finishIndex, int duration) const {
    UserDataManager& data = UserDataManager::Instance();
    // At most one of the three flags is set. Finish 1 gives 0,1,0 for quitRetry, cleanWin and
    // lost, but 0,0,1 when UseAddStep is set; finish 2 gives 0,0,1 and finish 3 gives 1,0,0.
    const bool quitRetry = finishIndex == 3;
    const bool cleanWin = finishIndex == 1 && !GlobalVariables::UseAddStep;
    const bool lost = finishIndex == 2 || (finishIndex == 1 && GlobalVariables::UseAddStep);
    // The two tags run together into the first field, because each later value brings its own
    // leading comma.
    std::string line = "FernhallowAnalytics";
    line += "Android";
    for (const std::string& v :
         {std::to_string(data.GetLevel()), MoneySpendReport::VersionDigits(UserDataManager::AppVersionText()),
          std::to_string(data.GetCoin()), std::to_string(data.GetScrollNum()), std::to_string(duration),
          std::string("1"), std::string(quitRetry ? "1" : "0"), std::string(cleanWin ? "1" : "0"),
          std::string(lost ? "1" : "0"), Digits(boosterUsageData), Digits(data.GetService().boosterPurchaseData)})
        line += "," + v;
    // Each target takes a field of its own, so the number of fields follows the size of target and
    // stepCount is found as the last one.
    for (int t : target) line += "," + std::to_string(t);
    line += "," + std::to_string(stepCount);
    return line;
}

host::Routine GameLogic::SendAnalyticsData(int finishIndex, bool saveRecord) {
    // Leaves before the counters are reset and the record is saved, so the call changes neither,
    // even with saveRecord set.
    if (host::Device::Info().region == "China") co_return;
    DebugUtils::Log(DebugType::Other, "regionInfo.Name" + object().name);

    UserDataManager& data = UserDataManager::Instance();
    const int coins = data.GetCoin();
    const int scrolls = data.GetScrollNum();
    // The limits themselves still pass: 5000000 coins are reported, 5000001 end the routine with
    // the counters kept.
    if (coins < 0 || coins > kMaxCoins || scrolls < 0 || scrolls > kMaxScrolls) co_return;

    // Subtracting as unsigned keeps the difference right when the reading wraps: from 2147483640
    // to -2147483646 gives 10 seconds.
    const std::int32_t duration = static_cast<std::int32_t>(static_cast<std::uint32_t>(AnalyticsNowSeconds()) -
                                                            static_cast<std::uint32_t>(GlobalVariables::LevelStartTime));
    // Built before the counters are cleared below, and kept as a local string so that nothing
    // changed during the wait for the reply alters it.
    const std::string line = AnalyticsDataLine(finishIndex, duration);
    // The counters belong to the report just built, whether or not it goes out.
    boosterUsageData.fill(0);
    data.GetService().boosterPurchaseData.fill(0);
    // Comes after both resets, so the stored record holds zeros, and before the wait, so it does
    // not depend on the reply.
    if (saveRecord) data.Save();
    // A duration of exactly 108000 still goes out; a longer one is neither posted nor queued,
    // though its counters are already cleared.
    if (duration > kMaxDuration) co_return;

    const std::string address = NetworkConfig::AnalyticsDataAddress;
    if (address.empty()) {
        DebugUtils::LogWarning(DebugType::NetWork,
                               "no server address is configured for the level reports; the report is queued");
        SendAnalyticsDataFailSave(line);
        co_return;
    }
    auto post = FormPost::Start(address, {{"data", line}});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    if (post->Ok()) DebugUtils::Log(DebugType::Other, post->Body());
    // A completed request is not enough: an Ok post with any other body is queued too. The body is
    // compared only when the post is Ok.
    if (!post->Ok() || post->Body() != ReportQueue::Acknowledged) {
        DebugUtils::LogWarning(DebugType::NetWork, "the level report failed (" +
                                                       (post->Ok() ? std::string("the reply was not \"success\"")
                                                                   : post->Error()) +
                                                       "); it is queued");
        SendAnalyticsDataFailSave(line);
    }
    DebugUtils::Log(DebugType::Other, "SendAnalyticsData success.");
    if (auto response = post->Header("response")) DebugUtils::Log(DebugType::Other, *response);
    co_return;
}

}  // namespace fh
