/*
 * Starts the analytics recorder once per process and turns the save record into one-time events.
 * The day-pass and no-gold senders follow one pattern: test a flag in the record, record the
 * events, set the flag, then save through UserDataManager, so that later calls skip them. Neither
 * sender checks whether InitSDK has run, so that order is up to the caller.
 */
#include "platform/analytics/SdkManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/time/TimeHelper.h"
#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {

namespace {

bool started = false;

bool IsAppKey(const std::string& k) {
    return k.size() == 24 && std::all_of(k.begin(), k.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::string SdkManager::AppKey() {
    const char* env = std::getenv("FERNHALLOW_ANALYTICS_KEY");
    if (!env || !*env) return DefaultAppKey;
    if (IsAppKey(env)) return env;
    DebugUtils::ContentError("$FERNHALLOW_ANALYTICS_KEY",
                             "not 24 lower-case hexadecimal digits; the built-in application key is used");
    return DefaultAppKey;
}

void SdkManager::InitSDK() {
    DebugUtils::Log(DebugType::Other, "Init SDK");
    // A repeated call still logs its line but stops here, so the key is looked up only on the
    // first call.
    if (started) return;
    started = true;
    AnalyticsRecorder::Start(AppKey(), Channel);
}

void SdkManager::SendDayPassEvents() {
    UserDataManager& manager = UserDataManager::Instance();
    UserData& record = manager.GetService();
    if (record.FirstDownloadTime <= 0) return;
    const std::int64_t elapsed = TimeHelper::LocalSeconds() - record.FirstDownloadTime;
    const auto& days = GeneralConfig::SendDayPassLevelDay;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const int day = days[i];
        // The comparison is strict: day 1 is due at 86401 elapsed seconds, not at 86400. The break
        // also skips all later entries, so the day list has to be in ascending order.
        if (static_cast<std::int64_t>(day) * 86400 >= elapsed) break;
        // A list too short to record the day: sending it would repeat at every start.
        if (i >= record.DayPassLevelSend.size()) break;
        if (record.DayPassLevelSend[i]) continue;
        // Level 8 reports 7; level 1 reports 1 rather than 0.
        const int passed = std::max(record.level - 1, 1);
        const std::string name = "Day" + std::to_string(day) + "PassLevel";
        AnalyticsRecorder::Event("DayPassLevel", {{name, std::to_string(passed)}});
        AnalyticsRecorder::Event(name, {{"PassLevel", std::to_string(passed)}}, passed);
        record.DayPassLevelSend[i] = true;
        manager.Save();
    }
}

bool SdkManager::InEventBounds() {
    UserDataManager& m = UserDataManager::Instance();
    return InEventBounds(m.GetCoin(), m.GetScrollNum());
}

void SdkManager::SendNoGoldLevelOnce() {
    UserDataManager& m = UserDataManager::Instance();
    UserData& d = m.GetService();
    // When the bounds fail the flag stays unset, so a later call can still send the event once the
    // scrolls are below 1000.
    if (d.coin >= GeneralConfig::SendNoLifeLevelDataCoinNumber || d.NoGoldLevelSend || !InEventBounds(d.coin, d.scrollNum)) return;
    const std::string level = std::to_string(d.level);
    AnalyticsRecorder::Event("NoGoldLevel", {{"NoGoldLevel", level}});
    AnalyticsRecorder::Event("NoGoldLevelCalculate", {{"NoGoldLevel", level}}, d.level);
    d.NoGoldLevelSend = true;
    m.Save();
}

void SdkManager::ResetForTests() { started = false; }

}  // namespace fh
