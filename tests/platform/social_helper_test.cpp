// The social and cloud helper without a social client: logging out, the login button, the friends'
// ranking, the cloud retrieval and the cloud copy of the record.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "platform/social/FacebookUtilities.h"
#include "platform/social/UserDataJson.h"

namespace {

using fh::FacebookUtilities;
using fh::MessageDispatcherType;

// Runs the social helper on an engine without a social client, and checks the text form in which
// the record goes to the cloud and back. The fixture puts one helper on a scene object and keeps
// three kinds of message in order of arrival. Results come through routines and queued messages,
// so tests step frames before they look. The retrieval tests aim the shared service address at a
// local server before asking, then step until the routine is done.
class SocialTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // These globals are static and would carry over from the test before.
        fh::GlobalVariables::ResetForTests();
        social = &engine().CreateObject("Social").Add<FacebookUtilities>();
        auto& bus = fh::MessageDispatcher::Instance();
        // The loop value is captured by copy, so each handler stores its own type. Other message
        // types are not recorded, and the counts below cover just these three.
        for (auto type : {MessageDispatcherType::FacebookStatusChanged, MessageDispatcherType::NoFriendRankInfo,
                          MessageDispatcherType::CompleteFriendSort})
            bus.RegisterMessageHandler(type, fh::MessageHandler(*social, "test", [this, type](std::uint32_t, const std::any& a) {
                                           messages.emplace_back(type, a);
                                       }));
    }
    std::vector<std::pair<MessageDispatcherType, std::any>> messages;
    FacebookUtilities* social = nullptr;
};

TEST_F(SocialTest, NobodyIsEverLoggedIn) {
    EXPECT_FALSE(FacebookUtilities::CheckFacebookLogin());
    EXPECT_FALSE(FacebookUtilities::CheckFacebookInit());
    EXPECT_EQ(FacebookUtilities::GetCurrentLoginUserId(), "");
    EXPECT_EQ(FacebookUtilities::Instance(), social);
    EXPECT_TRUE(FacebookUtilities::exists);
}

TEST_F(SocialTest, TheLoginButtonOnlyClearsTheResumeFlagAndLogsOneLine) {
    // Set to true first, since otherwise the cleared flag would prove nothing.
    fh::GlobalVariables::ResumeFromDesktop = true;
    social->LoginWithFacebook();
    EXPECT_FALSE(fh::GlobalVariables::ResumeFromDesktop);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Logon FaceBook!"), std::string::npos);
    EXPECT_FALSE(FacebookUtilities::CheckFacebookLogin());
}

TEST_F(SocialTest, LoggingOutForgetsTheSocialDataOneFrameLater) {
    social->selfID = "me";
    social->myData = FacebookUtilities::Properties{{"level", "3"}};
    social->friendsData["p1"] = {{"level", "4"}};
    fh::NetworkConfig::isSuccessfulGetDataFromService = true;
    social->LogOutFacebook();
    // Trust in the service is dropped within the call itself, while the social data is still there
    // until the routine has run.
    EXPECT_FALSE(fh::NetworkConfig::isSuccessfulGetDataFromService);
    EXPECT_EQ(social->selfID, "me");
    Step(2);  // the routine waits a frame; its message is handled the frame after
    EXPECT_FALSE(social->myData.has_value());
    EXPECT_EQ(social->selfID, "");
    EXPECT_TRUE(social->friendsData.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, MessageDispatcherType::FacebookStatusChanged);
    EXPECT_EQ(std::any_cast<std::string>(messages[0].second), "Logout");
}

TEST_F(SocialTest, FriendsLevelsAreMergedAndRankedHighestFirst) {
    struct Case {
        bool p2IsSelf;
    };
    for (Case c : {Case{false}, Case{true}}) {
        // Both rounds share one fixture; messages left from the first would break the count of one
        // in the second.
        messages.clear();
        social->friendsData.clear();
        social->selfID = "me";
        social->myData = FacebookUtilities::Properties{{"level", "20"}};
        social->friendsData["p1"] = {};
        // In the second round "p2" is the player, so its level belongs in myData and not among the
        // friends.
        if (c.p2IsSelf) social->selfID = "p2";
        else social->friendsData["p2"] = {};
        // Friends are parted by '-' and each id from its level by ','. The text gives p1 level 12
        // and p2 level 40; in the second round the 40 replaces the player's own 20.
        social->ProcessFriendsLevel("p1,12-p2,40");
        EXPECT_EQ(social->friendsData["p1"]["level"], "12");
        if (c.p2IsSelf) EXPECT_EQ((*social->myData)["level"], "40");
        else EXPECT_EQ(social->friendsData["p2"]["level"], "40");
        social->SortFriendData();
        Step(2);
        ASSERT_EQ(messages.size(), 1u);
        ASSERT_EQ(messages[0].first, MessageDispatcherType::CompleteFriendSort);
        auto list = std::any_cast<FacebookUtilities::FriendList>(messages[0].second);
        ASSERT_GE(list.size(), 2u);
        // p2 leads with 40 in both rounds, once as a friend and once as the player, and p1 with 12
        // comes last.
        EXPECT_EQ(list.front().first, "p2");
        EXPECT_EQ(list.back().first, "p1");
    }
}

