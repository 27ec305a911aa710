/*
 * Exchanges the player's record, level and friends' levels with a web server and uploads error
 * reports, using coroutines that start a FormPost request and wait for it to end. Saving,
 * submitting, retrieving and reporting each keep a routine handle and stop the earlier routine
 * first, so a newer call takes the place of one still waiting. A retrieval runs beside a timeout
 * routine, and whichever gets there first stops the other. Its outcome goes into
 * NetworkConfig::isSuccessfulGetDataFromService and, where the cloud record is accepted, into
 * UserDataManager. Friends' levels are first written into friendsData and myData, then ranked and
 * sent out through MessageDispatcher.
 */
#include "platform/social/FacebookUtilities.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/app/InitGame.h"
#include "core/config/GameConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/scene/SceneTransManager.h"
#include "host/engine.h"
#include "host/templates.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"
#include "platform/social/UserDataJson.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(FacebookUtilities);

namespace {

// Also false when there is no InitGame, so RetrieveData and CloseLoading then handle the loading
// dialog as they do in normal play.
bool Starting() {
    InitGame* init = InitGame::Instance();
    return init && init->isStarting;
}

// Throws rather than falling back on a default, so a single bad level makes SortFriendData give up
// the whole ranking. "12" gives 12; an empty text, " 12", "12a" and a number too large for int all
// throw.
int LevelOf(const FacebookUtilities::Properties& p) {
    auto it = p.find("level");
    if (it == p.end()) throw std::runtime_error("an entry without a level");
    int v = 0;
    auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    // from_chars reports success once it has read some digits, so the comparison with the end of
    // the text is what rejects "12a".
    if (ec != std::errc() || end != it->second.data() + it->second.size())
        throw std::runtime_error("the level \"" + it->second + "\" is not a whole number");
    return v;
}

}  // namespace

void FacebookUtilities::OnWake() {
    SceneSingleton::OnWake();
    // The flag is static and outlives the object, so it has to be raised on each wake and lowered
    // again in OnDestroy.
    exists = true;
    saveDataCallback = nullptr;
    friendsData.clear();
    sortedFriendsData.clear();
    invitableFriendsData.clear();
    friendsId.clear();
    sendLifeMessages.clear();
    AskLifeMessages.clear();
}

void FacebookUtilities::OnDestroy() {
    SceneSingleton::OnDestroy();
    // Asked after the base class has done its part: while another instance is still registered,
    // the flag stays true.
    if (!Instance()) exists = false;
}

void FacebookUtilities::LoginWithFacebook() {
    GlobalVariables::ResumeFromDesktop = false;
    DebugUtils::Log(DebugType::NetWork, "Logon FaceBook!");
}

void FacebookUtilities::InviteFriend(const std::vector<std::string>&) { GlobalVariables::ResumeFromDesktop = false; }

void FacebookUtilities::ShareLink() { GlobalVariables::ResumeFromDesktop = false; }

void FacebookUtilities::LogOutFacebook() {
    // Saved while the cloud flag still has its old value; with the next line first, a save that
    // looks at the flag would find it already lowered.
    UserDataManager::Instance().Save();
    NetworkConfig::isSuccessfulGetDataFromService = false;
    // A second logout before the next frame replaces the waiting routine, so the data is cleared
    // and announced once.
    logoutRoutine.Stop();
    logoutRoutine = StartRoutine(LogOutRoutine());
}

host::Routine FacebookUtilities::LogOutRoutine() {
    co_await host::NextFrame();
    ClearAllFacebookData();
}

void FacebookUtilities::ClearAllFacebookData() {
    myData.reset();
    selfID.clear();
    friendsData.clear();
    sortedFriendsData.clear();
    friendsId.clear();
    sendLifeMessages.clear();
    AskLifeMessages.clear();
    invitableFriendsData.clear();
    // Sent last, so a listener that reads the component finds the social data already empty.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::FacebookStatusChanged, std::string("Logout"));
}

void FacebookUtilities::GetMyData() {
    DebugUtils::Log(DebugType::NetWork, "GetMyData!  Path is : " + NetworkConfig::GetMyFbDataAddress);
}

bool FacebookUtilities::TryGetGetFacebookFriends() { return GameConfig::GetFaceBookUserData; }

