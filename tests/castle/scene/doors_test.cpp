// The castle's doors and decorations: a door swings open while tagged bodies are inside its area
// and closes behind the last one, a double door swings both leaves on one timer, the windmill's
// sails turn about the world's forward axis, and the beehive hums each time it is shown.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "castle/scene/DepthSorting.h"
#include "castle/scene/DoorRotate.h"
#include "castle/scene/PlayBeeAudio.h"
#include "castle/scene/Rotate.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundFolderFixture.h"
#include "core/debug/DebugUtils.h"
#include "host/components.h"
#include "host/sound_source.h"
#include "host/templates.h"
#include "host/trigger_area.h"

namespace {

using host::Quat;
using host::Vec3;
using nlohmann::json;

class DoorsTest : public SoundFolderTest {
protected:
    void SetUp() override {
        SoundFolderTest::SetUp();
        // Long enough that every copy a test plays is still sounding when it counts them.
        Write("Sound/DoorOpen", 10);
        Write("Sound/DoorClose", 10);
        Write("Sound/booster_bee_fly", 0.4);
        audio = &engine().CreateObject("AudioManager").Add<fh::AudioManager>();
        host::Object& cam = engine().CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.Add<host::Camera>();  // 100 pixels a unit, the origin mid-screen
        Step();
    }
    // A door at `at` whose area is 1 x 1, with its leaf "Leaf" under a sorting group.
    fh::DoorRotate& MakeDoor(Vec3 at, const json& settings = json::object()) {
        json door = {{"type", "DoorRotate"}, {"door", "Leaf"}};
        door.update(settings);
        json node = json::parse(R"({"name": "Door", "components": [{"type": "TriggerArea", "size": [1, 1]}],
            "children": [{"name": "Leaf", "components": [{"type": "SortingGroup"}]}]})");
        node["position"] = {at.x, at.y, at.z};
        node["components"].insert(node["components"].begin(), door);
        host::Object* o = host::InstantiateJson(node, nullptr, "test");
        EXPECT_NE(o, nullptr);
        return *o->Get<fh::DoorRotate>();
    }
    // A body with a small area, out of every door's way until moved in.
    host::Object& Body(const char* name, const char* tag) {
        json node = json::parse(R"({"position": [50, 50, 0], "components": [{"type": "TriggerArea", "size": [0.2, 0.2]}]})");
        node["name"] = name;
        node["tag"] = tag;
        return *host::InstantiateJson(node, nullptr, "test");
    }
    static Vec3 Euler(const host::Object& o) { return o.localEulerAngles(); }
    static bool At(const host::Object& o, Vec3 euler) { return o.localRotation() == Quat::FromEuler(euler); }
    int Opened() const { return audio->Sound("DoorOpen")->OnceCount(); }
    int Closed() const { return audio->Sound("DoorClose")->OnceCount(); }
    fh::AudioManager* audio = nullptr;
};

TEST_F(DoorsTest, ADoorStartsClosedAndDepthOrderedAndSwingsInHalfASecond) {
    fh::DoorRotate& door = MakeDoor({0, -2, 0}, {{"sortIndexOffset", 36}});
    EXPECT_EQ(door.openRotation, (Vec3{-90, 0, 0}));
    EXPECT_EQ(door.closeRotation, (Vec3{-90, 90, 0}));
    EXPECT_EQ(door.angleSpeed, 2.0f);
    Step();
    host::Object& leaf = *door.door;
    EXPECT_TRUE(At(leaf, door.closeRotation));
    EXPECT_FALSE(door.isOpen || door.isOpening || door.isClosing);
    // The castle's depth rule at the leaf: screen y 440 pixels, offset 36 of a 1280-pixel screen.
    EXPECT_EQ(leaf.Get<host::SortingGroup>()->sortingOrder, 36 * 1280 / 720 + 10000 - 4400);
    host::Object& walker = Body("Walker", "Player");
    walker.SetPosition({0, -2, 0});
    Step();
    EXPECT_TRUE(door.isOpen);
    EXPECT_TRUE(door.isOpening);
    EXPECT_EQ(Opened(), 1);
    // Half way after a quarter second (the first step of the swing ran in the frame it began).
    Step(15);
    EXPECT_NEAR(door.timer, 0.25f, 1e-5);
    EXPECT_TRUE(host::SameRotation(leaf.localRotation(), Quat::FromEuler({-90, 45, 0})));
    Step(15);
    EXPECT_TRUE(door.isOpening);
    Step();
    EXPECT_FALSE(door.isOpening);
    EXPECT_TRUE(door.isOpen);
    EXPECT_TRUE(At(leaf, door.openRotation));
    EXPECT_EQ(door.timer, 0.0f);
    Step(10);
    EXPECT_EQ(Opened(), 1);
    EXPECT_EQ(Closed(), 0);
}

