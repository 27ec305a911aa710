// Switching scenes behind the curtain: the close, the tip cards, the teardown of the interface the
// next scene has no use for, the load, and the opening with its sound and the dialog mask.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "SceneSwitchFixture.h"
#include "castle/scene/CastleSceneManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/events/GlobalVariables.h"
#include "core/scene/SceneType.h"
#include "host/components.h"
#include "level/ui/GameSceneManager.h"
#include "level/ui/GameSceneUIManager.h"

namespace scenetest {
namespace {

using fh::GlobalVariables;
using fh::SceneTransManager;
using fh::SceneType;

int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

// ---- the close ----

TEST_F(SceneSwitchTest, CloseMasksDialogsShowsOneTipAfterHalfASecondAndRunsTheActionAtOneAndAHalf) {
    SceneTransManager& m = Curtain();
    Step();
    ASSERT_FALSE(m.BuLian->activeSelf());
    double elapsed = 0, actionAt = -1, tipAt = -1;
    // Starts as true so that the check after the loop also fails if the action does not run.
    bool pendingInAction = true;
    m.ChangeSceneWithEffect([&] {
        // The action runs inside Step, before elapsed is moved on, so this is the time at the
        // start of that frame. The tip's time is read after the addition and counts the whole
        // frame, which is why the two get different bounds below.
        actionAt = elapsed;
        pendingInAction = SceneTransManager::SwitchPending();
    });

    // No frame has passed yet, so everything from here to the loop must have been done by the call
    // itself. The tip is the exception: it waits for TipDelay.
    EXPECT_TRUE(m.isReadySwitch);
    EXPECT_TRUE(SceneTransManager::SwitchPending());
    EXPECT_TRUE(GlobalVariables::IsMaskDialog);
    EXPECT_TRUE(dialogMask->activeSelf());
    EXPECT_TRUE(m.BuLian->activeSelf());
    auto curtain = CurtainAnimators(m);
    ASSERT_GE(curtain.size(), 2u);  // two halves at least
    for (auto* a : curtain) {
        EXPECT_TRUE(a->IsInState("lianzi_off")) << a->object().Path();
    }
    // One sound for the whole curtain, though at least two animators are moving.
    EXPECT_EQ(Playing("curtain_close"), 1);
    EXPECT_TRUE(ShownTips(m).empty());

    // The limit of 3 seconds turns an action that does not come into a failed check instead of an
    // endless loop.
    while (actionAt < 0 && elapsed < 3) {
        Step();
        elapsed += kFrame;
        if (tipAt < 0 && !ShownTips(m).empty()) tipAt = elapsed;
        // The flag has to hold on every frame before the action. It is not tested on the frame
        // that runs the action, because by then it has been cleared.
        if (actionAt < 0) {
            EXPECT_TRUE(m.isReadySwitch) << elapsed;
        }
    }
    EXPECT_GT(tipAt, SceneTransManager::TipDelay);
    EXPECT_LE(tipAt, SceneTransManager::TipDelay + 3 * kFrame);
    EXPECT_GE(actionAt, SceneTransManager::CloseTime);
    EXPECT_LE(actionAt, SceneTransManager::CloseTime + 2 * kFrame);
    EXPECT_FALSE(pendingInAction);  // cleared before the action runs
    EXPECT_FALSE(m.isReadySwitch);
    EXPECT_EQ(ShownTips(m).size(), 1u);
    // Closed: the close clips have ended; the mask waits for the opening.
    for (auto* a : curtain) {
        EXPECT_FALSE(a->IsPlaying()) << a->object().Path();
        EXPECT_FLOAT_EQ(a->NormalizedTime(), 1) << a->object().Path();
    }
    EXPECT_TRUE(GlobalVariables::IsMaskDialog);
    // The opening belongs to the scene switch, and this action started none, so the mask must
    // still be up a second later.
    Step(Frames(1));
    EXPECT_TRUE(GlobalVariables::IsMaskDialog);  // nothing opens without a switch
}

TEST_F(SceneSwitchTest, CloseWithoutAnActionOnlyClears) {
    SceneTransManager& m = Curtain();
    host::Scene* before = &engine().activeScene();
    m.ChangeSceneWithEffect(nullptr);
    // The two extra frames are the same slack that the timing test above grants the action.
    Step(Frames(SceneTransManager::CloseTime) + 2);
    EXPECT_FALSE(m.isReadySwitch);
    EXPECT_EQ(&engine().activeScene(), before);  // no scene was asked for
}

// ---- the opening ----

TEST_F(SceneSwitchTest, EachSwitchOpensAfterTheLoadWithOneCurtainSoundAndThenLiftsTheMask) {
    SceneTransManager& m = Curtain();
    Step();
    int opens = 0, closes = 0;
    int lastOpen = Playing("curtain_open"), lastClose = Playing("curtain_close");
    // Counts a start whenever more copies play than at the previous call. It has to be called
    // after each frame, since two starts between two calls would count as one.
    auto countSounds = [&] {
        if (Playing("curtain_open") > lastOpen) ++opens;
        if (Playing("curtain_close") > lastClose) ++closes;
        lastOpen = Playing("curtain_open");
        lastClose = Playing("curtain_close");
    };
    // Both switches go through the same manager, which shows that nothing left over from the first
    // one blocks or doubles the second.
    for (SceneType target : {SceneType::CastleScene, SceneType::GameScene}) {
        SCOPED_TRACE(fh::SceneName(target));
        // The load is handed over as the action, so it begins when the curtain is shut and not
        // before.
        m.ChangeSceneWithEffect([&m, target] { m.TransToSwitch(target); });
        // The closing sound starts within the call, so it is counted before any frame runs.
        countSounds();
        // Closing, then loading: dialogs stay masked and the curtain stays shut.
        bool maskHeld = true;
        ASSERT_TRUE(engine().StepUntil(
            [&] {
                // Once false this stays false, so a single frame without the mask is enough to
                // fail.
                maskHeld = maskHeld && GlobalVariables::IsMaskDialog;
                countSounds();
                return engine().activeScene().name() == fh::SceneName(target);
            },
            Frames(4)));
        EXPECT_TRUE(maskHeld);
        EXPECT_EQ(GlobalVariables::targetScene, target);
        std::vector<host::Object*> tip = ShownTips(m);
        // The tip shown during the close must have survived the scene change, since the manager
        // takes it down later, ahead of the opening.
        ASSERT_EQ(tip.size(), 1u);

        // Time restarts at the frame in which the new scene became active. The curtain opens
        // OpenDelay after that, and the sound and the lifting of the mask are then measured from
        // the opening.
        double t = 0, openAt = -1, soundAt = -1, maskAt = -1;
        int opensBefore = opens;
        // The window must be long enough for the delay, the opening and the mask, with time left
        // over in which a second sound would be noticed.
        while (t < 2.5) {
            Step();
            t += kFrame;
            // Remembers the count before this frame, so that a rise gives the time of the sound.
            int o = opens;
            countSounds();
            if (opens > o) soundAt = t;
            auto curtain = CurtainAnimators(m);
            // The first animator gives the time of the opening, and the loop below then checks
            // that the others changed in the same frame.
            if (openAt < 0 && curtain.front()->IsInState("lianzi_on")) {
                openAt = t;
                for (auto* a : curtain) EXPECT_TRUE(a->IsInState("lianzi_on")) << a->object().Path();
                EXPECT_TRUE(ShownTips(m).empty());  // the tip went while the curtain waited
            }
            if (maskAt < 0 && !GlobalVariables::IsMaskDialog) maskAt = t;
        }
        EXPECT_GE(openAt, SceneTransManager::OpenDelay);
        EXPECT_LE(openAt, SceneTransManager::OpenDelay + 3 * kFrame);
        EXPECT_EQ(opens - opensBefore, 1);
        EXPECT_GT(soundAt - openAt, SceneTransManager::OpenSoundTime);
        EXPECT_LE(soundAt - openAt, SceneTransManager::OpenSoundTime + 3 * kFrame);
        // The mask must outlast the opening, or a dialog could come up over a curtain that is
        // still moving.
        EXPECT_GT(maskAt - openAt, SceneTransManager::OpenTime);
        EXPECT_LE(maskAt - openAt, SceneTransManager::OpenTime + 3 * kFrame);
        EXPECT_FALSE(dialogMask->activeSelf());
        for (auto* a : CurtainAnimators(m)) {
            EXPECT_TRUE(a->IsInState("lianzi_on"));
            EXPECT_FALSE(a->IsPlaying());  // fully open
        }
        EXPECT_FALSE(m.isReadySwitch);
    }
    // Two switches make exactly two sounds of each kind over the whole run.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 2);
}

TEST_F(SceneSwitchTest, TheTipCardPlaysItsHideClipAndGoesAQuarterSecondLater) {
    SceneTransManager& m = Curtain();
    Step();
    // Called directly, the tip comes up without the TipDelay that a closing curtain puts before
    // it.
    m.ShowTip();
    Step(Frames(0.5));
    std::vector<host::Object*> shown = ShownTips(m);
    ASSERT_EQ(shown.size(), 1u);
    m.HideTip();
    auto* anim = shown.front()->Get<host::Animator>();
    EXPECT_TRUE(anim->IsInState("HideTip"));
    // Hiding must touch the shown card alone. The clip on any other card would mean that HideTip
    // does not know which one it showed.
    for (auto& card : m.EffectArray) {
        if (card.get() != shown.front()) {
            EXPECT_FALSE(card->Get<host::Animator>()->IsInState("HideTip"));
        }
    }
    double t = 0;
    while (shown.front()->activeSelf() && t < 1) {
        Step();
        t += kFrame;
    }
    EXPECT_GE(t, SceneTransManager::TipHideTime);
    // With a quarter of a second to hide, the card must be gone between frame 16 and frame 18.
    EXPECT_LE(t, SceneTransManager::TipHideTime + 2 * kFrame);
    EXPECT_TRUE(ShownTips(m).empty());
}

// ---- tips ----

TEST_F(SceneSwitchTest, ASingleTipCardIsAlwaysTheOneShown) {
    // A template with one card, named in EffectArray and found among the children. The card's
    // group starts at alpha 0, and its Tip clip has no effect that would raise it, so ShowTip
    // itself must make the card visible.
    host::Object* root = host::InstantiateJson(R"({"name": "Switcher",
        "components": [{"type": "SceneTransManager", "EffectArray": ["Only"]}],
        "children": [{"name": "BuLian", "active": false},
                     {"name": "Only", "active": false, "components": [{"type": "UiGroup", "alpha": 0},
                        {"type": "Animator", "clips": [{"name": "Tip", "length": 0.3},
                                                       {"name": "HideTip", "length": 0.25, "effect": "fadeOut"}]}]}]})"_json,
                                               gameManager, "test");
    auto* m = root->Get<SceneTransManager>();
    ASSERT_EQ(m->EffectArray.size(), 1u);
    host::Object* only = m->EffectArray.front().get();
    // Repeated so that a random pick which could step outside a list of one would be caught.
    for (int round = 0; round < 20; ++round) {
        m->ShowTip();
        ASSERT_EQ(ShownTips(*m), std::vector<host::Object*>{only}) << round;
        EXPECT_FLOAT_EQ(only->Get<host::UiGroup>()->alpha, 1);  // faded out by the last hide
        EXPECT_TRUE(only->Get<host::Animator>()->IsInState("Tip"));
        // A repeated show must start the clip from its beginning and not go on from where it was
        // stopped.
        EXPECT_FLOAT_EQ(only->Get<host::Animator>()->NormalizedTime(), 0);
        // 6 frames are less than the 0.3 seconds of the Tip clip, so the hide interrupts a reveal
        // that is still running.
        Step(Frames(0.1));
        m->HideTip();
        Step(Frames(0.3));
        EXPECT_FALSE(only->activeSelf()) << round;
    }
}

