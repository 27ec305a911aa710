// Trigger areas: overlaps found once a frame in the main camera's screen plane, contact begin and
// end told to the behaviours of both objects with the other object, and contacts that end at once
// when an area goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/trigger_area.h"

namespace {

using namespace host;

// Writes down every contact its object hears of, as "+Other(tag)" and "-Other(tag)".
class ContactLog : public Behaviour {
public:
    std::vector<std::string> heard;
    int framesSeen = 0;
    void OnFrame() override { ++framesSeen; }
    void OnContactBegin(Object& other) override { heard.push_back("+" + other.name + "(" + other.tag + ")"); }
    void OnContactEnd(Object& other) override { heard.push_back("-" + other.name + "(" + other.tag + ")"); }
};

class TriggerAreaTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Object& cam = engine().CreateObject("Camera");
        cam.tag = "MainCamera";
        camera = &cam.Add<Camera>();
    }
    // An object with a logging behaviour and an area of those settings.
    Object& Body(const char* name, Vec3 at, nlohmann::json area, const char* tag = "") {
        area["type"] = "TriggerArea";
        nlohmann::json node = {{"name", name}, {"tag", tag}, {"position", {at.x, at.y, at.z}}, {"components", nlohmann::json::array({area})}};
        Object* o = InstantiateJson(node, nullptr, "test");
        EXPECT_NE(o, nullptr);
        o->Add<ContactLog>();
        return *o;
    }
    static ContactLog& Log(Object& o) { return *o.Get<ContactLog>(); }
    Camera* camera = nullptr;
};

