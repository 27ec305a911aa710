/*
 * Drives an engine frame by frame and checks the order and timing of what happens inside a frame.
 * Small behaviours append a word to the shared list g_order when the engine calls them, and a test
 * compares that list with the expected sequence after stepping. Because the list outlives a test,
 * it has to be cleared before a measured step. Later tests use counters or a draw list instead,
 * covering input flags, tweens, sprite sorting and camera conversion. The timing figures rest on a
 * step of 1/64 second.
 */
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FrameAction.h"
#include "host/components.h"
#include "host/object_tweens.h"
#include "host/render.h"
#include "host/tween.h"

namespace {

std::vector<std::string> g_order;

// Logs the start, fixed and frame phases, and samples the pointer inside OnFrame, which shows that
// input given before the step is already visible there.
struct Probe : host::Behaviour {
    bool sawPointer = false;
    void OnStart() override { g_order.push_back("start"); }
    void OnFixedStep() override { g_order.push_back("fixed"); }
    void OnFrame() override {
        g_order.push_back("frame");
        sawPointer = host::Engine::Get().input().pointer.wentDown;
    }
};

struct Doomed : host::Behaviour {
    void OnDestroy() override { g_order.push_back("destroy"); }
};

// Suspends at once, so its word is logged when the engine resumes it. The test expects that after
// the per-frame calls of the same step, not one step later.
host::Routine Mark() {
    co_await host::NextFrame();
    g_order.push_back("routine");
}

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsItsPhasesInTheFixedOrder) {
    g_order.clear();
    engine().clock().fixedDeltaTime = 1.0f / 64.0f;  // one fixed step per frame
    auto& o = engine().CreateObject("Probe");
    auto& p = o.Add<Probe>();
    p.StartRoutine(Mark());
    float value = 0;
    // The duration of 0.001 s is shorter than one frame of 1/64 s, so the tween starts and
    // completes within the single step and its callback lands in the same list.
    auto t = host::TweenValue(p, [&] { return value; }, [&](float v) { value = v; }, 1, 0.001f);
    t->WhenCompleted([] { g_order.push_back("tween"); });
    engine().input().PointerDown({10, 10});
    auto& doomed = engine().CreateObject("Doomed");
    doomed.Add<Doomed>();
    // Destroyed before the step, yet "destroy" is expected last: the request is only queued here,
    // and the object goes once routines and tweens have run.
    engine().Destroy(doomed);
    Step();
    EXPECT_EQ(g_order, (std::vector<std::string>{"start", "fixed", "frame", "routine", "tween", "destroy"}));
    EXPECT_TRUE(p.sawPointer);
}

// Records its per-frame and fixed-step calls in g_order as "<id>.frame" and "<id>.fixed".
struct Caller : host::Behaviour {
    std::string id;
    explicit Caller(std::string i) : id(std::move(i)) {}
    void OnFixedStep() override { g_order.push_back(id + ".fixed"); }
    void OnFrame() override { g_order.push_back(id + ".frame"); }
};

// The per-frame calls recorded since the last look.
std::vector<std::string> FrameCalls() {
    std::vector<std::string> out;
    for (const auto& s : g_order)
        if (s.ends_with(".frame")) out.push_back(s);
    g_order.clear();
    return out;
}

TEST_F(FrameOrderTest, TheFrameLoopRunsFirstThenEveryOtherBehaviourInCreationOrderWhateverTurnedItOn) {
    engine().clock().fixedDeltaTime = 1.0f / 64.0f;  // one fixed step per frame
    auto& parent = engine().CreateObject("Parent");
    auto& a = engine().CreateObject("A").Add<Caller>("a");
    auto& b = engine().CreateObject("B", &parent).Add<Caller>("b");
    auto& c = engine().CreateObject("C").Add<Caller>("c");
    auto& loop = engine().CreateObject("Loop").Add<Caller>("loop");
    // Moves this behaviour to the front of the per-frame calls alone. The expected list below
    // still has loop.fixed in fourth place, where creation order puts it.
    loop.SetRunsFirst(true);
    auto& d = engine().CreateObject("D").Add<Caller>("d");
    auto& idle = engine().CreateObject("Idle").Add<host::Behaviour>();  // no calls of its own
    (void)idle;
    Step();
    // Turned off and on again in another order, moved around the tree, held off for a while.
    a.SetEnabled(false);
    c.object().SetActive(false);
    parent.SetActive(false);
    // D now hangs under B, whose parent is inactive, so D goes off too and comes back when Parent
    // does.
    d.object().SetParent(&b.object());
    Step();
    // The order of turning on is B and D, then C, then A. A list that appended behaviours as they
    // came on would give b, d, c, a; the expected a, b, c, d shows that creation order decides.
    parent.SetActive(true);
    c.object().SetActive(true);
    a.SetEnabled(true);
    c.object().SetParent(&parent);
    g_order.clear();
    Step();
    EXPECT_EQ(g_order, (std::vector<std::string>{"a.fixed", "b.fixed", "c.fixed", "loop.fixed", "d.fixed", "loop.frame",
                                                 "a.frame", "b.frame", "c.frame", "d.frame"}));
}

