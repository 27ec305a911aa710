// The one-per-type component holder: an existing component first, else a kept "[Singleton]" object.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/sdk/UtilsSingleton.h"

namespace {

// Counts its own wakings, so a test can tell a newly made component from one woken twice.
class Service final : public fh::Utils::Singleton<Service> {
public:
    void OnWake() override { ++wakes; }
    int wakes = 0;
};

class UtilsSingletonTest : public EngineTest {
protected:
    void TearDown() override {
        // The instance is held per type, outside the fixture, so it is cleared before the engine
        // that owns the component is torn down.
        Service::SetInstance(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(UtilsSingletonTest, MakesAKeptObjectWhenNoneIsLoaded) {
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object().name, "[Singleton]");
    EXPECT_TRUE(s->object().survivesSceneSwitch());
    EXPECT_EQ(s->wakes, 1);
    EXPECT_EQ(Service::Instance(), s);  // made once
}

TEST_F(UtilsSingletonTest, FindsOneAlreadyInTheScene) {
    Service& placed = engine().CreateObject("Holder").Add<Service>();
    EXPECT_EQ(Service::Instance(), &placed);
    // Finding the placed component must not also create the holder object.
    EXPECT_EQ(engine().Find("[Singleton]"), nullptr);
}

TEST_F(UtilsSingletonTest, AnInstanceSetByHandIsAnswered) {
    Service& a = engine().CreateObject("A").Add<Service>();
    Service& b = engine().CreateObject("B").Add<Service>();
    // With two components loaded, the one set by hand decides, whichever was created first.
    Service::SetInstance(&b);
    EXPECT_EQ(Service::Instance(), &b);
    Service::SetInstance(&a);
    EXPECT_EQ(Service::Instance(), &a);
}

TEST_F(UtilsSingletonTest, ADestroyedInstanceIsReplaced) {
    Service* first = Service::Instance();
    // The reference turns false once the component is destroyed, whereas the plain pointer would
    // not show it.
    host::Ref<Service> old = first->ref<Service>();
    engine().Destroy(first->object());
    // The destruction is checked only after a frame has run.
    Step();
    ASSERT_FALSE(old);
    Service* second = Service::Instance();
    ASSERT_NE(second, nullptr);
    // A count of one shows a fresh component. Comparing addresses would prove little, as memory
    // can be reused.
    EXPECT_EQ(second->wakes, 1);
}

TEST_F(UtilsSingletonTest, KeepsItsInstanceAcrossASceneSwitch) {
    Service* s = Service::Instance();
    engine().NewScene("Other");
    Step();
    EXPECT_EQ(Service::Instance(), s);
}

}  // namespace