TEST_F(TriggerAreaTest, OverlapsOfBoxesAndCirclesBeginOnceAndEndWhenTheyPartInBothObjects) {
    struct Case {
        const char* what;
        nlohmann::json a, b;
        Vec3 touching, apart;  // where b stands
    };
    const nlohmann::json box = {{"size", {2, 1}}};
    const nlohmann::json circle = {{"shape", "circle"}, {"radius", 0.5}};
    for (const auto& c : {Case{"boxes", box, box, {1.9f, 0.9f, 0}, {2.1f, 0, 0}},
                          Case{"circles", circle, circle, {0.7f, 0.7f, 0}, {0.72f, 0.72f, 0}},
                          Case{"box and circle", box, circle, {1.35f, 0.8f, 0}, {1.45f, 0.85f, 0}},
                          Case{"offset box", {{"size", {1, 1}}, {"offset", {3, 0}}}, box, {4.4f, 0, 0}, {1, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        Object& a = Body("A", {0, 0, 0}, c.a, "Player");
        Object& b = Body("B", c.apart, c.b, "Door");
        Step();
        EXPECT_TRUE(Log(a).heard.empty());
        b.SetPosition(c.touching);
        Step();
        EXPECT_EQ(Log(a).heard, (std::vector<std::string>{"+B(Door)"}));
        EXPECT_EQ(Log(b).heard, (std::vector<std::string>{"+A(Player)"}));
        Step(3);  // still overlapping: nothing new
        EXPECT_EQ(Log(a).heard.size(), 1u);
        EXPECT_EQ(TriggerArea::ContactCount(), 1u);
        b.SetPosition(c.apart);
        Step();
        EXPECT_EQ(Log(a).heard, (std::vector<std::string>{"+B(Door)", "-B(Door)"}));
        EXPECT_EQ(Log(b).heard, (std::vector<std::string>{"+A(Player)", "-A(Player)"}));
        EXPECT_EQ(TriggerArea::ContactCount(), 0u);
        engine().Destroy(a);
        engine().Destroy(b);
        Step();
    }
    EXPECT_EQ(TriggerArea::LiveCount(), 0u);
}

TEST_F(TriggerAreaTest, AreasMeetWhereTheCameraSeesThemNotInDepth) {
    // The camera looks along world x: two areas far apart in x but side by side on screen meet.
    camera->object().SetLocalEulerAngles({0, 90, 0});
    Object& a = Body("A", {0, 0, 0}, {{"shape", "circle"}, {"radius", 0.5}});
    Object& b = Body("B", {25, 0, 0.8f}, {{"shape", "circle"}, {"radius", 0.5}});
    Step();
    EXPECT_EQ(Log(a).heard, (std::vector<std::string>{"+B()"}));
    // Turned back to look along z, the same two are a world apart on screen.
    camera->object().SetLocalEulerAngles({0, 0, 0});
    Step();
    EXPECT_EQ(Log(a).heard, (std::vector<std::string>{"+B()", "-B()"}));
    // A scaled object's area grows with it.
    b.SetPosition({0.8f, 0, 0});
    Step();
    EXPECT_EQ(Log(b).heard.back(), "+A()");
    b.SetPosition({1.4f, 0, 0});
    Step();
    EXPECT_EQ(Log(b).heard.back(), "-A()");
    b.SetLocalScale({2, 2, 1});
    Step();
    EXPECT_EQ(Log(b).heard.back(), "+A()");
}

TEST_F(TriggerAreaTest, AnAreaThatGoesAwayEndsItsContactsAtOnce) {
    Object& door = Body("Door", {0, 0, 0}, {{"size", {2, 2}}});
    Object& walker = Body("Walker", {0.5f, 0, 0}, {{"size", {1, 1}}}, "Player");
    Object& other = Body("Other", {-0.5f, 0, 0}, {{"size", {1, 1}}}, "Player");
    Step();
    ASSERT_EQ(Log(door).heard, (std::vector<std::string>{"+Walker(Player)", "+Other(Player)"}));
    // Deactivated: the door hears of it at once, before the next pass; the walker is told nothing.
    walker.SetActive(false);
    EXPECT_EQ(Log(door).heard.back(), "-Walker(Player)");
    EXPECT_EQ(Log(walker).heard, (std::vector<std::string>{"+Door()"}));
    // Destroyed: the end comes while the leaving object is still there to be named.
    engine().Destroy(other);
    Step();
    EXPECT_EQ(Log(door).heard.back(), "-Other(Player)");
    EXPECT_EQ(TriggerArea::ContactCount(), 0u);
    // Back again, it begins anew; an area switched off ends the contact for both sides' objects.
    walker.SetActive(true);
    Step();
    EXPECT_EQ(Log(door).heard.back(), "+Walker(Player)");
    walker.Get<TriggerArea>()->SetEnabled(false);
    EXPECT_EQ(Log(door).heard.back(), "-Walker(Player)");
    EXPECT_EQ(Log(walker).heard.back(), "-Door()");
    Step();
    EXPECT_EQ(Log(door).heard.back(), "-Walker(Player)");
}

TEST_F(TriggerAreaTest, TwoAreasOfOneObjectNeverMeetAndABehaviourSwitchedOffHearsNothing) {
    Object& a = Body("A", {0, 0, 0}, {{"size", {1, 1}}});
    a.Add<TriggerArea>();
    Object& b = Body("B", {0.2f, 0, 0}, {{"size", {1, 1}}});
    Log(b).SetEnabled(false);
    Step();
    // A's two areas both meet B's, each a contact of its own; A's own pair is none.
    EXPECT_EQ(Log(a).heard, (std::vector<std::string>{"+B()", "+B()"}));
    EXPECT_TRUE(Log(b).heard.empty());
    EXPECT_EQ(TriggerArea::ContactCount(), 2u);
    // The pass runs before the frame's per-frame calls: the contact is known in the first frame.
    EXPECT_EQ(Log(a).framesSeen, 1);
}

TEST_F(TriggerAreaTest, WithoutAMainCameraNothingIsTested) {
    engine().Destroy(camera->object());
    Step();
    Object& a = Body("A", {0, 0, 0}, {{"size", {1, 1}}});
    Body("B", {0, 0, 0}, {{"size", {1, 1}}});
    Step();
    EXPECT_TRUE(Log(a).heard.empty());
}

}  // namespace