// A string comes back without its quotes, and a value of another type as its JSON text: 5 gives
// "5" and null gives "null". A dict that is not a JSON object gives an empty text, just as a
// missing key does.
std::string FacebookUtilities::GetDataValueForKey(const nlohmann::json& dict, const std::string& key) {
    if (!dict.is_object()) return {};
    auto it = dict.find(key);
    if (it == dict.end()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void FacebookUtilities::GetFriendsLevel() {
    DebugUtils::Log(DebugType::NetWork,
                    "GetFriendsLevel  self ID is " + UserDataManager::Instance().GetService().facebookId);
}

host::Routine FacebookUtilities::GetFriendsLevelCallback(std::string url) {
    auto get = FormPost::StartGet(url);
    host::Until reply{[get] { return get->Done(); }};
    co_await reply;
    // Set before the reply is looked at, so it means that the request has ended, not that it went
    // well. GetFriendsLevelCallFail relies on this to leave an answered request alone.
    isSuccess = true;
    if (get->Ok() && !get->Body().empty() && get->Body() != "NoData") {
        ProcessFriendsLevel(get->Body());
        SortFriendData();
    } else {
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::NoFriendRankInfo);
    }
    friendsLevelRoutine = {};
}

// Gives up on a friends' level request that is still waiting. Once the reply has been handled this
// does nothing, so the routine's own NoFriendRankInfo is not followed by a second one from here.
void FacebookUtilities::GetFriendsLevelCallFail() {
    if (isSuccess) return;
    friendsLevelRoutine.Stop();
    friendsLevelRoutine = {};
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::NoFriendRankInfo);
}

// Cuts the text at each "-" and each entry at its first comma. For "17,5-23,8" the first pass
// takes "17,5" and moves start to 5; the second takes "23,8" and moves start to 10, past the size
// of 9, which ends the loop. An entry without a comma stops the walk, but levels stored from
// earlier entries stay.
void FacebookUtilities::ProcessFriendsLevel(const std::string& data) {
    try {
        std::size_t start = 0;
        // With <= an empty text, or one that ends in "-", yields one last empty entry, which has
        // no comma and so throws.
        while (start <= data.size()) {
            std::size_t dash = data.find('-', start);
            if (dash == std::string::npos) dash = data.size();
            const std::string entry = data.substr(start, dash - start);
            start = dash + 1;
            const std::size_t comma = entry.find(',');
            if (comma == std::string::npos) throw std::runtime_error("the entry \"" + entry + "\" has no level");
            const std::string id = entry.substr(0, comma);
            // Kept as unchecked text; LevelOf parses it when the ranking is built.
            const std::string level = entry.substr(comma + 1);
            if (auto f = friendsData.find(id); f != friendsData.end()) {
                f->second["level"] = level;
            } else if (id == selfID) {
                if (!myData) throw std::runtime_error("the player's own data is not there");
                (*myData)["level"] = level;
            } else {
                // An unknown id is only logged, and the walk goes on with the next entry.
                DebugUtils::Log(DebugType::NetWork, "the id " + id + " is neither the player nor a friend");
            }
        }
    } catch (const std::exception& e) {
        // The exception ends here, so GetFriendsLevelCallback still goes on to SortFriendData with
        // whatever levels were stored.
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::NoFriendRankInfo);
        DebugUtils::Log(DebugType::NetWork, std::string("Retrieve data failed.\n") + e.what());
    }
}

void FacebookUtilities::SortFriendData() {
    try {
        if (!myData) throw std::runtime_error("the player's own data is not there");
        // The player goes in first and without a check for a level. Being first, the player stays
        // ahead of friends on the same level after the stable sort.
        FriendList list{{selfID, *myData}};
        for (const auto& [id, props] : friendsData)
            if (props.count("level")) list.emplace_back(id, props);
        // A player without ranked friends is sent on alone and unparsed, so a missing level
        // matters only when there is someone to compare with.
        if (list.size() > 1) {
            std::vector<std::pair<int, std::size_t>> keys;
            // Each level is parsed once and paired with its place in the list. Levels 5, 9, 5 give
            // (5,0), (9,1), (5,2), which sort to (9,1), (5,0), (5,2): highest first, with ties in
            // their former order.
            for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(LevelOf(list[i].second), i);
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            FriendList sorted;
            for (const auto& k : keys) sorted.push_back(list[k.second]);
            list = std::move(sorted);
        }
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::CompleteFriendSort, list);
    } catch (const std::exception& e) {
        DebugUtils::Log(DebugType::Other, std::string("Friend data is not correct.") + e.what());
    }
}

