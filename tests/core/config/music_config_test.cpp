/*
 * Feeds small JSON tables to the music and effect list readers and checks the rows that come out.
 * Each reader takes the parsed JSON plus a file name, which it uses only to label its reports on
 * stderr. Damage is contained at the smallest level: a bad member falls back to zero, a bad row is
 * dropped, and only a bad root leaves no table at all.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/config/MusicConfig.h"

using fh::EffectConfigDataList;
using fh::MusicConfigDataList;

TEST(MusicConfigTable, RowsAreReadMemberByMember) {
    const auto j = nlohmann::json::parse(R"({"data":[
        {"Key":"m1","MusicName":"music_castle","Loop":1,"LoopDelayTime":2.5,"Stop":0,"Fade":1,"FadeInTime":1,"FadeOutTime":0.5}
    ]})");
    auto t = MusicConfigDataList::FromJson(j, "MusicConfig.json");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->data.size(), 1u);
    const auto& r = t->data[0];
    EXPECT_EQ(r.Key, "m1");
    EXPECT_EQ(r.MusicName, "music_castle");
    EXPECT_EQ(r.Loop, 1);
    EXPECT_FLOAT_EQ(r.LoopDelayTime, 2.5f);
    EXPECT_EQ(r.Fade, 1);
    // The JSON holds the integer 1 here, so a float member must accept whole numbers as well.
    EXPECT_FLOAT_EQ(r.FadeInTime, 1.0f);
    EXPECT_FLOAT_EQ(r.FadeOutTime, 0.5f);
}

TEST(MusicConfigTable, BadRowsAndMembersAreReportedAndDoNotStopTheRest) {
    const auto j = nlohmann::json::parse(R"({"data":[
        7,
        {"Key":"e1","EffectName":"sound_knock","Loop":"yes","FadeInTime":"slow"},
        {"Key":"e2","EffectName":"gift_open","Stop":1}
    ]})");
    testing::internal::CaptureStderr();
    auto t = EffectConfigDataList::FromJson(j, "EffectConfig.json");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(t);
    // The bare 7 is dropped, so e1 moves from source index 1 to result index 0 and e2 to index 1.
    ASSERT_EQ(t->data.size(), 2u);
    EXPECT_EQ(t->data[0].EffectName, "sound_knock");
    // A text where a number belongs leaves the member at 0 and keeps the row with its other
    // members.
    EXPECT_EQ(t->data[0].Loop, 0);
    EXPECT_FLOAT_EQ(t->data[0].FadeInTime, 0.0f);
    EXPECT_EQ(t->data[1].Stop, 1);
    EXPECT_NE(err.find("EffectConfig.json: data[0]"), std::string::npos) << err;
    EXPECT_NE(err.find("\"Loop\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"FadeInTime\""), std::string::npos) << err;
}

TEST(MusicConfigTable, ARootThatIsNotATableGivesNothing) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MusicConfigDataList::FromJson(nlohmann::json::array(), "MusicConfig.json"));
    // The nested braces build the object {"data": 3}: the member is there but is no array.
    EXPECT_FALSE(MusicConfigDataList::FromJson({{"data", 3}}, "MusicConfig.json"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("MusicConfig.json"), std::string::npos);
}
