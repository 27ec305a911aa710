// The reload scene, the intermediate scene and the base of the scene managers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneSwitchFixture.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageKeys.h"
#include "core/scene/BaseSceneManager.h"
#include "core/scene/DontDestroy.h"
#include "core/scene/ReloadCastleScene.h"
#include "core/scene/SceneTrans.h"
#include "core/scene/SceneType.h"
#include "host/ui_controls.h"

namespace scenetest {
namespace {

using fh::GlobalVariables;
using fh::SceneTransManager;
using fh::SceneType;

// ---- the reload scene ----

TEST_F(SceneSwitchTest, TheReloadSceneResetsTheStreakAndLoadsTheCastleUnderItsBar) {
    // Any value but zero will do here, so that the reset to 0 can be seen.
    fh::GlobalVariables::SetComboNum(3);
    SceneTransManager& m = Curtain();
    m.TransTo(SceneType::LoadingScene);
    ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == "LoadingScene"; }, 8));
    host::Object* bar = engine().Find("LoadingCanvas/Loading/LoadingBar");
    host::Object* hint = engine().Find("LoadingCanvas/Loading/Hint");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(hint, nullptr);
    std::vector<float> values;
    // Listens from the moment the loading scene is in. The vector belongs to the test and outlives
    // the slider, which goes with its scene.
    bar->Get<host::Slider>()->valueChanged.Add([&values](float v) { values.push_back(v); });
    ASSERT_TRUE(engine().StepUntil(
        [&] {
            // This check must come first: once the castle is in, the loading scene's objects are
            // gone, and the lookup and the hint pointer below could no longer be used.
            if (engine().activeScene().name() != "LoadingScene") return true;
            // The streak and the hint are looked at once the component has started, since they are
            // not settled before that.
            if (engine().Find("ReloadCastleScene")->Get<fh::ReloadCastleScene>()->Started()) {
                EXPECT_EQ(GlobalVariables::ComboNum(), 0);
                const std::string key = hint->Get<fh::LocalizationText>()->KeyString;
                bool known = false;
                // The keys are numbered from 1 up to and including the count. Any one of them is
                // accepted, so the test does not depend on which hint was picked.
                for (int n = 1; n <= fh::LanguageKeys::MainLoadingTextCount; ++n)
                    known = known || key == fh::LanguageKeys::MainLoadingText(n);
                EXPECT_TRUE(known) << key;
            }
            return false;
        },
        16));
    EXPECT_EQ(engine().activeScene().name(), "CastleScene");
    // front and back on an empty vector are undefined, so the test has to stop here if the bar did
    // not move.
    ASSERT_FALSE(values.empty());
    // The bar shows the progress of the load plus 0.1, so it starts at 0 + 0.1.
    EXPECT_FLOAT_EQ(values.front(), 0.1f);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);  // 0.9 held at the end of the load, plus 0.1
}

// ---- the intermediate scene ----

TEST_F(SceneSwitchTest, TheIntermediateSceneHoldsTheTargetForTwoSecondsThenOpensTheCurtainOverIt) {
    SceneTransManager& m = Curtain();
    Step();
    // The intermediate scene is entered directly here, without the close that would have put the
    // curtain up, so the test shows it by hand.
    m.BuLian->SetActive(true);
    // The intermediate scene takes its destination from this global, so it must be set before that
    // scene loads.
    GlobalVariables::targetScene = SceneType::GameScene;
    auto load = engine().LoadSceneAsync("_Scenes/SwitchScene");
    ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == "SwitchScene"; }, 8));
    // Time runs from the frame in which the intermediate scene became active. A value of -1 means
    // that the event has not been seen yet.
    double t = 0, inAt = -1, soundAt = -1;
    int sounds = 0, last = Playing("curtain_open");
    // The window goes well past the two seconds of the hold, so that a second opening sound would
    // be counted too.
    while (t < 3.5) {
        Step();
        t += kFrame;
        if (inAt < 0 && engine().activeScene().name() == "GameScene") {
            inAt = t;
            for (auto* a : CurtainAnimators(m)) EXPECT_TRUE(a->IsInState("lianzi_on")) << a->object().Path();
        }
        // A sound has started when more copies play than in the frame before: counts of 0, 1, 1, 0
        // make one sound.
        if (Playing("curtain_open") > last) {
            ++sounds;
            soundAt = t;
        }
        last = Playing("curtain_open");
    }
    EXPECT_GE(inAt, fh::SceneTrans::HoldTime);
    // Four frames, 0.0625 seconds, are allowed for loading the target after the hold.
    EXPECT_LE(inAt, fh::SceneTrans::HoldTime + 4 * kFrame);
    EXPECT_EQ(sounds, 1);
    EXPECT_GT(soundAt - inAt, SceneTransManager::OpenSoundTime - kFrame);
    EXPECT_LE(soundAt - inAt, SceneTransManager::OpenSoundTime + 3 * kFrame);
}

// ---- the base of the scene managers ----

// An interface manager that counts how often it is hidden.
class CountingSceneUI final : public fh::BaseUIManager {
public:
    void HideUI() override {
        ++hides;
        // The base still does the hiding. Without this call the counter would rise but the
        // interface would stay active.
        BaseUIManager::HideUI();
    }
    int hides = 0;
};
// Makes the type known by its name, so that the scene text below can ask for a CountingSceneUI
// component.
HOST_REGISTER_BEHAVIOUR(CountingSceneUI);