host::Routine FacebookUtilities::SendData(std::string url) {
    auto post = FormPost::Start(url, {});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    if (!post->Ok()) DebugUtils::Log(DebugType::NetWork, post->Error());
    // The header is looked up even after a failed request, unlike in SaveAllDataRoutine, which
    // reads it only on success.
    if (auto response = post->Header("response")) DebugUtils::Log(DebugType::NetWork, *response);
    co_return;
}

void FacebookUtilities::SaveAllData(const UserData& data) {
    FacebookUtilities* self = Instance();
    if (!self) return;
    // Turned into text now, so changes made to the record while the upload waits cannot get into
    // it.
    std::string json = UserDataJson::ToText(data);
    // A stopped upload never reaches its reply handling, so saveDataCallback stays set for the
    // upload that replaces it.
    self->saveRoutine.Stop();
    self->saveRoutine = self->StartRoutine(self->SaveAllDataRoutine(std::move(json)));
}

host::Routine FacebookUtilities::SaveAllDataRoutine(std::string json) {
    const std::string& facebookId = UserDataManager::Instance().GetService().facebookId;
    DebugUtils::Log(DebugType::Other, facebookId);
    // Without a login or a stored id the record is still posted, with the id field left empty.
    const std::string id = CheckFacebookLogin() && !facebookId.empty() ? facebookId : std::string();
    auto post = FormPost::Start(NetworkConfig::SaveAllDataAddress, {{"id", id}, {"data", json}});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    DebugUtils::Log(DebugType::Other, "Send Finish!");
    if (post->Ok()) {
        DebugUtils::Log(DebugType::Other, "Upload success.");
        if (auto response = post->Header("response")) DebugUtils::Log(DebugType::Other, *response);
        // The member is emptied before the call, so the callback runs once and may set a new one
        // without losing it. A failed upload leaves it in place for the next.
        if (auto callback = std::exchange(saveDataCallback, nullptr)) callback();
    } else {
        DebugUtils::LogError(DebugType::NetWork, post->Error() + "   save Data");
        DebugUtils::LogWarning(DebugType::NetWork, "the cloud save failed: " + post->Error());
    }
    saveRoutine = {};
}

void FacebookUtilities::SubmitCurrentLevel() {
    FacebookUtilities* self = Instance();
    if (!self) return;
    self->submitRoutine.Stop();
    self->submitRoutine = self->StartRoutine(self->SubmitLevelRoutine());
}

host::Routine FacebookUtilities::SubmitLevelRoutine() {
    const UserData& record = UserDataManager::Instance().GetService();
    if (CheckFacebookLogin() && !record.facebookId.empty()) {
        // With facebookId "42" and level 7 the address ends in "42&level=7", so SubmitScoreAddress
        // has to end right where the id's value belongs.
        const std::string url =
            NetworkConfig::SubmitScoreAddress + record.facebookId + "&level=" + std::to_string(record.level);
        DebugUtils::Log(DebugType::NetWork, "SubmitLevel url is " + url);
        auto get = FormPost::StartGet(url);
        host::Until reply{[get] { return get->Done(); }};
        co_await reply;
        DebugUtils::Log(DebugType::NetWork, "SubmitLevel rawdata is " + get->Body());
        std::string body = get->Body();
        // White space is trimmed at both ends because the match below is exact, and a line break
        // after "success~" would break it. For a blank body this line removes everything; in the
        // next one npos + 1 wraps to 0 and the erase has nothing to do.
        body.erase(0, body.find_first_not_of(" \t\r\n"));
        body.erase(body.find_last_not_of(" \t\r\n") + 1);
        // The verdict comes from the body alone, not from get->Ok(), and changes nothing but the
        // log.
        DebugUtils::Log(DebugType::NetWork, body == "success~" ? "Successfully submitted level data to server."
                                                              : "Failed to submit level data");
    } else {
        DebugUtils::Log(DebugType::NetWork, "UserDataManager.Instance.GetService ().facebookId is null ");
    }
    submitRoutine = {};
}

void FacebookUtilities::CloseLoading() {
    // Mirrors RetrieveData, which does not open the loading dialog while the game is starting.
    if (Starting()) return;
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::LoadingDlg);
}