TEST_F(SceneSwitchTest, EveryShowPicksOneOfTheGamesCardsAndEachComesUp) {
    SceneTransManager& m = Curtain();
    ASSERT_GE(m.EffectArray.size(), 3u);
    ASSERT_LE(m.EffectArray.size(), 5u);
    std::set<host::Object*> seen;
    // With five cards and an even pick, the chance that a given card is missed in 80 rounds is 0.8
    // to the power of 80, about 2 in 100 million.
    for (int round = 0; round < 80; ++round) {
        m.ShowTip();
        std::vector<host::Object*> shown = ShownTips(m);
        ASSERT_EQ(shown.size(), 1u) << round;
        seen.insert(shown.front());
        m.HideTip();
        // Waits until the card has gone. Showing the next one earlier would leave two cards active
        // and break the count of one.
        Step(Frames(0.3));
    }
    EXPECT_EQ(seen.size(), m.EffectArray.size());
    // A card ends its reveal fully visible.
    m.ShowTip();
    Step(Frames(0.6));
    host::Object* card = ShownTips(m).front();
    EXPECT_FLOAT_EQ(card->Get<host::UiGroup>()->alpha, 1);
    EXPECT_FALSE(card->Get<host::Animator>()->IsPlaying());
}

TEST_F(SceneSwitchTest, WithoutTipCardsNothingIsShown) {
    // The curtain object is kept because the close further down shows it, but there is no
    // EffectArray. Both the direct calls and the delayed tip inside the close must cope with an
    // empty list.
    host::Object* root = host::InstantiateJson(R"({"name": "Bare", "components": [{"type": "SceneTransManager"}],
        "children": [{"name": "BuLian", "active": false}]})"_json,
                                               gameManager, "test");
    auto* m = root->Get<SceneTransManager>();
    m->ShowTip();
    m->HideTip();
    EXPECT_TRUE(m->EffectArray.empty());
    m->ChangeSceneWithEffect(nullptr);
    Step(Frames(SceneTransManager::CloseTime) + 2);
    EXPECT_FALSE(m->isReadySwitch);
}