enum class TurnOn { Enabled, ObjectActivated, ParentActivated, MovedOutOfAnInactiveParent, Added };

class TurnedOnDuringTheFrameTest : public FrameOrderTest, public ::testing::WithParamInterface<TurnOn> {};

// The actor is created before the late behaviour, so a plain walk in creation order would still
// reach the late one in the frame that turns it on. The test demands that it waits: nothing in the
// first step, one call in the second.
TEST_P(TurnedOnDuringTheFrameTest, IsFirstCalledTheNextFrame) {
    auto& actor = engine().CreateObject("Actor").Add<FrameAction>();
    auto& off = engine().CreateObject("Off");
    off.SetActive(false);
    auto& holder = engine().CreateObject("Holder");
    Caller* late = nullptr;
    // In the Added case there is nothing to prepare: late stays null and the object is made by the
    // action itself. In the other cases it must have run once already, so that turning it on is a
    // return and not a first start.
    if (GetParam() != TurnOn::Added) {
        host::Object& at = engine().CreateObject("Late", GetParam() == TurnOn::Enabled ? nullptr : &holder);
        late = &at.Add<Caller>("late");
        Step();  // it has started and been called
    }
    switch (GetParam()) {
        case TurnOn::Enabled:
            late->SetEnabled(false);
            actor.once = [late] { late->SetEnabled(true); };
            break;
        case TurnOn::ObjectActivated:
            late->object().SetActive(false);
            actor.once = [late] { late->object().SetActive(true); };
            break;
        case TurnOn::ParentActivated:
            holder.SetActive(false);
            actor.once = [&holder] { holder.SetActive(true); };
            break;
        case TurnOn::MovedOutOfAnInactiveParent:
            // The object's own flag stays on here; it is off merely because of where it hangs, so
            // the move back to the root is what turns it on.
            late->object().SetParent(&off);
            actor.once = [late] { late->object().SetParent(nullptr); };
            break;
        case TurnOn::Added:
            actor.once = [this] { engine().CreateObject("Late").Add<Caller>("late"); };
            break;
    }
    g_order.clear();
    Step();
    EXPECT_TRUE(FrameCalls().empty());
    Step();
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"late.frame"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, TurnedOnDuringTheFrameTest,
                         ::testing::Values(TurnOn::Enabled, TurnOn::ObjectActivated, TurnOn::ParentActivated,
                                           TurnOn::MovedOutOfAnInactiveParent, TurnOn::Added),
                         [](const auto& info) {
                             // These become part of the test names, so they must be unique and
                             // made of letters, digits or underscores.
                             switch (info.param) {
                                 case TurnOn::Enabled: return std::string("Enabled");
                                 case TurnOn::ObjectActivated: return std::string("ObjectActivated");
                                 case TurnOn::ParentActivated: return std::string("ParentActivated");
                                 case TurnOn::MovedOutOfAnInactiveParent: return std::string("MovedOutOfAnInactiveParent");
                                 case TurnOn::Added: return std::string("Added");
                             }
                             return std::string("Other");
                         });

// The three victims are created after the actor, so their turn is still to come when the action
// runs. They must be skipped in that same frame, including the destroyed one, whose removal waits
// for the frame's end.
TEST_F(FrameOrderTest, ABehaviourTurnedOffDuringThePerFrameCallsIsNotCalledFromThen) {
    auto& actor = engine().CreateObject("Actor").Add<FrameAction>();
    auto& parent = engine().CreateObject("Parent");
    auto& disabled = engine().CreateObject("Disabled").Add<Caller>("disabled");
    auto& deactivated = engine().CreateObject("Deactivated", &parent).Add<Caller>("deactivated");
    auto& destroyed = engine().CreateObject("Destroyed").Add<Caller>("destroyed");
    auto& kept = engine().CreateObject("Kept").Add<Caller>("kept");
    (void)deactivated;
    Step();
    actor.once = [&] {
        disabled.SetEnabled(false);
        parent.SetActive(false);
        engine().Destroy(destroyed.object());
    };
    g_order.clear();
    // Two frames, so kept appears twice, and a victim called late in either frame would show up in
    // the list.
    Step(2);
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"kept.frame", "kept.frame"}));
    (void)kept;
}

TEST_F(FrameOrderTest, PerFrameInputFlagsLastOneFrame) {
    bool seen[2] = {false, false};
    int frame = 0;
    struct Reader : host::Behaviour {
        bool* seen;
        int* frame;
        // Writes one slot per frame without a bounds check, so the test may run at most two
        // frames. Both pointers have to be set before the first step.
        void OnFrame() override { seen[(*frame)++] = host::Engine::Get().input().KeyDown(host::Key::Escape); }
    };
    auto& r = engine().CreateObject("R").Add<Reader>();
    r.seen = seen;
    r.frame = &frame;
    engine().input().PressKey(host::Key::Escape);
    Step(2);
    EXPECT_TRUE(seen[0]);
    EXPECT_FALSE(seen[1]);
    // The key was not released: the "went down" flag lasts one frame, while the held state stays.
    EXPECT_TRUE(engine().input().KeyHeld(host::Key::Escape));
}