class BaseSceneManagerTest : public SceneSwitchTest {
protected:
    // Writes a small scene, loads it and returns its manager. The settings are pasted in straight
    // after the type entry, so they must be empty or begin with a comma. SceneUI and Roles are in
    // the scene whatever the settings say, which lets a test tell a part that is linked from one
    // that merely exists.
    fh::BaseSceneManager& Manager(const std::string& settings) {
        WriteText("_Scenes/ManagedScene.json", R"({"name": "ManagedScene", "objects": [
            {"name": "Manager", "components": [{"type": "BaseSceneManager")" +
                                                   settings + R"(}]},
            {"name": "SceneUI", "components": [{"type": "CountingSceneUI"}]},
            {"name": "Roles", "children": [{"name": "Brisenne"}]}]})");
        EXPECT_TRUE(engine().LoadScene("_Scenes/ManagedScene"));
        return *engine().Find("Manager")->Get<fh::BaseSceneManager>();
    }
    // Looks the interface up on each call and does not check the result, so Manager must have
    // loaded the scene first.
    CountingSceneUI& Ui() { return *engine().Find("SceneUI")->Get<CountingSceneUI>(); }
};

TEST_F(BaseSceneManagerTest, DisablingTheManagerHidesTheSceneInterface) {
    fh::BaseSceneManager& m = Manager(R"(, "sceneUI": "SceneUI", "roleNode": "Roles")");
    ASSERT_EQ(m.sceneUI.get(), &Ui());
    ASSERT_NE(m.roleNode.get(), nullptr);
    Step();
    m.SetEnabled(false);
    EXPECT_EQ(Ui().hides, 1);
    EXPECT_FALSE(Ui().object().activeSelf());
    // Disabling the manager takes down the interface but leaves the roles standing, unlike a call
    // to HideRoles.
    EXPECT_TRUE(m.roleNode->activeSelf());
}

TEST_F(BaseSceneManagerTest, HideUIAndHideRolesTakeDownTheirParts) {
    fh::BaseSceneManager& m = Manager(R"(, "sceneUI": "SceneUI", "roleNode": "Roles")");
    m.HideUI();
    EXPECT_EQ(Ui().hides, 1);
    EXPECT_FALSE(Ui().object().activeSelf());
    m.HideRoles();
    EXPECT_FALSE(m.roleNode->activeSelf());
}

TEST_F(BaseSceneManagerTest, WithoutPartsEverythingIsQuiet) {
    // No part is named, so both references stay empty and each call below has to cope with that.
    // The objects in the scene must not be picked up by their names.
    fh::BaseSceneManager& m = Manager("");
    EXPECT_FALSE(m.sceneUI);
    EXPECT_FALSE(m.roleNode);
    m.HideUI();
    m.HideRoles();
    m.SetEnabled(false);
    EXPECT_EQ(Ui().hides, 0);
    EXPECT_TRUE(Ui().object().activeSelf());
    EXPECT_TRUE(engine().Find("Roles")->activeSelf());
}

TEST_F(BaseSceneManagerTest, PartsThatAreNotThereAreReported) {
    // The references are resolved while the scene loads, so the capture has to begin before
    // Manager is called.
    testing::internal::CaptureStderr();
    // Two different failures: Roles exists but carries no interface manager, while Nobody is not
    // in the scene at all. Both must leave the reference empty.
    fh::BaseSceneManager& m = Manager(R"(, "sceneUI": "Roles", "roleNode": "Nobody")");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Roles\""), std::string::npos) << err;  // no interface manager there
    EXPECT_NE(err.find("\"Nobody\""), std::string::npos) << err;
    EXPECT_FALSE(m.sceneUI);
    EXPECT_FALSE(m.roleNode);
}

// ---- keep-alive ----

TEST_F(SceneSwitchTest, AKeptObjectIsMarkedWhenItStartsNotWhenItWakes) {
    struct Case {
        const char* name;
        bool componentEnabled;
        bool kept;
    };
    const Case cases[] = {{"Started", true, true}, {"NeverStarted", false, false}};
    engine().NewScene("First");
    // These references turn empty when their object is destroyed, so they can be tested after the
    // scene change, where plain pointers would dangle.
    std::vector<host::Ref<host::Object>> made;
    for (const auto& c : cases) {
        host::Object& o = engine().CreateObject(c.name);
        auto& keep = o.Add<fh::DontDestroy>();  // wakes at once
        // Disabling the component before the first frame keeps it from starting, so its object
        // must not be marked.
        keep.SetEnabled(c.componentEnabled);
        EXPECT_FALSE(o.survivesSceneSwitch()) << c.name << ": woken, not started yet";
        made.push_back(o.ref());
    }
    // The first frame starts the enabled component, and that is when the mark is set.
    Step();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(made[i]);
        EXPECT_EQ(made[i]->survivesSceneSwitch(), cases[i].kept);
    }
    engine().NewScene("Second");
    Step();
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(static_cast<bool>(made[i]), cases[i].kept) << cases[i].name;

    // Replaced before it started: it goes with its scene.
    host::Ref<host::Object> early = engine().CreateObject("Early").ref();
    early->Add<fh::DontDestroy>();
    // No frame runs between adding the component and replacing the scene, so the component gets no
    // chance to start.
    engine().NewScene("Third");
    Step();
    EXPECT_FALSE(early);
}

}  // namespace
}  // namespace scenetest