// ---- teardown ----

struct TeardownCase {
    // Where the switch goes, and which interfaces must be destroyed before that scene arrives. An
    // interface marked false still goes later, together with the old scene.
    SceneType target;
    bool levelInterfaceGoes;
    bool castleBarGoes;
};

// The two ways to switch, TransToSwitch and TransTo, which must do the same teardown.
enum class Way { BehindTheCurtain, WithoutIt };

TEST_F(SceneSwitchTest, EachTargetTearsDownTheInterfaceItHasNoUseForAndReturnsThePools) {
    WriteText("Effect/Spark.json", R"({"name": "Spark", "components": [{"type": "Sprite"}]})");
    const TeardownCase cases[] = {
        {SceneType::CastleScene, true, false},
        {SceneType::GameScene, false, true},
        {SceneType::LoadingScene, true, true},
    };
    SceneTransManager& m = Curtain();
    Step();
    for (Way way : {Way::BehindTheCurtain, Way::WithoutIt})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fh::SceneName(c.target)) + (way == Way::WithoutIt ? " without the curtain" : ""));
            // Each of the six passes starts from a fresh scene with its own pool and both
            // interfaces, so nothing destroyed in one pass is missed in the next.
            engine().NewScene("Before");
            fh::PoolManager::Ins().Init();
            fh::PoolManager::Ins().AddObjPool(7, "Effect/Spark", 2);
            // Takes one of the pool's two effects out, so that a full pool after the switch proves
            // it was given back.
            ASSERT_NE(fh::PoolManager::Ins().SpawnEffect(7, true), nullptr);
            // The old scene carries both interfaces, so every teardown shows.
            host::Object& levelUi = engine().CreateObject("GameSceneUI");
            levelUi.Add<fh::GameSceneUIManager>();
            host::Object& castleBar = engine().CreateObject("CastleUI");
            castleBar.Add<fh::CastleSceneUIManager>();
            Step();
            // These references outlive the scene change and turn empty once the objects are
            // destroyed.
            auto level = levelUi.ref(), castle = castleBar.ref();

            if (way == Way::BehindTheCurtain)
                m.TransToSwitch(c.target);
            else
                m.TransTo(c.target);
            // Checked before any frame runs: the bar is already inactive though its object still
            // exists, so it can be read through the reference here.
            EXPECT_EQ(castle->activeSelf(), !c.castleBarGoes);  // the bar is taken down at once
            EXPECT_EQ(fh::PoolManager::Ins().Pool(7)->ReadyCount(), 2u);
            EXPECT_TRUE(fh::PoolManager::Ins().Pool(7)->PrefabActiveList.empty());
            // One frame is enough for the destruction to be carried out but not for the load to
            // finish.
            Step();
            // Without this the next two checks would prove nothing, since both interfaces go
            // anyway when their scene is replaced.
            ASSERT_EQ(engine().activeScene().name(), "Before");  // the next scene is not in yet
            EXPECT_EQ(!level, c.levelInterfaceGoes);
            EXPECT_EQ(!castle, c.castleBarGoes);
            ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == fh::SceneName(c.target); },
                                           Frames(1)));
            EXPECT_FALSE(level);
            EXPECT_FALSE(castle);
            Step(Frames(2));  // let the curtain open and the reload scene move on
        }
}