TEST_F(DoorsTest, TheDoorStaysOpenUntilTheLastTaggedBodyLeavesAndIgnoresUntaggedOnes) {
    fh::DoorRotate& door = MakeDoor({0, 0, 0});
    host::Object& a = Body("A", "Player");
    host::Object& b = Body("B", "Player");
    host::Object& cat = Body("Cat", "Untagged");
    Step();
    cat.SetPosition({0, 0, 0});
    Step();
    EXPECT_FALSE(door.isOpen);
    EXPECT_EQ(door.enterRoleNumber, 0);
    a.SetPosition({0.1f, 0, 0});
    b.SetPosition({-0.1f, 0, 0});
    Step(40);
    EXPECT_EQ(door.enterRoleNumber, 2);
    EXPECT_EQ(Opened(), 1);
    a.SetPosition({50, 50, 0});
    Step(40);
    EXPECT_EQ(door.enterRoleNumber, 1);
    EXPECT_TRUE(door.isOpen);
    EXPECT_FALSE(door.isClosing);
    EXPECT_EQ(Closed(), 0);
    b.SetPosition({50, 50, 0});
    Step();
    EXPECT_TRUE(door.isClosing);
    EXPECT_EQ(Closed(), 1);
    Step(32);
    EXPECT_FALSE(door.isOpen || door.isClosing);
    EXPECT_TRUE(At(*door.door, door.closeRotation));
    cat.SetPosition({50, 50, 0});
    Step();
    EXPECT_EQ(Closed(), 1);
}

TEST_F(DoorsTest, ABodyComingInWhileTheDoorClosesDoesNotReopenIt) {
    fh::DoorRotate& door = MakeDoor({0, 0, 0});
    host::Object& a = Body("A", "Player");
    Step();
    a.SetPosition({0, 0, 0});
    Step(40);
    a.SetPosition({50, 50, 0});
    Step(8);
    ASSERT_TRUE(door.isClosing);
    a.SetPosition({0, 0, 0});  // back in while it shuts
    Step();
    EXPECT_EQ(door.enterRoleNumber, 1);
    EXPECT_TRUE(door.isClosing);
    EXPECT_EQ(Opened(), 1);
    Step(30);
    EXPECT_FALSE(door.isOpen);  // shut with the body inside
    a.SetPosition({50, 50, 0});
    Step();
    EXPECT_EQ(door.enterRoleNumber, 0);
    EXPECT_EQ(Closed(), 1);  // nothing to close
    a.SetPosition({0, 0, 0});
    Step();
    EXPECT_TRUE(door.isOpening);  // a new contact opens it again
    EXPECT_EQ(Opened(), 2);
}

TEST_F(DoorsTest, TheTimerRunsOnWhenTheSwingTurnsBack) {
    fh::DoorRotate& door = MakeDoor({0, 0, 0});
    host::Object& a = Body("A", "Player");
    Step();
    a.SetPosition({0, 0, 0});
    Step(8);  // an eighth of a second into opening
    a.SetPosition({50, 50, 0});
    Step();
    // Closing from where the timer stands: 9 frames into the swing back, t = 9 / 64 x 2 past 0.
    EXPECT_TRUE(door.isClosing);
    EXPECT_FALSE(door.isOpening);
    EXPECT_NEAR(door.timer, 9.0f / 64.0f, 1e-5);
    const float t = 9.0f / 64.0f * 2;
    EXPECT_TRUE(host::SameRotation(door.door->localRotation(), Quat::FromEuler({-90, 90 * t, 0})));
    // So the shut comes 0.5 s after the swing began, not after the turn.
    Step(22);
    EXPECT_TRUE(door.isClosing);
    Step();
    EXPECT_FALSE(door.isClosing);
    EXPECT_EQ(door.timer, 0.0f);
}

