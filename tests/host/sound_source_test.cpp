// The sound source of an object: its clip, played through the host's audio on the frame clock,
// looped or once, and silenced when its object goes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/audio.h"
#include "host/sound_source.h"
#include "host/templates.h"

namespace {

using namespace host;

class SoundSourceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The device is switched off and audio shut down before each test, so none starts on the
        // state of an earlier one.
        Audio::EnableDevice(false);
        Audio::Shutdown();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Shutdown();
    }
    // A shipped clip of the game's sounds.
    SoundSource& Source(bool loop) {
        nlohmann::json node = {{"name", "Hive"},
                               {"components", {{{"type", "SoundSource"}, {"clip", "booster_bee_fly"}, {"loop", loop}, {"volume", 0.5}}}}};
        Object* o = InstantiateJson(node, nullptr, "test");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a reference.
        EXPECT_NE(o, nullptr);
        return *o->Get<SoundSource>();
    }
};

TEST_F(SoundSourceTest, ItPlaysItsClipOnceOrLoopedThroughTheHostAudio) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        SoundSource& s = Source(loop);
        EXPECT_FALSE(s.IsPlaying());
        s.Play();
        ASSERT_NE(s.source(), nullptr);
        EXPECT_TRUE(s.IsPlaying());
        EXPECT_EQ(s.source()->clip()->folder(), "Sound");
        EXPECT_EQ(s.source()->clip()->name(), "booster_bee_fly");
        EXPECT_FLOAT_EQ(s.source()->volume(), 0.5f);
        const float length = s.source()->ClipLength();
        ASSERT_GT(length, 0.0f);
        // 64 steps for each second of the clip, plus two to cover the fraction the cast drops: 1.5
        // seconds gives 98 steps. By then a single play has ended and a loop is still going.
        Step(static_cast<int>(length * 64) + 2);
        EXPECT_EQ(s.IsPlaying(), loop);
        // Each round removes its own object, so the looped round starts without the first one's
        // source.
        engine().Destroy(s.object());
        Step();
    }
}

TEST_F(SoundSourceTest, ItFallsSilentWhenItsObjectIsHiddenAndWithoutAClipItPlaysNothing) {
    // Looped, so the clip does not end on its own and the silence below comes from hiding the
    // object.
    SoundSource& s = Source(true);
    s.Play();
    s.object().SetActive(false);
    EXPECT_FALSE(s.IsPlaying());
    s.clip.clear();
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
}

}  // namespace
