// Which camera is the main one as cameras come, go, turn off and on.
#include "EngineFixture.h"
#include "host/components.h"
#include "host/templates.h"

namespace {

// Asks for the main camera when it wakes, before the rest of its template is switched on.
struct AsksForTheCamera : host::Behaviour {
    static inline host::Camera* seen = nullptr;
    void OnWake() override { seen = host::Camera::Main(); }
};
HOST_REGISTER_BEHAVIOUR(AsksForTheCamera);

class MainCameraTest : public EngineTest {
protected:
    host::Camera& MakeCamera(const char* name, bool tagged, host::Object* parent = nullptr) {
        auto& o = engine().CreateObject(name, parent);
        if (tagged) o.tag = "MainCamera";
        return o.Add<host::Camera>();
    }
};

TEST_F(MainCameraTest, TheMainCameraIsTheTaggedOneThatIsOnElseTheFirstOneOn) {
    EXPECT_EQ(host::Camera::Main(), nullptr);
    auto& first = MakeCamera("First", false);
    EXPECT_EQ(host::Camera::Main(), &first);
    auto& tagged = MakeCamera("Tagged", true);
    EXPECT_EQ(host::Camera::Main(), &tagged);

    tagged.object().SetActive(false);
    EXPECT_EQ(host::Camera::Main(), &first);
    tagged.object().SetActive(true);
    EXPECT_EQ(host::Camera::Main(), &tagged);

    tagged.SetEnabled(false);
    EXPECT_EQ(host::Camera::Main(), &first);
    tagged.SetEnabled(true);
    EXPECT_EQ(host::Camera::Main(), &tagged);

    // Under a parent that goes off and on.
    auto& holder = engine().CreateObject("Holder");
    tagged.object().SetParent(&holder);
    holder.SetActive(false);
    EXPECT_EQ(host::Camera::Main(), &first);
    holder.SetActive(true);
    EXPECT_EQ(host::Camera::Main(), &tagged);

    engine().Destroy(tagged.object());
    Step();
    EXPECT_EQ(host::Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(host::Camera::Main(), nullptr);
}

TEST_F(MainCameraTest, ACameraMadeMainIsTheMainOne) {
    auto& first = MakeCamera("First", false);
    auto& second = MakeCamera("Second", false);
    EXPECT_EQ(host::Camera::Main(), &first);
    second.MakeMain();
    EXPECT_EQ(host::Camera::Main(), &second);
    // A camera that only projects is never the main one.
    auto& projector = engine().CreateObject("Projector");
    projector.tag = "MainCamera";
    auto& p = projector.Add<host::Camera>();
    p.drawing = false;
    EXPECT_EQ(host::Camera::Main(), &second);
}

TEST_F(MainCameraTest, ASceneSwitchTakesItsCamerasAlong) {
    auto& kept = MakeCamera("Kept", false);
    engine().KeepAcrossScenes(kept.object());
    MakeCamera("Old", true);
    engine().NewScene("Next");
    EXPECT_EQ(host::Camera::Main(), &kept);
    auto& fresh = MakeCamera("Fresh", true);
    EXPECT_EQ(host::Camera::Main(), &fresh);
}

// A lookup that found no camera must not hide one that has just been made: a scene's own
// components wake before its camera is switched on, and ask for it.
TEST_F(MainCameraTest, ACameraNewlyMadeIsFoundByWhatWakesBesideIt) {
    EXPECT_EQ(host::Camera::Main(), nullptr);
    AsksForTheCamera::seen = nullptr;
    nlohmann::json scene = R"({"name": "Start", "children": [
        {"name": "Boot", "components": [{"type": "AsksForTheCamera"}]},
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})"_json;
    host::Object* made = host::InstantiateJson(scene, nullptr, "test");
    ASSERT_NE(made, nullptr);
    ASSERT_NE(AsksForTheCamera::seen, nullptr);
    EXPECT_EQ(AsksForTheCamera::seen, made->Find("Eye")->Get<host::Camera>());
}

}  // namespace
