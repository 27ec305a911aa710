#pragma once
// The game-backend login state. There is no backend login yet: nothing sets the fields and nothing
// runs the two lists; they are here for the feature that will.
#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/UtilsSingleton.h"
#include "platform/server/DateTime.h"

namespace fh::Utils {

class PlayFabManager final : public Singleton<PlayFabManager> {
public:
    enum class LoginType { Facebook = 0, CustomID = 1 };
    enum class CustomIDType { DeviceUnion = 0, EveryInstall = 1 };

    // The backend's segment of all players.
    static constexpr const char* kAllPlayersSegmentId = "5E3A91C07B2D4F68";

    bool isLoggedIn = false;
    std::vector<std::function<void()>> eventsWhenLogInSuccess;
    std::vector<std::function<void()>> eventsWhenLogInFail;
    std::string playFabID;
    std::string accessToken;
    int MaxTry = 1;
    bool isNewPlayer = true;
    DateTime lastLoginTime;
    DateTime serverTime;
    bool isConnectedFacebook = false;
    std::string customeIDPlus;
    std::string AllPlayersSegmentId = kAllPlayersSegmentId;
    CustomIDType customIDType = CustomIDType::DeviceUnion;
    int loginTimes = 0;

    void AddEventWhenLoginSuccess(std::function<void()> action) { eventsWhenLogInSuccess.push_back(std::move(action)); }
    void AddEventWhenLoginFail(std::function<void()> action) { eventsWhenLogInFail.push_back(std::move(action)); }
};

}  // namespace fh::Utils
