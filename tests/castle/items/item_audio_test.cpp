// An item's animations play its sounds: an animation event names PlayAudioClip and the clip's index.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnimAudioPlay.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundFolderFixture.h"
#include "host/templates.h"

namespace {

class ItemAudioTest : public SoundFolderTest {};

TEST_F(ItemAudioTest, AnAnimationEventPlaysTheClipAtItsIndexOnceAndNothingPastTheList) {
    Write("Sound/creak", 0.5);
    Write("Sound/thud", 0.5);
    // The manager is created after the sound files are written, and gets a frame to start before a
    // clip is asked for.
    auto& audio = engine().CreateObject("AudioManager").Add<fh::AudioManager>();
    Step();
    host::Object* door = host::InstantiateJson(nlohmann::json::parse(R"({"name": "Door", "components": [
        {"type": "ItemAnimAudioPlay", "audioArray": ["creak", "thud"]},
        {"type": "Animator", "defaultState": "open", "clips": [{"name": "open", "length": 1, "events": [
            {"time": 0.25, "function": "PlayAudioClip", "int": 1}, {"time": 0.5, "function": "PlayAudioClip", "int": 2}]}]}]})"),
                                               nullptr, "test");
    ASSERT_NE(door, nullptr);
    // After 8 frames the event at 0.25 s has not come yet; after 18 it has, and its "int" of 1
    // picks the second entry, thud.
    Step(8);
    EXPECT_FALSE(audio.Sound("thud")->IsPlaying());
    Step(10);
    EXPECT_TRUE(audio.Sound("thud")->IsPlaying());
    EXPECT_FALSE(audio.Sound("creak")->IsPlaying());
    EXPECT_FALSE(audio.Sound("thud")->loop());
    // Index 2 is past the list: nothing more plays, nothing is reported.
    testing::internal::CaptureStderr();
    // These 40 frames carry the clip past 0.5 s, where index 2 asks for a third entry in a list of
    // two.
    Step(40);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(audio.Sound("creak")->IsPlaying());
    door->Get<fh::ItemAnimAudioPlay>()->PlayAudioClip(0);
    EXPECT_TRUE(audio.Sound("creak")->IsPlaying());
    // A negative index is outside the list as well. Nothing is checked after this call; it just
    // has to return.
    door->Get<fh::ItemAnimAudioPlay>()->PlayAudioClip(-1);
}

}  // namespace