void FacebookUtilities::RetrieveData(const std::string& id, bool isCheckUserData) {
    // True until a request ends, well or badly, and lowered then by RetrieveDataRoutine. After a
    // timeout it simply stays true, so TimeOutRoutine does not set it.
    isConnectTimeOut = true;
    const std::string url = NetworkConfig::GetDataAddress + id;
    if (!Starting())
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->ShowDialog(DialogType::LoadingDlg);
    DebugUtils::Log(DebugType::NetWork, "RetrieveData!!  url is : " + url);
    retrieveData.Stop();
    retrieveData = StartRoutine(RetrieveDataRoutine(url, id, isCheckUserData));
    // A timeout left over from an earlier call would cut the new retrieval short; restarting it
    // gives each request its full three seconds.
    timeOut.Stop();
    timeOut = StartRoutine(TimeOutRoutine());
}

// cppcheck-suppress passedByValue ; a routine keeps its own copy past the call
host::Routine FacebookUtilities::RetrieveDataRoutine(std::string url, std::string id, bool isCheckUserData) {
    // A failed request or an unreadable record lowers the cloud flag and leaves the local record
    // alone. A reply without a record ties the local one to the id. A readable record is compared
    // with the local one, and that decides whether it is taken over, treated as the same or shown
    // to the player.
    auto get = FormPost::StartGet(url);
    host::Until reply{[get] { return get->Done(); }};
    co_await reply;
    // Comes before the branches because the request has ended either way; nothing below waits
    // again, so the timeout has no more use.
    timeOut.Stop();
    isConnectTimeOut = false;
    UserDataManager& manager = UserDataManager::Instance();
    if (!get->Ok()) {
        DebugUtils::Log(DebugType::NetWork, get->Error());
        NetworkConfig::isSuccessfulGetDataFromService = false;
        CloseLoading();
        retrieveData = {};
        co_return;
    }
    const std::string& body = get->Body();
    DebugUtils::Log(DebugType::NetWork, "RetrieveData  successful!!  id is : " + id + "    rawData is : " + body);
    if (isCheckUserData && !body.empty() && body != "NoData") {
        UserData cloud = UserData::Blank();
        std::string error;
        if (!UserDataJson::FromText(body, cloud, error)) {
            // A reply that is not a save record is treated as no answer: the local record stays.
            DebugUtils::LogWarning(DebugType::NetWork, "the cloud record cannot be read: " + error);
            NetworkConfig::isSuccessfulGetDataFromService = false;
            CloseLoading();
            retrieveData = {};
            co_return;
        }
        userData = cloud;
        UserData& local = manager.GetService();
        // Both tests are made before anything is written, because local is a reference to the
        // manager's record and not a copy of it.
        const bool equal = CompareDateEqual(local, cloud);
        const bool fresh = local.isNewData();
        DebugUtils::Log(DebugType::NetWork, std::string("userdata is euqal :  ") + (equal ? "True" : "False") +
                                                "  is New : " + (fresh ? "True" : "False"));
        // The cloud record replaces the local one without a question only when isNewData() holds
        // for the local one and the two differ.
        if (fresh && !equal) {
            CloseLoading();
            manager.UpdateUserData(cloud);
            if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
            // Raised before Save, so a save that looks at the flag already finds a successful
            // retrieval.
            NetworkConfig::isSuccessfulGetDataFromService = true;
            manager.Save();
            // Outside LogoScene the game is sent to the loading scene, once the new record is in
            // place and saved.
            if (host::Engine::Get().activeScene().name() != "LogoScene")
                if (SceneTransManager* switcher = SceneTransManager::Instance())
                    switcher->TransToSwitch(SceneType::LoadingScene);
        } else if (equal) {
            CloseLoading();
            NetworkConfig::isSuccessfulGetDataFromService = true;
            // The compared values agree, so the local record stays and takes over only the cloud's
            // facebookId.
            local.facebookId = cloud.facebookId;
            manager.Save();
        } else {
            // Neither record is chosen here: the dialog is handed the cloud record, nothing is
            // saved, and the cloud flag keeps the value it had.
            AnalyticsRecorder::Event("DataRecovery", {{"DataRecovery", "ShowCompareDataDlg"}});
            if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
                dialogs->ShowDialog(DialogType::CompareDataDlg, cloud);
        }
    } else {
        // Reached when no comparison was asked for or the server has no record, which it reports
        // as an empty body or "NoData". The local record is kept and tied to the id.
        CloseLoading();
        NetworkConfig::isSuccessfulGetDataFromService = true;
        manager.GetService().facebookId = id;
        manager.Save();
    }
    retrieveData = {};
}