TEST_F(FrameOrderTest, TweenCompletesOnTheFrameItsTimeIsReachedWithOneCallback) {
    auto& o = engine().CreateObject("Mover");
    int completed = 0;
    auto t = host::TweenLocalMove(o, {4, 0, 0}, 0.25f);
    t->Easing(host::Ease::Linear).WhenCompleted([&] { ++completed; });
    // 8 frames of 1/64 s are 0.125 s, half of 0.25 s, so the linear move is at 4 * 0.5 = 2. After
    // 7 more, 15/64 s is still short of the end; the 16th frame reaches exactly 16/64 = 0.25 s.
    Step(8);
    EXPECT_FLOAT_EQ(o.localPosition().x, 2.0f);
    Step(7);
    EXPECT_EQ(completed, 0);
    Step();
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(o.localPosition().x, 4.0f);
    // Further frames must not fire the callback again.
    Step(4);
    EXPECT_EQ(completed, 1);
}

TEST_F(FrameOrderTest, TweenOfADestroyedObjectDiesWithoutCompleting) {
    auto& o = engine().CreateObject("Mover");
    int completed = 0, killed = 0;
    auto t = host::TweenLocalMove(o, {4, 0, 0}, 0.25f);
    t->WhenCompleted([&] { ++completed; }).Finally([&] { ++killed; });
    Step(2);
    engine().Destroy(o);
    // 20 frames are more than the 14 the tween had left, so it would have completed if it had
    // outlived its object. Finally still runs once, which makes it the place for clean-up that
    // must happen either way.
    Step(20);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(FrameOrderTest, DrawListSortsSpritesByLayerThenOrderAndDrawsCanvasesLast) {
    // The position in this list is the layer's rank. It is compared before sortingOrder, so back5
    // comes before default1 although 5 is greater than 1.
    host::SetSortingLayers({"Back", "Default", "Front"});
    auto& cam = engine().CreateObject("Cam");
    cam.tag = "MainCamera";
    cam.Add<host::Camera>().orthographicSize = 6.4f;
    auto add = [&](const char* name, const char* layer, int order) {
        auto& s = engine().CreateObject(name).Add<host::Sprite>();
        s.picture = name;
        s.sortingLayer = layer;
        s.sortingOrder = order;
    };
    // Added in a mixed order, so creation order alone could not give the expected result.
    add("front0", "Front", 0);
    add("back5", "Back", 5);
    add("default1", "Default", 1);
    add("back1", "Back", 1);
    auto& canvas = engine().CreateObject("UI");
    canvas.Add<host::Canvas>();
    auto& label = engine().CreateObject("Label", &canvas).Add<host::UiText>();
    label.text = "hello";
    host::DrawList list;
    host::BuildDrawList(engine(), list);
    std::vector<std::string> order;
    for (auto& c : list.commands) order.push_back(c.kind == host::DrawKind::Text ? c.text : c.picture);
    EXPECT_EQ(order, (std::vector<std::string>{"back1", "back5", "default1", "front0", "hello"}));
    // A sprite at the world origin is drawn at the canvas centre; 1 unit is 100 pixels at size 6.4.
    const auto& first = list.commands[0];
    EXPECT_FLOAT_EQ(first.rect.x + first.rect.w / 2, 360.0f);
    EXPECT_FLOAT_EQ(first.rect.y + first.rect.h / 2, 640.0f);
    EXPECT_FLOAT_EQ(first.rect.w, 100.0f);
    // The layer list is not tied to this test's engine object, so it is put back for whatever runs
    // next.
    host::SetSortingLayers({"Default"});
}

TEST_F(FrameOrderTest, CameraConvertsBetweenWorldAndCanvas) {
    auto& cam = engine().CreateObject("Cam");
    cam.SetLocalPosition({1, 2, -10});
    auto& c = cam.Add<host::Camera>();
    c.orthographicSize = 3.2f;  // 200 pixels per unit
    // One unit right of the camera is 200 pixels, so x = 360 + 200 = 560; y equals the camera's
    // and stays at the centre, 640.
    host::Vec2 p = c.WorldToCanvas({2, 2, 0});
    EXPECT_FLOAT_EQ(p.x, 560.0f);
    EXPECT_FLOAT_EQ(p.y, 640.0f);
    // Back again: (160 - 360) / 200 = -1, so x = 1 - 1 = 0, and (840 - 640) / 200 = 1, so y = 2 +
    // 1 = 3. Canvas y grows upwards, like world y.
    host::Vec3 w = c.CanvasToWorld({160, 840});
    EXPECT_FLOAT_EQ(w.x, 0.0f);
    EXPECT_FLOAT_EQ(w.y, 3.0f);
}

}  // namespace
