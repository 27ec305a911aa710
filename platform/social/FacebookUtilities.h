#pragma once
// The social and cloud component. No social-network client is built in: nothing ever logs in, so the
// cloud save, the level submit and the cloud retrieval are never reached in play; the paths are kept
// whole so that a client can be put behind CheckFacebookLogin later. It also carries the error-log
// upload of crash and custom reports.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/save/UserData.h"
#include "core/scene/SceneSingleton.h"
#include "host/ref.h"
#include "host/routine.h"

namespace fh {

class FacebookUtilities final : public SceneSingleton<FacebookUtilities> {
public:
    using Properties = std::map<std::string, std::string>;
    using FriendList = std::vector<std::pair<std::string, Properties>>;
    using SaveDataCallbackDelegate = std::function<void()>;

    void OnWake() override;
    void OnDestroy() override;

    // True while the component is alive (the save reads it before it calls the cloud save).
    static inline bool exists = false;

    static bool CheckFacebookLogin() { return false; }
    static bool CheckFacebookInit() { return false; }
    static std::string GetCurrentLoginUserId() { return {}; }
    void InitFacebookSDK() {}
    void InitCallback() {}
    void ActivateFacebookSDK() {}
    void GetAllData(bool /*isCheckUserData*/) {}
    void GetFacebookFriends() {}
    void GetInvitableFriendsData() {}
    void AskFriend() {}
    // No login takes place: the resume-from-desktop flag is cleared and one line logged.
    void LoginWithFacebook();
    void InviteFriend(const std::vector<std::string>& friendIDs);
    void ShareLink();
    // Saves, forgets the cloud flag, and a frame later clears all social data.
    void LogOutFacebook();
    // Forgets all social data and announces FacebookStatusChanged with "Logout".
    void ClearAllFacebookData();
    void GetMyData();
    static bool TryGetGetFacebookFriends();
    // The text of the key's value; empty when the key is missing.
    static std::string GetDataValueForKey(const nlohmann::json& dict, const std::string& key);
    void GetFriendsLevel();
    host::Routine GetFriendsLevelCallback(std::string url);
    void GetFriendsLevelCallFail();
    // Entries "id,level" separated by "-": the levels of known friends and of the player.
    void ProcessFriendsLevel(const std::string& data);
    // The player and the friends with a level, highest first, announced with CompleteFriendSort.
    void SortFriendData();
    host::Routine SendData(std::string url);
    // The cloud copy of the record and the level submit; the save calls them only after a cloud
    // retrieval succeeded, which needs a login.
    static void SaveAllData(const UserData& data);
    static void SubmitCurrentLevel();
    static void SubmitCurrentLevel(int /*level: read from the record*/) { SubmitCurrentLevel(); }
    void RetrieveData(const std::string& id, bool isCheckUserData);
    static bool CompareDateEqual(const UserData& native, const UserData& cloud);
    // Avatars: the picture is requested whether or not the player is logged in; showing it needs a
    // login (so it is never shown here). A failed request is logged.
    void GetPictureFromUrl(host::Ref<host::Object> img, const std::string& url);
    host::Routine GetTextureByUrl(host::Ref<host::Object> img, std::string url);
    // The social client's overlay: with the game shown the time scale is 1, hidden 0.
    void OnOverlayShown(bool isGameShown);

    // Hands a crash or custom report to the error-log upload: a running upload ("SendBug") is
    // stopped and a new one started on this component's object. Without the component the report
    // is dropped (logged).
    static void SendBugInfo(const std::string& info);
    // The last reports handed over, oldest first (tests and tools read them).
    static constexpr std::size_t kKeptBugInfo = 16;
    static std::vector<std::string> SentBugInfo() { return {bugInfo_.begin(), bugInfo_.end()}; }
    static void ClearBugInfo() { bugInfo_.clear(); }  // main thread only, as SendBugInfo
    // The error-log form's version: the version name without its dots as a whole number; none when
    // it holds anything else or does not fit 32 bits.
    static std::optional<int> ErrorLogVersion(const std::string& versionName);

    bool ProcessingFbFunc = false;
    std::map<std::string, Properties> friendsData;
    FriendList sortedFriendsData;
    std::map<std::string, Properties> invitableFriendsData;
    std::optional<Properties> myData;
    std::vector<std::string> friendsId;
    std::string selfID;
    SaveDataCallbackDelegate saveDataCallback;
    Properties sendLifeMessages;
    Properties AskLifeMessages;
    bool isSuccess = false;
    bool isConnectTimeOut = true;
    std::optional<UserData> userData;

    host::RoutineHandle logoutRoutine;
    host::RoutineHandle friendsLevelRoutine;
    host::RoutineHandle submitRoutine;
    host::RoutineHandle saveRoutine;
    host::RoutineHandle retrieveData;
    host::RoutineHandle timeOut;
    host::RoutineHandle sendBugRoutine;

    static constexpr double RetrieveTimeOutSeconds = 3.0;

private:
    host::Routine LogOutRoutine();
    host::Routine SaveAllDataRoutine(std::string json);
    host::Routine SubmitLevelRoutine();
    host::Routine RetrieveDataRoutine(std::string url, std::string id, bool isCheckUserData);
    host::Routine TimeOutRoutine();
    host::Routine SendBug(std::string info);
    void CloseLoading();
    static inline std::deque<std::string> bugInfo_;
};

}  // namespace fh