host::Routine FacebookUtilities::TimeOutRoutine() {
    co_await host::Seconds(RetrieveTimeOutSeconds);
    if (!retrieveData.Done()) {
        CloseLoading();
        // Once stopped, RetrieveDataRoutine can no longer act on a late reply, so a record that
        // arrives after the limit cannot replace the local one.
        retrieveData.Stop();
        DebugUtils::LogWarning(DebugType::NetWork, "the cloud retrieval timed out");
        NetworkConfig::isSuccessfulGetDataFromService = false;
    }
    timeOut = {};
}

// No date is compared, whatever the name says: records count as equal when level, coin and
// scrollNum match. A difference in another field goes unnoticed, and RetrieveDataRoutine then
// keeps the local values.
bool FacebookUtilities::CompareDateEqual(const UserData& native, const UserData& cloud) {
    return native.level == cloud.level && native.coin == cloud.coin && native.scrollNum == cloud.scrollNum;
}

void FacebookUtilities::OnOverlayShown(bool isGameShown) {
    host::Engine::Get().clock().timeScale = isGameShown ? 1.0f : 0.0f;
}

void FacebookUtilities::GetPictureFromUrl(host::Ref<host::Object> img, const std::string& url) {
    // The handle is not kept, so several pictures can load side by side and a later request does
    // not stop an earlier one.
    StartRoutine(GetTextureByUrl(std::move(img), url));
}

host::Routine FacebookUtilities::GetTextureByUrl(host::Ref<host::Object> img, std::string url) {
    auto get = FormPost::StartGet(url);
    host::Until reply{[get] { return get->Done(); }};
    co_await reply;
    if (!get->Ok()) {
        // This text is the same for every kind of failure; the actual error is in the warning that
        // follows.
        DebugUtils::LogError(DebugType::NetWork, "unable to complete ssl connection");
        DebugUtils::LogWarning(DebugType::NetWork, "an avatar could not be fetched: " + get->Error());
        co_return;
    }
    // Showing the picture needs a logged-in player; without a social client there never is one, so
    // the picture is not put on `img`.
    (void)img;
    co_return;
}

// "1.2.10" becomes 1210 and "0.9.1" becomes 91, since a leading zero adds nothing to the number.
// "1.2b" gives none.
std::optional<int> FacebookUtilities::ErrorLogVersion(const std::string& versionName) {
    std::string digits;
    for (char c : versionName) {
        if (c == '.') continue;
        if (c < '0' || c > '9') return std::nullopt;
        digits += c;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A name made only of dots leaves no digits and gives none; a number too large for int is
    // caught through ec.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

void FacebookUtilities::SendBugInfo(const std::string& info) {
    // Recorded before the component is looked up, so SentBugInfo lists the report even when it
    // cannot be sent. With 16 kept, a seventeenth pushes out the oldest.
    bugInfo_.push_back(info);
    while (bugInfo_.size() > kKeptBugInfo) bugInfo_.pop_front();
    DebugUtils::PlatformLog(LogType::Log, "Bug report ready for upload (" + std::to_string(info.size()) + " bytes)");
    FacebookUtilities* self = Instance();
    if (!self) {
        DebugUtils::LogWarning(DebugType::NetWork, "no social component: the error report is not sent");
        return;
    }
    self->sendBugRoutine.Stop();
    self->sendBugRoutine = self->StartRoutine(self->SendBug(info));
}

host::Routine FacebookUtilities::SendBug(std::string info) {
    // Version and address are both checked before the form is built, so a report lacking either
    // ends in a warning and no request is made.
    const std::optional<int> version = ErrorLogVersion(UserDataManager::AppVersionText());
    if (!version) {
        DebugUtils::LogWarning(DebugType::NetWork, "the version name \"" + UserDataManager::AppVersionText() +
                                                       "\" is not digits and dots; the error report is not sent");
        co_return;
    }
    const std::string address = NetworkConfig::ErrorLogAddress();
    if (address.empty()) {
        DebugUtils::LogWarning(DebugType::NetWork, "no server address is configured for error reports; not sent");
        co_return;
    }
    auto post =
        FormPost::Start(address, {{"data", info}, {"platform", "Android"}, {"version", std::to_string(*version)}});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    DebugUtils::Log(DebugType::Other, "Send Finish!");
    if (post->Ok()) {
        DebugUtils::Log(DebugType::Other, "commit bugs success.");
    } else {
        DebugUtils::LogError(DebugType::NetWork, post->Error() + "   commit bug");
        DebugUtils::LogWarning(DebugType::NetWork, "the error report failed: " + post->Error());
    }
}

}  // namespace fh