// ---- the current scene manager ----

TEST_F(SceneSwitchTest, TheSceneManagerOfEachSceneIsTheCurrentOneWhileItsSceneRuns) {
    // Replaces the two scene files with ones holding just a manager, whose type is the scene name
    // plus Manager, such as CastleSceneManager. This has to be done before the switches load them.
    for (const char* name : {"CastleScene", "GameScene"})
        WriteText(std::string("_Scenes/") + name + ".json", std::string(R"({"name": ")") + name +
                                                                R"(", "objects": [{"name": "Manager",
                "components": [{"type": ")" + name + R"(Manager"}]}]})");
    SceneTransManager& m = Curtain();
    Step();
    ASSERT_FALSE(SceneTransManager::currentSceneManager);
    struct Case {
        SceneType target;
        // A function and not a pointer, because each load makes a new manager and the instance has
        // to be asked for after the scene is in.
        std::function<fh::BaseSceneManager*()> manager;  // null: the scene has none
    };
    // The castle comes twice, so that a new manager has to take over again after another scene.
    // The loading scene comes last, right after a scene that had a manager, to show that the old
    // one is not kept.
    const Case cases[] = {
        {SceneType::CastleScene, [] { return fh::CastleSceneManager::Instance(); }},
        {SceneType::GameScene, [] { return fh::GameSceneManager::Instance(); }},
        {SceneType::CastleScene, [] { return fh::CastleSceneManager::Instance(); }},
        {SceneType::LoadingScene, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fh::SceneName(c.target));
        m.TransToSwitch(c.target);
        ASSERT_TRUE(engine().StepUntil([&] { return engine().activeScene().name() == fh::SceneName(c.target); },
                                       Frames(1)));
        if (c.manager) {
            ASSERT_NE(c.manager(), nullptr);
            EXPECT_EQ(SceneTransManager::currentSceneManager.get(), c.manager());
            EXPECT_EQ(&SceneTransManager::currentSceneManager->object(), engine().Find("Manager"));
        } else {
            // The reference empties with the destroyed manager, so readers must expect null in a
            // scene without one.
            EXPECT_FALSE(SceneTransManager::currentSceneManager) << "the last one went with its scene";
        }
        Step(Frames(1.5));  // the curtain opens
    }
}

