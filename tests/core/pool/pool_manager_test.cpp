/*
 * Drives the effect pools through a real engine and level loop, checking which copies are handed
 * out, what state they are in, and when they come back. AddObjPool registers a JSON template under
 * an id, SpawnEffect moves a copy from PrefabDeActiveList to PrefabActiveList, and DeSpawn,
 * DeSpawnEffect or DeSpawnAllEffect moves it back. The objType part on a copy carries what the
 * pool needs for this: its id, its starting alphas, its tweens and its paused state. PoolManager
 * is one shared instance, so Init has to clear it between tests. Times are given in frames of 1/64
 * s: Step(32) is half a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/config/GeneralConfig.h"
#include "core/config/ResourceRoot.h"
#include "core/pool/PoolManager.h"
#include "core/pool/objType.h"
#include "host/object_tweens.h"
#include "host/templates.h"

namespace {

using fh::objType;
using fh::OnePrefabPool;
using fh::PoolManager;

// A part of an effect that counts its wakes.
class SpinPart final : public host::Behaviour {
public:
    void OnWake() override { ++wakes; }
    // Shared by all instances, so a test can count wakes over every copy at once. It outlives a
    // test too, which is why SetUp sets it to 0.
    static inline int wakes = 0;
};
// The Spark template names this part by its type string, so it has to be registered before a copy
// of Spark can carry it.
HOST_REGISTER_BEHAVIOUR(SpinPart);

// The log line expected in the destroyed copies test spells this id out as 7, so the two must
// change together.
constexpr int kSpark = 7;
constexpr int kRing = 50000001;

// Gives each test an empty PoolManager and two templates on disk. No pool is registered here, so a
// test picks its own counts and may use either id for another template.
class PoolTest : public CoreTest {
protected:
    // The base fixture goes first, since the pools need its engine. Init comes last and drops
    // whatever pools the shared manager still holds.
    void SetUp() override {
        CoreTest::SetUp();
        SpinPart::wakes = 0;
        res.Write("Effect/Spark.json", R"({"name": "Spark", "position": [1, 2, 0],
            "components": [{"type": "Sprite", "color": [1, 1, 1, 0.8]}],
            "children": [{"name": "Glow", "components": [{"type": "Sprite", "color": [1, 1, 1, 0.3]},
                                                          {"type": "SpinPart"},
                                                          {"type": "Animator", "defaultState": "spin",
                                                           "clips": [{"name": "spin", "length": 4,
                                                                      "loop": true}]}]}]})");
        res.Write("Effect/Ring.json", R"({"name": "Ring", "components": [{"type": "Sprite"}]})");
        PoolManager::Ins().Init();
    }
    // Undoes SetUp in reverse: the pools are forgotten before the base fixture is torn down, so
    // none is left in the shared manager for the next test.
    void TearDown() override {
        PoolManager::Ins().Init();
        CoreTest::TearDown();
    }
    PoolManager& pools() { return PoolManager::Ins(); }
    // Dereferences the lookup without a check, so the id must be registered. Call it again after
    // Init, because the same id then means a new pool.
    OnePrefabPool& pool(int id) { return *pools().Pool(id); }
    // Reads the sprite on the object itself, not on its children, so the object must have one.
    static float Alpha(host::Object* o) { return o->Get<host::Sprite>()->color.a; }
    static host::Object* Glow(host::Object* o) { return o->Find("Glow"); }
    static host::Animator* Spin(host::Object* o) { return Glow(o)->Get<host::Animator>(); }

    ScratchResources res;
};

TEST_F(PoolTest, CopiesAreMadeInactiveUnderTheirContainerWithoutWaking) {
    pools().AddObjPool(kSpark, "Effect/Spark", 3);
    OnePrefabPool& p = pool(kSpark);
    ASSERT_EQ(p.ReadyCount(), 3u);
    EXPECT_EQ(p.PrefabActiveList.size(), 0u);
    ASSERT_TRUE(p.PrefabCollection);
    EXPECT_EQ(p.PrefabCollection->name, "Spark_Collection");
    // The containers of the pools hang under one root. Because that root survives a scene switch,
    // the idle copies below it do too.
    host::Object* root = p.PrefabCollection->parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "PoolObjParent");
    EXPECT_TRUE(root->survivesSceneSwitch());
    // An idle copy is inactive, sits under its pool's container and carries the pool's id in its
    // objType. The id is what leads a returned copy back to its pool.
    for (auto& copy : p.PrefabDeActiveList) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->parent(), p.PrefabCollection.get());
        ASSERT_NE(copy->Get<objType>(), nullptr);
        EXPECT_EQ(copy->Get<objType>()->type, kSpark);
    }
    EXPECT_EQ(SpinPart::wakes, 0);  // the template's parts wake when the copy is first used
    host::Object* s = pools().SpawnEffect(kSpark, true);
    ASSERT_NE(s, nullptr);
    // Spawned without a parent, the copy stays under its container. It can only be active in the
    // hierarchy if the container and the root are active as well.
    EXPECT_TRUE(s->activeInHierarchy());
    EXPECT_EQ(SpinPart::wakes, 1);
}

TEST_F(PoolTest, CopiesAreHandedOutFirstInFirstOut) {
    pools().AddObjPool(kSpark, "Effect/Spark", 3);
    std::vector<host::Object*> made;
    // Notes the copies in list order before any is taken, so that hand-outs can be compared by
    // identity.
    for (auto& r : pool(kSpark).PrefabDeActiveList) made.push_back(r.get());
    host::Object* a = pools().SpawnEffect(kSpark, true);
    host::Object* b = pools().SpawnEffect(kSpark, true);
    EXPECT_EQ(a, made[0]);
    EXPECT_EQ(b, made[1]);
    // Returned copies join the end of the ready list.
    EXPECT_TRUE(pool(kSpark).DeSpawn(b));
    EXPECT_TRUE(pool(kSpark).DeSpawn(a));
    // Taking copies 0 and 1 left [2] in the list, and returning b and then a made it [2, b, a].
    // The next three hand-outs follow that order, not the order in which the copies were first
    // made.
    EXPECT_EQ(pools().SpawnEffect(kSpark, true), made[2]);
    EXPECT_EQ(pools().SpawnEffect(kSpark, true), b);
    EXPECT_EQ(pools().SpawnEffect(kSpark, true), a);
}

TEST_F(PoolTest, AnEmptyPoolGrowsByFour) {
    pools().AddObjPool(kSpark, "Effect/Spark", 2);
    ASSERT_NE(pools().SpawnEffect(kSpark, true), nullptr);
    ASSERT_NE(pools().SpawnEffect(kSpark, true), nullptr);
    EXPECT_EQ(pool(kSpark).ReadyCount(), 0u);
    // The third request finds the list empty, so four copies are made and one of them is handed
    // out: 3 stay ready and 3 are in use.
    ASSERT_NE(pools().SpawnEffect(kSpark, true), nullptr);
    EXPECT_EQ(pool(kSpark).ReadyCount(), 3u);
    EXPECT_EQ(pool(kSpark).PrefabActiveList.size(), 3u);
    // These copies were spawned without a parent, so ready and used ones alike are children of the
    // container: 3 + 3 = 6.
    EXPECT_EQ(pool(kSpark).PrefabCollection->ChildCount(), 6u);

    // A pool made empty grows too.
    pools().AddObjPool(kRing, "Effect/Ring", 0);
    // The same growth from nothing: 0 + 4 made - 1 handed out = 3 ready.
    ASSERT_NE(pools().SpawnEffect(kRing, true), nullptr);
    EXPECT_EQ(pool(kRing).ReadyCount(), 3u);
}

TEST_F(PoolTest, DestroyedReadyCopiesAreLoggedDroppedAndReplaced) {
    pools().AddObjPool(kSpark, "Effect/Spark", 2);
    // Destroying the objects does not touch the list. It keeps two entries, whose references read
    // as null after the step.
    for (auto& r : pool(kSpark).PrefabDeActiveList) engine().Destroy(*r);
    Step();
    std::vector<std::string> lines;
    // The sink writes to a local vector by reference, so it has to be taken out again before the
    // test ends.
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    host::Object* fresh = pools().SpawnEffect(kSpark, true);
    fh::DebugUtils::SetSink(nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeSelf());
    // Both lines say index 0 because the first dead entry is dropped before the next one is looked
    // at, which makes that one the new front.
    EXPECT_EQ(lines, (std::vector<std::string>(2, " Other : 7       PrefabDeActiveList[0] is null ")));
    // With both dead entries gone the pool was empty, so it grew by four and handed one out.
    EXPECT_EQ(pool(kSpark).ReadyCount(), 3u);
}

TEST_F(PoolTest, APoolWithoutATemplateHandsOutNothingAndSaysWhichOnce) {
    // Capturing starts before the pool is registered, so the message is counted whether it comes
    // from the registration or from a hand-out.
    testing::internal::CaptureStderr();
    pools().AddObjPool(9, "Effect/Missing", 2);
    host::Object* first = pools().SpawnEffect(9, true);
    // The second request uses the overload with a parent, so both ways of spawning are shown to
    // return nullptr.
    host::Object* second = pools().SpawnEffect(9, nullptr, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(pool(9).HasTemplate());
    const std::string line = "content error: " + res.Root() + "/Effect/Missing: pool 9: no template to copy";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    // The first and the last match are at the same place only if the line occurs once, although
    // copies were asked for twice.
    EXPECT_EQ(err.find(line), err.rfind(line)) << "said once";

    // An id without a pool: nothing, logged.
    testing::internal::CaptureStderr();
    EXPECT_EQ(pools().SpawnEffect(12345, true), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("12345"), std::string::npos);
}

// Only the local position is kept when the parent changes. The world position follows from the new
// parent.
TEST_F(PoolTest, SpawningUnderAParentKeepsTheLocalPlacementBothWays) {
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object& board = engine().CreateObject("Board");
    board.SetLocalPosition({10, -3, 0});
    board.SetLocalScale({2, 2, 1});
    host::Object* s = pools().SpawnEffect(kSpark, &board, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), &board);
    EXPECT_EQ(s->localPosition(), (host::Vec3{1, 2, 0}));
    // The board's scale applies first and its offset second: x = 10 + 2 * 1 = 12 and y = -3 + 2 *
    // 2 = 1.
    EXPECT_EQ(s->position(), (host::Vec3{12, 1, 0}));

    s->SetLocalPosition({3, 4, 0});
    EXPECT_TRUE(pool(kSpark).DeSpawn(s));
    EXPECT_EQ(s->parent(), pool(kSpark).PrefabCollection.get());
    // Returning does not put the template's (1, 2, 0) back. A user who moves a copy must expect
    // the next user to find it at the moved place.
    EXPECT_EQ(s->localPosition(), (host::Vec3{3, 4, 0}));
    EXPECT_FALSE(s->activeSelf());
}

// The alpha to restore is kept for each sprite on its own, so the root returns to 0.8 and Glow to
// 0.3 rather than both to one value.
TEST_F(PoolTest, ShowGivesTheSpritesTheirStartingAlphaBack) {
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(Alpha(s), 0.8f);
    EXPECT_FLOAT_EQ(Alpha(Glow(s)), 0.3f);

    // Faded out by its user (through Hide here), then returned and handed out again.
    s->Get<objType>()->Hide();
    // 40 frames are 0.625 s, enough for the fade begun by Hide to reach 0 on the root and on its
    // child.
    Step(40);
    EXPECT_FLOAT_EQ(Alpha(s), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(Glow(s)), 0.0f);
    ASSERT_TRUE(pool(kSpark).DeSpawn(s));
    Glow(s)->Get<host::Sprite>()->color.a = 1.0f;  // brighter than it started: back to its own alpha too
    // The pool holds a single copy, so this has to be the one that was faded, not a fresh one with
    // its alphas untouched.
    ASSERT_EQ(pools().SpawnEffect(kSpark, true), s);
    EXPECT_FLOAT_EQ(Alpha(s), 0.8f);
    EXPECT_FLOAT_EQ(Alpha(Glow(s)), 0.3f);
}

TEST_F(PoolTest, AReturnedCopyDropsTheTweensItWasGiven) {
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    auto* ot = s->Get<objType>();
    // The tween is started through objType, which ties it to the copy and lets the return end it.
    // It would run from (1, 2, 0) to (9, 9, 0) in one second.
    auto tween = ot->RunTween(host::TweenVec3([s] { return s->localPosition(); },
                                              [s](host::Vec3 v) { s->SetLocalPosition(v); }, {9, 9, 0}, 1.0f));
    Step(8);
    ASSERT_TRUE(pool(kSpark).DeSpawn(s));
    // Read after the return, 8 frames into the tween, so the copy is somewhere on its way and any
    // later movement would show.
    host::Vec3 at = s->localPosition();
    // 80 frames are 1.25 s, longer than the whole tween. Had it lived on, the copy would now be at
    // (9, 9, 0).
    Step(80);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(s->localPosition(), at);
}

TEST_F(PoolTest, ADelayedReturnCountsLevelTimeOnly) {
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    loop->PauseGame();
    pools().DeSpawnEffect(s, 0.5f);
    // 100 frames are about 1.56 s, three times the delay, yet none of it counts because the level
    // is paused.
    Step(100);
    EXPECT_TRUE(pool(kSpark).IsHandedOut(s));
    EXPECT_TRUE(s->activeSelf());
    loop->PlayGame();
    Step(32);  // 0.5 s of level time...
    EXPECT_TRUE(pool(kSpark).IsHandedOut(s));
    Step();  // ...and the frame after it
    EXPECT_FALSE(pool(kSpark).IsHandedOut(s));
    EXPECT_FALSE(s->activeSelf());
    ASSERT_EQ(pool(kSpark).ReadyCount(), 1u);
    EXPECT_EQ(pool(kSpark).PrefabDeActiveList[0].get(), s);
}

// Even a delay of zero does not return the copy inside the call. The level loop does it on its
// next run, and the action comes first, while the copy still counts as handed out.
TEST_F(PoolTest, AZeroDelayReturnsInTheNextLevelRunAfterTheAction) {
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    bool handedOutDuringAction = false;
    int actions = 0;
    pools().DeSpawnEffect(s, 0.0f, [&] {
        ++actions;
        handedOutDuringAction = pool(kSpark).IsHandedOut(s);
    });
    EXPECT_TRUE(pool(kSpark).IsHandedOut(s));
    Step();
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(handedOutDuringAction);
    EXPECT_FALSE(pool(kSpark).IsHandedOut(s));
}

// Two returns of one copy may be waiting together. The first to come due returns it, and the
// second must not add it to the ready list again, or two users would later get the same object.
TEST_F(PoolTest, ACopyReturnedTwiceIsReadyOnce) {
    pools().AddObjPool(kSpark, "Effect/Spark", 2);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    pools().DeSpawnEffect(s, 0.0f);
    pools().DeSpawnEffect(s, 0.25f);
    // The second return is due after 0.25 s, or 16 frames, so 40 frames carry both to their end.
    Step(40);
    // Neither waiting return may stay behind in the level loop once it has come due.
    EXPECT_TRUE(loop->UpdateList.empty());
    const auto& ready = pool(kSpark).PrefabDeActiveList;
    EXPECT_EQ(std::count_if(ready.begin(), ready.end(), [s](const host::Ref<host::Object>& r) { return r.get() == s; }),
              1);
    // One copy that was never taken plus the one that came back.
    EXPECT_EQ(ready.size(), 2u);
    // DeSpawn answers false for a copy that is not handed out and leaves the list as it was.
    EXPECT_FALSE(pool(kSpark).DeSpawn(s));  // straight to the pool as well
    EXPECT_EQ(ready.size(), 2u);
}

// An object without a pool has nowhere to go back to, so it is destroyed when its delay ends. The
// action still runs before that.
TEST_F(PoolTest, ADelayedReturnOfSomethingWithoutAPoolDestroysIt) {
    host::Object& stray = engine().CreateObject("Stray");
    // The reference turns null when the object is destroyed, so it can be tested afterwards where
    // a plain pointer could not.
    host::Ref<host::Object> r = stray.ref();
    int actions = 0;
    pools().DeSpawnEffect(&stray, 0.0f, [&] { ++actions; });
    Step(2);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(r);

    // Gone before its time: nothing is called.
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    pools().DeSpawnEffect(s, 0.1f, [&] { ++actions; });
    engine().Destroy(*s);
    // 20 frames go well past the 0.1 s delay. The count stays at the 1 left by the stray object,
    // so the second action never ran.
    Step(20);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(loop->UpdateList.empty());
}

TEST_F(PoolTest, TheCopyKnowsItsAnimationComponentsInactiveOnesIncluded) {
    res.Write("Effect/Burst.json", R"({"name": "Burst", "components": [{"type": "Animator"}],
        "children": [{"name": "Ray", "active": false, "components": [{"type": "Animator"}]},
                     {"name": "Dust", "components": [{"type": "Sprite"}]}]})");
    pools().AddObjPool(kRing, "Effect/Burst", 1);
    host::Object* b = pools().SpawnEffect(kRing, true);
    ASSERT_NE(b, nullptr);
    const auto& ani = b->Get<objType>()->ani;
    // The root's animator comes first, then that of the inactive child Ray. Dust has none and adds
    // no entry, so the list holds two.
    ASSERT_EQ(ani.size(), 2u);
    EXPECT_EQ(ani[0].get(), b->Get<host::Animator>());
    EXPECT_EQ(ani[1].get(), b->Find("Ray")->Get<host::Animator>());
}

TEST_F(PoolTest, HandedOutCopiesPauseAndResumeWithTheLevel) {
    pools().AddObjPool(kSpark, "Effect/Spark", 2);
    host::Object& board = engine().CreateObject("Board");
    host::Object* s = pools().SpawnEffect(kSpark, &board, true);
    // Moves x from 1 to 5 within a second, giving the test a tween to watch next to the looping
    // animation.
    auto tween = s->Get<objType>()->RunTween(host::TweenFloat([s] { return s->localPosition().x; },
                                                              [s](float x) {
                                                                  s->SetLocalPosition({x, 2, 0});
                                                              },
                                                              5.0f, 1.0f));
    Step(4);
    EXPECT_GT(Spin(s)->NormalizedTime(), 0.0f);

    loop->PauseGame();
    // Both values are read after the pause and later compared for exact equality, so a single
    // frame of movement would fail the test.
    const float spinAtPause = Spin(s)->NormalizedTime();
    const float xAtPause = s->localPosition().x;
    // Handed out under a parent while paused: held at once.
    host::Object* late = pools().SpawnEffect(kSpark, &board, true);
    Step(20);
    EXPECT_EQ(Spin(s)->NormalizedTime(), spinAtPause);
    EXPECT_FALSE(Spin(s)->enabled());
    EXPECT_EQ(s->localPosition().x, xAtPause);
    // This copy was made while the level stood still, so its animation has not left the start.
    EXPECT_EQ(Spin(late)->NormalizedTime(), 0.0f);
    EXPECT_TRUE(s->Get<objType>()->IsPaused());
    EXPECT_TRUE(late->Get<objType>()->IsPaused());

    loop->PlayGame();
    Step(4);
    EXPECT_GT(Spin(s)->NormalizedTime(), spinAtPause);
    EXPECT_GT(Spin(late)->NormalizedTime(), 0.0f);
    EXPECT_GT(s->localPosition().x, xAtPause);
    // The tween has run about 8 of its 64 frames. It was held and carried on, neither finished nor
    // dropped by the pause.
    EXPECT_TRUE(tween->IsActive());
}

// A pause belongs to the user who asked for it. Unless the hand-out cleared it, the next user
// would get a copy whose animator is disabled and stands still.
TEST_F(PoolTest, AHandOutRunsTheAnimationsThatItsLastUserLeftPaused) {
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    host::Object* s = pools().SpawnEffect(kSpark, true);
    s->Get<objType>()->Pause();  // its user stopped it and gave it back
    ASSERT_TRUE(pool(kSpark).DeSpawn(s));
    ASSERT_EQ(pools().SpawnEffect(kSpark, true), s);
    EXPECT_TRUE(Spin(s)->enabled());
    EXPECT_FALSE(s->Get<objType>()->IsPaused());
    Step(4);
    EXPECT_GT(Spin(s)->NormalizedTime(), 0.0f);
}

TEST_F(PoolTest, ReturningEverythingEmptiesTheHandedOutListsAndSurvivesASceneSwitch) {
    // The scene switch below destroys what is not kept, and the level loop is still needed after
    // it.
    engine().KeepAcrossScenes(*loopObject);
    pools().AddObjPool(kSpark, "Effect/Spark", 2);
    pools().AddObjPool(kRing, "Effect/Ring", 1);
    host::Object& board = engine().CreateObject("Board");
    host::Object* a = pools().SpawnEffect(kSpark, &board, true);
    host::Object* b = pools().SpawnEffect(kSpark, &board, true);
    host::Object* c = pools().SpawnEffect(kRing, true);
    // The pool still lists b as handed out, so returning everything has to cope with an entry
    // whose object is gone.
    engine().Destroy(*b);  // its user threw it away
    pools().DeSpawnAllEffect();
    EXPECT_EQ(pool(kSpark).LiveHandedOutCount(), 0u);
    EXPECT_EQ(pool(kRing).LiveHandedOutCount(), 0u);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), pool(kSpark).PrefabCollection.get());
    EXPECT_EQ(c->parent(), pool(kRing).PrefabCollection.get());

    host::Ref<host::Object> ra = a->ref();
    engine().NewScene("Next");
    Step();
    EXPECT_TRUE(ra);
    host::Object* again = pools().SpawnEffect(kSpark, true);
    // Both copies were in use and b was destroyed, so a is the only one left to hand out. It came
    // through the switch because it was back under the surviving root.
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->activeInHierarchy());
}

// Loads the shipped configuration, so a template that is missing or a pool filled to the wrong
// count fails here, with its path in the trace.
TEST_F(PoolTest, TheConfigurationFillsEveryPoolWithItsCount) {
    host::Resources::SetRoot(FH_RESOURCES_DIR);  // the real content; the fixture puts its root back
    fh::GeneralConfig::Load();
    const auto& registered = pools().PoolRegistrations();
    ASSERT_EQ(registered.size(), pools().PoolScriptsDic.size());
    ASSERT_FALSE(registered.empty());
    for (const auto& [id, reg] : registered) {
        SCOPED_TRACE(reg.templatePath);
        ASSERT_NE(pools().Pool(id), nullptr);
        EXPECT_TRUE(pool(id).HasTemplate());
        EXPECT_EQ(pool(id).ReadyCount(), static_cast<std::size_t>(reg.count));
    }
    // The configuration is shared state like the pools, so it is reset before the next test.
    fh::GeneralConfig::ResetForTests();
}

TEST_F(PoolTest, GrowingForPlayMakesTheReadyCopiesOnceAndCountsThoseInUse) {
    // The last two numbers are the copies made now and the number to hold once play starts.
    pools().AddObjPool(kSpark, "Effect/Spark", 2, 6);
    pools().AddObjPool(kRing, "Effect/Ring", 3);  // no reserve: stays as it is
    ASSERT_EQ(pool(kSpark).ReadyCount(), 2u);
    host::Object& board = engine().CreateObject("Board");
    host::Ref<host::Object> inUse = pools().SpawnEffect(kSpark, &board, true)->ref();

    // The reserve of 6 counts copies in use: 2 exist already, so 4 are made. Ready copies go from
    // 1 to 5 while one stays on the board.
    EXPECT_EQ(pools().GrowForPlay(), 4);  // six held, one of them on the board
    EXPECT_EQ(pool(kSpark).ReadyCount(), 5u);
    EXPECT_EQ(pool(kRing).ReadyCount(), 3u);
    EXPECT_EQ(pools().GrowForPlay(), 0);  // the next level finds them made
    Step();
    // The single wake is that of the copy on the board. The four new ones have not been used yet.
    EXPECT_EQ(SpinPart::wakes, 1) << "ready copies do not wake before they are handed out";

    // A busy moment takes all six without making any; the seventh is made as before.
    std::vector<host::Ref<host::Object>> taken;
    for (int i = 0; i < 5; ++i) taken.push_back(pools().SpawnEffect(kSpark, &board, true)->ref());
    EXPECT_EQ(pool(kSpark).ReadyCount(), 0u);
    EXPECT_EQ(pool(kSpark).LiveHandedOutCount(), 6u);
    // The reserve is no upper limit. The seventh request finds the list empty and grows the pool
    // by kGrowBy, of which one is handed out.
    ASSERT_NE(pools().SpawnEffect(kSpark, &board, true), nullptr);
    EXPECT_EQ(pool(kSpark).ReadyCount(), static_cast<std::size_t>(OnePrefabPool::kGrowBy - 1));
    ASSERT_TRUE(inUse);
    EXPECT_TRUE(inUse->activeInHierarchy());
}

TEST_F(PoolTest, TheGamesPoolsGrowForPlayToTheirReserve) {
    host::Resources::SetRoot(FH_RESOURCES_DIR);
    fh::GeneralConfig::Load();
    ASSERT_FALSE(fh::GeneralConfig::PlayReserve().empty());
    pools().GrowForPlay();
    for (const auto& [id, ready] : fh::GeneralConfig::PlayReserve()) {
        SCOPED_TRACE(id);
        ASSERT_NE(pools().Pool(id), nullptr) << "a reserve for a pool the game does not have";
        // A reserve no larger than the starting count would make no copies, so such an entry would
        // have no effect.
        EXPECT_GT(ready, pools().PoolRegistrations().at(id).count);
        // Nothing is handed out here, so the whole reserve lies ready.
        EXPECT_EQ(pool(id).ReadyCount(), static_cast<std::size_t>(ready));
    }
    fh::GeneralConfig::ResetForTests();
}

// Init drops the pools, but copies in use live on as orphans that belong to no pool. They keep
// following the level's pause and are destroyed, not pooled, when they are returned.
TEST_F(PoolTest, ForgettingThePoolsLeavesTheCopiesInUseAlone) {
    pools().AddObjPool(kSpark, "Effect/Spark", 3);
    host::Object& board = engine().CreateObject("Board");
    host::Ref<host::Object> onBoard = pools().SpawnEffect(kSpark, &board, true)->ref();
    host::Ref<host::Object> loose = pools().SpawnEffect(kSpark, true)->ref();  // under its pool's container
    host::Ref<host::Object> idle = pool(kSpark).PrefabDeActiveList[0];

    // The configuration is loaded once more: the same ids, new pools.
    pools().Init();
    pools().AddObjPool(kSpark, "Effect/Spark", 1);
    // Gives the engine a frame to clear away the idle copies before the references are looked at.
    Step();
    ASSERT_TRUE(onBoard);
    ASSERT_TRUE(loose);
    EXPECT_TRUE(onBoard->activeInHierarchy());
    EXPECT_EQ(onBoard->parent(), &board);
    EXPECT_TRUE(loose->activeInHierarchy());
    EXPECT_FALSE(idle) << "an idle copy of a forgotten pool can never be taken again";
    // The two orphans are the copy on the board and the loose one, which must outlive the
    // container it was spawned under.
    EXPECT_EQ(pools().OrphanCount(), 2u);
    host::Object* fresh = pools().SpawnEffect(kSpark, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, onBoard.get());
    EXPECT_NE(fresh, loose.get());

    // They still pause and resume with the level.
    loop->PauseGame();
    EXPECT_FALSE(Spin(onBoard.get())->enabled());
    loop->PlayGame();
    EXPECT_TRUE(Spin(onBoard.get())->enabled());

    // Returned, one goes away instead of staying on the board; the new pool is not touched.
    pools().DeSpawnEffect(onBoard.get(), 0.0f);
    Step(2);
    EXPECT_FALSE(onBoard);
    EXPECT_TRUE(pool(kSpark).IsHandedOut(fresh));
    // The new pool's only copy is fresh, which is handed out. A count of 1 would mean that the
    // orphan had slipped into the pool with the same id.
    EXPECT_EQ(pool(kSpark).ReadyCount(), 0u);
    // Returning everything (a scene switch) takes the last one too.
    pools().DeSpawnAllEffect();
    Step();
    EXPECT_FALSE(loose);
    EXPECT_EQ(pools().OrphanCount(), 0u);
    // Only fresh came back to the pool. The loose orphan was destroyed instead of joining it.
    EXPECT_EQ(pool(kSpark).ReadyCount(), 1u);
}

TEST_F(PoolTest, ASecondConfigurationLoadKeepsAnEffectInUseAndRefillsEveryPool) {
    host::Resources::SetRoot(FH_RESOURCES_DIR);
    fh::GeneralConfig::Load();
    ASSERT_FALSE(pools().PoolScriptsDic.empty());
    const int id = pools().PoolScriptsDic.begin()->first;
    host::Object& board = engine().CreateObject("Board");
    host::Ref<host::Object> inUse = pools().SpawnEffect(id, &board, true)->ref();
    host::Object* root = pools().poolObjParent.get();
    ASSERT_NE(root, nullptr);
    // Lets pending destruction finish, so the children counted next are containers that really
    // remain.
    Step();
    const std::size_t containers = root->ChildCount();

    fh::GeneralConfig::Load();
    Step();
    ASSERT_TRUE(inUse);
    EXPECT_TRUE(inUse->activeInHierarchy());
    EXPECT_EQ(inUse->parent(), &board);
    // One root, and the forgotten pools' containers and idle copies gone with them.
    EXPECT_EQ(pools().poolObjParent.get(), root);
    // Leftover containers of the forgotten pools would make this count larger than before the
    // second load.
    EXPECT_EQ(root->ChildCount(), containers);
    for (const auto& [pid, reg] : pools().PoolRegistrations()) {
        SCOPED_TRACE(reg.templatePath);
        // The count is full although a copy is on the board, because that copy belongs to a
        // forgotten pool and not to the new one.
        EXPECT_EQ(pool(pid).ReadyCount(), static_cast<std::size_t>(reg.count));
        EXPECT_FALSE(pool(pid).IsHandedOut(inUse.get()));
    }
    fh::GeneralConfig::ResetForTests();
}

// Pools registered with no engine running (the configuration is loaded early) are filled at the
// first hand-out, and filled again when the engine they were made in has stopped.
TEST(PoolWithoutEngine, IsFilledAtTheFirstHandOut) {
    ScratchResources res;
    res.Write("Effect/Ring.json", R"({"name": "Ring", "components": [{"type": "Sprite"}]})");
    PoolManager& pools = PoolManager::Ins();
    pools.Init();
    pools.AddObjPool(kRing, "Effect/Ring", 2);
    EXPECT_EQ(pools.Pool(kRing)->ReadyCount(), 0u);
    // Without an engine no object can be made, so the request yields nullptr. The registration
    // stays and is used once an engine runs.
    EXPECT_EQ(pools.SpawnEffect(kRing, true), nullptr);
    // The second run starts with lists filled under an engine that has stopped. The same counts as
    // in the first run show that those old entries do not linger.
    for (int run = 0; run < 2; ++run) {
        host::Engine::Start(host::EngineOptions{});
        host::Object* r = pools.SpawnEffect(kRing, true);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->activeInHierarchy());
        // Two copies are made at the first request and one of them is handed out.
        EXPECT_EQ(pools.Pool(kRing)->ReadyCount(), 1u);
        EXPECT_EQ(pools.Pool(kRing)->PrefabActiveList.size(), 1u);
        host::Engine::Stop();
    }
    pools.Init();
}

}  // namespace

namespace {

constexpr int kFlash = 50000013;

// Adds a template with particles, a trail, a clip player and a mesh, to check that a copy restores
// and pauses these parts too.
class PooledEffectPartsTest : public PoolTest {
protected:
    // The order matters: the base Init would drop a pool registered before it, and the template
    // must be on disk when the pool is filled from it.
    void SetUp() override {
        PoolTest::SetUp();
        res.Write("Effect/Flash.json", R"({"name": "Flash", "children": [
                         {"name": "Glow", "components": [{"type": "ParticleSystem", "duration": 2,
                              "material": {"colors": {"_Color": [1, 1, 1, 0.7]}}}],
                          "children": [{"name": "Smoke", "active": false,
                              "components": [{"type": "ParticleSystem", "duration": 2,
                                              "material": {"colors": {"_TintColor": [1, 1, 1, 0.3]}}}]}]},
                         {"name": "Tail", "components": [{"type": "TrailRenderer"}]},
                         {"name": "Chest", "components": [{"type": "ClipPlayer",
                             "clips": [{"name": "open1", "length": 1}]}]},
                         {"name": "Beam", "components": [{"type": "MeshRenderer",
                             "material": {"colors": {"_TintColor": [1, 1, 1, 0.1]}}}]}]})");
        pools().AddObjPool(kFlash, "Effect/Flash", 1);
    }
};

TEST_F(PooledEffectPartsTest, TheCopyKnowsItsParticlesAndTheirMaterialsAlphas) {
    host::Object* f = pools().SpawnEffect(kFlash, true);
    auto* ot = f->Get<objType>();
    // Glow and the inactive Smoke below it are both found, so a part that is switched on later is
    // already known to the copy.
    ASSERT_EQ(ot->plist.size(), 2u);
    EXPECT_EQ(ot->ps.get(), f->Find("Glow")->Get<host::ParticleSystem>());
    ASSERT_EQ(ot->pMaterial.size(), 2u);
    // Glow's alpha comes from _Color and Smoke's from _TintColor, so the starting alpha is taken
    // from whichever of the two colours a material has.
    EXPECT_EQ(ot->pAlpha, (std::vector<float>{0.7f, 0.3f}));
    ASSERT_EQ(ot->mlist.size(), 1u);
    // Shown: a faint tint comes up to half.
    EXPECT_FLOAT_EQ(f->Find("Beam")->Get<host::MeshRenderer>()->material.GetColor("_TintColor").a, 0.5f);
    // A user fades a particle material; the next hand-out gives the alpha back.
    ot->pMaterial[0].get()->SetColor("_Color", {1, 1, 1, 0});
    ASSERT_TRUE(pool(kFlash).DeSpawn(f));
    ASSERT_EQ(pools().SpawnEffect(kFlash, true), f);
    EXPECT_FLOAT_EQ(ot->pMaterial[0].get()->GetColor("_Color").a, 0.7f);
}

TEST_F(PooledEffectPartsTest, ParticlesClipsAndTrailsStandStillWhileTheLevelIsPaused) {
    host::Object& board = engine().CreateObject("Board");
    host::Object* f = pools().SpawnEffect(kFlash, &board, true);
    auto* ps = f->Find("Glow")->Get<host::ParticleSystem>();
    auto* chest = f->Find("Chest")->Get<host::ClipPlayer>();
    // The chest plays nothing until it is told to. The 12 unpaused frames of this test are about
    // 0.19 s, so the 1 s clip is still running at the end.
    chest->SetAnimation(0, "open1", false);
    Step(8);
    const float psAt = ps->time(), chestAt = chest->Track0().time;
    EXPECT_GT(psAt, 0.0f);
    loop->PauseGame();
    Step(16);
    EXPECT_EQ(ps->time(), psAt);
    EXPECT_EQ(chest->Track0().time, chestAt);
    // The trail is checked by its paused flag, as there is no play time to compare.
    EXPECT_TRUE(f->Find("Tail")->Get<host::TrailRenderer>()->IsPaused());
    loop->PlayGame();
    Step(4);
    EXPECT_GT(ps->time(), psAt);
    EXPECT_GT(chest->Track0().time, chestAt);
    EXPECT_FALSE(f->Find("Tail")->Get<host::TrailRenderer>()->IsPaused());
}

// Resuming may only restart what the pause itself has stopped. A burst that had already ended must
// stay ended, or every pause would set it off again.
TEST_F(PooledEffectPartsTest, ResumingDoesNotReplayAFinishedBurst) {
    host::Object& board = engine().CreateObject("Board");
    host::Object* f = pools().SpawnEffect(kFlash, &board, true);
    auto* ps = f->Find("Glow")->Get<host::ParticleSystem>();
    // 130 frames are about 2.03 s, just over the duration of 2 in the template.
    Step(130);  // past its 2 s
    ASSERT_TRUE(ps->IsStopped());
    loop->PauseGame();
    loop->PlayGame();
    EXPECT_TRUE(ps->IsStopped());
}

}  // namespace