TEST_F(SocialTest, BadFriendsDataAnnouncesNoRankingOrLogsIt) {
    // Split at '-', this leaves "p1" and "12", neither of which has a comma and a level.
    social->ProcessFriendsLevel("p1-12");
    Step(2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, MessageDispatcherType::NoFriendRankInfo);
    EXPECT_TRUE(Logged("Retrieve data failed."));
    messages.clear();
    // With all data gone there is nothing to rank, so sorting must log the problem and announce no
    // finished ranking.
    social->ClearAllFacebookData();
    social->SortFriendData();
    Step(2);
    EXPECT_TRUE(Logged("Friend data is not correct."));
    // Other messages may arrive here; only the finished ranking is ruled out.
    for (auto& m : messages) EXPECT_NE(m.first, MessageDispatcherType::CompleteFriendSort);
}

TEST_F(SocialTest, ARetrievalWithoutCloudDataTakesTheIdAndTrustsTheService) {
    TestServer server;
    // This answer means that the service was reached but holds no record, so the id is taken over
    // and the service counts as trusted.
    server.Reply("NoData");
    fh::NetworkConfig::GetDataAddress = server.Url("/get?id=");
    social->RetrieveData("fb-77", true);
    // The request finishes over several frames, so the engine is stepped until the routine reports
    // its end.
    ASSERT_TRUE(StepUntil([&] { return social->retrieveData.Done(); }));
    ASSERT_EQ(server.Arrived().size(), 1u);
    EXPECT_FALSE(social->isConnectTimeOut);
    EXPECT_TRUE(fh::NetworkConfig::isSuccessfulGetDataFromService);
    EXPECT_EQ(Record().facebookId, "fb-77");
}

TEST_F(SocialTest, ARetrievalThatCannotConnectLeavesTheServiceUntrusted) {
    int port = 0;
    {
        TestServer probe;
        // The port comes from a server that is gone again at the closing brace, so the connection
        // should find nobody listening.
        port = probe.port();
    }
    fh::NetworkConfig::GetDataAddress = "http://127.0.0.1:" + std::to_string(port) + "/get?id=";
    // Starts as true so that the fall to false is visible.
    fh::NetworkConfig::isSuccessfulGetDataFromService = true;
    social->RetrieveData("fb-77", true);
    ASSERT_TRUE(StepUntil([&] { return social->retrieveData.Done(); }));
    EXPECT_FALSE(fh::NetworkConfig::isSuccessfulGetDataFromService);
    EXPECT_NE(Record().facebookId, "fb-77");
}

TEST_F(SocialTest, ACloudRecordEqualToTheLocalOneTakesItsSocialId) {
    TestServer server;
    // A copy of the local record in which only the social id differs, so the id is all that there
    // is to take over.
    fh::UserData cloud = Record();
    cloud.facebookId = "fb-cloud";
    server.Reply(fh::UserDataJson::ToText(cloud));
    fh::NetworkConfig::GetDataAddress = server.Url("/get?id=");
    social->RetrieveData("fb-cloud", true);
    ASSERT_TRUE(StepUntil([&] { return social->retrieveData.Done(); }));
    EXPECT_TRUE(fh::NetworkConfig::isSuccessfulGetDataFromService);
    EXPECT_EQ(Record().facebookId, "fb-cloud");
}

TEST(UserDataJson, TheCloudCopyReadsBackAsTheSameRecord) {
    fh::UserData d;
    d.coin = 4321;
    d.level = 37;
    // Quotes and the ampersand check that the text is escaped on writing and restored on reading.
    d.castleName = "Ivy & \"Moss\"";
    d.DayPassLevelSend = {true, false, true};
    // Starts from a blank record, so the values compared below must have come out of the text.
    fh::UserData back = fh::UserData::Blank();
    std::string error;
    ASSERT_TRUE(fh::UserDataJson::FromText(fh::UserDataJson::ToText(d), back, error)) << error;
    // Comparing the two texts covers every member that is written, beyond the ones named here.
    EXPECT_EQ(fh::UserDataJson::ToText(back), fh::UserDataJson::ToText(d));
    EXPECT_EQ(back.castleName, d.castleName);
    EXPECT_EQ(back.DayPassLevelSend, d.DayPassLevelSend);
}

TEST(UserDataJson, ABadCloudCopyIsRefusedWithTheMemberNamed) {
    fh::UserData out = fh::UserData::Blank();
    // A marker value: each refused text must leave the target's coin count as it was.
    out.coin = 9;
    std::string error;
    // In turn: no JSON, JSON that is not an object, text where a number belongs, and a number too
    // large for its member.
    for (const char* text : {"not json", "[1,2]", R"({"coin":"many"})", R"({"level":99999999999})"}) {
        EXPECT_FALSE(fh::UserDataJson::FromText(text, out, error)) << text;
        EXPECT_EQ(out.coin, 9);
    }
    // Looks at the error of the last text in the list, so the one with "level" has to stay at the
    // end.
    EXPECT_NE(error.find("level"), std::string::npos);
}

}  // namespace