// ---- without the curtain ----

TEST_F(SceneSwitchTest, TransToLoadsWithoutCurtainTipSoundOrMaskAndClearsThePendingFlagOnceLoaded) {
    SceneTransManager& m = Curtain();
    Step();
    m.TransTo(SceneType::GameScene);
    EXPECT_TRUE(m.isReadySwitch);
    bool sawCurtain = false;
    // Remembers any sign of the curtain, a tip, a sound or the mask. It runs after every frame,
    // because a short appearance between two checks would be missed.
    auto quiet = [&] {
        sawCurtain = sawCurtain || m.BuLian->activeSelf() || !ShownTips(m).empty() || GlobalVariables::IsMaskDialog ||
                     Playing("curtain_close") != 0 || Playing("curtain_open") != 0;
    };
    ASSERT_TRUE(engine().StepUntil(
        [&] {
            quiet();
            return engine().activeScene().name() == "GameScene";
        },
        Frames(1)));
    // The scene becomes active first and the flag is cleared a frame later, so for one frame the
    // new scene runs with the switch still pending.
    EXPECT_TRUE(m.isReadySwitch);  // until the routine sees the load done
    Step();
    EXPECT_FALSE(m.isReadySwitch);
    // Goes on watching for two seconds, since an opening, its sound and its mask would come with a
    // delay after the load.
    for (int i = 0; i < Frames(2); ++i) {
        Step();
        quiet();
    }
    EXPECT_FALSE(sawCurtain);
}

TEST_F(SceneSwitchTest, ASceneThatCannotLoadStillOpensTheCurtainOverTheOldOne) {
    SceneTransManager& m = Curtain();
    engine().NewScene("Before");
    // Removing the file makes the load fail while the rest of the switch runs as usual.
    std::filesystem::remove(std::filesystem::path(host::Resources::Root()) / "_Scenes/GameScene.json");
    Step();
    testing::internal::CaptureStderr();
    m.ChangeSceneWithEffect([&m] { m.TransToSwitch(SceneType::GameScene); });
    // The half second must cover the failed load and OpenDelay, and the last 0.2 seconds are slack
    // for the frames in which the steps are noticed.
    Step(Frames(SceneTransManager::CloseTime + 0.5 + SceneTransManager::OpenTime + 0.2));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("_Scenes/GameScene"), std::string::npos) << err;
    EXPECT_EQ(engine().activeScene().name(), "Before");
    // The routine has to reach its end even when the load fails. Otherwise the old scene would
    // stay behind a shut curtain with its dialogs masked.
    EXPECT_FALSE(GlobalVariables::IsMaskDialog);
    for (auto* a : CurtainAnimators(m)) EXPECT_TRUE(a->IsInState("lianzi_on"));
}

}  // namespace
}  // namespace scenetest
