#pragma once
// The server addresses of the uploads. Every address is empty by default, so nothing leaves the
// machine unless it is configured; an upload with an empty address is not attempted.
//
// The addresses are read from "network.json" in the data folder when the file is present, e.g.
//
//   {
//     "AnalyticsDataAddress": "http://stats.example.net/level.php",
//     "AnalyticsMoneySpendAddress": "http://stats.example.net/money.php",
//     "AnalyticsCastltNameDataAddress": "http://stats.example.net/castle.php",
//     "AnalyticsCatNameDataAddress": "http://stats.example.net/cat.php",
//     "SaveAllDataAddress": "", "SubmitScoreAddress": "", "GetDataAddress": "",
//     "GetRankList": "", "GetVersionURL": "", "GetAdWeightURL": "",
//     "errorLogHost": "logs.example.net",
//     "errorLogPort": 8000,
//     "TimeServerAddress": "http://time.example.net/now.php"
//   }
//
// Every member is optional; a member of the wrong type (or a port outside 1..65535) is reported with
// the file's path and the member's name and keeps its default. The error-log reports go to
// "http://" + errorLogHost + ":" + errorLogPort + "/log/upload_error_log_v2.php". With
// TimeServerAddress set, the server-time source asks that server instead of using the local clock.
#include <string>

namespace fh {

struct NetworkConfig {
    static inline std::string SaveAllDataAddress;
    static inline std::string SubmitScoreAddress;
    static inline std::string GetDataAddress;
    static inline std::string GetRankList;
    static inline std::string GetVersionURL;
    static inline std::string AnalyticsMoneySpendAddress;
    static inline std::string AnalyticsDataAddress;
    static inline std::string AnalyticsCastltNameDataAddress;
    static inline std::string AnalyticsCatNameDataAddress;
    static inline std::string GetAdWeightURL;
    // The server-time source's server; empty: the local clock is used.
    static inline std::string TimeServerAddress;
    // Paths of the social network's query interface (no social client is built).
    static inline std::string GetFriendFbApiAddress = "me/friends?fields=picture, name";
    static inline std::string GetMyFbDataAddress = "me?fields=picture,name";
    static inline std::string GetInvitableFriendsAddress = "me/invitable_friends";
    static inline bool isSuccessfulGetDataFromService = false;

    // Not used by the game; kept with the other addresses.
    static inline std::string ShareLinkURL_IOS;
    static inline std::string bugUrl;
    static inline std::string bugUrl_A;
    static inline std::string bugUrl_I;
    static constexpr const char* GetPermission = "me/permissions";

    // The error-log server: its own host and port, with a fixed path.
    static inline std::string errorLogHost;
    static inline int errorLogPort = 8000;
    static constexpr const char* ErrorLogPath = "/log/upload_error_log_v2.php";
    static constexpr const char* SettingsFile = "network.json";

    // The error-log address, or empty when no host is configured.
    static std::string ErrorLogAddress();
    // Reads "network.json" from the data folder over the defaults; a missing file keeps them.
    static void Load();
    // Back to the defaults (tests).
    static void ResetForTests();
};

}  // namespace fh
