/*
 * Fixed prefixes that mark which area of the game a log message belongs to. They suit the tag
 * parameter of LogManager, which puts one space between tag and message, as in "[ Board ] text".
 * The square brackets have no meaning to its formatter, which reacts only to curly ones, so a tag
 * can safely stand in front of a format string.
 */
#pragma once
namespace fh {
struct LogTags {
    static constexpr const char* SCREEN_ORIENTATION = "[ Screen Orientation ]";
    static constexpr const char* AB_TESTING = "[ AB Testing ]";
    static constexpr const char* APP_FOCUS = "[ Application Focus ]";
    static constexpr const char* ANALYTICS = "[ Analytics ]";
    static constexpr const char* ANIMATION = "[ Animation ]";
    static constexpr const char* BOARD = "[ Board ]";
    static constexpr const char* BOOSTER = "[ Booster ]";
    static constexpr const char* CURRENCY = "[ Currency ]";
    static constexpr const char* COINS = "[ Coins ]";
    static constexpr const char* CRM = "[ Crm ]";
    static constexpr const char* DIALOG = "[ Dialog ]";
    // The text is singular although the constant is plural, so search logs for the text and not
    // for the constant's name. "[ Gift Event ]" is a separate tag that a search for "[ Event ]"
    // does not match.
    static constexpr const char* EVENTS = "[ Event ]";
    // This tag and the next two share the beginning "[ Facebook", so a search for that finds all
    // three.
    static constexpr const char* FACEBOOK = "[ Facebook ]";
    static constexpr const char* FRIENDS = "[ Facebook Friends ]";
    static constexpr const char* FB_REQUEST = "[ Facebook Req ]";
    static constexpr const char* GENERAL = "[ General ]";
    static constexpr const char* INIT = "[ Init ]";
    static constexpr const char* IO = "[ I/O ]";
    static constexpr const char* LEVEL = "[ Level ]";
    static constexpr const char* LIFE = "[ Life ]";
    static constexpr const char* MAP = "[ Map ]";
    static constexpr const char* NETWORK = "[ Network Request ]";
    static constexpr const char* PAYMENT = "[ Payment ]";
    static constexpr const char* PLUGINS = "[ External Plugins ]";
    static constexpr const char* PROGRESS = "[ Progress ]";
    static constexpr const char* PURCHASE = "[ Purchase ]";
    static constexpr const char* USER_INFO = "[ User Info ]";
    static constexpr const char* SCENE = "[ Scene ]";
    static constexpr const char* SOCIAL = "[ Social ]";
    static constexpr const char* TUTORIAL = "[ Tutorial ]";
    static constexpr const char* WHEEL = "[ Wheel ]";
    static constexpr const char* GIFT_EVENT = "[ Gift Event ]";
    static constexpr const char* CRITICAL = "[ Critical ]";
    static constexpr const char* TREASURE = "[ Treasure ]";
    static constexpr const char* TOURNAMENT = "[ Tournament ]";
    static constexpr const char* ADVERTISEMENT = "[ Advertisement ]";
    static constexpr const char* OFFER_FLOW = "[ Offer Flow ]";
};
}  // namespace fh
