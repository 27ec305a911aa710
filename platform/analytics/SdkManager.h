#pragma once
// The analytics service's start, its day-pass events, and the bounds under which the game's events
// are sent at all.
#include <string>

namespace fh {

class SdkManager final {
public:
    SdkManager() = delete;

    static constexpr const char* DefaultAppKey = "e17af39d6b20c54a8e9f1d72";
    static constexpr const char* Channel = "GooglePlay";
    // The application key: $FERNHALLOW_ANALYTICS_KEY when it is 24 lower-case hexadecimal digits,
    // else the default (a malformed value is reported once per start).
    static std::string AppKey();

    // Logs "Init SDK" and starts the analytics SDK with the key and the channel; once per process.
    static void InitSDK();
    // For every day count that has passed since the first start and was not reported yet: the
    // events "DayPassLevel" and "Day<D>PassLevel" with the passed level, then the flag is set and
    // the record saved.
    static void SendDayPassEvents();

    // Most events are sent only while the player holds at most 4999999 coins and at most 999 scrolls.
    static bool InEventBounds(int coins, int scrolls) { return coins <= 4999999 && scrolls < 1000; }
    // The same for the save record's coins and scrolls.
    static bool InEventBounds();

    // A purchase for coins left the player below 900: "NoGoldLevel" and "NoGoldLevelCalculate" with
    // the level, once per save record (and within the event bounds); the record is saved when sent.
    static void SendNoGoldLevelOnce();

    static void ResetForTests();
};

}  // namespace fh