TEST_F(DoorsTest, ADoubleDoorSwingsBothLeavesAndIsDoneWhenTheRightAndThenTheLeftArrive) {
    fh::DebugUtils::DebugMode = true;
    std::vector<std::string> lines;
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    // The right leaf's angles are one: it stands at its target from the first frame on.
    const json node = json::parse(R"({"name": "Doors", "components": [
        {"type": "DoubleDoorRotate", "leftDoor": "L", "rightDoor": "R", "rightDoorOpenRotation": [-90, 90, 0],
         "sortIndexOffset": 12},
        {"type": "TriggerArea", "size": [1, 1]}], "children": [
        {"name": "L", "components": [{"type": "SortingGroup", "sortingOrder": 7}]}, {"name": "R"}]})");
    auto& doors = *host::InstantiateJson(node, nullptr, "test")->Get<fh::DoubleDoorRotate>();
    host::Object& cat = Body("Cat", "");
    host::Object& a = Body("A", "Player");
    Step();
    EXPECT_TRUE(At(*doors.leftDoor, doors.leftDoorCloseRotation));
    EXPECT_TRUE(At(*doors.rightDoor, doors.rightDoorCloseRotation));
    EXPECT_EQ(doors.leftDoor->Get<host::SortingGroup>()->sortingOrder, 7);  // no depth order
    cat.SetPosition({0, 0, 0});
    Step();
    EXPECT_FALSE(doors.isOpen);
    a.SetPosition({0, 0, 0});
    Step(16);
    EXPECT_TRUE(host::SameRotation(doors.leftDoor->localRotation(), Quat::FromEuler({-90, 45, 0})));
    EXPECT_TRUE(doors.isOpening);  // the right leaf is there, the left is not
    Step(16);
    EXPECT_FALSE(doors.isOpening);
    EXPECT_TRUE(At(*doors.leftDoor, doors.leftDoorOpenRotation));
    EXPECT_TRUE(At(*doors.rightDoor, doors.rightDoorOpenRotation));
    a.SetPosition({50, 50, 0});
    Step(33);
    EXPECT_FALSE(doors.isOpen);
    EXPECT_TRUE(At(*doors.leftDoor, doors.leftDoorCloseRotation));
    EXPECT_EQ(Opened(), 1);
    EXPECT_EQ(Closed(), 1);
    // Every contact is written down, tagged or not.
    int cats = 0, walkers = 0;
    for (const auto& l : lines) {
        cats += l.find("contact with Cat") != std::string::npos;
        walkers += l.find("contact with A ") != std::string::npos;
    }
    EXPECT_EQ(cats, 1);
    EXPECT_EQ(walkers, 2);
    fh::DebugUtils::SetSink(nullptr);
}

TEST_F(DoorsTest, TheSailsTurnAboutTheWorldsForwardAxis) {
    const json node = json::parse(R"({"name": "Sails", "rotation": [30, -45, 0], "components": [{"type": "Rotate"}]})");
    host::Object& sails = *host::InstantiateJson(node, nullptr, "test");
    EXPECT_EQ(sails.Get<fh::Rotate>()->speed, 3.0f);
    const Quat start = sails.rotation();
    Step(64);
    // Three degrees in a second, applied after the object's own turn.
    EXPECT_TRUE(host::SameRotation(sails.rotation(), Quat::FromEuler({0, 0, 3}) * start));
    EXPECT_FALSE(host::SameRotation(sails.rotation(), start * Quat::FromEuler({0, 0, 3})));
}

TEST_F(DoorsTest, TheHiveHumsEachTimeItIsShownWhenSoundIsOnAndItsSourceIsEnabled) {
    struct Case {
        bool soundOn, sourceOn, hums;
    };
    for (const auto& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.soundOn) + std::to_string(c.sourceOn));
        fh::UserDataManager::Instance().GetService().soundEnabled = c.soundOn;
        const json node = json::parse(R"({"name": "Hive", "active": false, "components": [
            {"type": "SoundSource", "clip": "booster_bee_fly"}, {"type": "PlayBeeAudio"}]})");
        host::Object& hive = *host::InstantiateJson(node, nullptr, "test");
        auto* source = hive.Get<host::SoundSource>();
        source->SetEnabled(c.sourceOn);
        hive.SetActive(true);
        EXPECT_EQ(source->IsPlaying(), c.hums);
        Step(40);  // the clip is over
        EXPECT_FALSE(source->IsPlaying());
        hive.SetActive(false);
        hive.SetActive(true);
        EXPECT_EQ(source->IsPlaying(), c.hums);  // again at the next showing
        engine().Destroy(hive);
        Step();
    }
}

}  // namespace
